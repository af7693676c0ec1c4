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

    explicit HN_SCORE(HN_WORLD& world);

    void SetDefaults();
    // Ranks `entry` in table entry.TYPE (a TYPE outside 0..9 ranks nowhere: false). On success the entry's
    // REPLAY is filled in, `rank` is its position (0 = first) and the result is true.
    bool Insert(HN_SCORE_ENTRY& entry, int32_t& rank);
    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
    void Load();
    void Save();
    std::string Path() const;  // "<SAVEFOLDER>/score.bin", "./score.bin" without a folder

    HN_SCORE_ENTRY& Entry(int32_t table, int32_t index) { return Tables[table][index]; }

    HN_WORLD* World;
    // Entries 0-99 are the ranking, entry 100 is room for shifting.
    std::array<std::array<HN_SCORE_ENTRY, ENTRIES + 1>, TABLES> Tables{};
};
