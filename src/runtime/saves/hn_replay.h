// The replay recorder: every game step's input passes through it, and it either records the input
// run-length encoded or, during playback, replaces it with the recorded input. Stage marks carry each
// stage's random seed so that a played-back stage draws the same numbers. Replay files (numbered by their
// ranking entry, in the save folder) and demo files (beside the program) share one packed-tree format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KT_NODE;
class HN_WORLD;

// One 12-byte record of a recording, little-endian in files.
struct HN_REPLAY_RECORD {
    uint16_t Head = 0;  // bit 0: 1 control record; bits 1-15: repeat count (data) or control code
    uint16_t Zero = 0;
    int16_t AnalogX = 0, AnalogY = 0;
    uint32_t Value = 0;  // button mask (data) or control value
};

class HN_REPLAY {
public:
    static constexpr int32_t GROW_RECORDS = 18000;
    static constexpr int32_t MAX_RUN = 0x7FF0;  // a run longer than this starts a new record
    // Upper bound on the records kept (16,777,216 records, 192 MiB): a file's BUFFER beyond it is cut, and a
    // recording that reaches it keeps its records but appends no more (over 77 hours of changing input).
    static constexpr int32_t MAX_RECORDS = 16777216;
    static constexpr int32_t RECORD_SIZE = 12;
    static constexpr int32_t FLAG_BYTES = 1024;
    // What a replay or demo file may hold: a root node with the record buffer (at most MAX_RECORDS) and the
    // flags. A file beyond these is not a replay, and reading it stops before it takes memory.
    static constexpr uint32_t MAX_NODES = 16;
    static constexpr uint32_t MAX_FILE_BYTES = uint32_t(MAX_RECORDS) * RECORD_SIZE + (1u << 16);
    enum : int32_t { OFF = 0, PLAYBACK = 1, RECORDING = 2 };
    enum : int32_t { CTRL_START = 0, CTRL_END = 1, CTRL_STAGE = 2, CTRL_SEED_LOW = 3, CTRL_SEED_HIGH = 4 };

    HN_REPLAY();
    ~HN_REPLAY();
    HN_REPLAY(const HN_REPLAY&) = delete;
    HN_REPLAY& operator=(const HN_REPLAY&) = delete;

    // Makes room for the record at Position: a zeroed array of 18,000 records when there is none, else the
    // capacity grows by 18,000 once Position has reached it (never beyond MAX_RECORDS).
    void Grow();
    // Appends a data record: repeat count = RunCounter, the buttons and the analog pair.
    void PushRun(uint32_t buttons, int32_t analogX, int32_t analogY);
    // Appends a control record (room is made first; dropped when MAX_RECORDS is reached).
    void PushControl(int32_t code, uint32_t value);
    // OFF, PLAYBACK (from the first record) or RECORDING (a new recording starting with the start record).
    // Nothing without a record array or when the mode is already set; other values are ignored.
    void SetMode(int32_t mode);
    // Once per game step: records `buttons` or, during playback, returns the recorded ones.
    uint32_t Sample(uint32_t buttons, int32_t analogX, int32_t analogY, int32_t& outX, int32_t& outY);
    // While recording: closes the pending run and appends the stage mark (codes 2, 3, 4).
    void MarkStage(int32_t stage, uint32_t seed);
    // While recording: closes the pending run, appends the end record, End = Position, mode OFF.
    void Finish();
    // Playback: positions the recorder right after the mark of `stage` and gives its seed; false (seed 0,
    // position unchanged) when the recording has no such mark.
    bool SeekStage(int32_t stage, uint32_t& seed);
    // Switches playback or recording off, keeping the records.
    void Stop() { Mode = OFF; }
    bool HasBuffer() const { return !Records.empty(); }
    bool IsPlaying() const { return Mode == PLAYBACK; }
    bool IsRecording() const { return Mode == RECORDING; }

    // Replaces the recording with the tree's (VERSION 2; any other version gives an empty recording). Every
    // count is checked: BUFFER is cut to whole records and to MAX_RECORDS, MAXPOINTER to 0..capacity.
    // GLOBALFLAG2 and WORK are read as far as they go; what they lack is 0.
    void Read(KT_NODE& node);
    // VERSION, MAXPOINTER, BUFFER (the whole array, little-endian records), GLOBALFLAG2, WORK.
    void Write(KT_NODE& node) const;

    // Files. `saveFolder` is the project's SAVEFOLDER ("" = current folder). A negative number saves or
    // loads nothing (false). Saving creates the folder first; a folder that cannot be created, or a file
    // that cannot be written, gives false and one log line naming the file and the system's reason (the
    // file already there is left as it was). Loading gives false, leaving the recorder as it was, when the
    // file is missing or its bytes are not a tree; a tree without VERSION 2 loads as an empty recording.
    bool SaveReplay(int32_t number, int32_t playerType, const std::string& saveFolder);
    bool LoadReplay(int32_t number, int32_t& playerType, int32_t& highScore, const std::string& saveFolder);
    bool LoadDemo(int32_t number, int32_t& playerType, int32_t& highScore);
    // "<folder>/replay%02d.bin" and "./demo%02d.bin"; empty for a path too long to use.
    static std::string ReplayPath(int32_t number, const std::string& saveFolder);
    static std::string DemoPath(int32_t number);
    // Loads any replay-format file; the common part of LoadReplay and LoadDemo.
    bool LoadFile(const std::string& path, int32_t& playerType, int32_t& highScore);

    // ---- Fields, in order ----
    int32_t StepCount = 0;
    int32_t Mode = OFF;
    int32_t Position = 0;
    int32_t End = 0;
    int32_t RunCounter = 0;
    uint32_t CurrentButtons = 0;
    uint32_t PendingButtons = 0;
    int32_t CurrentX = 0, CurrentY = 0, PendingX = 0, PendingY = 0;
    int32_t Capacity = GROW_RECORDS;
    std::vector<HN_REPLAY_RECORD> Records;  // Capacity records
    std::array<int32_t, 256> GlobalFlag{};
    // The work variables when the first stage started (the player select and the opening may set them).
    std::array<int32_t, 256> Work{};
};
