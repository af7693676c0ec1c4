// Log, message box and clipboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/clipboard.h"
#include "platform/system/log.h"
#include "platform/system/message_box.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::LogCapture;

// The capture sink sees all three lines. The file gets only the two written while it was set, each
// ending in a newline. A path under a directory that does not exist makes SetLogFile return false.
TEST(Log, LinesReachTheSinkAndTheFile) {
    LogCapture capture;
    const testsupport::TempDir dir;
    const std::string path = dir.File("log.txt");
    ASSERT_TRUE(plat::SetLogFile(path));
    plat::LogLine("SYSTEM DPI = 96");
    plat::LogLine("WINDOW DPI = 96");
    // An empty path switches file output off, so the third line reaches only the sink and the file
    // can be read back whole below.
    ASSERT_TRUE(plat::SetLogFile(""));
    plat::LogLine("after the file");
    EXPECT_EQ(capture.lines,
              (std::vector<std::string>{"SYSTEM DPI = 96", "WINDOW DPI = 96", "after the file"}));
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "SYSTEM DPI = 96\nWINDOW DPI = 96\n");
    EXPECT_FALSE(plat::SetLogFile("/nonexistent-dir/x/log.txt"));
}

// Headless, ShowMessageBox returns false and writes exactly one log line holding both the title
// and the text. The test is skipped when a box could really be shown, because a shown box would
// wait for the user.
TEST(MessageBox, HeadlessOnlyLogsAndNeverBlocks) {
    // The tests run with SDL's offscreen video driver: no box can be shown.
    if (plat::CanShowMessageBox()) GTEST_SKIP() << "a display is available";
    LogCapture capture;
    EXPECT_FALSE(plat::ShowMessageBox("ERROR", "Initialize failed", plat::MessageBoxIcon::Error));
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("ERROR"), std::string::npos);
    EXPECT_NE(capture.lines[0].find("Initialize failed"), std::string::npos);
}

// An installed handler takes the place of the display, and its return value becomes
// ShowMessageBox's. The two-argument call shows that the icon defaults to Error.
// SetMessageBoxHandler returns the handler it replaced, which is put back at the end.
TEST(MessageBox, HandlerReplacesTheDisplay) {
    int shown = 0;
    auto previous = plat::SetMessageBoxHandler(
        [&](std::string_view title, std::string_view text, plat::MessageBoxIcon icon) {
            ++shown;
            EXPECT_EQ(title, "ERROR");
            EXPECT_EQ(text, "Initialize failed");
            EXPECT_EQ(icon, plat::MessageBoxIcon::Error);
            return true;
        });
    EXPECT_TRUE(plat::ShowMessageBox("ERROR", "Initialize failed"));
    EXPECT_EQ(shown, 1);
    plat::SetMessageBoxHandler(std::move(previous));
}

// The "stale" value checks that GetClipboardText overwrites its output. An empty clipboard counts
// as no text: the call returns false and leaves out empty. The text includes a character outside
// the Basic Multilingual Plane.
TEST(Clipboard, TextRoundTripAndEmptyMeansNone) {
    std::u32string out = U"stale";
    ASSERT_TRUE(plat::SetClipboardText(U"abc \u3042\U0001F600"));
    ASSERT_TRUE(plat::GetClipboardText(out));
    EXPECT_EQ(out, U"abc \u3042\U0001F600");
    ASSERT_TRUE(plat::SetClipboardText(U""));
    EXPECT_FALSE(plat::GetClipboardText(out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
