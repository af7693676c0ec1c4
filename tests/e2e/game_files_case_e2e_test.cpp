// A game folder as Windows games ship it: the package, the splash picture, CONFIG.INI, the save folder and
// score.bin under other letter cases, found by the whole program as Windows finds them, with the settings
// and scores they hold read back, and score.bin written back where it was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "data/codec.h"
#include "data/kt_node.h"
#include "device/kt_device.h"
#include "e2e/startup_folder_fixture.h"
#include "platform/image/image.h"
#include "runtime/hn_runtime.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "startup/main.h"
#include "support/names_any_case.h"

namespace {

namespace fs = std::filesystem;

struct GameFolderCase {
    const char* name;
    const char* package;
    const char* splash;
    const char* config;
    const char* saveFolderOnDisk;  // '/' between folders
    const char* saveFolderOfProject;
    const char* scoreFile;
};

void PrintTo(const GameFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class GameFilesAnyCase : public tess::test::StartupFolderTest,
                         public ::testing::WithParamInterface<GameFolderCase> {};

// score.bin with a first-place score of its own and saved volumes that differ from every default.
void WriteScoreFile(const fs::path& path) {
    KT_NODE root;
    root.Init();
    KT_NODE* first = root.CreateIndexedChild("BUF", 0);
    first->WriteInt("SCORE", 765432);
    first->WriteInt("REPLAY", -1);
    root.WriteInt("VOLBGM", 33);
    root.WriteInt("VOLSE", 21);
    const std::vector<uint8_t> flat = root.Flatten();
    root.Free();
    ASSERT_TRUE(WritePackedFile(path.string(), flat.data(), flat.size()));
}

TEST_P(GameFilesAnyCase, StartsAndReadsTheSettingsAndScores) {
    const GameFolderCase& c = GetParam();
    WritePackage("Any Case", c.package, c.saveFolderOfProject);
    ASSERT_TRUE(plat::Image(8, 6, 0xFF00FF00u).SavePNG((dir / c.splash).string()));
    {
        std::ofstream out(dir / c.config, std::ios::binary);
        out << "[KEYCONFIG]\r\nDIRU=38\r\n[SCREEN]\r\nFILTER=1\r\n";
    }
    const fs::path saveFolder = dir / c.saveFolderOnDisk;
    fs::create_directories(saveFolder);
    WriteScoreFile(saveFolder / c.scoreFile);

    MAIN_OPTIONS options;
    options.headless = true;
    options.maxFrames = 2;
    options.splashMinimumSeconds = 0;
    STARTUP_SEAMS seams = DefaultStartupSeams();
    std::vector<std::string> steps;
    seams.Trace = [&](std::string_view step) { steps.emplace_back(step); };
    int32_t firstScore = 0, volumeBgm = 0, volumeSe = 0, dirUp = 0, filter = 0;
    seams.GuiPass = [&, pass = seams.GuiPass] {
        pass();
        if (World != nullptr && World->Score) firstScore = World->Score->Entry(0, 0).SCORE;
        volumeBgm = Device.VolumeBgm;
        volumeSe = Device.VolumeSe;
        dirUp = Device.KeyDir[0];
        filter = Device.Filter;
    };
    ASSERT_EQ(Main(options, seams), kExitOk) << c.name;

    EXPECT_NE(std::find(steps.begin(), steps.end(), "splash"), steps.end()) << c.name;
    EXPECT_EQ(dirUp, 38) << c.name;  // CONFIG.INI
    EXPECT_EQ(filter, 1) << c.name;
    EXPECT_EQ(firstScore, 765432) << c.name;  // score.bin
    EXPECT_EQ(volumeBgm, 33) << c.name;
    EXPECT_EQ(volumeSe, 21) << c.name;

    // Shutdown wrote score.bin back into the folder and file it was read from: no second save folder
    // and no second score file beside them.
    fs::path parent = saveFolder.parent_path();
    EXPECT_EQ(testsupport::NamesAnyCase(parent, saveFolder.filename().string()),
              std::vector<std::string>{saveFolder.filename().string()})
        << c.name;
    EXPECT_EQ(testsupport::NamesAnyCase(saveFolder, "score.bin"), std::vector<std::string>{c.scoreFile})
        << c.name;
    const auto bytes = ReadPackedFile((saveFolder / c.scoreFile).string());
    ASSERT_TRUE(bytes) << c.name;
    KT_NODE root;
    ASSERT_NE(root.Parse(bytes->data(), bytes->size()), 0) << c.name;
    EXPECT_EQ(root.ReadInt("VOLBGM", 0), 33) << c.name;
    root.Free();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameFilesAnyCase,
    ::testing::Values(GameFolderCase{"UpperCase", "TESSAROON.DAT", "TESSAROON.BIN", "config.ini", "SAVEDATA",
                                     "savedata", "SCORE.BIN"},
                      GameFolderCase{"LowerCase", "tessaroon.dat", "tessaroon.bin", "Config.ini", "savedata",
                                     "SAVEDATA", "Score.bin"},
                      // A Windows path in SAVEFOLDER: the backslash separates two folders.
                      GameFolderCase{"BackslashInTheSaveFolder", "Tessaroon.DAT", "Tessaroon.BIN",
                                     "CONFIG.ini", "Save/Data", "save\\data", "score.bin"}),
    [](const ::testing::TestParamInfo<GameFolderCase>& param) { return std::string(param.param.name); });

}  // namespace
