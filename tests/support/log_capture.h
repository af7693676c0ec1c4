// Collects the log lines written while it lives, then puts the previous sink back. Lines may come from any
// thread (the log calls its sink under its own lock); read them once the writers are done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/log.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture() : previous_(plat::SetLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~LogCapture() { plat::SetLogSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether any line contains `text`.
    bool Has(std::string_view text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    plat::LogSink previous_;
};

}  // namespace testsupport
