// The whole start-up, frame loop and shutdown, headless, on a package made with the package writer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "data/kt_node.h"
#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "e2e/startup_folder_fixture.h"
#include "package_writer.h"
#include "platform/system/log.h"
#include "platform/window/system.h"
#include "project/kt_project.h"
#include "startup/main.h"

namespace {

namespace fs = std::filesystem;

class StartupE2E : public tess::test::StartupFolderTest {
protected:
    void WritePackage() { StartupFolderTest::WritePackage("E2E Game"); }
};

TEST_F(StartupE2E, MainRunsFramesAndClosesCleanly) {
    WritePackage();
    std::mutex mutex;
    std::vector<std::string> lines;
    plat::LogSink old = plat::SetLogSink([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });

    MAIN_OPTIONS options;
    options.headless = true;
    options.maxFrames = 5;
    STARTUP_SEAMS seams = DefaultStartupSeams();
    std::string title;
    int presented = 0;
    seams.GuiPass = [&, pass = seams.GuiPass] {
        pass();
        if (plat::System* system = plat::System::Current()) {
            title = system->GetTitle();
            ++presented;
            // The window has the project's screen size at scale 1, sizable.
            EXPECT_EQ(system->ClientWidth(), 320);
            EXPECT_EQ(system->ClientHeight(), 240);
            EXPECT_EQ(system->GetStyle(), plat::WindowStyle::Sizable);
        }
    };
    const int status = Main(options, seams);
    plat::SetLogSink(old);

    EXPECT_EQ(status, kExitOk);
    EXPECT_EQ(presented, 5);
    EXPECT_EQ(title, "E2E Game");
    auto has = [&](const std::string& s) {
        for (const std::string& l : lines) {
            if (l.find(s) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(has("SYSTEM DPI = 96"));
    EXPECT_TRUE(has("WINDOW DPI = "));
    EXPECT_TRUE(has("Frame loop ended after 5 frames"));
    EXPECT_FALSE(has("Initialize failed"));
    EXPECT_FALSE(KT_PACK::Global().IsMounted());
    EXPECT_FALSE(KT_PACK::Global().LoaderRunning());
    EXPECT_EQ(CurrentProject, nullptr);
    EXPECT_EQ(Device.pGameScreen, nullptr);
}

// The tessaroon executable of this build, or an empty path when it is not there.
fs::path ExecutablePath() {
    const char* build = std::getenv("TESS_BUILD_DIR");
    if (build == nullptr) return {};
    fs::path exe = fs::path(build) / "src" / "tessaroon";
    return fs::exists(exe) ? exe : fs::path{};
}

// Runs the executable in the test folder and returns its exit status (-1 when it did not exit normally)
// and its output.
int RunExecutable(const fs::path& exe, const std::string& args, std::string& output) {
    // A test runner may leave SIGCHLD ignored, which would let the child be reaped before pclose.
    std::signal(SIGCHLD, SIG_DFL);
    // Leaks are checked in-process by the test above; in a sanitizer build the child's exit status must
    // tell only how Main ended.
    const std::string command =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" +
        exe.string() + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) output += buffer.data();
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StartupE2E, ExecutableRunsHeadlessWithAPackageAndFailsWithoutOne) {
    const fs::path exe = ExecutablePath();
    if (exe.empty()) GTEST_SKIP() << "tessaroon executable not built";
    std::string output;
    int status = RunExecutable(exe, "--headless --frames 3", output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("Initialize failed"), std::string::npos) << output;

    WritePackage();
    output.clear();
    status = RunExecutable(exe, "--headless --frames 3", output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("SYSTEM DPI = 96"), std::string::npos) << output;
    EXPECT_NE(output.find("Frame loop ended after 3 frames"), std::string::npos) << output;
}

}  // namespace
