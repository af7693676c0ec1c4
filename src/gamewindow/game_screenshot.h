// F12's screenshot: the next presented frame saved as a PNG file in the game's save folder, named by the
// local date and time ("yyyy-MM-dd-HHmmss-SS.png"). The folder is made when it is missing; a folder that
// cannot be made, or a save that fails, is reported in the log.
#pragma once

#include <string>

#include "platform/system/date_time.h"

namespace plat {
class System;
}

class GAME_SCREENSHOT {
public:
    // The file path for a shot taken at `now` in `folder` (UTF-8; empty is the current folder, "."). A
    // second shot whose time gives the same name as the one before gets "-2", "-3" ... before ".png",
    // so shots within the same hundredth of a second never overwrite each other. Empty when the path is
    // refused (too long, a zero byte).
    std::string NextPath(const std::string& folder, const plat::DateTime& now);

    // Makes the folder and asks `system` to save the next presented frame there. Returns the path, or
    // empty (with a log line) when nothing will be saved.
    std::string Request(plat::System& system, const std::string& folder, const plat::DateTime& now);

private:
    std::string lastBase_;
    int count_ = 0;
};
