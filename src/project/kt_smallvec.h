// A small array of plain values with 8 elements inside the object; grows on the heap to exactly the
// capacity asked for. Used for hit rectangles and animation frames.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename E>
class KT_SMALLVEC {
    static_assert(std::is_trivially_copyable_v<E>, "KT_SMALLVEC holds plain values");

public:
    static constexpr int32_t INLINE_CAPACITY = 8;

    KT_SMALLVEC() = default;
    ~KT_SMALLVEC() { FreeHeap(); }

    KT_SMALLVEC(const KT_SMALLVEC& other) { CopyFrom(other); }
    KT_SMALLVEC& operator=(const KT_SMALLVEC& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    KT_SMALLVEC(KT_SMALLVEC&& other) noexcept { TakeFrom(other); }
    KT_SMALLVEC& operator=(KT_SMALLVEC&& other) noexcept {
        if (this != &other) {
            Clear();
            TakeFrom(other);
        }
        return *this;
    }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    bool Empty() const { return count_ == 0; }
    // True while the elements sit inside the object.
    bool IsInline() const { return items_ == inline_; }

    E* begin() { return items_; }
    E* end() { return items_ + count_; }
    const E* begin() const { return items_; }
    const E* end() const { return items_ + count_; }
    E& operator[](int32_t i) { return items_[i]; }
    const E& operator[](int32_t i) const { return items_[i]; }

    // Below the current capacity nothing happens; otherwise storage for exactly n elements.
    void Reserve(int32_t n) {
        if (n <= capacity_) return;
        E* block = new E[static_cast<size_t>(n)];
        if (count_ > 0)
            std::memcpy(static_cast<void*>(block), items_, sizeof(E) * static_cast<size_t>(count_));
        FreeHeap();
        items_ = block;
        capacity_ = n;
    }

    // Doubles the capacity when full, then stores the element at the end.
    void Append(const E& element) {
        if (count_ >= capacity_) Reserve(capacity_ * 2);
        items_[count_++] = element;
    }

    // Back to no elements in the inside storage.
    void Clear() {
        FreeHeap();
        items_ = inline_;
        capacity_ = INLINE_CAPACITY;
        count_ = 0;
    }

    // Takes the other's elements, growing to the other's capacity when the own one is smaller.
    void CopyFrom(const KT_SMALLVEC& other) {
        if (capacity_ < other.capacity_) Reserve(other.capacity_);
        if (other.count_ > 0)
            std::memcpy(static_cast<void*>(items_), other.items_,
                        sizeof(E) * static_cast<size_t>(other.count_));
        count_ = other.count_;
    }

private:
    void FreeHeap() {
        if (items_ != inline_) delete[] items_;
        items_ = inline_;
    }
    void TakeFrom(KT_SMALLVEC& other) {
        if (other.items_ == other.inline_) {
            std::copy(other.inline_, other.inline_ + other.count_, inline_);
            items_ = inline_;
            capacity_ = INLINE_CAPACITY;
        } else {
            items_ = other.items_;
            capacity_ = other.capacity_;
        }
        count_ = other.count_;
        other.items_ = other.inline_;
        other.capacity_ = INLINE_CAPACITY;
        other.count_ = 0;
    }

    int32_t count_ = 0;
    int32_t capacity_ = INLINE_CAPACITY;
    E inline_[INLINE_CAPACITY]{};
    E* items_ = inline_;
};
