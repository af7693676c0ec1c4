/*
 * A fixed pool of character slots. Take builds a fresh character in the next free slot, searching
 * round-robin. Give destroys a slot's character and frees it, and Clear empties every slot.
 */
#include "runtime/world/hn_pool.h"

HN_POOL::HN_POOL(int32_t poolId, int32_t size)
    : id_(poolId), size_(size > 0 ? size : 0), slots_(new HN_SLOT[size_ > 0 ? size_ : 1]) {
    for (int32_t i = 0; i < size_; ++i) {
        slots_[i].Pool = id_;
        slots_[i].Index = i;
    }
}

HN_OBJECT* HN_POOL::Take() {
    if (used_ >= size_) return nullptr;
    for (int32_t n = 0; n < size_; ++n) {
        // The search starts just after the cursor and wraps: with size 4 and cursor 3, the slots
        // are tried in the order 0, 1, 2, 3.
        cursor_ = cursor_ + 1 >= size_ ? 0 : cursor_ + 1;
        HN_SLOT& slot = slots_[cursor_];
        if (slot.InUse != 0) continue;
        slot.InUse = 1;
        ++used_;
        HN_OBJECT& object = slot.Object.emplace();
        object.pSlot = &slot;
        return &object;
    }
    return nullptr;
}

void HN_POOL::Give(HN_SLOT& slot) {
    if (slot.Pool != id_ || slot.InUse == 0) return;
    slot.Object.reset();
    slot.InUse = 0;
    if (used_ > 0) --used_;
}

void HN_POOL::Clear() {
    for (int32_t i = 0; i < size_; ++i) {
        slots_[i].Object.reset();
        slots_[i].InUse = 0;
    }
    cursor_ = 0;
    used_ = 0;
}

int32_t HN_POOL::IndexOf(const HN_OBJECT* object) const {
    if (object == nullptr || object->pSlot == nullptr || object->pSlot->Pool != id_) return -1;
    return object->pSlot->Index;
}
