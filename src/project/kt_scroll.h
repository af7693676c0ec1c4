// The scroll map record (kind 5): a tile map used as a background layer of a stage: a grid of 32-bit
// tiles in blocks of 8 x 8, each naming a tile image in one of the record's texture banks and carrying a
// collision shape. The runtime scrolls, draws and hit-tests it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "project/kt_mng.h"
#include "project/kt_texture.h"

// One tile: bit 0 present; bits 9-11 bank 0-7; bits 13-18 column and 19-24 row of the tile image in the
// bank; bits 25-28 collision shape 0-15.
struct KT_SCROLL_TIP {
    uint32_t Bits = 0;
    bool Present() const { return (Bits & 1u) != 0; }
    int32_t Bank() const { return static_cast<int32_t>((Bits >> 9) & 7u); }
    int32_t Column() const { return static_cast<int32_t>((Bits >> 13) & 63u); }
    int32_t Row() const { return static_cast<int32_t>((Bits >> 19) & 63u); }
    int32_t Shape() const { return static_cast<int32_t>((Bits >> 25) & 15u); }
};

class KT_SCROLL : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_SCROLL;
    static constexpr int32_t BANK_COUNT = 9;
    static constexpr int32_t BLOCK = 8;
    // A stored size whose tile data would exceed this many tiles (or is negative) reads as 0 x 0.
    static constexpr int64_t MAX_TILES = int64_t(1) << 26;

    // An empty map: sizes 0, tiles 32 x 32 pixels, SPLITSIZE 258, nine empty banks.
    KT_SCROLL();
    // A new map as the project makes it: 256 x 256 empty tiles of 32 x 32 pixels.
    static std::unique_ptr<KT_SCROLL> CreateNew();
    // Clear; each bank asserts that its image was released.
    ~KT_SCROLL() override;

    // Frees the tiles, clears the banks, sizes 0, TIPSIZE 32.
    void Clear();
    // Clear, base keys, the sizes, SPLITSIZE (below 16 reads 258), GRID, BANK:0-8, TIPDATA. Normalised: a
    // negative or oversized ALLSIZE reads 0 x 0; ALLSIZE is rounded up to whole 8 x 8 blocks; SIZE lies
    // within 0..ALLSIZE; tile data shorter than the map fills the first tiles and the rest read empty
    // (TIPDATA keeps only the tiles the data holds).
    void Read(KT_NODE& node) override;
    // The sizes, SPLITSIZE, GRID, the banks and TIPDATA (ALLSIZEX x ALLSIZEY x 4 bytes).
    void Write(KT_NODE& node) override;
    void CollectFiles(std::vector<std::string>& files) const override;
    // Each bank's texture.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Build() override;

    // Element of the tile array holding column x, row y (block order), or -1 outside ALLSIZE.
    int64_t TileIndex(int32_t x, int32_t y) const;
    // The tile at column x, row y, or an empty tile outside SIZE.
    KT_SCROLL_TIP TileAt(int32_t x, int32_t y) const;
    // Sets the tile at (x, y) inside ALLSIZE (TIPDATA grows to hold it); false outside.
    bool SetTile(int32_t x, int32_t y, uint32_t bits);
    // A map can be drawn and hit-tested only with a tile size above 0 (the runtime divides by it).
    bool IsDrawable() const { return TIPSIZEX > 0 && TIPSIZEY > 0; }

    std::vector<uint32_t> TIPDATA;  // up to AllSizeX x AllSizeY tiles in 8 x 8 blocks; missing ones empty
    std::array<std::unique_ptr<KT_TEXTURE>, BANK_COUNT> Banks;
    int32_t SIZEX = 0, SIZEY = 0;        // drawn and tested size in tiles
    int32_t AllSizeX = 0, AllSizeY = 0;  // stored size in tiles (ALLSIZEX/ALLSIZEY), multiples of 8
    int32_t TIPSIZEX = 32, TIPSIZEY = 32;
    int32_t SPLITSIZE = 258;  // authoring tool only
    bool GRID = false;        // authoring tool only

private:
    void Allocate(int32_t allX, int32_t allY);
};
