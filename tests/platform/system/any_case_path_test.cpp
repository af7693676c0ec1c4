// Names found whatever their letter case, as Windows finds them: the exact name first, else the one name
// that differs only in case, else the byte-wise smallest of several with a log line naming the pick.
#include "platform/system/any_case_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The content does not matter, since only the name on disk is looked up.
void WriteOneByteFile(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "x";
}

TEST(AnyCasePath, FoldsTheLettersWindowsFoldsAndNothingElse) {
    struct Case {
        const char* name;
        std::string in, folded;
    };
    // Strings built with an explicit length keep their zero bytes, which would end a plain
    // literal.
    const Case cases[] = {
        {"ascii", "Tessaroon.DAT", "tessaroon.dat"},
        {"digits and marks stay", "REPLAY07.BIN-_~", "replay07.bin-_~"},
        {"full-width Latin", "\xEF\xBC\xB3\xEF\xBC\xA1\xEF\xBC\xB6\xEF\xBC\xA5",     // ＳＡＶＥ
         "\xEF\xBD\x93\xEF\xBD\x81\xEF\xBD\x96\xEF\xBD\x85"},                        // ｓａｖｅ
        {"Greek", "\xCE\x91\xCE\xA9", "\xCE\xB1\xCF\x89"},                           // ΑΩ -> αω
        {"Cyrillic", "\xD0\x90\xD0\xAF\xD0\x81", "\xD0\xB0\xD1\x8F\xD1\x91"},        // АЯЁ -> аяё
        {"Roman numerals", "\xE2\x85\xA0\xE2\x85\xAB", "\xE2\x85\xB0\xE2\x85\xBB"},  // ⅠⅫ -> ⅰⅻ
        {"kana have no case", "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96", "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96"},
        {"malformed bytes are kept", std::string("A\xC3\xFF\xEF\xBC", 5),
         std::string("a\xC3\xFF\xEF\xBC", 5)},
        {"an overlong form is not a letter", "\xE0\x81\x81", "\xE0\x81\x81"},
        {"zero byte", std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    // Ill-formed byte runs must come back byte for byte, with only their ASCII letters lowered.
    for (const Case& c : cases) EXPECT_EQ(plat::FoldNameCase(c.in), c.folded) << c.name;
    EXPECT_TRUE(plat::SameNameAnyCase("CONFIG.INI", "Config.ini"));
    EXPECT_FALSE(plat::SameNameAnyCase("CONFIG.INI", "CONFIG.IN"));
    // Non-letter bytes compare as they are, so different stray bytes make different names.
    EXPECT_FALSE(plat::SameNameAnyCase("a\xFE", "A\xFF"));
    // A trailing space is part of the name and is not trimmed.
    EXPECT_FALSE(plat::SameNameAnyCase("score.bin", "score.bin "));
}

// logged marks the cases where several names on disk fold alike, including when the exact name is
// among them, so the lookup must log its pick.
TEST(AnyCasePath, FindsANameInAnyCaseByOneFixedRule) {
    struct Case {
        const char* name;
        std::vector<std::string> onDisk;
        const char* wanted;
        std::optional<std::string> found;
        bool logged;
        bool folders = false;  // the names on disk are folders
    };
    const Case cases[] = {
        {"exact", {"Tessaroon.DAT"}, "Tessaroon.DAT", "Tessaroon.DAT", false},
        {"upper case", {"TESSAROON.DAT", "other.dat"}, "Tessaroon.DAT", "TESSAROON.DAT", false},
        {"lower case", {"tessaroon.dat"}, "Tessaroon.DAT", "tessaroon.dat", false},
        {"the exact name before a variant",
         {"TESSAROON.DAT", "Tessaroon.DAT"},
         "Tessaroon.DAT",
         "Tessaroon.DAT",
         true},
        {"the byte-wise smallest of several",
         {"config.ini", "Config.ini", "CONFIG.ini"},
         "CONFIG.INI",
         "CONFIG.ini",
         true},
        {"a folder too", {"SaveData"}, "savedata", "SaveData", false, true},
        {"nothing alike", {"CONFIG.INI.bak", "CONFIG.IN", "C0NFIG.INI"}, "CONFIG.INI", std::nullopt, false},
        {"empty folder", {}, "score.bin", std::nullopt, false},
    };
    // Each case gets its own fresh temporary folder, so names left by one case cannot match in the
    // next.
    for (const Case& c : cases) {
        const testsupport::TempDir dir;
        for (const std::string& name : c.onDisk) {
            if (c.folders)
                fs::create_directory(dir.Path / name);
            else
                WriteOneByteFile(dir.Path / name);
        }
        // The capture starts after the files are made, so the checked lines come from the lookup.
        const testsupport::LogCapture log;
        EXPECT_EQ(plat::FindNameAnyCase(dir.Path.string(), c.wanted), c.found) << c.name;
        EXPECT_EQ(log.Has("differ only in case"), c.logged) << c.name;
        if (c.logged) {
            // The line must name the chosen entry. In the several-names case that is CONFIG.ini,
            // since 'O' sorts before 'o' byte-wise.
            EXPECT_TRUE(log.Has("using " + *c.found)) << c.name;
        }
    }
}

TEST(AnyCasePath, ResolvesEveryPartOfAPathAndKeepsWhatIsMissing) {
    const testsupport::TempDir dir;
    fs::create_directories(dir.Path / "SAVEDATA" / "Shots");
    WriteOneByteFile(dir.Path / "SAVEDATA" / "Score.BIN");
    const std::string root = dir.Path.string();

    // Each existing part takes its on-disk spelling, and the root comes back as given.
    EXPECT_EQ(plat::PathAnyCase(root + "/savedata/score.bin"), root + "/SAVEDATA/Score.BIN");
    EXPECT_EQ(plat::PathAnyCase(root + "/savedata/shots/a.png"), root + "/SAVEDATA/Shots/a.png");
    // What is not there keeps the game's name, below the first missing part too.
    EXPECT_EQ(plat::PathAnyCase(root + "/savedata/Replay00.bin"), root + "/SAVEDATA/Replay00.bin");
    EXPECT_EQ(plat::PathAnyCase(root + "/NoSuch/SAVEDATA"), root + "/NoSuch/SAVEDATA");
    // ".", ".." and doubled separators stay where they are.
    EXPECT_EQ(plat::PathAnyCase(root + "/./savedata//shots/../score.bin"),
              root + "/./SAVEDATA//Shots/../Score.BIN");
    // A zero byte inside a part leaves the whole path unchanged, even the existing part before it.
    const std::string zero = root + std::string("/savedata\0/score.bin", 20);
    EXPECT_EQ(plat::PathAnyCase(zero), zero);

    // Relative to the current folder, the way the player names its files.
    const fs::path previous = fs::current_path();
    // The working folder is process-wide state, and it is set back to the previous one after these
    // checks.
    fs::current_path(dir.Path);
    EXPECT_EQ(plat::PathAnyCase("savedata/score.bin"), "SAVEDATA/Score.BIN");
    EXPECT_EQ(plat::PathAnyCase("./SaveData"), "./SAVEDATA");
    // A name absent from the folder comes back unchanged.
    EXPECT_EQ(plat::PathAnyCase("Tessaroon.DAT"), "Tessaroon.DAT");
    fs::current_path(previous);
}

}  // namespace
