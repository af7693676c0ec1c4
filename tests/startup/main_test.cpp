// Main's start order, frame loop and shutdown order, followed through recording seams.
#include "startup/main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/kt_node.h"
#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "package_writer.h"
#include "platform/image/image.h"
#include "platform/render/render_texture.h"
#include "platform/system/log.h"
#include "platform/system/resources.h"
#include "platform/window/system.h"
#include "project/kt_project.h"
#include "startup/splash.h"
#include "support/fake_frame_clock.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The smallest project tree the real reader accepts: a title and a 160x120 screen, flattened to
// the bytes stored as the package's "project" entry.
std::vector<uint8_t> SmallTree() {
    KT_NODE root;
    root.Init();
    root.WriteString("TITLE", "Test");
    root.WriteInt("SCREENW", 160);
    root.WriteInt("SCREENH", 120);
    return root.Flatten();
}

// Each test runs Main headless in its own temporary folder on the fake frame clock. It passes in
// its own KT_PACK so that mount and loader state can be checked after Main returns.
class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd = fs::current_path();
        // Main resolves CONFIG.INI and the failed-mount message's folder against the working
        // directory, so the test switches into the temporary folder before Main runs. TearDown
        // switches back.
        fs::current_path(dir);  // CONFIG.INI and the splash are looked for here
        options.headless = true;
        options.archiveFileName = (dir / "Test.DAT").string();
        options.splashFileName = (dir / "Test.BIN").string();
        // Three frames give the start-order test exactly three GuiPass and FullScreenKey pairs.
        options.maxFrames = 3;
        options.clock = &clock;
        options.pack = &pack;
        // The seams are rebuilt for every test, so a test may replace single members, even with
        // DefaultStartupSeams' real ones, without affecting other tests.
        seams = Recording();
    }
    void TearDown() override { fs::current_path(oldCwd); }

    void WritePackage(std::vector<uint8_t> entry0) {
        PackageWriter writer;
        writer.Add("project", std::move(entry0));
        std::string error;
        ASSERT_TRUE(writer.Write(options.archiveFileName, &error)) << error;
    }

    // Seams that only record their names; the project is a default one.
    STARTUP_SEAMS Recording() {
        STARTUP_SEAMS s;
        // Returns a ready-made project without reading the pack, so these tests depend only on the
        // package mounting, not on its content.
        s.ReadProject = [this](KT_PACK&, std::string*) {
            log.push_back("ReadProject");
            auto p = std::make_unique<KT_PROJECT>();
            p->SCREENW = 160;
            p->SCREENH = 120;
            p->TITLE = "Test";
            return p;
        };
        s.ApplyProjectSettings = [this](const KT_PROJECT&, KT_DEVICE&) {
            log.push_back("ApplyProjectSettings");
        };
        s.StartRuntime = [this](KT_PROJECT&) { log.push_back("StartRuntime"); };
        s.StartSound = [this](KT_DEVICE&) { log.push_back("StartSound"); };
        s.CreateGui = [this](KT_PROJECT&, KT_DEVICE&) { log.push_back("CreateGui"); };
        s.LayoutDesktop = [this](int32_t w, int32_t h) {
            log.push_back("LayoutDesktop " + std::to_string(w) + "x" + std::to_string(h));
        };
        s.GuiPass = [this] { log.push_back("GuiPass"); };
        s.FullScreenKey = [this] { log.push_back("FullScreenKey"); };
        s.DeleteGui = [this] { log.push_back("DeleteGui"); };
        s.SaveScore = [this](KT_PROJECT&) { log.push_back("SaveScore"); };
        s.ReleaseSoundPlayers = [this](KT_PROJECT&) { log.push_back("ReleaseSoundPlayers"); };
        s.DestroyWorld = [this] {
            // The world goes while the project, the device and the package are all still there.
            log.push_back("DestroyWorld");
            EXPECT_NE(CurrentProject, nullptr);
            EXPECT_NE(Device.pGameScreen, nullptr);
            EXPECT_TRUE(pack.IsMounted());
            EXPECT_TRUE(pack.LoaderRunning());
        };
        s.ShowError = [this](const std::string& title, const std::string& text) {
            log.push_back("ShowError " + title + " / " + text);
        };
        // Records each of Main's steps with a "main: " prefix. It also stamps the fake clock's
        // microseconds at the splash step (shown or not) and at the window step, for the 1.2 s
        // splash check.
        s.Trace = [this](std::string_view step) {
            log.push_back("main: " + std::string(step));
            if (step == "splash" || step == "no splash") splashAt = clock.now;
            if (step == "window") windowAt = clock.now;
        };
        return s;
    }

    // rfind with position 0 matches only at the start of a line, so Count("GuiPass") counts
    // "GuiPass" lines and Count("ShowError ERROR / ...") matches a whole message prefix.
    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }

    // temp is declared before dir, and members are initialised in declaration order, so the
    // reference binds to an existing path.
    testsupport::TempDir temp;
    const fs::path& dir = temp.Path;
    fs::path oldCwd;
    FAKE_FRAME_CLOCK clock;
    KT_PACK pack;
    MAIN_OPTIONS options;
    STARTUP_SEAMS seams;
    std::vector<std::string> log;
    // -1 means the traced step was never reached.
    int64_t splashAt = -1, windowAt = -1;
};

TEST_F(MainTest, StartOrderLoopAndShutdownOrder) {
    WritePackage(SmallTree());
    ASSERT_EQ(Main(options, seams), kExitOk);

    const std::vector<std::string> want = {
        "main: system",
        "main: splash",
        "main: start loader",
        "main: mount",
        "ReadProject",
        "main: read project",
        "ApplyProjectSettings",
        "main: device settings",
        "StartRuntime",
        "main: start runtime",
        "StartSound",
        "CreateGui",
        "LayoutDesktop 160x120",
        "main: window",
        "GuiPass",
        "FullScreenKey",
        "GuiPass",
        "FullScreenKey",
        "GuiPass",
        "FullScreenKey",
        "main: loop ended",
        "DeleteGui",
        "SaveScore",
        "ReleaseSoundPlayers",
        "DestroyWorld",
        "main: destroy project",
        "main: device shutdown",
        "main: unmount",
        "main: stop loader",
    };
    // Exact equality means any added, missing or reordered step fails the test. The three GuiPass
    // and FullScreenKey pairs follow from maxFrames = 3.
    EXPECT_EQ(log, want);
    // The splash stays at least 1.2 s.
    EXPECT_GE(windowAt - splashAt, 1'200'000);
    // Everything is released afterwards.
    EXPECT_EQ(CurrentProject, nullptr);
    // After Main returns, the global project, device screen, input flag, pack state and current
    // System must all be reset.
    EXPECT_EQ(Device.pGameScreen, nullptr);
    EXPECT_EQ(Device.bInputEnabled, 0);
    EXPECT_FALSE(pack.IsMounted());
    EXPECT_FALSE(pack.LoaderRunning());
    EXPECT_EQ(plat::System::Current(), nullptr);
}

TEST_F(MainTest, FailedMountShowsExactlyOneErrorAndStopsTheLoader) {
    // No package file written.
    EXPECT_EQ(Main(options, seams), kExitInitFailed);
    // No package file was written, so mounting fails. The loader that was already started must
    // still be stopped, and only one error dialog is shown.
    EXPECT_EQ(Count("ShowError"), 1);
    // The reason on the second line: which file, and the folder it was looked for in.
    EXPECT_EQ(Count("ShowError ERROR / Initialize failed\n" + options.archiveFileName + " was not found in " +
                    fs::current_path().string()),
              1);
    // A failed mount ends start-up before the project is read, so no frame runs and no GUI is
    // deleted.
    EXPECT_EQ(Count("ReadProject"), 0);
    EXPECT_EQ(Count("GuiPass"), 0);
    EXPECT_EQ(Count("DeleteGui"), 0);
    EXPECT_EQ(Count("main: stop loader"), 1);
    EXPECT_FALSE(pack.LoaderRunning());
    EXPECT_FALSE(pack.IsMounted());
}

TEST_F(MainTest, PackageWithoutAProjectEndsLikeAFailedMount) {
    struct Case {
        const char* name;
        bool emptyPackage;
        std::vector<uint8_t> entry0;
    } cases[] = {
        {"not a tree", false, {1, 2, 3, 4, 5, 6, 7}},
        {"truncated tree", false,
         [] {
             auto t = SmallTree();
             t.resize(t.size() - 8);
             return t;
         }()},
        {"no entries", true, {}},
    };
    // The same fixture is reused for each case, so the log is cleared and the package file is
    // overwritten. CurrentProject must be null again after every run.
    for (const Case& c : cases) {
        log.clear();
        if (c.emptyPackage) {
            // A package with no entries at all, so entry 0 does not exist.
            ASSERT_TRUE(PackageWriter().Write(options.archiveFileName));
        } else {
            WritePackage(c.entry0);
        }
        // The recording ReadProject ignores the package, so the real reader is put back to make
        // each damaged package fail.
        seams.ReadProject = DefaultStartupSeams().ReadProject;
        EXPECT_EQ(Main(options, seams), kExitInitFailed) << c.name;
        // The prefix match only requires a reason after "Initialize failed\n", since each case
        // fails with different text.
        EXPECT_EQ(Count("ShowError ERROR / Initialize failed\n"), 1) << c.name;  // and a reason
        EXPECT_EQ(Count("ApplyProjectSettings"), 0) << c.name;
        EXPECT_EQ(Count("GuiPass"), 0) << c.name;
        EXPECT_EQ(Count("main: unmount"), 1) << c.name;
        EXPECT_FALSE(pack.LoaderRunning()) << c.name;
        EXPECT_FALSE(pack.IsMounted()) << c.name;
        EXPECT_EQ(CurrentProject, nullptr) << c.name;
    }
}

// The exception thrown by StartSound becomes the second line of the start-up error. Shutdown still
// runs DestroyWorld and the device shutdown, and the loop is never entered.
TEST_F(MainTest, AThrowingStepStillShutsDownInOrder) {
    WritePackage(SmallTree());
    seams.StartSound = [](KT_DEVICE&) { throw std::runtime_error("no sound"); };
    EXPECT_EQ(Main(options, seams), kExitInitFailed);
    EXPECT_EQ(Count("ShowError ERROR / Initialize failed\nno sound"), 1);
    EXPECT_EQ(Count("GuiPass"), 0);
    EXPECT_EQ(Count("DestroyWorld"), 1);
    EXPECT_EQ(Count("main: device shutdown"), 1);
    EXPECT_FALSE(pack.LoaderRunning());
    EXPECT_EQ(CurrentProject, nullptr);
}

// An exception thrown inside the frame loop is shown as its bare text, without the "Initialize
// failed" line, yet Main still returns kExitInitFailed.
TEST_F(MainTest, AnErrorDuringPlayIsShownWithoutTheStartUpText) {
    WritePackage(SmallTree());
    seams.GuiPass = [] { throw std::runtime_error("create_directories: savedata: Permission denied"); };
    EXPECT_EQ(Main(options, seams), kExitInitFailed);
    EXPECT_EQ(Count("ShowError ERROR / create_directories: savedata: Permission denied"), 1);
    EXPECT_EQ(Count("DestroyWorld"), 1);
}

// Trace over 7 frames. Frames 1 and 2 are drawn, and frame 2 minimises the window. Frames 3 to 5
// run HiddenFramePass, and the third hidden pass restores the window. Frames 6 and 7 are drawn
// again.
TEST_F(MainTest, AMinimisedWindowRunsTheGameWithoutDrawing) {
    WritePackage(SmallTree());
    options.maxFrames = 7;
    int frame = 0;
    uint64_t presentedWhenMinimised = 0;
    auto minimise = [&](bool on) {
        plat::System* system = plat::System::Current();
        ASSERT_NE(system, nullptr);
        system->SimulateMinimize(on);
        // The frame being drawn is still presented; the window manager's event arrives after it.
        if (on) presentedWhenMinimised = system->FrameCount() + 1;
    };
    seams.GuiPass = [&] {
        log.push_back("GuiPass");
        if (++frame == 2) minimise(true);
    };
    seams.HiddenFramePass = [&] {
        log.push_back("HiddenFramePass");
        EXPECT_TRUE(plat::System::Current()->IsMinimized());
        // Nothing is presented while minimised.
        EXPECT_EQ(plat::System::Current()->FrameCount(), presentedWhenMinimised);
        if (Count("HiddenFramePass") == 3) minimise(false);
    };
    ASSERT_EQ(Main(options, seams), kExitOk);
    std::vector<std::string> frames;
    for (const std::string& line : log)
        if (line == "GuiPass" || line == "HiddenFramePass") frames.push_back(line);
    const std::vector<std::string> want = {"GuiPass",         "GuiPass", "HiddenFramePass", "HiddenFramePass",
                                           "HiddenFramePass", "GuiPass", "GuiPass"};
    EXPECT_EQ(frames, want);
    // Only the 4 drawn frames (1, 2, 6 and 7) poll the full-screen key.
    EXPECT_EQ(Count("FullScreenKey"), 4);  // the full-screen key belongs to the shown frames
}

TEST_F(MainTest, SettingsLayersReachTheDevice) {
    WritePackage(SmallTree());
    {
        std::ofstream ini(dir / "CONFIG.INI");
        ini << "[KEYCONFIG]\nDIRU=87\nBUTTON0=65\n[SCREEN]\nFILTER=1\n";
    }
    // The real ApplyProjectSettings is used, so the layers from CONFIG.INI and from the project
    // are actually applied to Device.
    seams.ApplyProjectSettings = DefaultStartupSeams().ApplyProjectSettings;
    // The checks run inside DestroyWorld, because after Main returns CurrentProject is null and
    // the device is reset.
    seams.DestroyWorld = [] {
        EXPECT_EQ(Device.KeyDir[0], 87);  // CONFIG.INI only
        EXPECT_EQ(Device.Filter, 1);
        EXPECT_EQ(Device.Key[0], CurrentProject->Buttons[0].Key);  // the project's layer wins
        EXPECT_EQ(Device.Timer, CurrentProject->VSYNC ? 0 : 1);
        EXPECT_EQ(VSyncEnabled, CurrentProject->VSYNC ? 1 : 0);
        EXPECT_EQ(Device.bInputEnabled, 1);
    };
    EXPECT_EQ(Main(options, seams), kExitOk);
}

// Each test gets its own folder, and Write replaces splash.bin with the given bytes.
class Splash : public ::testing::Test {
protected:
    void Write(const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    testsupport::TempDir dir;
    std::string path = dir.File("splash.bin");
};

TEST_F(Splash, FileFallbackAndRefusals) {
    // The widths identify the source: 3 means the fallback image was used, and 5 means the file's
    // own image was used.
    const std::vector<uint8_t> fallback = plat::Image(3, 2, 0xFF00FF00u).EncodePNG();
    const std::vector<uint8_t> own = plat::Image(5, 4, 0xFFFF0000u).EncodePNG();

    EXPECT_EQ(LoadSplashImage(path, fallback).Width(), 3);  // missing file
    Write(own);
    EXPECT_EQ(LoadSplashImage(path, fallback).Width(), 5);  // the file itself
    // Starts like a PNG signature but is not decodable, so the fallback is used.
    Write({0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_EQ(LoadSplashImage(path, fallback).Width(), 3);  // corrupt
    // One pixel wider than kMaxSplashSide makes the file's image too wide, so LoadSplashImage uses
    // the fallback instead.
    Write(plat::Image(kMaxSplashSide + 1, 1, 0xFFFFFFFFu).EncodePNG());
    EXPECT_EQ(LoadSplashImage(path, fallback).Width(), 3);  // too wide for any window
    // When neither the file nor the fallback bytes give a usable image, the result is an empty
    // image rather than an error.
    EXPECT_TRUE(LoadSplashImage(path, {}).IsEmpty());       // neither usable
    const std::vector<uint8_t> junk = {1, 2, 3};
    EXPECT_TRUE(LoadSplashImage(path, junk).IsEmpty());
}

TEST(SplashResource, TheFallbackImageIsBuiltIn) {
    // The fallback bytes must be compiled into the program and decode to a non-empty image.
    std::span<const uint8_t> bytes = plat::FindResource(kSplashResourceName);
    ASSERT_FALSE(bytes.empty());
    plat::Image image = plat::Image::DecodeMemory(bytes.data(), bytes.size());
    EXPECT_FALSE(image.IsEmpty());
}

}  // namespace
