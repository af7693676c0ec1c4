#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// KT_ARRAY: the system's growable array with inline storage. The first N elements (16 unless stated
// otherwise) live inside the array object, so short lists cost no heap allocation; beyond that the
// elements move to a heap block that doubles when full (16 -> 32 -> 64 ...). Memory is given back only
// by Reset or destruction.
//
// Elements are plain values (pointers or small records): they are copied bytewise and never
// constructed or destroyed by the array. An array of owning pointers does NOT delete what they point
// to; its owner does.
//
// Invariant: Items == Inline exactly while the inline slots are in use (Capacity == N then);
// otherwise Items is a heap block of Capacity elements that the array owns.
template <typename T, int32_t N = 16>
class KT_ARRAY {
    static_assert(std::is_trivially_copyable_v<T>, "KT_ARRAY holds plain values only");
    static_assert(N > 0);

public:
    int32_t Count = 0;
    int32_t Capacity = N;
    T* Items;
    T Inline[N];

    constexpr KT_ARRAY() : Items(Inline), Inline{} {}
    ~KT_ARRAY() { FreeHeap(); }

    KT_ARRAY(const KT_ARRAY& other) : Items(Inline), Inline{} { CopyFrom(other); }
    KT_ARRAY& operator=(const KT_ARRAY& other) {
        if (this != &other) {
            Reset();
            CopyFrom(other);
        }
        return *this;
    }
    KT_ARRAY(KT_ARRAY&& other) noexcept : Items(Inline), Inline{} { TakeFrom(other); }
    KT_ARRAY& operator=(KT_ARRAY&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }

    // Count 0, capacity N, items in the inline slots, inline slots zeroed. Frees a heap block.
    void Init() {
        FreeHeap();
        Count = 0;
        Capacity = N;
        Items = Inline;
        std::memset(static_cast<void*>(Inline), 0, sizeof(Inline));
    }

    // Appends one element, doubling the storage first when it is full. Returns the stored element.
    // Throws std::bad_alloc when the capacity would overflow.
    T& Push(const T& element) {
        if (Count >= Capacity) {
            if (Capacity > INT32_MAX / 2) throw std::bad_alloc();
            Regrow(Capacity * 2);
        }
        Items[Count] = element;
        return Items[Count++];
    }
    // The same for arrays of 4-byte values.
    T& PushInt(const T& value) { return Push(value); }

    // Grows the storage to exactly n elements when n is above the capacity; otherwise nothing.
    // Count is unchanged.
    void Reserve(int32_t n) {
        if (n > Capacity) Regrow(n);
    }

    // Frees a heap block, then count 0, capacity N, items in the inline slots.
    void Reset() {
        FreeHeap();
        Count = 0;
        Capacity = N;
        Items = Inline;
    }

    // Removes element i, keeping the order of the rest. Out-of-range indices do nothing.
    void RemoveAt(int32_t i) {
        if (i < 0 || i >= Count) return;
        std::memmove(static_cast<void*>(Items + i), Items + i + 1, sizeof(T) * (Count - i - 1));
        --Count;
    }

    bool IsInline() const { return Items == Inline; }
    int32_t Size() const { return Count; }
    bool Empty() const { return Count == 0; }
    T& operator[](int32_t i) { return Items[i]; }
    const T& operator[](int32_t i) const { return Items[i]; }
    T* begin() { return Items; }
    T* end() { return Items + Count; }
    const T* begin() const { return Items; }
    const T* end() const { return Items + Count; }

private:
    void FreeHeap() {
        if (Items != Inline) ::operator delete(Items);
        Items = Inline;
    }
    void Regrow(int32_t n) {
        if (n <= 0 || static_cast<uint64_t>(n) > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        T* block = static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(n)));
        // Never more than the new block holds (also tells the optimiser the copy fits).
        const int32_t keep = Count < n ? Count : n;
        if (keep > 0) std::memcpy(static_cast<void*>(block), Items, sizeof(T) * static_cast<size_t>(keep));
        FreeHeap();
        Items = block;
        Capacity = n;
    }
    void CopyFrom(const KT_ARRAY& other) {
        Reserve(other.Count);
        if (other.Count > 0) std::memcpy(static_cast<void*>(Items), other.Items, sizeof(T) * other.Count);
        Count = other.Count;
    }
    void TakeFrom(KT_ARRAY& other) {
        if (other.Items == other.Inline) {
            std::memcpy(static_cast<void*>(Inline), other.Inline, sizeof(Inline));
            Items = Inline;
        } else {
            Items = other.Items;
        }
        Count = other.Count;
        Capacity = other.Capacity;
        other.Items = other.Inline;
        other.Count = 0;
        other.Capacity = N;
    }
};
