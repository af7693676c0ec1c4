// The ranking: ten tables (one per player type) of 100 entries, with score.bin, which also carries the
// world's global flags and the player's settings. Lives inside the world.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class KT_NODE;
class HN_WORLD;

struct HN_SCORE_ENTRY {
    int32_t SCORE = 0;
    int32_t STAGE = 0;
    int32_t TYPE = 0;
    int32_t OPTION = 0;
    int32_t REPLAY = -1;
    std::array<char, 16> NAME{};  // narrow text, zero-terminated when shorter than 16
};

class HN_SCORE {
public:
    static constexpr int32_t TABLES = 10;
    static constexpr int32_t ENTRIES = 100;
    // What a score.bin may hold: its 1,000 entries and the root are 1,001 nodes of about 90 bytes. A file
    // beyond these is not a score file, and reading it stops before it takes memory.
    static constexpr uint32_t MAX_NODES = 2048;
    static constexpr uint32_t MAX_FILE_BYTES = 1u << 20;

    explicit HN_SCORE(HN_WORLD& world);

    void SetDefaults();
    // Ranks `entry` in table entry.TYPE (a TYPE outside 0..9 ranks nowhere: false). On success the entry's
    // REPLAY is filled in, `rank` is its position (0 = first) and the result is true.
    bool Insert(HN_SCORE_ENTRY& entry, int32_t& rank);
    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
    // Defaults, then score.bin when it exists and holds a tree (Read, with the saved settings). A missing
    // file leaves the defaults and the current settings. So does a file whose content is not a tree (of
    // at most MAX_NODES nodes in MAX_FILE_BYTES bytes); that one is damaged and first renamed to
    // "score-damaged-<date and time>.bin" beside it (the log says so), so the rankings in it are never
    // written over. A file the system will not let us read (no permission, a folder or another
    // non-regular file, an I/O error) may be perfectly good: it is left where it is, untouched, with a
    // log line giving the reason. For both that one and a damaged file that cannot be renamed, Save
    // writes nothing for the rest of the run.
    void Load();
    // Writes score.bin (atomically, packed). The save folder is created first. When either fails, one log
    // line names the file and the system's reason, and the file already there is left as it was.
    void Save();
    // "<SAVEFOLDER>/score.bin", "./score.bin" without a folder; empty (nothing read or written) when the
    // path would be longer than 259 characters.
    std::string Path() const;
    // The save folder the project's SAVEFOLDER names (SaveFolderName; "" without a project).
    std::string SaveFolder() const;

    // Unchecked: table 0..9, index 0..100.
    HN_SCORE_ENTRY& Entry(int32_t table, int32_t index) { return Tables[table][index]; }
    // Checked: null outside table 0..9, index 0..99.
    const HN_SCORE_ENTRY* Find(int32_t table, int32_t index) const {
        if (table < 0 || table >= TABLES || index < 0 || index >= ENTRIES) return nullptr;
        return &Tables[table][index];
    }

    HN_WORLD* World;
    // A score.bin that could not be read, or that is damaged and could not be set aside: never written
    // over.
    bool KeepFile = false;
    // Entries 0-99 are the ranking, entry 100 is room for shifting.
    std::array<std::array<HN_SCORE_ENTRY, ENTRIES + 1>, TABLES> Tables{};
};
