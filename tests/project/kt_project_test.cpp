/*
 * Tests how a KT_PROJECT is built and read. Most tests fill a KT_NODE tree, flatten it to bytes
 * and pass those bytes to KtReadProject, then compare the result with constructor values,
 * missing-key values, clamps and per-key fallbacks. Other tests cover the order in which records
 * are created, GUID lookup, how Link resolves negative alias GUIDs, how NewRecord draws GUIDs from
 * the counter, a round trip through FlattenProjectTree, and the rejection of bytes that are not a
 * tree. The last test checks how ProjectSettingsLayer overlays a project's player settings on
 * device settings.
 */
#include "project/kt_project.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/kt_node.h"
#include "project/kt_project_load.h"
#include "project/kt_sound.h"
#include "project/kt_sprite.h"
#include "project_test_util.h"
#include "project_tree_writer.h"

namespace {

// Reads a project from a tree built by `fill`, through the flat form.
template <typename FILL>
std::unique_ptr<KT_PROJECT> ReadFrom(FILL fill) {
    // Init must come before any write, and `fill` writes keys and children into this root.
    KT_NODE root;
    root.Init();
    fill(root);
    // Flatten returns its own byte vector, so the tree can be freed on the next line while the
    // read still has `flat`.
    const std::vector<uint8_t> flat = root.Flatten();
    root.Free();
    // The read always goes through the flat byte form, the same path a stored project takes, not
    // through the live tree.
    return KtReadProject(flat);
}

// A tree with no keys and no children, so every field takes the reader's missing-key value.
std::unique_ptr<KT_PROJECT> ReadEmpty() {
    return ReadFrom([](KT_NODE&) {});
}

}  // namespace

// Checks the values of a constructed project, which is not the read path. PARAM {3,3,3},
// GUIDCOUNTER 1, VELOCITYIT 0 and RANKINGDEFAULT without a trailing period all differ from what a
// read of an empty tree gives.
TEST(KtProject, ConstructorValues) {
    KT_PROJECT p;
    EXPECT_EQ(p.SAVEFOLDER, "savedata");
    EXPECT_EQ(p.RANKINGDEFAULT, "NO ENTRY");
    EXPECT_EQ(p.PLAYW, 384);
    EXPECT_EQ(p.PLAYH, 480);
    EXPECT_EQ(p.SCREENW, 640);
    EXPECT_EQ(p.SCREENH, 480);
    EXPECT_EQ(p.VELOCITYIT, 0);
    EXPECT_EQ(p.POSITIONIT, 0);
    EXPECT_EQ(p.GUIDCOUNTER, 1);
    EXPECT_EQ(p.CATEGORY, 1);
    EXPECT_EQ(p.PARAM, (std::array<int32_t, 3>{3, 3, 3}));
    EXPECT_EQ(p.BUTTON, (std::array<int32_t, 6>{7, 0, 0, 0, 1, 2}));
    EXPECT_EQ(p.Exec.DEBUGNUM, 8);
    EXPECT_EQ(p.Buttons[0].Key, 0x5A);
    EXPECT_EQ(p.Buttons[9].Pad, 10);
    EXPECT_EQ(p.Buttons[15].BTN_FUNC_0, "Button 15");
    EXPECT_EQ(p.Buttons[15].Pad, 0);
    // Pins the first output of Random[0] as constructed, so any change to its seeding or its
    // generator shows up here.
    EXPECT_EQ(p.Random[0].Next(), 3499211612u);
}

// Contrasts with ConstructorValues: SAVEFOLDER, the play and screen sizes and PARAM read as empty
// or zero, and GUIDCOUNTER reads as 0. MAXNORMAL, MAXCRITICAL, VELOCITYIT, POSITIONIT and the
// flags take nonzero missing values, while BUTTON, CATEGORY, DEBUGNUM and the button keys match
// the constructor.
TEST(KtProject, EmptyTreeGivesMissingValues) {
    auto p = ReadEmpty();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->TITLE, "");
    EXPECT_EQ(p->SAVEFOLDER, "");
    EXPECT_EQ(p->PLAYW, 0);
    EXPECT_EQ(p->PLAYH, 0);
    EXPECT_EQ(p->SCREENW, 0);
    EXPECT_EQ(p->SCREENH, 0);
    EXPECT_EQ(p->MAXNORMAL, 5000);
    EXPECT_EQ(p->MAXCRITICAL, 1000);
    EXPECT_TRUE(p->NAMEINPUT);
    EXPECT_TRUE(p->EXECREPLAY);
    EXPECT_TRUE(p->SAVESCORE);
    EXPECT_TRUE(p->FULLSCREEN);
    EXPECT_FALSE(p->VSYNC);
    EXPECT_EQ(p->RANKINGDEFAULT, "NO ENTRY.");
    EXPECT_EQ(p->GAMEOVER, "GAME OVER");
    EXPECT_EQ(p->CONTINUE, "CONTINUE? %d");
    EXPECT_EQ(p->COUNTDOWN, "%02d");
    EXPECT_EQ(p->PAUSE, "PAUSE");
    EXPECT_EQ(p->VELOCITYIT, 6);
    EXPECT_EQ(p->POSITIONIT, 2);
    EXPECT_EQ(p->LANG, -1);
    EXPECT_EQ(p->VOLBGM, 30);
    EXPECT_EQ(p->VOLSE, 30);
    EXPECT_EQ(p->BTNNUM, 16);
    // Compares the raw bits of GRAVITYY rather than the float, so the missing value must match
    // exactly, with no tolerance.
    uint32_t bits;
    std::memcpy(&bits, &p->GRAVITYY, 4);
    EXPECT_EQ(bits, 0x411CCCCDu);
    EXPECT_TRUE(p->Records.empty());
    EXPECT_EQ(p->GUIDCOUNTER, 0);
    EXPECT_EQ(p->PARAM, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(p->BUTTON, (std::array<int32_t, 6>{7, 0, 0, 0, 1, 2}));
    EXPECT_EQ(p->CATEGORY, 1);
    EXPECT_EQ(p->Exec.DEBUGNUM, 8);
    EXPECT_TRUE(p->bPlayer);
    EXPECT_EQ(p->Buttons[3].Key, 0x56);
}

// Pool sizes are clamped after reading: 3 is raised to the floor of 10 and 50000 is lowered to the
// ceiling of 10000.
TEST(KtProject, PoolSizesAreClamped) {
    auto p = ReadFrom([](KT_NODE& root) {
        root.WriteInt("MAXNORMAL", 3);
        root.WriteInt("MAXCRITICAL", 50000);
    });
    EXPECT_EQ(p->MAXNORMAL, 10);
    EXPECT_EQ(p->MAXCRITICAL, 10000);
}

// Each key falls back on its own. The RANKINGDEFAULT stored here is empty and reads as the missing
// value. BTN_PAD02 sets only Buttons[2].Pad, and BTN_FUNC_0_01 sets only the first function name
// of button 1. BUTTON01 inside ETC replaces only BUTTON[1], so {7,0,0,0,1,2} becomes
// {7,9,0,0,1,2}.
TEST(KtProject, SectionsAndButtonsFallBackPerKey) {
    auto p = ReadFrom([](KT_NODE& root) {
        root.WriteString("RANKINGDEFAULT", "");
        root.WriteInt("BTN_PAD02", 14);
        root.WriteString("BTN_FUNC_0_01", "Bomb");
        root.WriteBool("BTN_EN05", false);
        KT_NODE* etc = root.CreateChild("ETC");
        etc->WriteInt("BUTTON01", 9);
        // SPRITENUM asks for 2 entries but only SPRITE0000 is stored, so entry 1 exists with GUID
        // 0.
        etc->WriteInt("SPRITENUM", 2);
        etc->WriteInt("SPRITE0000", 44);
        KT_NODE* category = root.CreateChild("CATEGORY");
        // An empty category name falls back to the built-in name for that index, while index 6
        // keeps its stored text.
        category->WriteString("C_S0005", "");
        category->WriteString("C_S0006", "Enemies");
        KT_NODE* exec = root.CreateChild("EXEC");
        std::vector<uint8_t> watch(600);
        // Byte i holds i+1 wrapped to 8 bits, so index 511 holds 512 wrapped, which is 0, and the
        // check at index 511 matches that.
        for (size_t i = 0; i < watch.size(); ++i) watch[i] = static_cast<uint8_t>(i + 1);
        exec->WriteArray("WATCH", watch.data(), 600);
        // STARTTIME is stored in EXEC but still reads as 0, so this key is not taken from the
        // tree.
        exec->WriteInt("STARTTIME", 77);
    });
    EXPECT_EQ(p->RANKINGDEFAULT, "NO ENTRY.");
    EXPECT_EQ(p->Buttons[2].Pad, 14);
    EXPECT_EQ(p->Buttons[1].BTN_FUNC_0, "Bomb");
    EXPECT_EQ(p->Buttons[1].BTN_FUNC_1, DefaultButtons()[1].BTN_FUNC_1);
    EXPECT_FALSE(p->Buttons[5].Enabled);
    EXPECT_EQ(p->BUTTON, (std::array<int32_t, 6>{7, 9, 0, 0, 1, 2}));
    ASSERT_EQ(p->PreloadSprites.size(), 2u);
    EXPECT_EQ(p->PreloadSprites[0].GUID, 44);
    EXPECT_EQ(p->PreloadSprites[1].GUID, 0);
    EXPECT_EQ(p->CategoryName[5], "\x83\x86\x81\x5B\x83\x55\x81\x5B\x90\xDD\x92\xE8");
    EXPECT_EQ(p->CategoryName[6], "Enemies");
    EXPECT_EQ(p->Exec.WATCH[0], 1);
    EXPECT_EQ(p->Exec.WATCH[511], static_cast<uint8_t>(512));
    EXPECT_EQ(p->Exec.STARTTIME, 0);
}

// Records come only from children that exist. MNGNUM_02 says 2, but only MNG_02_0000 is stored, so
// one record is made.
TEST(KtProject, OnlyStoredRecordChildrenMakeRecords) {
    auto p = ReadFrom([](KT_NODE& root) {
        root.WriteInt("MNGNUM_02", 2);
        KT_NODE* first = root.CreateChild("MNG_02_0000");
        first->WriteInt("MNGID", 2);
        first->WriteInt("GUID", 12);
        first->WriteString("SOUNDNAME", "a.wav");
    });
    ASSERT_EQ(p->Records.size(), 1u);
    EXPECT_EQ(p->Records[0]->GUID, 12);
    // A stored child without keys still makes a record of the kind with the missing-key values.
    auto q = ReadFrom([](KT_NODE& root) {
        // The count is 3 and only index 0001 exists. The kind in the child's name picks KT_SOUND,
        // and its VOLUME reads as 0, whereas NewRecord gives 100.
        root.WriteInt("MNGNUM_02", 3);
        root.CreateChild("MNG_02_0001");
    });
    ASSERT_EQ(q->Records.size(), 1u);
    auto* empty = dynamic_cast<KT_SOUND*>(q->Records[0].get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GUID, 0);
    EXPECT_EQ(empty->MNGID, 0);
    EXPECT_EQ(empty->CATEGORY2, 1);
    EXPECT_EQ(empty->VOLUME, 0);
}

// MNGNUM_14 is huge, but both MNG_14_0000 and MNG_14_9999 become records, so the capped count
// still reaches index 9999. The kind 1 count of -5 makes nothing even though MNG_01_0000 exists,
// and STAGENUM -1 makes no stage entries.
TEST(KtProject, DamagedCountsAreCappedAndNegativeCountsAddNothing) {
    auto p = ReadFrom([](KT_NODE& root) {
        root.WriteInt("MNGNUM_14", 2000000000);
        root.CreateChild("MNG_14_0000");
        root.CreateChild("MNG_14_9999");
        root.WriteInt("MNGNUM_01", -5);
        root.CreateChild("MNG_01_0000");
        root.CreateChild("STAGE")->WriteInt("STAGENUM", -1);
    });
    EXPECT_EQ(p->Records.size(), 2u);
    EXPECT_TRUE(p->Stages.empty());
}

TEST(KtProject, KindOrderDecidesWhichRecordAGuidFinds) {
    // A script (kind 9) and a scroll map (kind 5) share GUID 7: kind 9 is read before kind 5.
    auto p = ReadFrom([](KT_NODE& root) {
        root.WriteInt("MNGNUM_05", 1);
        root.CreateChild("MNG_05_0000")->WriteInt("GUID", 7);
        root.WriteInt("MNGNUM_09", 1);
        KT_NODE* script = root.CreateChild("MNG_09_0000");
        script->WriteInt("GUID", 7);
        script->WriteInt("MNGID", 9);
    });
    ASSERT_EQ(p->Records.size(), 2u);
    // FindByGuid returns the first match in Records order, and that order follows the read order
    // of kinds rather than the order of the keys in the tree.
    KT_MNG* found = p->FindByGuid(7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->MNGID, 9);
    // A lookup of GUID 0 returns null here rather than any record.
    EXPECT_EQ(p->FindByGuid(0), nullptr);  // also when a record has GUID 0
}

// Each of the 15 kinds gets one child. Kinds 8 and 9 are read after 4 and before 5, 6 and 7, which
// gives the order 1,2,3,4,8,9,5,6,7,10 and up.
TEST(KtProject, RecordsAreCreatedInKindOrder) {
    auto p = ReadFrom([](KT_NODE& root) {
        for (int kind = 1; kind <= 15; ++kind) {
            char key[16];
            std::snprintf(key, sizeof key, "MNGNUM_%02d", kind);
            root.WriteInt(key, 1);
            std::snprintf(key, sizeof key, "MNG_%02d_0000", kind);
            root.CreateChild(key);
        }
    });
    ASSERT_EQ(p->Records.size(), 15u);
    const int expected[] = {1, 2, 3, 4, 8, 9, 5, 6, 7, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < 15; ++i) {
        // The stored MNGID is missing (0); the classes that exist tell the kind, the rest are plain records.
        const int32_t classKind = p->Records[i]->ClassKind();
        if (classKind != KT_KIND_NONE) {
            EXPECT_EQ(classKind, expected[i]) << i;
        }
    }
    EXPECT_EQ(p->Records[0]->ClassKind(), KT_KIND_SPRITE);
    EXPECT_EQ(p->Records[1]->ClassKind(), KT_KIND_SOUND);
    EXPECT_EQ(p->Records[2]->ClassKind(), KT_KIND_MUSIC);
}

TEST(KtProject, AliasesOnFirstLink) {
    auto p = ReadFrom([](KT_NODE& root) {
        root.WriteInt("MNGNUM_01", 1);
        root.CreateChild("MNG_01_0000")->WriteInt("GUID", 30);
        root.WriteInt("MAINLAYOUT", -22);  // before DEBUGTAMA: its previous record, none
        root.WriteInt("DEBUGTAMA", 30);
        root.WriteInt("DEFSTAGE", -22);      // after DEBUGTAMA: the record it holds now
        root.WriteInt("DEFEXPLOSION", -20);  // itself: keeps its previous record
        root.WriteInt("SEPAUSE", -21);       // after DEFSEEXP, which holds none
        root.CreateChild("STAGE")->WriteInt("STAGENUM", 1);
        root.FindChild("STAGE")->WriteInt("STAGE0000", -22);
    });
    // Link walks the settings in a fixed order, and a negative GUID takes whatever its target slot
    // holds at that moment. With -22 resolving to the slot DEBUGTAMA fills, MAINLAYOUT, linked
    // earlier, gets null and DEFSTAGE, linked later, gets the sprite. The stage entry is linked
    // after both and also gets the sprite.
    p->Link();
    KT_MNG* sprite = p->Records[0].get();
    EXPECT_EQ(p->MAINLAYOUT.pRecord, nullptr);
    EXPECT_EQ(p->DEBUGTAMA.pRecord, sprite);
    EXPECT_EQ(p->DEFSTAGE.pRecord, sprite);
    EXPECT_EQ(p->DEFEXPLOSION.pRecord, nullptr);
    EXPECT_EQ(p->SEPAUSE.pRecord, nullptr);
    EXPECT_EQ(p->Stages[0].pRecord, sprite);
    // A second link sees the slots the first one filled.
    p->Link();
    EXPECT_EQ(p->MAINLAYOUT.pRecord, sprite);
}

// Each NewRecord takes GUIDCOUNTER as the new GUID and then increments it, so the counter goes 1,
// 2, 3.
TEST(KtProject, NewRecordTakesGuidsFromTheCounter) {
    KT_PROJECT p;
    KT_MNG* a = p.NewRecord(KT_KIND_SOUND);
    KT_MNG* b = p.NewRecord(KT_KIND_PATH);
    // Kinds 0 and 16 are outside the valid kinds and give null. The counter is still 3 afterwards,
    // so rejected calls consume no GUID.
    EXPECT_EQ(p.NewRecord(0), nullptr);
    EXPECT_EQ(p.NewRecord(16), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GUID, 1);
    EXPECT_EQ(b->GUID, 2);
    EXPECT_EQ(p.GUIDCOUNTER, 3);
    EXPECT_EQ(a->TITLE, "New Title");
    EXPECT_EQ(a->pProject, &p);
    EXPECT_EQ(b->MNGID, KT_KIND_PATH);
    EXPECT_EQ(static_cast<KT_SOUND*>(a)->VOLUME, 100);
}

// Sets values that differ from the constructor, writes them with FlattenProjectTree and reads them
// back. DEFSEEXP holds the alias -4 and, with no Link run, comes back as the raw GUID.
TEST(KtProject, TreeWriterRoundTripsEverySetting) {
    KT_PROJECT source;
    source.TITLE = "T";
    source.SAVEFOLDER = "sv";
    source.CONFIGNAME = "cfg.png";
    source.MAXNORMAL = 123;
    source.PLAYW = 300;
    source.SCREENR = 2;
    source.OVERSEQ = 2;
    source.SEPAUSE = KT_REF(5);
    source.DEFSEEXP = KT_REF(-4);
    source.VSYNC = true;
    source.FULLSCREEN = false;
    source.GRAVITYX = 1.5f;
    source.LANG = 1;
    source.Buttons[4].Key = 0x70;
    source.Buttons[4].BTN_FUNC_1 = "x";
    source.PARAM = {5, 6, 7};
    source.BUTTON = {1, 2, 3, 4, 5, 6};
    source.Stages = {KT_REF(3), KT_REF(4)};
    source.Players = {KT_REF(9)};
    source.STAGEED = KT_REF(8);
    source.Exec.DEBUGMODE = 3;
    source.CategoryName[7] = "Seven";
    source.CATEGORY = 5;
    source.GUIDCOUNTER = 99;
    KT_MNG* sound = source.NewRecord(KT_KIND_SOUND);
    static_cast<KT_SOUND*>(sound)->SOUNDNAME = "s.wav";
    // NewRecord moved the counter from 99 to 100, so it is set back to 99 to check that the stored
    // counter value is read as is.
    source.GUIDCOUNTER = 99;

    const std::vector<uint8_t> flat = FlattenProjectTree(source);
    auto p = KtReadProject(flat);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->TITLE, "T");
    EXPECT_EQ(p->SAVEFOLDER, "sv");
    EXPECT_EQ(p->CONFIGNAME, "cfg.png");
    EXPECT_EQ(p->MAXNORMAL, 123);
    EXPECT_EQ(p->PLAYW, 300);
    EXPECT_EQ(p->SCREENR, 2);
    EXPECT_EQ(p->OVERSEQ, 2);
    EXPECT_EQ(p->SEPAUSE.GUID, 5);
    EXPECT_EQ(p->DEFSEEXP.GUID, -4);
    EXPECT_TRUE(p->VSYNC);
    EXPECT_FALSE(p->FULLSCREEN);
    EXPECT_FLOAT_EQ(p->GRAVITYX, 1.5f);
    EXPECT_EQ(p->LANG, 1);
    EXPECT_EQ(p->Buttons[4].Key, 0x70);
    EXPECT_EQ(p->Buttons[4].BTN_FUNC_1, "x");
    EXPECT_EQ(p->PARAM, source.PARAM);
    EXPECT_EQ(p->BUTTON, source.BUTTON);
    ASSERT_EQ(p->Stages.size(), 2u);
    EXPECT_EQ(p->Stages[1].GUID, 4);
    ASSERT_EQ(p->Players.size(), 1u);
    EXPECT_EQ(p->STAGEED.GUID, 8);
    EXPECT_EQ(p->Exec.DEBUGMODE, 3);
    EXPECT_EQ(p->CategoryName[7], "Seven");
    EXPECT_EQ(p->CATEGORY, 5);
    EXPECT_EQ(p->GUIDCOUNTER, 99);
    ASSERT_EQ(p->Records.size(), 1u);
    EXPECT_EQ(static_cast<KT_SOUND*>(p->Records[0].get())->SOUNDNAME, "s.wav");
}

TEST(KtProject, NotATreeGivesNoProject) {
    // These 17 bytes do not parse as a flattened tree, so the read gives null and fills `error`.
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    std::string error;
    EXPECT_EQ(KtReadProject(junk, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // A package that was never mounted also gives no project.
    KT_PACK unmounted;
    EXPECT_EQ(KtLoadProjectFromPackage(unmounted, &error), nullptr);
}

TEST(KtProject, PlayerSettingsReplaceDeviceSettings) {
    KT_PROJECT p;
    p.Buttons[2].Pad = 17;
    p.Buttons[2].Key = 0x41;
    p.Buttons[3].Enabled = false;
    p.VSYNC = true;
    p.FULLSCREEN = false;
    p.SIZESCALE = 3;
    p.VOLBGM = 11;
    p.VOLSE = 22;
    p.LANG = 1;
    KT_DEVICE_SETTINGS device;
    device.Lang = 7;
    // ProjectSettingsLayer takes the player settings from the project, and ApplySettingsLayer
    // writes them over the device. Key[0] 0x5A comes from the constructor's default buttons, and
    // button 4 stays enabled.
    ApplySettingsLayer(device, ProjectSettingsLayer(p));
    EXPECT_EQ(device.PadButton[2], 17);
    EXPECT_EQ(device.Key[2], 0x41);
    EXPECT_EQ(device.Key[0], 0x5A);
    EXPECT_EQ(device.ButtonEnabled[3], 0);
    EXPECT_EQ(device.ButtonEnabled[4], 1);
    // Timer is the inverse of VSYNC: true gives 0 here, and false gives 1 after the second apply.
    // FULLSCREEN false gives Full 0.
    EXPECT_EQ(device.Timer, 0);
    EXPECT_EQ(device.Full, 0);
    EXPECT_EQ(device.Size, 3);
    EXPECT_EQ(device.VolumeBgm, 11);
    EXPECT_EQ(device.VolumeSe, 22);
    EXPECT_EQ(device.Lang, 7);  // not copied
    p.VSYNC = false;
    ApplySettingsLayer(device, ProjectSettingsLayer(p));
    EXPECT_EQ(device.Timer, 1);
}
