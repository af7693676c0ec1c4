/*
 * Reads, writes and addresses a tile map of 32-bit tiles kept in 8 x 8 blocks, and passes each
 * resource call on to its nine texture banks. Read normalises the sizes and keeps only the tile
 * words the data holds, so TIPDATA can be shorter than AllSizeX x AllSizeY. TileAt reads missing
 * tiles as empty, and SetTile grows the array on demand.
 */
#include "project/kt_scroll.h"

#include <algorithm>
#include <cstring>

#include "data/debug.h"
#include "data/kt_node.h"
#include "project/kt_write_trace.h"

namespace {

// Rounds up to a multiple of BLOCK: 10 gives 16, 16 stays 16, and 0 stays 0.
int64_t RoundUpToBlock(int64_t n) {
    return (n + KT_SCROLL::BLOCK - 1) / KT_SCROLL::BLOCK * KT_SCROLL::BLOCK;
}

}  // namespace

KT_SCROLL::KT_SCROLL() : KT_MNG(KT_KIND_SCROLL, KT_KIND_SCROLL) {
    for (auto& bank : Banks) bank = std::make_unique<KT_TEXTURE>();
}

std::unique_ptr<KT_SCROLL> KT_SCROLL::CreateNew() {
    auto map = std::make_unique<KT_SCROLL>();
    map->SIZEX = map->SIZEY = 256;
    map->Allocate(256, 256);
    return map;
}

KT_SCROLL::~KT_SCROLL() {
    Clear();
    for (auto& bank : Banks) bank->Clear();
}

void KT_SCROLL::Clear() {
    TIPDATA.clear();
    TIPDATA.shrink_to_fit();
    for (auto& bank : Banks) bank->Clear();
    SIZEX = SIZEY = 0;
    AllSizeX = AllSizeY = 0;
    TIPSIZEX = TIPSIZEY = 32;
}

void KT_SCROLL::Allocate(int32_t allX, int32_t allY) {
    AllSizeX = allX;
    AllSizeY = allY;
    TIPDATA.assign(static_cast<size_t>(allX) * static_cast<size_t>(allY), 0u);
}

void KT_SCROLL::Read(KT_NODE& node) {
    Clear();
    KT_MNG::Read(node);
    SIZEX = node.ReadInt("SIZEX", 0);
    SIZEY = node.ReadInt("SIZEY", 0);
    const int32_t allX = node.ReadInt("ALLSIZEX", 0);
    const int32_t allY = node.ReadInt("ALLSIZEY", 0);
    // A missing tile size reads 0 rather than Clear's 32, which leaves the map not drawable (see
    // IsDrawable).
    TIPSIZEX = node.ReadInt("TIPSIZEX", 0);
    TIPSIZEY = node.ReadInt("TIPSIZEY", 0);
    SPLITSIZE = node.ReadInt("SPLITSIZE", 0);
    GRID = node.ReadBool("GRID", false);
    if (SPLITSIZE < 16) SPLITSIZE = 258;
    for (int32_t n = 0; n < BANK_COUNT; ++n) Banks[n]->Read(*node.FindIndexedChild("BANK", n));

    // Storage is whole 8 x 8 blocks; a size that is negative or too large gives an empty map.
    int64_t storeX = allX < 0 ? -1 : RoundUpToBlock(allX);
    int64_t storeY = allY < 0 ? -1 : RoundUpToBlock(allY);
    if (storeX < 0 || storeY < 0 || storeX * storeY > MAX_TILES) {
        DebugPrintf("KT_SCROLL: map size %d x %d read as 0 x 0\n", allX, allY);
        storeX = storeY = 0;
    }
    AllSizeX = static_cast<int32_t>(storeX);
    AllSizeY = static_cast<int32_t>(storeY);
    // SIZE never exceeds the stored area; with an empty map both become 0.
    SIZEX = std::clamp(SIZEX, 0, AllSizeX);
    SIZEY = std::clamp(SIZEY, 0, AllSizeY);

    // Only the tiles the data holds are kept: the sizes alone must not take memory the file never had,
    // and the tiles past the data read as empty.
    const size_t want = static_cast<size_t>(storeX * storeY) * sizeof(uint32_t);
    const auto data = node.ReadArray("TIPDATA");
    const size_t have = data ? data->size() : 0;
    if (have != want) DebugPrintf("KT_SCROLL: TIPDATA holds %zu bytes, the map needs %zu\n", have, want);
    // Only whole words are copied. For a 16 x 16 map (1024 bytes), data of 1002 bytes gives 250
    // tiles: the two spare bytes are dropped and tiles 250-255 read empty.
    const size_t copy = std::min(have, want) / sizeof(uint32_t);
    TIPDATA.assign(copy, 0u);
    for (size_t i = 0; i < copy; ++i) {
        const uint8_t* p = data->data() + i * 4;
        // The word is assembled from little-endian bytes, whatever the host's byte order.
        TIPDATA[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}

void KT_SCROLL::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "SIZEX", SIZEX);
    KtWriteInt(node, "SIZEY", SIZEY);
    KtWriteInt(node, "ALLSIZEX", AllSizeX);
    KtWriteInt(node, "ALLSIZEY", AllSizeY);
    KtWriteInt(node, "TIPSIZEX", TIPSIZEX);
    KtWriteInt(node, "TIPSIZEY", TIPSIZEY);
    KtWriteInt(node, "SPLITSIZE", SPLITSIZE);
    KtWriteBool(node, "GRID", GRID);
    for (int32_t n = 0; n < BANK_COUNT; ++n) Banks[n]->Write(*node.CreateIndexedChild("BANK", n));
    std::vector<uint8_t> bytes(TIPDATA.size() * 4);
    for (size_t i = 0; i < TIPDATA.size(); ++i) {
        const uint32_t v = TIPDATA[i];
        bytes[i * 4 + 0] = uint8_t(v);
        bytes[i * 4 + 1] = uint8_t(v >> 8);
        bytes[i * 4 + 2] = uint8_t(v >> 16);
        bytes[i * 4 + 3] = uint8_t(v >> 24);
    }
    node.WriteArray("TIPDATA", bytes.data(), static_cast<int32_t>(bytes.size()));
}

void KT_SCROLL::CollectFiles(std::vector<std::string>& files) const {
    for (const auto& bank : Banks) bank->CollectFiles(files);
}

void KT_SCROLL::Acquire() {
    KT_PACK& pack = Pack();
    for (auto& bank : Banks) bank->Acquire(pack);
}

void KT_SCROLL::Release() {
    for (auto& bank : Banks) bank->Release();
}

bool KT_SCROLL::IsReady() {
    KT_PACK& pack = Pack();
    bool ready = true;
    // IsReady is called before the &&, so every bank is polled even after one reports not ready.
    for (auto& bank : Banks) ready = bank->IsReady(pack) && ready;
    return ready;
}

void KT_SCROLL::Build() {
    KT_ASSET_FACTORY& assets = Assets();
    for (auto& bank : Banks) bank->Build(assets);
}

int64_t KT_SCROLL::TileIndex(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= AllSizeX || y >= AllSizeY) return -1;
    // Needs AllSizeX to be a multiple of 8. With AllSizeX 16, the tile (10, 3) lies in block 1 of
    // block row 0, giving (0 * 2 + 1) * 64 + 3 * 8 + 2 = 90.
    return ((int64_t(y) >> 3) * (AllSizeX >> 3) + (x >> 3)) * 64 + (y & 7) * 8 + (x & 7);
}

KT_SCROLL_TIP KT_SCROLL::TileAt(int32_t x, int32_t y) const {
    // The bounds are SIZE, not ALLSIZE, so tiles in the stored margin read empty, and indexes past
    // the held tiles read empty too.
    if (x < 0 || y < 0 || x >= SIZEX || y >= SIZEY) return {};
    const int64_t i = TileIndex(x, y);
    return i < 0 || i >= static_cast<int64_t>(TIPDATA.size())
               ? KT_SCROLL_TIP{}
               : KT_SCROLL_TIP{TIPDATA[static_cast<size_t>(i)]};
}

bool KT_SCROLL::SetTile(int32_t x, int32_t y, uint32_t bits) {
    const int64_t i = TileIndex(x, y);
    if (i < 0) return false;
    // Only ALLSIZE is checked, and growth fills the gap with empty tiles: setting index 90 in a
    // 40-tile array makes 91 tiles.
    if (i >= static_cast<int64_t>(TIPDATA.size())) TIPDATA.resize(static_cast<size_t>(i) + 1, 0u);
    TIPDATA[static_cast<size_t>(i)] = bits;
    return true;
}
