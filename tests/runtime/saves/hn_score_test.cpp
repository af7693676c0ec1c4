// The ranking tables, score.bin's tree with the saved settings, and the file on disk (folder creation,
// refused paths, damaged files).
#include "runtime/saves/hn_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/codec.h"
#include "data/kt_node.h"
#include "platform/system/log.h"
#include "platform/text/text_convert.h"
#include "project/kt_buttondef.h"
#include "runtime/runtime_test_util.h"
#include "runtime/saves/hn_save_path.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"
#include "support/names_any_case.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tess::test::RuntimeFixture;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Cuts NAME at its first zero byte but never reads past the array, so a full 16-byte name with no
// terminator comes back whole.
std::string NameOf(const HN_SCORE_ENTRY& e) {
    return std::string(e.NAME.data(), strnlen(e.NAME.data(), e.NAME.size()));
}

// Sets only the score and the table. Insert then picks the rank and writes the REPLAY number into
// this same entry, which the tests read back.
HN_SCORE_ENTRY NewEntry(int32_t score, int32_t type = 0) {
    HN_SCORE_ENTRY e;
    e.SCORE = score;
    e.TYPE = type;
    return e;
}

using testsupport::LogCapture;

// Points SAVEFOLDER at "savedata" inside a fresh temporary folder, so Path, Save and Load touch
// only that tree. It then resets the tables so each test starts from the default ranking.
struct ScoreFixture : RuntimeFixture {
    testsupport::TempDir dir;
    HN_SCORE& score() { return *world->Score; }
    ScoreFixture() {
        // The folder is not created here. Tests that need it on disk create it themselves; others
        // expect Save to create it.
        project->SAVEFOLDER = (dir.Path / "savedata").string();
        world->Score->SetDefaults();
    }
};

}  // namespace

TEST(HnScore, DefaultsPerTable) {
    RuntimeFixture f;
    f.project->RANKINGDEFAULT = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    HN_SCORE& s = *f.world->Score;
    s.SetDefaults();
    // Rank 0 holds 10000 and rank 99 holds 100, which fits a fall of 100 per place: 10000 - 99 *
    // 100 = 100.
    EXPECT_EQ(s.Entry(3, 0).SCORE, 10000);
    EXPECT_EQ(s.Entry(3, 99).SCORE, 100);
    for (int32_t k : {0, 50, 99}) {
        const HN_SCORE_ENTRY& e = s.Entry(3, k);
        EXPECT_EQ(e.REPLAY, -1);
        EXPECT_EQ(e.TYPE, 3);
        EXPECT_EQ(e.STAGE, 0);
        EXPECT_EQ(e.OPTION, 0);
        EXPECT_EQ(std::string(e.NAME.data(), 16), "ABCDEFGHIJKLMNOP");  // first 16 bytes, no terminator
    }
    // A default name shorter than 16 bytes ends with a zero inside NAME, so NameOf gets exactly
    // the stored text.
    f.project->RANKINGDEFAULT = "NO ENTRY.";
    s.SetDefaults();
    EXPECT_EQ(NameOf(s.Entry(9, 7)), "NO ENTRY.");
    // Find checks both indices: tables 0-9 and ranks 0-99. Table 10, rank 100 or table -1 gives
    // nullptr, while an in-range pair gives the same address Entry returns.
    EXPECT_EQ(s.Find(10, 0), nullptr);
    EXPECT_EQ(s.Find(0, 100), nullptr);
    EXPECT_EQ(s.Find(-1, 0), nullptr);
    EXPECT_EQ(s.Find(9, 99), &s.Entry(9, 99));
}

TEST(HnScore, InsertRanksAndNumbersReplays) {
    RuntimeFixture f;
    HN_SCORE& s = *f.world->Score;
    s.SetDefaults();
    struct Case {
        int32_t score, type;
        bool ranked;
        int32_t rank, replay;
    };
    // Each row runs on the table as the rows before it left it.
    const Case cases[] = {
        {10000, 0, true, 1, 0},      // below the equal default
        {10000, 0, true, 2, 1},      // below both equal entries
        {20000, 0, true, 0, 2},      // first place; the last default drops out
        {10000, 5, true, 1, 0},      // numbers are unique within one table only
        {100, 0, false, -7, -7},     // equal to the last entry: not ranked
        {50, 1, false, -7, -7},      // lower than all
        {99999, -1, false, -7, -7},  // no such table
        {99999, 10, false, -7, -7},
    };
    // rank starts at -7 so an unranked row proves Insert leaves it untouched when it returns
    // false.
    for (const Case& c : cases) {
        HN_SCORE_ENTRY e = NewEntry(c.score, c.type);
        int32_t rank = -7;
        // First row traced: 10000 ties the default at rank 0 and goes after it, to rank 1. Every
        // default carries REPLAY -1, so number 0 is free and taken.
        EXPECT_EQ(s.Insert(e, rank), c.ranked) << c.score << " in " << c.type;
        EXPECT_EQ(rank, c.rank) << c.score << " in " << c.type;
        if (c.ranked) {
            // The chosen number is written into the caller's entry as well as into the stored
            // copy.
            EXPECT_EQ(e.REPLAY, c.replay);
            EXPECT_EQ(s.Entry(c.type, rank).SCORE, c.score);
            EXPECT_EQ(s.Entry(c.type, rank).REPLAY, c.replay);
        }
    }
    // Table 0 now: 20000, 10000 (default), 10000 (r0), 10000 (r1), 9900 ... down to 400.
    EXPECT_EQ(s.Entry(0, 4).SCORE, 9900);
    // Three scores entered table 0 and three defaults fell off the end: 100, 200 and 300. The last
    // place therefore holds 400, and 9900, once at rank 1, now sits at rank 4.
    EXPECT_EQ(s.Entry(0, 99).SCORE, 400);
}

TEST(HnScore, ReplayNumberFreedByTheDroppedEntryAndNoneWhenAllTaken) {
    RuntimeFixture f;
    HN_SCORE& s = *f.world->Score;
    s.SetDefaults();
    // Each rank carries its own number 0-99, so no number is free unless an insert pushes an entry
    // out.
    for (int32_t k = 0; k < 100; ++k) s.Entry(2, k).REPLAY = k;
    // Ranked in the last place: every number 0-99 is still carried, so none is left.
    HN_SCORE_ENTRY last = NewEntry(150, 2);
    int32_t rank = 0;
    ASSERT_TRUE(s.Insert(last, rank));
    // 150 lies between rank 98 (200) and rank 99 (100), so it takes rank 99.
    EXPECT_EQ(rank, 99);
    EXPECT_EQ(last.REPLAY, -1);
    // Ranked first: entry 99 (number 99) drops out and its number is the one left.
    for (int32_t k = 0; k < 100; ++k) s.Entry(2, k).REPLAY = k;
    HN_SCORE_ENTRY top = NewEntry(50000, 2);
    ASSERT_TRUE(s.Insert(top, rank));
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(top.REPLAY, 99);
    // Every entry moved down one place with its number: the old rank 0 (number 0) is now at rank
    // 1, and the old rank 98 is at rank 99.
    EXPECT_EQ(s.Entry(2, 1).REPLAY, 0);
    EXPECT_EQ(s.Entry(2, 99).REPLAY, 98);
}

TEST(HnScore, ReadFillsGapsWithZerosAndSettingsWithTheirDefaults) {
    RuntimeFixture f;
    HN_SCORE& s = *f.world->Score;
    f.project->RANKINGDEFAULT = "NO ENTRY.";
    f.project->PORTRAIT = true;
    // The device, the orientation and the flags get values that differ from every default. Each
    // check below then proves Read overwrote them, or, for ButtonEnabled, left them alone.
    KT_DEVICE& d = *f.device;
    d.Full = 0;
    d.Timer = 0;
    d.VolumeBgm = d.VolumeSe = 77;
    d.Lang = 1;
    d.Size = 3;
    d.ButtonEnabled.fill(0);
    d.Key.fill(5);
    d.PadButton.fill(5);
    f.world->GlobalFlag.fill(9);

    KT_NODE root;
    root.Init();
    // Child index 3005 addresses table 3, rank 5 (table * 1000 + rank). BUF 9099 for table 9's
    // last entry in the written tree and BUF 1001 below fit the same rule.
    KT_NODE* one = root.CreateIndexedChild("BUF", 3005);
    one->WriteInt("SCORE", 1234);
    one->WriteInt("STAGE", 2);
    one->WriteInt("TYPE", 3);
    one->WriteInt("OPTION", 8);
    one->WriteInt("REPLAY", 4);
    // 25 bytes are stored, but Read keeps only the first 16 of them in NAME.
    one->WriteArray("NAME", "LONGER THAN SIXTEEN BYTES", 25);
    KT_NODE* shortName = root.CreateIndexedChild("BUF", 3006);
    shortName->WriteArray("NAME", "AB", 2);
    // Flags are four bytes each, low byte first. Flag 0 reads bytes 1, 0, 0, 0 as 1. Flag 1 gets
    // only two 0xFF bytes; its other bytes stay zeroed, giving 0xFFFF.
    const uint8_t flags[6] = {1, 0, 0, 0, 0xFF, 0xFF};
    root.WriteArray("GLOBALFLAG2", flags, 6);
    // The tree holds no settings keys, so every setting below must come from Read's defaults.
    s.Read(root);

    const HN_SCORE_ENTRY& e = s.Entry(3, 5);
    EXPECT_EQ(e.SCORE, 1234);
    EXPECT_EQ(e.STAGE, 2);
    EXPECT_EQ(e.OPTION, 8);
    EXPECT_EQ(e.REPLAY, 4);
    EXPECT_EQ(std::string(e.NAME.data(), 16), "LONGER THAN SIXT");
    EXPECT_EQ(NameOf(s.Entry(3, 6)), "AB");
    // A missing child: zeros everywhere, REPLAY 0 included, and the default name.
    const HN_SCORE_ENTRY& gap = s.Entry(7, 42);
    EXPECT_EQ(gap.SCORE, 0);
    EXPECT_EQ(gap.TYPE, 0);
    EXPECT_EQ(gap.REPLAY, 0);
    EXPECT_EQ(NameOf(gap), "NO ENTRY.");
    // Flags: zeroed, then as many bytes as the array holds.
    EXPECT_EQ(f.world->GlobalFlag[0], 1);
    EXPECT_EQ(f.world->GlobalFlag[1], 0xFFFF);
    EXPECT_EQ(f.world->GlobalFlag[2], 0);
    EXPECT_EQ(f.world->GlobalFlag[255], 0);
    // No settings keys: full screen on, vsync off, volumes 40, language automatic, the default buttons.
    EXPECT_EQ(d.Full, 1);
    EXPECT_EQ(d.Timer, 1);
    EXPECT_EQ(d.VolumeBgm, 40);
    EXPECT_EQ(d.VolumeSe, 40);
    EXPECT_EQ(d.Lang, -1);
    // Size and PORTRAIT are reset as well, since their keys are missing too.
    EXPECT_EQ(d.Size, 0);
    EXPECT_FALSE(f.project->PORTRAIT);
    for (int32_t j = 0; j < 16; ++j) {
        EXPECT_EQ(d.PadButton[j], DefaultButtons()[j].Pad);
        EXPECT_EQ(d.Key[j], DefaultButtons()[j].Key);
        // ButtonEnabled is not read from the tree, so its zeros stay.
        EXPECT_EQ(d.ButtonEnabled[j], 0) << "not touched";
    }
}

TEST(HnScore, OversizedFlagArrayReadsOnlyTheFlags) {
    RuntimeFixture f;
    KT_NODE root;
    root.Init();
    // 4000 bytes is far more than the 1024 bytes that hold 256 four-byte flags. Flag 255 starts at
    // byte 255 * 4 = 1020.
    std::vector<uint8_t> flags(4000, 0);
    flags[1020] = 7;  // flag 255
    flags[1024] = 9;  // past the flags: ignored
    root.WriteArray("GLOBALFLAG2", flags.data(), static_cast<int32_t>(flags.size()));
    f.world->Score->Read(root);
    EXPECT_EQ(f.world->GlobalFlag[255], 7);
}

TEST(HnScore, SaveCreatesTheFolderAndLoadRestoresEverything) {
    ScoreFixture f;
    // Two levels that do not exist yet, so Save must create the whole chain.
    f.project->SAVEFOLDER = (f.dir.Path / "save" / "deeper").string();
    HN_SCORE_ENTRY e = NewEntry(55555, 4);
    std::memcpy(e.NAME.data(), "PLAYER ONE", 10);
    int32_t rank = 0;
    ASSERT_TRUE(f.score().Insert(e, rank));
    // -1 and 0x12345678 check that all four bytes of a flag survive, sign included.
    f.world->GlobalFlag[0] = -1;
    f.world->GlobalFlag[255] = 0x12345678;
    KT_DEVICE& d = *f.device;
    d.Timer = 0;
    d.Full = 0;
    d.Lang = 1;
    d.VolumeBgm = 12;
    d.VolumeSe = 34;
    d.Size = 2;
    d.Key[15] = 200;
    d.PadButton[0] = 18;
    f.project->PORTRAIT = true;

    // Path joins the save folder and "score.bin" with '/'.
    EXPECT_EQ(f.score().Path(), (f.dir.Path / "save" / "deeper" / "score.bin").string());
    f.score().Save();
    const auto bytes = ReadBytes(f.score().Path());
    // The file must be at least long enough to hold the header bytes checked below.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 0xFF);  // packed
    EXPECT_EQ(bytes[3], 0xFF);

    // Everything changed, then loaded back.
    f.score().SetDefaults();
    f.world->GlobalFlag.fill(3);
    d.Timer = 1;
    d.Full = 1;
    d.Lang = 0;
    d.VolumeBgm = d.VolumeSe = 99;
    d.Size = 0;
    d.Key[15] = 0;
    d.PadButton[0] = 0;
    f.project->PORTRAIT = false;
    f.score().Load();

    const HN_SCORE_ENTRY& back = f.score().Entry(4, 0);
    EXPECT_EQ(back.SCORE, 55555);
    EXPECT_EQ(back.TYPE, 4);
    // REPLAY 0 is the first number in a table whose defaults all carry -1.
    EXPECT_EQ(back.REPLAY, 0);
    EXPECT_EQ(NameOf(back), "PLAYER ONE");
    // Rank 1 is the old top default, pushed down by the insert.
    EXPECT_EQ(f.score().Entry(4, 1).SCORE, 10000);
    EXPECT_EQ(f.score().Entry(4, 1).REPLAY, -1);
    EXPECT_EQ(f.world->GlobalFlag[0], -1);
    // Flag 1 was filled with 3 and comes back as the 0 it was when saved.
    EXPECT_EQ(f.world->GlobalFlag[1], 0);
    EXPECT_EQ(f.world->GlobalFlag[255], 0x12345678);
    EXPECT_EQ(d.Timer, 0);
    EXPECT_EQ(d.Full, 0);
    EXPECT_EQ(d.Lang, 1);
    EXPECT_EQ(d.VolumeBgm, 12);
    EXPECT_EQ(d.VolumeSe, 34);
    EXPECT_EQ(d.Size, 2);
    EXPECT_EQ(d.Key[15], 200);
    EXPECT_EQ(d.PadButton[0], 18);
    EXPECT_TRUE(f.project->PORTRAIT);
}

TEST(HnScore, WrittenTreeHasTheDocumentedKeys) {
    ScoreFixture f;
    KT_NODE root;
    root.Init();
    f.score().Write(root);
    EXPECT_EQ(root.ReadInt("VERSION"), 2);
    // 1000 children means one BUF per entry of 10 tables of 100, and no other child. The flags and
    // settings are keys on the root.
    EXPECT_EQ(root.ChildCount(), 1000);
    EXPECT_EQ(root.FindIndexedChild("BUF", 9099)->ReadInt("SCORE"), 100);
    EXPECT_EQ(root.FindIndexedChild("BUF", 9099)->ReadInt("TYPE"), 9);
    const auto name = root.FindIndexedChild("BUF", 0)->ReadArray("NAME");
    ASSERT_TRUE(name);
    // NAME is always written as the full 16 bytes, whatever the text length.
    EXPECT_EQ(name->size(), 16u);
    const auto flags = root.ReadArray("GLOBALFLAG2");
    ASSERT_TRUE(flags);
    // 1024 bytes are 256 flags of four bytes.
    EXPECT_EQ(flags->size(), 1024u);
    // Only the first and the last of the 16 button pairs are checked.
    for (const char* key : {"VSYNC", "FULLSCREEN", "LANG", "VOLBGM", "VOLSE", "SIZESCALE", "PORTRAIT",
                            "BTN_PAD00", "BTN_KEY00", "BTN_PAD15", "BTN_KEY15"})
        EXPECT_TRUE(root.HasKey(key)) << key;
}

// The save folder as a Windows game names it: found whatever its letter case and that of score.bin in it,
// a backslash separating folders, its name converted from the game's code page; score.bin is read from
// where it lies and written back there, never into a second folder or file beside it.
TEST(HnScore, SaveFolderInAnyCaseWithBackslashesAndTheGamesCodePage) {
    struct Case {
        const char* name;
        std::string projectFolder;  // SAVEFOLDER as the project stores it (code page 932)
        std::string onDisk;         // UTF-8, '/' between folders
        std::string file;
    };
    const Case cases[] = {
        {"folder in upper case", "savedata", "SAVEDATA", "score.bin"},
        {"folder in lower case", "SAVEDATA", "savedata", "score.bin"},
        {"file in upper case", "savedata", "savedata", "SCORE.BIN"},
        {"backslash", "save\\data", "Save/Data", "Score.bin"},
        // 表 is 0x95 0x5C: its second byte is no separator; the one after it is.
        {"code page 932", "\x95\x5C\\\x83\x5A\x81\x5B\x83\x75",
         "\xE8\xA1\xA8/\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96", "score.bin"},
        // Windows drops the dots and spaces that end a name: the copy from Windows has no "savedat.".
        {"trailing dot", "savedat.", "savedat", "score.bin"},
        {"trailing dots and spaces in each part", "Save. \\data . .", "save/DATA", "score.bin"},
    };
    // Each case gets its own runtime and temporary folder, so a case-insensitive lookup can never
    // find a folder left by another case.
    for (const Case& c : cases) {
        RuntimeFixture f;
        const testsupport::TempDir dir;
        // The folder is made with the spelling on disk, not the project's. Load and Save must find
        // it from SAVEFOLDER.
        const fs::path folder = dir.Path / c.onDisk;
        fs::create_directories(folder);
        {
            KT_NODE root;
            root.Init();
            root.CreateIndexedChild("BUF", 0)->WriteInt("SCORE", 765432);
            root.WriteInt("VOLBGM", 33);
            // The tree is flattened and written packed, in the same form Save writes.
            const std::vector<uint8_t> flat = root.Flatten();
            root.Free();
            ASSERT_TRUE(WritePackedFile((folder / c.file).string(), flat.data(), flat.size())) << c.name;
        }
        // Only the temporary prefix is joined with '/'. The rest keeps the project's letter case,
        // backslashes, trailing dots and code-page bytes.
        f.project->SAVEFOLDER = dir.Path.string() + "/" + c.projectFolder;
        f.world->Score->Load();
        EXPECT_EQ(f.world->Score->Entry(0, 0).SCORE, 765432) << c.name;
        EXPECT_EQ(f.device->VolumeBgm, 33) << c.name;
        // Path reports the file where it lies, in its own letter case.
        EXPECT_EQ(f.world->Score->Path(), (folder / c.file).string()) << c.name;

        // A changed score is saved to show that Save writes back into the file it found.
        f.world->Score->Entry(0, 0).SCORE = 98765;
        f.world->Score->Save();
        // NamesAnyCase lists the names in the parent that match in any letter case. Exactly one
        // means Save made no twin folder in another case.
        EXPECT_EQ(testsupport::NamesAnyCase(folder.parent_path(), folder.filename().string()),
                  std::vector<std::string>{folder.filename().string()})
            << c.name;
        EXPECT_EQ(testsupport::NamesAnyCase(folder, "score.bin"), std::vector<std::string>{c.file}) << c.name;
        // One entry under the temporary folder means no second tree was created beside the one
        // Load found.
        const auto entries = fs::directory_iterator(dir.Path);
        EXPECT_EQ(std::distance(fs::begin(entries), fs::end(entries)), 1) << c.name << ": no second folder";
        f.world->Score->Load();
        EXPECT_EQ(f.world->Score->Entry(0, 0).SCORE, 98765) << c.name;
    }
}

TEST(HnScore, EachPartOfTheSaveFolderDropsTrailingDotsAndSpaces) {
    const std::pair<const char*, const char*> names[] = {
        {"savedat.", "savedat"},
        {"savedat .. ", "savedat"},
        {" lead. \\sub.", " lead/sub"},
        {"./savedat.", "./savedat"},
        {"../up.", "../up"},
        {"a/./b/../c. .", "a/./b/../c"},
        {"/abs. /path.", "/abs/path"},
        {"a.b", "a.b"},
        {"", ""},
    };
    // Each part loses only its trailing dots and spaces. Backslashes become '/'. "." and ".."
    // parts, leading spaces and inner dots ("a.b") stay, and an empty name stays empty.
    for (const auto& [stored, folder] : names) EXPECT_EQ(SaveFolderName(stored), folder) << stored;
}

// Scores saved under SAVEFOLDER's bytes as stored (before the name was converted, backslashes and code
// page kept) are still found and saved in place, for every save file alike; once the converted folder holds
// the scores, it is the one.
TEST(HnScore, ScoresSavedUnderTheUnconvertedFolderNameStayFound) {
    // One stored name holds an ASCII backslash; the other holds code-page bytes.
    for (const std::string& stored : {std::string("save\\data"), std::string("\x95\x5C\\\x83\x5A")}) {
        RuntimeFixture f;
        const testsupport::TempDir dir;
        // The folder is created from the stored bytes unchanged, the way scores were saved before
        // the name was converted.
        const fs::path old = dir.Path / stored;
        fs::create_directories(old);
        {
            KT_NODE root;
            root.Init();
            root.CreateIndexedChild("BUF", 0)->WriteInt("SCORE", 424242);
            const std::vector<uint8_t> flat = root.Flatten();
            root.Free();
            ASSERT_TRUE(WritePackedFile((old / "score.bin").string(), flat.data(), flat.size()));
        }
        f.project->SAVEFOLDER = dir.Path.string() + "/" + stored;
        // SaveFolderName chooses this unconverted path because score.bin already lies there.
        EXPECT_EQ(SaveFolderName(f.project->SAVEFOLDER), old.string());
        f.world->Score->Load();
        EXPECT_EQ(f.world->Score->Entry(0, 0).SCORE, 424242);
        EXPECT_EQ(f.world->Score->Path(), (old / "score.bin").string());

        // A converted folder that holds no scores yet (screenshots made it) does not hide them.
        std::string convertedOnDisk = dir.Path.string() + "/" + plat::AnsiToUtf8(stored);
        for (char& c : convertedOnDisk)
            if (c == '\\') c = '/';
        fs::create_directories(convertedOnDisk);
        // An empty converted folder does not win while the old folder still holds score.bin.
        EXPECT_EQ(SaveFolderName(f.project->SAVEFOLDER), old.string());
        // Once it holds them, it is the save folder.
        fs::copy_file(old / "score.bin", fs::path(convertedOnDisk) / "score.bin");
        // Once score.bin exists in the converted folder, that folder is chosen, even though the
        // old one still has its copy.
        EXPECT_EQ(SaveFolderName(f.project->SAVEFOLDER), convertedOnDisk);
    }
}

TEST(HnScore, EmptySaveFolderIsTheCurrentFolder) {
    RuntimeFixture f;
    f.project->SAVEFOLDER.clear();
    // An empty SAVEFOLDER gives a path in the current folder; a relative one is joined with '/'.
    EXPECT_EQ(f.world->Score->Path(), "./score.bin");
    f.project->SAVEFOLDER = "savedata";
    EXPECT_EQ(f.world->Score->Path(), "savedata/score.bin");
}

TEST(HnScore, MissingOrDamagedFilesKeepTheDefaultsAndTheSettings) {
    ScoreFixture f;
    // The folder is created first so Save can write the good file that the cases below cut short.
    fs::create_directories(f.project->SAVEFOLDER);
    const std::string path = f.score().Path();
    // A good file to cut short.
    f.score().Entry(0, 0).SCORE = 777777;
    f.score().Save();
    const std::vector<uint8_t> good = ReadBytes(path);
    // Over 64 bytes, so half of the file is still a file of some length, not an empty one.
    ASSERT_GT(good.size(), 64u);

    std::vector<uint8_t> garbage(5000);
    // (i * 37 + 11) mod 256 gives fixed bytes that form no valid file, the same on every run.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"empty", {}},
        {"truncated packed", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"garbage", garbage},
        {"one byte", {0x42}},
    };
    // Before each load, the ranking and two settings are moved off their defaults. A failed load
    // must reset the ranking (10000, REPLAY -1) yet leave the device settings as they were.
    for (const auto& [what, bytes] : files) {
        WriteBytes(path, bytes);
        f.device->VolumeBgm = 61;
        f.device->Full = 0;
        f.score().Entry(0, 0).SCORE = 1;
        f.score().Load();
        EXPECT_EQ(f.score().Entry(0, 0).SCORE, 10000) << what;
        EXPECT_EQ(f.score().Entry(0, 0).REPLAY, -1) << what;
        EXPECT_EQ(f.device->VolumeBgm, 61) << what;
        EXPECT_EQ(f.device->Full, 0) << what;
    }
    // With no file at all, the outcome is the same.
    fs::remove(path);
    f.score().Load();
    EXPECT_EQ(f.score().Entry(0, 0).SCORE, 10000);
    EXPECT_EQ(f.device->VolumeBgm, 61);
}

namespace {
// Files in the save folder whose name starts with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> out;
    // rfind(prefix, 0) == 0 is true only when the name starts with prefix.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path());
    // Sorted so the order does not depend on how the file system lists the folder.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST(HnScore, ADamagedFileIsKeptBesideTheNewOneBeforeAnythingIsWrittenOverIt) {
    ScoreFixture f;
    const fs::path folder = f.project->SAVEFOLDER;
    fs::create_directories(folder);
    const std::string path = f.score().Path();
    // Starts with the same 0xFF header bytes the saved file carries, but its body cannot be read.
    const std::vector<uint8_t> damaged = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7};
    WriteBytes(path, damaged);
    {
        LogCapture log;
        f.score().Load();
        EXPECT_EQ(f.score().Entry(0, 0).SCORE, 10000);
        // The damaged file is moved aside, not copied: nothing is left at score.bin.
        EXPECT_FALSE(fs::exists(path));
        const auto kept = FilesStartingWith(folder, "score-damaged-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].extension(), ".bin");
        EXPECT_EQ(ReadBytes(kept[0].string()), damaged);
        // The log message names the path of the kept copy.
        EXPECT_TRUE(log.Has("kept as " + kept[0].string())) << "the log says where";
    }
    // The save writes a new file; the copy stays as it was.
    f.score().Entry(2, 0).SCORE = 424242;
    // Save writes a fresh score.bin, and loading it back proves the new file is the one read.
    f.score().Save();
    f.score().Load();
    EXPECT_EQ(f.score().Entry(2, 0).SCORE, 424242);
    // A second damaged file in the same second gets a name of its own.
    WriteBytes(path, {9, 9, 9});
    f.score().Load();
    const auto kept = FilesStartingWith(folder, "score-damaged-");
    ASSERT_EQ(kept.size(), 2u);
    // The kept sizes add up to 11 + 3, so both damaged files survive under different names.
    EXPECT_EQ(ReadBytes(kept[0].string()).size() + ReadBytes(kept[1].string()).size(), damaged.size() + 3);
    EXPECT_FALSE(fs::exists(path));
}

TEST(HnScore, DamagedCopyNames) {
    testsupport::TempDir dir;
    const std::string replay = (dir.Path / "replay07.bin").string();
    WriteBytes(replay, {1});
    std::string why;
    // The name is the stem, "-damaged-", the given stamp, then the original extension.
    EXPECT_EQ(KeepDamagedSaveFile(replay, "2026-12-14-221530", &why),
              (dir.Path / "replay07-damaged-2026-12-14-221530.bin").string());
    WriteBytes(replay, {2});
    // When that name is taken, "-2" goes before the extension.
    EXPECT_EQ(KeepDamagedSaveFile(replay, "2026-12-14-221530", &why),
              (dir.Path / "replay07-damaged-2026-12-14-221530-2.bin").string());
    const std::string bare = (dir.Path / "scores").string();
    WriteBytes(bare, {3});
    // A file with no extension gets none added.
    EXPECT_EQ(KeepDamagedSaveFile(bare, "X", &why), (dir.Path / "scores-damaged-X").string());
    // A file that is not there cannot be set aside: nothing happens, and the reason is given.
    EXPECT_EQ(KeepDamagedSaveFile((dir.Path / "missing.bin").string(), "X", &why), "");
    EXPECT_FALSE(why.empty());
}

TEST(HnScore, UnpackedTreeIsReadAsStored) {
    ScoreFixture f;
    fs::create_directories(f.project->SAVEFOLDER);
    KT_NODE root;
    root.Init();
    root.WriteInt("VOLBGM", 15);
    root.CreateIndexedChild("BUF", 0)->WriteInt("SCORE", 4242);
    // Flattened but not packed: Load must also accept a raw tree.
    WriteBytes(f.score().Path(), root.Flatten());
    f.score().Load();
    EXPECT_EQ(f.score().Entry(0, 0).SCORE, 4242);
    EXPECT_EQ(f.score().Entry(0, 1).SCORE, 0);  // missing child
    // A successful read resets missing settings to their defaults (VolumeSe 40), unlike a failed
    // load.
    EXPECT_EQ(f.device->VolumeBgm, 15);
    EXPECT_EQ(f.device->VolumeSe, 40);
}

TEST(HnScore, FilesBeyondWhatAScoreFileHoldsKeepTheDefaults) {
    ScoreFixture f;
    fs::create_directories(f.project->SAVEFOLDER);
    const std::string path = f.score().Path();
    // A packed tree of many tiny nodes: 1,001 of them are a score file, more are not.
    auto manyNodes = [](int32_t children) {
        KT_NODE root;
        root.Init();
        root.CreateIndexedChild("BUF", 0)->WriteInt("SCORE", 4242);
        // The tree holds the root, one BUF child and children - 1 "X" nodes: children + 1 nodes.
        // MAX_NODES - 1 therefore gives exactly MAX_NODES nodes, and MAX_NODES gives one too many.
        for (int32_t i = 1; i < children; ++i) root.CreateChild("X");
        std::vector<uint8_t> flat = root.Flatten();
        root.Free();
        return flat;
    };
    const std::vector<uint8_t> fits = manyNodes(static_cast<int32_t>(HN_SCORE::MAX_NODES) - 1);
    ASSERT_TRUE(WritePackedFile(path, fits.data(), fits.size()));
    f.score().Load();
    EXPECT_EQ(f.score().Entry(0, 0).SCORE, 4242);
    const std::vector<uint8_t> tooMany = manyNodes(static_cast<int32_t>(HN_SCORE::MAX_NODES));
    ASSERT_TRUE(WritePackedFile(path, tooMany.data(), tooMany.size()));
    LogCapture log;
    f.score().Load();
    EXPECT_EQ(f.score().Entry(0, 0).SCORE, 10000);
    // The oversized tree is reported as damaged and leaves the defaults in place.
    EXPECT_TRUE(log.Has("is damaged"));
    // A small file that unpacks past what a score file holds.
    const std::vector<uint8_t> big(HN_SCORE::MAX_FILE_BYTES + 1, 0);
    ASSERT_TRUE(WritePackedFile(path, big.data(), big.size()));
    ASSERT_LT(ReadBytes(path).size(), 16384u);
    f.score().Load();
    EXPECT_EQ(f.score().Entry(0, 0).SCORE, 10000);
}

TEST(HnScore, TheFirstOfChildrenWithTheSameNameIsRead) {
    ScoreFixture f;
    KT_NODE root;
    root.Init();
    // BUF 1 is created before BUF 0, so the lookup does not depend on the order of creation.
    root.CreateIndexedChild("BUF", 1)->WriteInt("SCORE", 11);
    root.CreateIndexedChild("BUF", 0)->WriteInt("SCORE", 1);
    root.CreateIndexedChild("BUF", 1)->WriteInt("SCORE", 22);
    root.CreateIndexedChild("BUF", 1001)->WriteInt("SCORE", 33);
    f.score().Read(root);
    // Of the two BUF 1 children, the first (11) is read. BUF 1001 is table 1, rank 1, and BUF 2 is
    // missing, so it reads 0.
    EXPECT_EQ(f.score().Entry(0, 0).SCORE, 1);
    EXPECT_EQ(f.score().Entry(0, 1).SCORE, 11);
    EXPECT_EQ(f.score().Entry(1, 1).SCORE, 33);
    EXPECT_EQ(f.score().Entry(0, 2).SCORE, 0);
    root.Free();
}

TEST(HnScore, FolderThatCannotBeCreatedIsLoggedAndNothingWritten) {
    ScoreFixture f;
    // A plain file where the save folder's parent must be makes create_directories fail.
    const fs::path blocker = f.dir.Path / "plainfile";
    WriteBytes(blocker.string(), {1, 2, 3});
    f.project->SAVEFOLDER = (blocker / "sub").string();
    LogCapture log;
    f.score().Save();
    EXPECT_TRUE(log.Has("create_directories"));
    EXPECT_FALSE(fs::exists(blocker / "sub"));
    // The blocking file keeps its three bytes, so Save wrote nothing into it.
    EXPECT_EQ(fs::file_size(blocker), 3u);
}

TEST(HnScore, OverlongSaveFolderIsRefused) {
    ScoreFixture f;
    // A 300-character folder name is refused. Path is empty, Save neither writes nor creates, and
    // Load keeps both the defaults and the settings.
    f.project->SAVEFOLDER = (f.dir.Path / std::string(300, 'x')).string();
    EXPECT_EQ(f.score().Path(), "");
    f.score().Save();  // nothing written, nothing created
    std::error_code ec;
    EXPECT_FALSE(fs::exists(f.project->SAVEFOLDER, ec));
    f.device->VolumeBgm = 61;
    f.score().Load();
    EXPECT_EQ(f.score().Entry(1, 0).SCORE, 10000);
    EXPECT_EQ(f.device->VolumeBgm, 61);
    // A zero byte inside SAVEFOLDER is refused the same way.
    f.project->SAVEFOLDER = std::string("sav\0ed", 6);
    EXPECT_EQ(f.score().Path(), "");
}
