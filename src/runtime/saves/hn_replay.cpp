/*
 * Records and plays back a run's input as a sequence of records, each encoded into 12 bytes. A run
 * record holds buttons, analog values and the number of steps they lasted; a control record holds
 * a code and a value for the start, stage marks with their seed, and the end. Sample runs once per
 * step and, depending on Mode, passes input through, records it by merging equal steps into runs,
 * or replaces it with recorded runs. MarkStage and Finish flush the pending run before writing
 * control records, and SeekStage finds a stage mark and its seed. Read and Write map records and
 * two 256-word arrays to a KT_NODE tree, which the save and load calls pack into replay or demo
 * files.
 */
#include "runtime/saves/hn_replay.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "data/byte_order.h"
#include "data/codec.h"
#include "data/kt_node.h"
#include "platform/system/log.h"
#include "runtime/saves/hn_save_path.h"

namespace {

constexpr int32_t kReplayVersion = 2;

// Low byte first, whatever the host byte order.
uint16_t LoadU16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void StoreU16LE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Record layout, little-endian: Head at 0, Zero at 2, analog X and Y as signed 16-bit values at 4
// and 6, and Value as 32-bit at 8. EncodeRecord writes the same layout.
HN_REPLAY_RECORD DecodeRecord(const uint8_t* p) {
    HN_REPLAY_RECORD r;
    r.Head = LoadU16LE(p);
    r.Zero = LoadU16LE(p + 2);
    r.AnalogX = static_cast<int16_t>(LoadU16LE(p + 4));
    r.AnalogY = static_cast<int16_t>(LoadU16LE(p + 6));
    r.Value = LoadU32LE(p + 8);
    return r;
}

void EncodeRecord(const HN_REPLAY_RECORD& r, uint8_t* p) {
    StoreU16LE(p, r.Head);
    StoreU16LE(p + 2, r.Zero);
    StoreU16LE(p + 4, static_cast<uint16_t>(r.AnalogX));
    StoreU16LE(p + 6, static_cast<uint16_t>(r.AnalogY));
    StoreU32LE(p + 8, r.Value);
}

// Bit 0 of Head marks a control record (1) versus a run record (0). CodeOf gives bits 1-15, which
// hold the run length or the control code.
bool IsControl(const HN_REPLAY_RECORD& r) {
    return (r.Head & 1u) != 0;
}

int32_t CodeOf(const HN_REPLAY_RECORD& r) {
    return r.Head >> 1;
}

// Analog values are kept as 16-bit fields; the world hands in 0 anyway.
int16_t ToI16(int32_t v) {
    // Clamped rather than wrapped: 40000 becomes 32767 and -40000 becomes -32768.
    return static_cast<int16_t>(
        std::clamp(v, static_cast<int32_t>(INT16_MIN), static_cast<int32_t>(INT16_MAX)));
}

// 256 little-endian words; a shorter array leaves the rest 0, a longer one is cut.
void ReadWords(KT_NODE& node, const char* key, std::array<int32_t, 256>& out) {
    const auto array = node.ReadArray(key);
    if (!array) return;
    uint8_t bytes[HN_REPLAY::FLAG_BYTES] = {};
    std::memcpy(bytes, array->data(), std::min(array->size(), static_cast<size_t>(HN_REPLAY::FLAG_BYTES)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int32_t>(LoadU32LE(bytes + i * 4));
}

void WriteWords(KT_NODE& node, const char* key, const std::array<int32_t, 256>& words) {
    uint8_t bytes[HN_REPLAY::FLAG_BYTES];
    for (size_t i = 0; i < words.size(); ++i) StoreU32LE(bytes + i * 4, static_cast<uint32_t>(words[i]));
    node.WriteArray(key, bytes, HN_REPLAY::FLAG_BYTES);
}

}  // namespace

// Starts with GROW_RECORDS empty records, so recording can begin at once. SetMode and Sample treat
// an empty Records as no replay at all.
HN_REPLAY::HN_REPLAY() {
    Records.assign(GROW_RECORDS, HN_REPLAY_RECORD{});
    Capacity = GROW_RECORDS;
}

HN_REPLAY::~HN_REPLAY() {
    Records.clear();
    GlobalFlag.fill(0);
    Work.fill(0);
}

// An empty buffer gets its first block back. Otherwise it grows by GROW_RECORDS only when Position
// has reached Capacity, and never past MAX_RECORDS; once full, Append drops records.
void HN_REPLAY::Grow() {
    if (Records.empty()) {
        Records.assign(GROW_RECORDS, HN_REPLAY_RECORD{});
        Capacity = GROW_RECORDS;
        return;
    }
    if (Position < Capacity || Capacity >= MAX_RECORDS) return;
    Capacity = std::min(Capacity + GROW_RECORDS, MAX_RECORDS);
    Records.resize(static_cast<size_t>(Capacity), HN_REPLAY_RECORD{});
}

namespace {
// Appends one record at the recorder's position when there is room for it.
void Append(HN_REPLAY& r, const HN_REPLAY_RECORD& record) {
    r.Grow();
    if (r.Position < 0 || r.Position >= static_cast<int32_t>(r.Records.size())) return;  // full: dropped
    r.Records[static_cast<size_t>(r.Position)] = record;
    ++r.Position;
}
}  // namespace

void HN_REPLAY::PushRun(uint32_t buttons, int32_t analogX, int32_t analogY) {
    HN_REPLAY_RECORD record;
    // A run never exceeds MAX_RUN + 1 steps, so the count fits bits 1-15.
    record.Head = static_cast<uint16_t>((std::clamp(RunCounter, 0, 0x7FFF) << 1) & 0xFFFE);
    record.AnalogX = ToI16(analogX);
    record.AnalogY = ToI16(analogY);
    record.Value = buttons;
    Append(*this, record);
}

void HN_REPLAY::PushControl(int32_t code, uint32_t value) {
    HN_REPLAY_RECORD record;
    // For example, code 3 gives Head 7; codes above 0x7FFF lose their high bits.
    record.Head = static_cast<uint16_t>(((code & 0x7FFF) << 1) | 1);
    record.Value = value;
    Append(*this, record);
}

// Ignored when there is no buffer, the mode is unchanged or the value is unknown. Playback starts
// at record 0 with RunCounter -1, so the first Sample reads a record at once. Recording restarts
// at record 0 and writes a start mark first. Switching to OFF keeps every counter.
void HN_REPLAY::SetMode(int32_t mode) {
    if (Records.empty() || Mode == mode) return;
    if (mode != OFF && mode != PLAYBACK && mode != RECORDING) return;
    if (mode == PLAYBACK) {
        RunCounter = -1;
        Position = 0;
        CurrentButtons = 0;
        StepCount = 0;
        CurrentX = CurrentY = PendingX = PendingY = 0;
    } else if (mode == RECORDING) {
        StepCount = 0;
        CurrentButtons = PendingButtons = 0;
        RunCounter = 0;
        Position = 0;
        CurrentX = CurrentY = PendingX = PendingY = 0;
        PushControl(CTRL_START, 0);
    }
    Mode = mode;
}

// With no buffer the input passes straight through. Otherwise the results are the Current values:
// the live input when OFF or recording, and the recorded input during playback.
uint32_t HN_REPLAY::Sample(uint32_t buttons, int32_t analogX, int32_t analogY, int32_t& outX, int32_t& outY) {
    if (Records.empty()) {
        outX = analogX;
        outY = analogY;
        return buttons;
    }
    if (Mode == OFF) {
        CurrentButtons = buttons;
        CurrentX = analogX;
        CurrentY = analogY;
    } else if (Mode == PLAYBACK) {
        const int32_t before = RunCounter;
        if (RunCounter > INT32_MIN) --RunCounter;
        // A record is read only when the counter was 1 or less, so a run count of 3 serves this
        // step and the next two before the following record is read.
        if (before <= 1) {
            const int32_t end = std::clamp(End, 0, static_cast<int32_t>(Records.size()));
            // Control records are stepped over until a run is found. Reaching End without one
            // leaves the previous input current.
            while (Position >= 0 && Position < end) {
                const HN_REPLAY_RECORD& r = Records[static_cast<size_t>(Position)];
                if (!IsControl(r)) {
                    RunCounter = CodeOf(r);
                    CurrentButtons = r.Value;
                    CurrentX = r.AnalogX;
                    CurrentY = r.AnalogY;
                    ++Position;
                    break;
                }
                if (CodeOf(r) == CTRL_END) {
                    Mode = OFF;  // playback ends; the last buttons stay current
                    break;
                }
                ++Position;  // start and stage marks are read by SeekStage only
            }
        }
    } else if (Mode == RECORDING) {
        CurrentButtons = buttons;
        CurrentX = analogX;
        CurrentY = analogY;
        // Pending holds the input of the run being counted. A change pushes that run with its
        // count and starts a new run of 1; a run already past MAX_RUN steps is pushed and
        // continues as a fresh run.
        if (RunCounter > 0) {
            if (buttons != PendingButtons || analogX != PendingX || analogY != PendingY) {
                PushRun(PendingButtons, PendingX, PendingY);
                PendingButtons = buttons;
                PendingX = analogX;
                PendingY = analogY;
                RunCounter = 0;
            } else if (RunCounter > MAX_RUN) {
                PushRun(PendingButtons, PendingX, PendingY);
                RunCounter = 0;
            }
            ++RunCounter;
        } else {
            PendingButtons = buttons;
            PendingX = analogX;
            PendingY = analogY;
            RunCounter = 1;
        }
    }
    // Saturates instead of wrapping in very long sessions.
    if (StepCount < INT32_MAX) ++StepCount;
    outX = CurrentX;
    outY = CurrentY;
    return CurrentButtons;
}

// Only while recording. The pending run is flushed first, then stage, low 16 bits of the seed and
// high 16 bits are written as three consecutive control records, the layout SeekStage reads back.
void HN_REPLAY::MarkStage(int32_t stage, uint32_t seed) {
    if (Mode != RECORDING) return;
    if (RunCounter > 0) PushRun(PendingButtons, PendingX, PendingY);
    PendingButtons = 0;
    PendingX = PendingY = 0;
    RunCounter = 0;
    PushControl(CTRL_STAGE, static_cast<uint32_t>(stage));
    PushControl(CTRL_SEED_LOW, seed & 0xFFFFu);
    PushControl(CTRL_SEED_HIGH, seed >> 16);
}

// Flushes the pending run and writes the end mark. End becomes the record count, which Write saves
// and where playback and SeekStage stop.
void HN_REPLAY::Finish() {
    if (Mode != RECORDING) return;
    if (RunCounter > 0) PushRun(PendingButtons, PendingX, PendingY);
    PendingButtons = 0;
    PendingX = PendingY = 0;
    RunCounter = 0;
    PushControl(CTRL_END, 0);
    End = Position;
    Mode = OFF;
}

// Finds the first stage control record carrying this stage that has two records after it, and
// rebuilds the seed from their values: low 0x1234 and high 0x5 give 0x51234. Position lands after
// that pair and RunCounter 0 makes the next playback Sample read at once. The seed stays 0 when no
// mark is found.
bool HN_REPLAY::SeekStage(int32_t stage, uint32_t& seed) {
    seed = 0;
    const int32_t end = std::clamp(End, 0, static_cast<int32_t>(Records.size()));
    for (int32_t i = 0; i + 2 < end; ++i) {
        const HN_REPLAY_RECORD& r = Records[static_cast<size_t>(i)];
        if (!IsControl(r) || CodeOf(r) != CTRL_STAGE || r.Value != static_cast<uint32_t>(stage)) continue;
        const uint32_t low = Records[static_cast<size_t>(i) + 1].Value;
        const uint32_t high = Records[static_cast<size_t>(i) + 2].Value;
        seed = low | (high << 16);
        Position = i + 3;
        RunCounter = 0;  // the next sample reads the stage's first record
        return true;
    }
    return false;
}

// Everything is reset first, so data of another version leaves an empty replay with one fresh
// block. Records past MAX_RECORDS are dropped, a trailing partial record is ignored, and End is
// clamped to the records kept.
void HN_REPLAY::Read(KT_NODE& node) {
    Records.clear();
    End = 0;
    Capacity = GROW_RECORDS;
    Mode = OFF;
    GlobalFlag.fill(0);
    Work.fill(0);
    Position = 0;
    if (node.ReadInt("VERSION", 0) != kReplayVersion) {
        Grow();
        return;
    }
    End = node.ReadInt("MAXPOINTER", 0);
    const auto buffer = node.ReadArray("BUFFER");
    const size_t whole = buffer ? buffer->size() / RECORD_SIZE : 0;
    if (whole > 0) {
        const size_t count = std::min(whole, static_cast<size_t>(MAX_RECORDS));
        if (count < whole)
            plat::LogLine("replay: BUFFER of " + std::to_string(whole) + " records cut to " +
                          std::to_string(count));
        Records.resize(count);
        for (size_t i = 0; i < count; ++i) Records[i] = DecodeRecord(buffer->data() + i * RECORD_SIZE);
        // Capacity matches the loaded count, so a later recording grows from there.
        Capacity = static_cast<int32_t>(count);
    } else {
        Grow();
    }
    ReadWords(node, "GLOBALFLAG2", GlobalFlag);
    ReadWords(node, "WORK", Work);
    End = std::clamp(End, 0, Capacity);
}

// MAXPOINTER saves End, while BUFFER holds every record up to Capacity, whether used or not.
void HN_REPLAY::Write(KT_NODE& node) const {
    node.WriteInt("VERSION", kReplayVersion);
    node.WriteInt("MAXPOINTER", End);
    if (!Records.empty()) {
        std::vector<uint8_t> bytes(Records.size() * RECORD_SIZE);
        for (size_t i = 0; i < Records.size(); ++i) EncodeRecord(Records[i], bytes.data() + i * RECORD_SIZE);
        node.WriteArray("BUFFER", bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    WriteWords(node, "GLOBALFLAG2", GlobalFlag);
    WriteWords(node, "WORK", Work);
}

std::string HN_REPLAY::ReplayPath(int32_t number, const std::string& saveFolder) {
    char name[32];
    // Two-digit number, so 7 gives replay07.bin, which SaveFilePath joins with the save folder.
    std::snprintf(name, sizeof name, "replay%02d.bin", number);
    return SaveFilePath(saveFolder, name);
}

std::string HN_REPLAY::DemoPath(int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "demo%02d.bin", number);
    // Demos use the same naming with an empty folder.
    return SaveFilePath("", name);
}

// The tree holds the player type and a HIGHSCORE of 0 beside the replay data. It is flattened and
// freed before the folder is ensured and the packed file written, and a failed write is logged and
// returns false.
bool HN_REPLAY::SaveReplay(int32_t number, int32_t playerType, const std::string& saveFolder) {
    if (number < 0) return false;
    const std::string path = ReplayPath(number, saveFolder);
    if (path.empty()) return false;
    KT_NODE root;
    root.Init();
    root.WriteInt("PLAYER", playerType);
    root.WriteInt("HIGHSCORE", 0);
    Write(root);
    const std::vector<uint8_t> flat = root.Flatten();
    root.Free();
    if (!EnsureSaveFolder(saveFolder, path)) return false;
    const WriteResult written = WritePackedFile(path, flat.data(), flat.size());
    if (!written) plat::LogLine("replay: " + path + " not saved (" + written.error + ")");
    return written.Ok();
}

// Read replaces the replay only after the file parses; a file that cannot be read or parsed leaves
// the replay as it was.
bool HN_REPLAY::LoadFile(const std::string& path, int32_t& playerType, int32_t& highScore) {
    if (path.empty()) return false;
    const auto bytes = ReadPackedFile(path, nullptr, MAX_FILE_BYTES);
    if (!bytes) return false;
    KT_NODE root;
    std::string error;
    if (root.Parse(bytes->data(), bytes->size(), &error, MAX_NODES) == 0) {
        plat::LogLine("replay: " + path + " is not a save file (" + error + ")");
        return false;
    }
    Read(root);
    playerType = root.ReadInt("PLAYER", 0);
    highScore = root.ReadInt("HIGHSCORE", 0);
    root.Free();  // the nodes borrow from `bytes`: gone before it
    return true;
}

bool HN_REPLAY::LoadReplay(int32_t number, int32_t& playerType, int32_t& highScore,
                           const std::string& saveFolder) {
    // A negative number fails before any path is built.
    if (number < 0) return false;
    return LoadFile(ReplayPath(number, saveFolder), playerType, highScore);
}

bool HN_REPLAY::LoadDemo(int32_t number, int32_t& playerType, int32_t& highScore) {
    if (number < 0) return false;
    return LoadFile(DemoPath(number), playerType, highScore);
}
