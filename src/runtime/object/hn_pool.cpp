/*
 * Keeps a fixed array of character slots and a bitmap with one bit set per free slot. Take finds a
 * free slot round-robin from the cursor through FreeFrom, clears its bit and builds the cold part
 * and then the character in place. Give and Clear destroy the character, then its cold part, and
 * set the bit again. The bitmap, used_ and cursor_ must change together with InUse.
 */
#include "runtime/object/hn_pool.h"

#include <bit>
#include <memory>
#include <new>

namespace {
constexpr int32_t kWordBits = 64;

size_t WordCount(int32_t size) {
    // Rounds up to whole 64-bit words: a size of 65 needs 2 words, a size of 0 needs none.
    return static_cast<size_t>((size + kWordBits - 1) / kWordBits);
}
}  // namespace

HN_POOL::HN_POOL(int32_t poolId, int32_t size)
    : id_(poolId),
      size_(size > 0 ? size : 0),
      slots_(new HN_SLOT[size_ > 0 ? size_ : 1]),
      cold_(static_cast<HN_SLOT_COLD*>(
          ::operator new(sizeof(HN_SLOT_COLD) * static_cast<size_t>(size_ > 0 ? size_ : 1)))),
      free_(new uint64_t[WordCount(size_)]()) {
    for (int32_t i = 0; i < size_; ++i) {
        slots_[i].Pool = id_;
        slots_[i].Index = i;
        MarkFree(i, true);
    }
}

// Every character and its cold part are destroyed before the storage goes.
HN_POOL::~HN_POOL() {
    Clear();
}

void HN_POOL::ColdStorage::operator()(HN_SLOT_COLD* p) const {
    ::operator delete(p);
}

void HN_POOL::MarkFree(int32_t i, bool isFree) {
    const uint64_t bit = uint64_t{1} << (i % kWordBits);
    uint64_t& word = free_[static_cast<size_t>(i / kWordBits)];
    word = isFree ? word | bit : word & ~bit;
}

int32_t HN_POOL::FreeFrom(int32_t from) const {
    if (from >= size_) return -1;
    const size_t words = WordCount(size_);
    size_t w = static_cast<size_t>(from / kWordBits);
    // The mask drops the bits below `from` in its word: from 70 reads word 1 with bits 0 to 5
    // cleared.
    uint64_t bits = free_[w] & (~uint64_t{0} << (from % kWordBits));
    while (bits == 0) {
        if (++w >= words) return -1;
        bits = free_[w];
    }
    return static_cast<int32_t>(w) * kWordBits + std::countr_zero(bits);
}

HN_OBJECT* HN_POOL::Take() {
    if (used_ >= size_) return nullptr;
    // The search starts after the cursor, or at 0 when the cursor is the last slot; the second
    // FreeFrom(0) covers the free slots before the start.
    const int32_t start = cursor_ + 1 >= size_ ? 0 : cursor_ + 1;
    int32_t i = FreeFrom(start);
    if (i < 0) i = FreeFrom(0);
    if (i < 0) return nullptr;
    cursor_ = i;
    HN_SLOT& slot = slots_[i];
    slot.InUse = 1;
    MarkFree(i, false);
    ++used_;
    // The cold part is built first because the character is constructed with a reference to its
    // Script.
    HN_SLOT_COLD* cold = std::construct_at(cold_.get() + i);
    HN_OBJECT& object = slot.Object.emplace(cold->Script);
    object.pSlot = &slot;
    return &object;
}

void HN_POOL::Give(HN_SLOT& slot) {
    if (slot.Pool != id_ || slot.InUse == 0) return;
    // The character goes before its cold part: its script reference must never dangle.
    slot.Object.reset();
    std::destroy_at(cold_.get() + slot.Index);
    slot.InUse = 0;
    MarkFree(slot.Index, true);
    if (used_ > 0) --used_;
}

void HN_POOL::Clear() {
    // Only the slots in use (clear bits) are visited.
    const size_t words = WordCount(size_);
    for (size_t w = 0; w < words; ++w) {
        const int32_t base = static_cast<int32_t>(w) * kWordBits;
        // In the last word only the slots that exist count: a size of 100 gives base 64, inWord 36
        // and the low 36 bits valid.
        const int32_t inWord = size_ - base < kWordBits ? size_ - base : kWordBits;
        const uint64_t valid = inWord == kWordBits ? ~uint64_t{0} : (uint64_t{1} << inWord) - 1;
        // used &= used - 1 clears the lowest set bit, so each in-use slot is visited once.
        for (uint64_t used = ~free_[w] & valid; used != 0; used &= used - 1) {
            const int32_t i = base + std::countr_zero(used);
            slots_[i].Object.reset();
            std::destroy_at(cold_.get() + i);
            slots_[i].InUse = 0;
        }
        free_[w] = valid;
    }
    cursor_ = 0;
    used_ = 0;
}

int32_t HN_POOL::IndexOf(const HN_OBJECT* object) const {
    if (object == nullptr || object->pSlot == nullptr || object->pSlot->Pool != id_) return -1;
    return object->pSlot->Index;
}
