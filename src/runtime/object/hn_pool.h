// The two fixed character pools of the world: pool 0 (normal, MAXNORMAL slots) and pool 1 ('Important'
// characters, MAXCRITICAL slots). Slots are allocated once with the world; taking a slot constructs a
// fresh character in it, giving it back destroys it. The slot records the pool it belongs to, so a
// release never depends on the (possibly changed) template.
//
// A slot is split in two arrays indexed alike: the slot proper (the character's fields the step walks
// every time) and its cold part (the script runner, several kilobytes, reached through the character's
// Script reference). Keeping the script out of line keeps the walked slots close together.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/object/hn_object.h"
#include "runtime/script/hn_script.h"

struct HN_SLOT {
    int32_t InUse = 0;
    int32_t Pool = 0;   // 0 normal, 1 'Important'
    int32_t Index = 0;  // position in its pool
    std::optional<HN_OBJECT> Object;
};

// The out-of-line part of a slot: constructed when the slot is taken and destroyed when it is given
// back, exactly as long as the slot's character lives.
struct HN_SLOT_COLD {
    HN_SCRIPT Script;
};

class HN_POOL {
public:
    // `size` slots (negative sizes give an empty pool).
    HN_POOL(int32_t poolId, int32_t size);
    ~HN_POOL();
    HN_POOL(const HN_POOL&) = delete;
    HN_POOL& operator=(const HN_POOL&) = delete;

    // Round-robin: the first free slot after the cursor (wrapping), which becomes the new cursor. Null
    // when the pool is full. The character is constructed fresh in the slot.
    HN_OBJECT* Take();
    // Gives the slot back (destroys the character). Nothing for a slot of another pool or a free one.
    void Give(HN_SLOT& slot);
    // Every slot free, cursor and used count 0.
    void Clear();

    int32_t Size() const { return size_; }
    int32_t Used() const { return used_; }
    int32_t Cursor() const { return cursor_; }
    int32_t Id() const { return id_; }
    HN_SLOT& Slot(int32_t i) { return slots_[i]; }
    // Slot index of a character of this pool, -1 otherwise.
    int32_t IndexOf(const HN_OBJECT* object) const;

private:
    // The first free slot at `from` or after it (no wrap), -1 when there is none.
    int32_t FreeFrom(int32_t from) const;
    void MarkFree(int32_t i, bool isFree);

    int32_t id_;
    int32_t size_;
    int32_t cursor_ = 0;
    int32_t used_ = 0;
    std::unique_ptr<HN_SLOT[]> slots_;
    // Raw storage for the cold parts, constructed one by one on Take: a world with large pools does not
    // touch (or commit) the memory of slots it never uses.
    struct ColdStorage {
        void operator()(HN_SLOT_COLD* p) const;
    };
    std::unique_ptr<HN_SLOT_COLD, ColdStorage> cold_;
    // One bit per slot, set while the slot is free (bits past size_ stay clear), so a spawn into a
    // nearly full pool steps over 64 slots per word instead of visiting each slot.
    std::unique_ptr<uint64_t[]> free_;
};
