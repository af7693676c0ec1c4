// The replay recorder: run-length recording, playback, stage marks, the file format and damaged files.
#include "runtime/saves/hn_replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/codec.h"
#include "data/kt_node.h"
#include "runtime/runtime_test_util.h"
#include "support/file_bytes.h"
#include "support/names_any_case.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Passes `buttons` through the recorder with zero analog input and returns only the buttons it
// gives back; the analog values it writes into x and y are thrown away.
uint32_t Sample(HN_REPLAY& r, uint32_t buttons) {
    int32_t x = 0, y = 0;
    return r.Sample(buttons, 0, 0, x, y);
}

// One record decoded for comparison: bit 0 of Head marks a control record, and the remaining bits
// hold the repeat count (data) or the control code (control).
struct Rec {
    bool control;
    int32_t count;  // repeat count or control code
    uint32_t value;
    bool operator==(const Rec&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rec& r) {
    return os << (r.control ? "control " : "data ") << r.count << " / " << r.value;
}

// Decodes records [0, end) with the same split as Rec. Head 5 (binary 101), for example, becomes
// control code 2. `end` must not exceed Records.size().
std::vector<Rec> Used(const HN_REPLAY& r, int32_t end) {
    std::vector<Rec> out;
    for (int32_t i = 0; i < end; ++i) {
        const HN_REPLAY_RECORD& x = r.Records[static_cast<size_t>(i)];
        out.push_back({(x.Head & 1) != 0, x.Head >> 1, x.Value});
    }
    return out;
}

// Builds a data record: the count sits above a clear low bit, so Data(3, x) has Head 6.
HN_REPLAY_RECORD Data(int32_t count, uint32_t buttons) {
    HN_REPLAY_RECORD r;
    r.Head = static_cast<uint16_t>(count << 1);
    r.Value = buttons;
    return r;
}

// Builds a control record: the code sits above a set low bit, so Control(1, 0) has Head 3.
HN_REPLAY_RECORD Control(int32_t code, uint32_t value) {
    HN_REPLAY_RECORD r;
    r.Head = static_cast<uint16_t>((code << 1) | 1);
    r.Value = value;
    return r;
}

// A deterministic input stream with runs of changing length.
std::vector<uint32_t> Inputs(size_t n, uint32_t seed) {
    std::vector<uint32_t> out;
    uint32_t s = seed, current = 0;
    while (out.size() < n) {
        // A fixed linear congruential step, so the same seed always yields the same stream.
        s = s * 1664525u + 1013904223u;
        // Six bits of the state become the buttons (0 to 63), and a run of 1 to 9 steps comes from
        // higher bits.
        current = (s >> 8) & 0x3F;
        const uint32_t run = 1 + ((s >> 20) % 9);
        for (uint32_t i = 0; i < run && out.size() < n; ++i) out.push_back(current);
    }
    return out;
}

// Records `a` under stage 0 and `b` under stage 1 (seeds 0xDEADBEEF and 7), then finishes.
void RecordTwoStages(HN_REPLAY& r, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    r.SetMode(HN_REPLAY::RECORDING);
    // The stage mark carries the seed, which SeekStage later hands back.
    r.MarkStage(0, 0xDEADBEEFu);
    for (uint32_t m : a) Sample(r, m);
    r.MarkStage(1, 7u);
    for (uint32_t m : b) Sample(r, m);
    r.Finish();
}

// Plays both stages back as the game modes do and checks every step's buttons.
void ExpectPlaysTwoStages(HN_REPLAY& r, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    r.SetMode(HN_REPLAY::PLAYBACK);
    uint32_t seed = 0;
    // SeekStage moves playback to stage 0's mark and writes that mark's seed into `seed`.
    ASSERT_TRUE(r.SeekStage(0, seed));
    EXPECT_EQ(seed, 0xDEADBEEFu);
    // The live input 0xFFFF never matches a recorded value (at most 0x3F), so a step that passed
    // live input through would fail here.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(Sample(r, 0xFFFF), a[i]) << "stage 0 step " << i;
    ASSERT_TRUE(r.SeekStage(1, seed));
    EXPECT_EQ(seed, 7u);
    for (size_t i = 0; i < b.size(); ++i) ASSERT_EQ(Sample(r, 0xFFFF), b[i]) << "stage 1 step " << i;
    Sample(r, 0xFFFF);  // reads the end record
    // Reading the end record switches the recorder off.
    EXPECT_EQ(r.Mode, HN_REPLAY::OFF);
}

}  // namespace

// A new recorder starts off, with one block of 18,000 records already allocated.
TEST(HnReplay, ConstructionGivesAnEmptyRecorderWithRoom) {
    HN_REPLAY r;
    EXPECT_EQ(r.Mode, HN_REPLAY::OFF);
    EXPECT_EQ(r.Capacity, 18000);
    EXPECT_EQ(r.Records.size(), 18000u);
    EXPECT_TRUE(r.HasBuffer());
    EXPECT_EQ(r.End, 0);
    // Off: the input passes through.
    int32_t x = 9, y = 9;
    // Off mode returns the live buttons and analog unchanged but still counts the step.
    EXPECT_EQ(r.Sample(0x21, 3, -4, x, y), 0x21u);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(r.StepCount, 1);
    // Without a record array the recorder does nothing at all.
    r.Records.clear();
    r.SetMode(HN_REPLAY::RECORDING);
    EXPECT_EQ(r.Mode, HN_REPLAY::OFF);
    EXPECT_EQ(r.Sample(0x5, 1, 2, x, y), 0x5u);
    EXPECT_EQ(x, 1);
}

// Trace: SetMode writes the start record (control code 0) at index 0, so Position is 1. The 100
// presses of 0x1 form a run that is stored only when the input changes to 0x0. Finish then stores
// the pending run {20, 0} and the end record (control code 1), which gives End 4.
TEST(HnReplay, RunLengthExample) {
    HN_REPLAY r;
    r.SetMode(HN_REPLAY::RECORDING);
    EXPECT_EQ(r.Position, 1);  // the start record
    Sample(r, 0x1);
    EXPECT_EQ(r.Position, 1) << "the first sample never appends";
    for (int i = 1; i < 100; ++i) Sample(r, 0x1);
    EXPECT_EQ(r.Position, 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Sample(r, 0x0), 0x0u);
    EXPECT_EQ(r.Position, 2) << "the run is appended when the input changes";
    r.Finish();
    EXPECT_EQ(r.End, 4);
    EXPECT_EQ(r.Mode, HN_REPLAY::OFF);
    EXPECT_EQ(Used(r, r.End),
              (std::vector<Rec>{{true, 0, 0}, {false, 100, 1}, {false, 20, 0}, {true, 1, 0}}));
}

// 40,000 held steps split as 32,753 + 7,247. Once a run reaches 32,753, the recorder closes it and
// starts a new one.
TEST(HnReplay, LongHoldSplitsIntoRunsOfAtMost32753) {
    HN_REPLAY r;
    r.SetMode(HN_REPLAY::RECORDING);
    for (int i = 0; i < 40000; ++i) Sample(r, 0x10);
    r.Finish();
    EXPECT_EQ(Used(r, r.End),
              (std::vector<Rec>{{true, 0, 0}, {false, 32753, 0x10}, {false, 7247, 0x10}, {true, 1, 0}}));
}

// Records 1 to 3 give 3 + 1 + 2 = 6 recorded steps. The seventh step reads the end record, and the
// start record at index 0 yields no step.
TEST(HnReplay, PlaybackHoldsEachRecordForItsRepeatCount) {
    HN_REPLAY r;
    r.Records[0] = Control(0, 0);
    r.Records[1] = Data(3, 0x5);
    r.Records[2] = Data(0, 0x6);  // a damaged count still gives one step, never a stall
    r.Records[3] = Data(2, 0x7);
    r.Records[4] = Control(1, 0);
    r.Records[5] = Data(9, 0xFF);  // past the end record: never played
    r.End = 6;
    r.SetMode(HN_REPLAY::PLAYBACK);
    std::vector<uint32_t> got;
    for (int i = 0; i < 9; ++i) got.push_back(Sample(r, 0x100));
    // The step that reads the end record keeps the last buttons; after it the live input passes through.
    EXPECT_EQ(got, (std::vector<uint32_t>{5, 5, 5, 6, 7, 7, 7, 0x100, 0x100}));
    EXPECT_EQ(r.Mode, HN_REPLAY::OFF);
}

// With End 1 there is no end record to read, so playback stops at Position 1, repeats the last
// buttons and stays in PLAYBACK.
TEST(HnReplay, PlaybackNeverReadsPastTheEnd) {
    HN_REPLAY r;
    r.Records[0] = Data(1, 0x3);
    r.Records[1] = Data(5, 0x9);
    r.End = 1;
    r.SetMode(HN_REPLAY::PLAYBACK);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Sample(r, 0), 0x3u);
    EXPECT_EQ(r.Position, 1);
    EXPECT_EQ(r.Mode, HN_REPLAY::PLAYBACK);
}

// Each stage mark takes three control records: the stage number, then the low and high 16-bit
// halves of the seed, so 0xDEADBEEF is stored as 0xBEEF and 0xDEAD.
TEST(HnReplay, StageMarksCarryTheSeedsAndPlaybackRepeatsTheInput) {
    const auto a = Inputs(500, 1), b = Inputs(700, 2);
    HN_REPLAY r;
    RecordTwoStages(r, a, b);
    // The mark closes the run before it: code 2 stage, 3 low half, 4 high half.
    const auto used = Used(r, r.End);
    EXPECT_EQ(used[1], (Rec{true, 2, 0}));
    EXPECT_EQ(used[2], (Rec{true, 3, 0xBEEF}));
    EXPECT_EQ(used[3], (Rec{true, 4, 0xDEAD}));
    ExpectPlaysTwoStages(r, a, b);

    // Seeking a stage that has no mark fails, sets the seed to 0 and leaves the playback position
    // where it was.
    uint32_t seed = 99;
    const int32_t before = r.Position;
    EXPECT_FALSE(r.SeekStage(5, seed));
    EXPECT_EQ(seed, 0u);
    EXPECT_EQ(r.Position, before);
}

// Even when SeekStage fails, playback still runs from the first recorded run.
TEST(HnReplay, RecordingWithoutMarksGivesSeedZero) {
    HN_REPLAY r;
    r.SetMode(HN_REPLAY::RECORDING);
    for (int i = 0; i < 10; ++i) Sample(r, 1);
    r.Finish();
    uint32_t seed = 1;
    r.SetMode(HN_REPLAY::PLAYBACK);
    EXPECT_FALSE(r.SeekStage(0, seed));
    EXPECT_EQ(seed, 0u);
    EXPECT_EQ(Sample(r, 0), 1u);
}

// Alternating input closes a run on every step. That makes 1 start + 3 mark + 20,000 data + 3 mark
// + 1 end = 20,008 records, beyond one 18,000 block, so the capacity grows by a second block to
// 36,000.
TEST(HnReplay, RecordingGrowsInBlocks) {
    // A change every step: one record per step.
    std::vector<uint32_t> a(20000);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint32_t>(i & 1);
    HN_REPLAY r;
    RecordTwoStages(r, a, {});
    EXPECT_EQ(r.Capacity, 36000);
    EXPECT_EQ(r.Records.size(), 36000u);
    EXPECT_EQ(r.End, 1 + 3 + 20000 + 3 + 1);
    ExpectPlaysTwoStages(r, a, {});
}

TEST(HnReplay, FileRoundTripAndLayout) {
    testsupport::TempDir dir;
    const std::string folder = (dir.Path / "savedata").string();
    const auto a = Inputs(300, 3), b = Inputs(90, 4);
    HN_REPLAY r;
    RecordTwoStages(r, a, b);
    r.GlobalFlag[0] = 11;
    r.GlobalFlag[255] = -2;
    // Replay number 7 is written as the two-digit name replay07.bin inside `folder`, which is
    // created.
    ASSERT_TRUE(r.SaveReplay(7, 3, folder));
    const std::string path = (dir.Path / "savedata" / "replay07.bin").string();
    EXPECT_EQ(HN_REPLAY::ReplayPath(7, folder), path);
    ASSERT_TRUE(fs::exists(path));

    // The stored tree: a short game still stores the whole 18,000-record array.
    const auto bytes = ReadPackedFile(path);
    ASSERT_TRUE(bytes);
    KT_NODE root;
    ASSERT_GT(root.Parse(bytes->data(), bytes->size()), 0u);
    EXPECT_EQ(root.ReadInt("PLAYER"), 3);
    EXPECT_EQ(root.ReadInt("HIGHSCORE", -1), 0);
    EXPECT_EQ(root.ReadInt("VERSION"), 2);
    EXPECT_EQ(root.ReadInt("MAXPOINTER"), r.End);
    const auto buffer = root.ReadArray("BUFFER");
    ASSERT_TRUE(buffer);
    // The whole array is stored, whatever End is: 18,000 records × 12 bytes = 216,000.
    EXPECT_EQ(buffer->size(), 216000u);
    // Record 1 (stage mark, code 2, value 0) and record 2 (code 3, 0xBEEF), little-endian.
    const uint8_t mark[12] = {0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Head sits in bytes 0 and 1 (7 = code 3 << 1 | 1) and Value in bytes 8 to 11, both
    // little-endian.
    const uint8_t low[12] = {0x07, 0, 0, 0, 0, 0, 0, 0, 0xEF, 0xBE, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(buffer->begin() + 12, buffer->begin() + 24),
              std::vector<uint8_t>(mark, mark + 12));
    EXPECT_EQ(std::vector<uint8_t>(buffer->begin() + 24, buffer->begin() + 36),
              std::vector<uint8_t>(low, low + 12));
    const auto flags = root.ReadArray("GLOBALFLAG2");
    ASSERT_TRUE(flags);
    // The 256 int32 flags are stored as 1,024 bytes. Flag 255 = -2 ends in the byte 0xFF at index
    // 1023.
    ASSERT_EQ(flags->size(), 1024u);
    EXPECT_EQ((*flags)[0], 11);
    EXPECT_EQ((*flags)[1023], 0xFF);
    root.Free();

    HN_REPLAY back;
    int32_t player = -1, high = -1;
    // Loading restores the player, End, the flags and an 18,000-record array, and playback then
    // matches the recording step for step.
    ASSERT_TRUE(back.LoadReplay(7, player, high, folder));
    EXPECT_EQ(player, 3);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(back.End, r.End);
    EXPECT_EQ(back.Capacity, 18000);
    EXPECT_EQ(back.GlobalFlag[0], 11);
    EXPECT_EQ(back.GlobalFlag[255], -2);
    ExpectPlaysTwoStages(back, a, b);
}

TEST(HnReplay, WorkVariablesTravelWithTheFileAndAnOlderFileGivesZeros) {
    KT_NODE root;
    root.Init();
    HN_REPLAY r;
    r.Work[0] = 5;
    r.Work[255] = -7;
    r.Write(root);
    HN_REPLAY back;
    back.Work[3] = 9;
    // Read sets Work from the file and zeroes every entry the file lacks, so the 9 in Work[3] does
    // not survive.
    back.Read(root);
    EXPECT_EQ(back.Work[0], 5);
    EXPECT_EQ(back.Work[255], -7);
    EXPECT_EQ(back.Work[3], 0);
    root.Free();

    KT_NODE old;  // made before the work variables were kept
    old.Init();
    old.WriteInt("VERSION", 2);
    back.Work[3] = 9;
    back.Read(old);
    EXPECT_EQ(back.Work[3], 0);
    old.Free();
}

// Negative replay or demo numbers fail before any file is touched, and the failed save creates no
// folder.
TEST(HnReplay, NegativeNumbersAndMissingFiles) {
    testsupport::TempDir dir;
    HN_REPLAY r;
    int32_t player = 5, high = 5;
    EXPECT_FALSE(r.LoadDemo(-1, player, high));
    EXPECT_FALSE(r.LoadReplay(-1, player, high, dir.Path.string()));
    EXPECT_FALSE(r.SaveReplay(-1, 0, (dir.Path / "never").string()));
    EXPECT_FALSE(fs::exists(dir.Path / "never"));
    EXPECT_FALSE(r.LoadReplay(3, player, high, dir.Path.string()));
    EXPECT_EQ(player, 5);
    EXPECT_EQ(HN_REPLAY::DemoPath(2), "./demo02.bin");
    EXPECT_EQ(HN_REPLAY::ReplayPath(0, ""), "./replay00.bin");
    // A 300-character folder name yields an empty path.
    EXPECT_EQ(HN_REPLAY::ReplayPath(1, std::string(300, 'y')), "");
}

TEST(HnReplay, DemoFilesAreReadFromTheCurrentFolder) {
    testsupport::TempDir dir;
    HN_REPLAY r;
    r.SetMode(HN_REPLAY::RECORDING);
    for (int i = 0; i < 5; ++i) Sample(r, 0x2);
    r.Finish();
    ASSERT_TRUE(r.SaveReplay(2, 1, dir.Path.string()));
    // The saved replay becomes demo 2. LoadDemo reads "./demoNN.bin", so the test switches the
    // current folder to the temporary one.
    fs::rename(dir.Path / "replay02.bin", dir.Path / "demo02.bin");
    const fs::path previous = fs::current_path();
    fs::current_path(dir.Path);
    HN_REPLAY demo;
    int32_t player = 0, high = 0;
    const bool one = demo.LoadDemo(1, player, high);
    const bool two = demo.LoadDemo(2, player, high);
    // The previous folder is restored before any ASSERT, so a failure cannot leave the process
    // inside the temporary folder.
    fs::current_path(previous);
    EXPECT_FALSE(one);
    ASSERT_TRUE(two);
    EXPECT_EQ(player, 1);
    demo.SetMode(HN_REPLAY::PLAYBACK);
    EXPECT_EQ(Sample(demo, 0), 0x2u);
}

// Replays in a save folder and demos in the game folder, under names in other letter cases: found, and a
// replay saved again goes back into the same folder and file.
TEST(HnReplay, ReplayAndDemoFilesInAnyLetterCase) {
    testsupport::TempDir dir;
    HN_REPLAY r;
    r.SetMode(HN_REPLAY::RECORDING);
    for (int i = 0; i < 5; ++i) Sample(r, 0x4);
    r.Finish();
    const fs::path folder = dir.Path / "SAVEDATA";
    ASSERT_TRUE(r.SaveReplay(3, 2, folder.string()));
    // The file on disk now differs in letter case from the name the recorder builds.
    fs::rename(folder / "replay03.bin", folder / "Replay03.BIN");

    // The folder is named in lower case while the disk holds SAVEDATA, so the lookup has to match
    // names in any case.
    const std::string projectFolder = (dir.Path / "savedata").string();
    HN_REPLAY back;
    int32_t player = 0, high = 0;
    ASSERT_TRUE(back.LoadReplay(3, player, high, projectFolder));
    EXPECT_EQ(player, 2);
    // Saving again reuses the existing SAVEDATA/Replay03.BIN. The checks below confirm that no
    // second folder or file appears.
    ASSERT_TRUE(r.SaveReplay(3, 4, projectFolder));
    EXPECT_EQ(testsupport::NamesAnyCase(dir.Path, "savedata"), std::vector<std::string>{"SAVEDATA"});
    EXPECT_EQ(testsupport::NamesAnyCase(folder, "replay03.bin"), std::vector<std::string>{"Replay03.BIN"});
    ASSERT_TRUE(back.LoadReplay(3, player, high, projectFolder));
    EXPECT_EQ(player, 4);

    fs::rename(folder / "Replay03.BIN", dir.Path / "DEMO02.BIN");
    const fs::path previous = fs::current_path();
    fs::current_path(dir.Path);
    HN_REPLAY demo;
    const bool loaded = demo.LoadDemo(2, player, high);
    fs::current_path(previous);
    ASSERT_TRUE(loaded);
    demo.SetMode(HN_REPLAY::PLAYBACK);
    EXPECT_EQ(Sample(demo, 0), 0x4u);
}

// Read takes the capacity from the whole 12-byte records in BUFFER (25 bytes give 2) and keeps
// 18,000 when there is less than one record or no buffer. End is clamped into [0, capacity]. Any
// version other than 2 leaves End at 0. Every case turns the mode off and zeroes the flags.
TEST(HnReplay, ReadChecksEveryCount) {
    struct Case {
        const char* what;
        int32_t version;      // 0: no VERSION key
        int32_t maxPointer;   // INT32_MIN: no key
        int32_t bufferBytes;  // -1: no BUFFER
        int32_t capacity, end;
    };
    const Case cases[] = {
        {"whole records", 2, 3, 36, 3, 3},
        {"size not a multiple of 12", 2, 2, 25, 2, 2},
        {"end beyond the capacity", 2, 1000000, 24, 2, 2},
        {"negative end", 2, -5, 24, 2, 0},
        {"no end", 2, INT32_MIN, 24, 2, 0},
        {"buffer shorter than a record", 2, 4, 5, 18000, 4},
        {"no buffer", 2, 4, -1, 18000, 4},
        {"other version", 1, 4, 36, 18000, 0},
        {"no version", 0, 4, 36, 18000, 0},
    };
    for (const Case& c : cases) {
        KT_NODE root;
        root.Init();
        if (c.version != 0) root.WriteInt("VERSION", c.version);
        if (c.maxPointer != INT32_MIN) root.WriteInt("MAXPOINTER", c.maxPointer);
        std::vector<uint8_t> buffer(c.bufferBytes > 0 ? c.bufferBytes : 0, 0);
        // Byte 0 = 2 makes each record a data record with count 1.
        for (size_t i = 0; i + 12 <= buffer.size(); i += 12) buffer[i] = 2;  // data, count 1
        if (c.bufferBytes >= 0) root.WriteArray("BUFFER", buffer.data(), c.bufferBytes);
        HN_REPLAY r;
        r.SetMode(HN_REPLAY::RECORDING);
        r.GlobalFlag[4] = 4;
        r.Read(root);
        EXPECT_EQ(r.Mode, HN_REPLAY::OFF) << c.what;
        EXPECT_EQ(r.Capacity, c.capacity) << c.what;
        EXPECT_EQ(static_cast<int32_t>(r.Records.size()), c.capacity) << c.what;
        EXPECT_EQ(r.End, c.end) << c.what;
        EXPECT_EQ(r.GlobalFlag[4], 0) << c.what;
        // Playing it back stays inside the array.
        r.SetMode(HN_REPLAY::PLAYBACK);
        // Ten playback steps must keep Position within End, whatever the file claimed.
        for (int i = 0; i < 10; ++i) Sample(r, 0);
        EXPECT_LE(r.Position, r.End) << c.what;
    }
}

TEST(HnReplay, FlagArrayOfAnySize) {
    for (int32_t size : {0, 6, 1024, 5000}) {
        KT_NODE root;
        root.Init();
        root.WriteInt("VERSION", 2);
        std::vector<uint8_t> flags(static_cast<size_t>(size), 0x01);
        root.WriteArray("GLOBALFLAG2", flags.data(), size);
        HN_REPLAY r;
        r.Read(root);
        // Only the first 1,024 bytes count, in whole little-endian int32 flags. With 6 bytes, flag
        // 0 is 0x01010101 and flag 1 takes the two leftover bytes as 0x0101.
        const int32_t whole = std::min(size, 1024) / 4;
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t want =
                i < whole ? 0x01010101 : (i == whole && size % 4 != 0 && size < 1024 ? 0x0101 : 0);
            ASSERT_EQ(r.GlobalFlag[i], want) << "size " << size << " flag " << i;
        }
    }
}

TEST(HnReplay, DamagedFilesFailAndLeaveTheRecorderAlone) {
    testsupport::TempDir dir;
    const std::string folder = dir.Path.string();
    HN_REPLAY source;
    RecordTwoStages(source, Inputs(200, 5), Inputs(200, 6));
    ASSERT_TRUE(source.SaveReplay(1, 2, folder));
    const std::vector<uint8_t> good = ReadBytes(HN_REPLAY::ReplayPath(1, folder));

    std::vector<uint8_t> garbage(3000);
    // The bytes follow a fixed pattern, so the garbage is the same on every run.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    // A replay is a root with two arrays: a tree of many small nodes is not one, and is not read.
    KT_NODE many;
    many.Init();
    many.WriteInt("VERSION", 2);
    // The root plus MAX_NODES children is one node more than a replay may hold.
    for (uint32_t i = 0; i < HN_REPLAY::MAX_NODES; ++i) many.CreateChild("X");
    const std::vector<uint8_t> manyNodes = many.Flatten();
    many.Free();
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"empty", {}},
        {"truncated packed", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 3)},
        {"garbage", garbage},
        {"more nodes than a replay holds", manyNodes},
    };
    // Each damaged file must make LoadReplay fail without touching the recorder's mode, its
    // position or the caller's player value.
    for (const auto& [what, bytes] : files) {
        WriteBytes(HN_REPLAY::ReplayPath(4, folder), bytes);
        HN_REPLAY r;
        r.SetMode(HN_REPLAY::RECORDING);
        Sample(r, 1);
        Sample(r, 2);
        const int32_t position = r.Position;
        int32_t player = 9, high = 9;
        EXPECT_FALSE(r.LoadReplay(4, player, high, folder)) << what;
        EXPECT_EQ(r.Mode, HN_REPLAY::RECORDING) << what;
        EXPECT_EQ(r.Position, position) << what;
        EXPECT_EQ(player, 9) << what;
    }

    // A tree that is not a recording loads as an empty one.
    KT_NODE root;
    // A tree holding only PLAYER loads: the high score defaults to 0, End to 0, and the capacity
    // stays at one block.
    root.Init();
    root.WriteInt("PLAYER", 4);
    WriteBytes(HN_REPLAY::ReplayPath(5, folder), root.Flatten());
    HN_REPLAY r;
    int32_t player = 0, high = 7;
    ASSERT_TRUE(r.LoadReplay(5, player, high, folder));
    EXPECT_EQ(player, 4);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(r.End, 0);
    EXPECT_EQ(r.Capacity, 18000);
    r.SetMode(HN_REPLAY::PLAYBACK);
    // With End 0, playback returns 0 rather than the live 0x8.
    EXPECT_EQ(Sample(r, 0x8), 0u);
}

TEST(HnReplay, SaveIntoAFolderThatCannotBeCreatedWritesNothing) {
    testsupport::TempDir dir;
    const fs::path blocker = dir.Path / "file";
    // A plain file sits where the folder should go, so creating blocker/sub fails and the one-byte
    // file stays as it was.
    WriteBytes(blocker.string(), {1});
    HN_REPLAY r;
    EXPECT_FALSE(r.SaveReplay(0, 0, (blocker / "sub").string()));
    EXPECT_EQ(fs::file_size(blocker), 1u);
}

// The world's SampleReplay goes through its recorder: four steps of 0x3 and one of 0x1 play back
// as 3, 3, 3, 3, 1, and the step that reads the end record repeats the 1.
TEST(HnReplay, WorldPassesItsInputThroughTheRecorder) {
    tess::test::RuntimeFixture f;
    HN_WORLD& w = *f.world;
    ASSERT_TRUE(w.Replay);
    ASSERT_TRUE(w.Score);
    EXPECT_EQ(w.SampleReplay(0x3, 0, 0), 0x3u);
    EXPECT_FALSE(w.ReplayPlaying());
    w.Replay->SetMode(HN_REPLAY::RECORDING);
    for (int i = 0; i < 4; ++i) w.SampleReplay(0x3, 0, 0);
    w.SampleReplay(0x1, 0, 0);
    w.Replay->Finish();
    w.Replay->SetMode(HN_REPLAY::PLAYBACK);
    EXPECT_TRUE(w.ReplayPlaying());
    std::vector<uint32_t> got;
    for (int i = 0; i < 6; ++i) got.push_back(w.SampleReplay(0x80, 0, 0));
    EXPECT_EQ(got, (std::vector<uint32_t>{3, 3, 3, 3, 1, 1}));
    // Reading the end record ends playback, so the world no longer reports a replay as playing.
    EXPECT_FALSE(w.ReplayPlaying());
    // Only zero analog input was recorded, so the analog value played back is 0.
    EXPECT_EQ(w.Analog[0], 0);
}
