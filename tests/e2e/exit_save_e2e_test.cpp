// The save folder around a whole run of Main on a small package: a signal that asks the player to end
// (SIGTERM, SIGINT, and SIGHUP when the terminal it was started from closes) ends the frame loop and
// score.bin is written on the way out; a save folder that cannot be written is said at start, before a
// game is played that could not be kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/startup_folder_fixture.h"
#include "startup/main.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;

class ExitSaveE2E : public tess::test::StartupFolderTest {};

TEST_F(ExitSaveE2E, SignalsEndThePlayerWithTheExitSave) {
    WritePackage("Exit Save", "Tessaroon.DAT", "savedata");
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(dir / "savedata");
        MAIN_OPTIONS options;
        options.headless = true;
        options.splashMinimumSeconds = 0;
        options.maxFrames = 30;
        STARTUP_SEAMS seams = DefaultStartupSeams();
        int frames = 0;
        seams.GuiPass = [&, pass = seams.GuiPass] {
            pass();
            if (++frames != 3) return;
            // Raised only while the player handles it: the default action would end the test program.
            struct sigaction current {};
            ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
            if (current.sa_handler == SIG_DFL) {
                ADD_FAILURE() << "the player leaves the signal to its default, which ends it without saving";
                return;
            }
            std::raise(signal);
        };
        EXPECT_EQ(Main(options, seams), kExitOk);
        EXPECT_EQ(frames, 3) << "the frame in which the signal came was the last";
        EXPECT_TRUE(fs::is_regular_file(dir / "savedata" / "score.bin")) << "the exit save";
    }
}

TEST_F(ExitSaveE2E, ASaveFolderThatCannotBeWrittenIsSaidAtStart) {
    testsupport::WriteBytes((dir / "plain").string(), {1, 2, 3});
    fs::create_directories(dir / "locked" / "savedata");
    fs::create_directories(dir / "open");
    struct Case {
        const char* saveFolder;
        const char* reason;  // null: no line
        bool asRootToo;      // false: root writes anyway, so the case runs only for other users
    };
    const Case cases[] = {
        {"plain", "Not a directory", true},
        {"plain/savedata", "Not a directory", true},
        {"locked/savedata", "Permission denied", false},
        {"locked/missing", "Permission denied", false},
        {"open", nullptr, true},
        {"open/missing/savedata", nullptr, true},
    };
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(dir / "locked" / "savedata", fs::perms::owner_read | fs::perms::owner_exec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveFolder);
        if (!c.asRootToo && ::geteuid() == 0) continue;
        WritePackage("Save Folder", "Tessaroon.DAT", c.saveFolder);
        MAIN_OPTIONS options;
        options.headless = true;
        options.splashMinimumSeconds = 0;
        options.maxFrames = 1;
        std::vector<std::string> lines;
        {
            testsupport::LogCapture log;
            EXPECT_EQ(Main(options, DefaultStartupSeams()), kExitOk);
            lines = log.lines;
        }
        size_t said = lines.size(), loopEnded = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find("cannot be written") != std::string::npos && said == lines.size()) said = i;
            if (lines[i].find("Frame loop ended") != std::string::npos) loopEnded = i;
        }
        if (c.reason == nullptr) {
            EXPECT_EQ(said, lines.size()) << lines[said];
        } else {
            ASSERT_LT(said, loopEnded) << "said before the first frame";
            EXPECT_NE(lines[said].find(std::string("save folder ") + c.saveFolder), std::string::npos)
                << lines[said];
            EXPECT_NE(lines[said].find(c.reason), std::string::npos) << lines[said];
        }
    }
    fs::permissions(dir / "locked", fs::perms::owner_all);
    fs::permissions(dir / "locked" / "savedata", fs::perms::owner_all);
    // The folders were tried without leaving anything behind; nothing was made where it could not be.
    EXPECT_EQ(testsupport::ReadBytes((dir / "plain").string()), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(fs::is_empty(dir / "locked" / "savedata"));
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".write-test"), std::string::npos) << entry.path();
}

}  // namespace
