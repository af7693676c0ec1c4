/*
 * Keeps a tree of nodes, each holding a packed area of key entries and a list of owned children,
 * and converts it to and from one flat buffer. An entry is an 8-byte header (the key hash shifted
 * left one bit, the low bit set when a payload follows, then a scalar value or the payload length)
 * followed by its payload padded to 8 bytes, and lookups walk the area in order. Parse lets nodes
 * borrow their data areas from the caller's buffer, and Reserve copies an area into an owned block
 * before any write. A missed FindChild returns a fallback node, by default the shared EmptyNode,
 * which refuses every write, so chained reads need no null checks. Flatten writes each node as a
 * header of name hash, total size, child count and data size, then its data, then its children in
 * order.
 */
#include "data/kt_node.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "data/byte_order.h"
#include "data/debug.h"
#include "data/key_hash.h"

namespace {

// Rounds a payload length up to the next multiple of 8 in 64 bits, so lengths near 4 GB cannot
// wrap: 0 gives 0, 5 gives 8, 8 gives 8, 13 gives 16.
uint64_t PaddedPayload(uint32_t value) {
    return (static_cast<uint64_t>(value) + 7u) & ~uint64_t{7};
}

// Bytes an entry occupies, header included.
uint64_t EntryBytes(const uint8_t* entry) {
    // The low bit of the first word marks a payload entry, whose second word is the payload
    // length; a scalar entry is 8 bytes. A 13-byte payload gives 8 + 16 = 24.
    const uint32_t word = LoadU32LE(entry);
    return 8u + ((word & 1u) ? PaddedPayload(LoadU32LE(entry + 4)) : 0u);
}

// Only 31 bits of the hash survive in a stored entry, because writes shift it left by one to make
// room for the payload flag; lookups compare against the same 31 bits.
constexpr uint32_t KeyBits(std::string_view key) {
    return KeyHash(key) & 0x7FFFFFFFu;
}

// Stores the reason when the caller asked for one and returns false, so a check can return
// Fail(...) directly.
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

// The shared empty node's fallback is itself, so a chain of FindChild calls that misses keeps
// landing on it.
constexpr KT_NODE::KT_NODE(EmptyTag) : Fallback(this) {}

constinit KT_NODE KT_NODE::EmptyNode{KT_NODE::EmptyTag{}};

KT_NODE::~KT_NODE() {
    Free();
}

// Starts from the empty state so the move assignment's Free has nothing to release.
KT_NODE::KT_NODE(KT_NODE&& other) noexcept : Fallback(&EmptyNode) {
    *this = std::move(other);
}

KT_NODE& KT_NODE::operator=(KT_NODE&& other) noexcept {
    // The shared empty node never takes contents; moving from it leaves this node freed but keeps
    // its own hash and fallback.
    if (this == &other || IsEmptyNode()) return *this;
    Free();
    if (other.IsEmptyNode()) return *this;
    NameHash = other.NameHash;
    DataSize = other.DataSize;
    DataCapacity = other.DataCapacity;
    OwnsData = other.OwnsData;
    Data = other.Data;
    // Children holds owning pointers; the array move leaves the other list empty, so each subtree
    // is freed only once.
    Children = std::move(other.Children);
    other.Data = nullptr;
    other.DataSize = 0;
    other.DataCapacity = 0;
    other.OwnsData = false;
    return *this;
}

bool KT_NODE::RefuseWrite() const {
    // ASSERT only reports; callers check the returned value and skip the write.
    ASSERT(!IsEmptyNode());
    return IsEmptyNode();
}

void KT_NODE::Init() {
    if (RefuseWrite()) return;
    Free();
    NameHash = 0;
    // The area starts zeroed, and RemoveEntry and WriteArray keep the bytes past DataSize zero.
    Data = new uint8_t[kInitialCapacity]();
    DataCapacity = kInitialCapacity;
    DataSize = 0;
    OwnsData = true;
    Fallback = &EmptyNode;
}

void KT_NODE::Free() {
    // KT_ARRAY never deletes what it holds, so the node deletes its children itself.
    for (KT_NODE* child : Children) delete child;  // each child frees its own subtree
    Children.Reset();
    // A borrowed area points into a buffer the caller passed to Parse, so only an owned area is
    // deleted.
    if (OwnsData) delete[] Data;
    Data = nullptr;
    DataSize = 0;
    DataCapacity = 0;
    OwnsData = false;
}

// ---- children ---------------------------------------------------------------------------------------

std::string KT_NODE::IndexedName(std::string_view name, int32_t i) {
    // Appends a colon and an eight-digit index: ("ITEM", 3) gives "ITEM:00000003", which is then
    // hashed like any other name.
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), ":%08d", static_cast<int>(i));
    std::string full(name);
    full += suffix;
    return full;
}

KT_NODE* KT_NODE::CreateChild(std::string_view name) {
    if (RefuseWrite()) return &EmptyNode;
    // The unique_ptr frees the child if Push throws; once pushed, Children owns it and the pointer
    // is released.
    auto child = std::make_unique<KT_NODE>();
    child->Init();
    // Only the hash of the name is kept; creating a second child of the same name adds another
    // node, and FindChild returns the earlier one.
    child->NameHash = KeyHash(name);
    Children.Push(child.get());
    return child.release();
}

KT_NODE* KT_NODE::CreateIndexedChild(std::string_view name, int32_t i) {
    return CreateChild(IndexedName(name, i));
}

const KT_NODE* KT_NODE::FindChild(std::string_view name) const {
    const uint32_t hash = KeyHash(name);
    for (const KT_NODE* child : Children) {
        if (child->NameHash == hash) return child;
    }
    // A miss returns the fallback, never null, so lookups can be chained and the final reads give
    // their defaults.
    return Fallback ? Fallback : &EmptyNode;
}

KT_NODE* KT_NODE::FindChild(std::string_view name) {
    return const_cast<KT_NODE*>(static_cast<const KT_NODE*>(this)->FindChild(name));
}

const KT_NODE* KT_NODE::FindIndexedChild(std::string_view name, int32_t i) const {
    return FindChild(IndexedName(name, i));
}

KT_NODE* KT_NODE::FindIndexedChild(std::string_view name, int32_t i) {
    return FindChild(IndexedName(name, i));
}

// ---- keys ---------------------------------------------------------------------------------------------

const uint8_t* KT_NODE::FindKey(std::string_view key) const {
    // The walk starts at the first entry and returns the first one whose key matches.
    if (!Data || DataSize <= 0) return nullptr;
    const uint32_t want = KeyBits(key);
    const uint64_t end = static_cast<uint64_t>(DataSize);
    uint64_t pos = 0;
    // Fewer than 8 remaining bytes cannot hold an entry header.
    while (pos + 8 <= end) {
        const uint8_t* entry = Data + pos;
        const uint64_t step = EntryBytes(entry);
        if (step > end - pos) return nullptr;  // payload runs past the data area: damaged rest
        // Every entry returned has passed the bound check above, so its whole payload lies inside
        // the area.
        if ((LoadU32LE(entry) >> 1) == want) return entry;
        pos += step;
    }
    return nullptr;
}

uint8_t* KT_NODE::FindKeyMutable(std::string_view key) {
    return const_cast<uint8_t*>(FindKey(key));
}

int32_t KT_NODE::ReadInt(std::string_view key, int32_t defaultValue) const {
    const uint8_t* entry = FindKey(key);
    // Reads the entry's second word as a signed value; a missing key gives defaultValue.
    return entry ? static_cast<int32_t>(LoadU32LE(entry + 4)) : defaultValue;
}

bool KT_NODE::ReadBool(std::string_view key, bool defaultValue) const {
    const uint8_t* entry = FindKey(key);
    // Only the first value byte counts, the one byte WriteBool stores.
    return entry ? entry[4] != 0 : defaultValue;
}

float KT_NODE::ReadFloat(std::string_view key, float defaultValue) const {
    const uint8_t* entry = FindKey(key);
    if (!entry) return defaultValue;
    // The value word holds the float's bit pattern, as WriteFloat stores it.
    const uint32_t bits = LoadU32LE(entry + 4);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

const char* KT_NODE::ReadString(std::string_view key, const char* defaultValue) const {
    const uint8_t* entry = FindKey(key);
    if (!entry || !(LoadU32LE(entry) & 1u)) return defaultValue;
    const uint32_t length = LoadU32LE(entry + 4);  // FindKey has checked it lies inside the area
    const uint8_t* text = entry + 8;
    // The text is returned only when a NUL lies within the stored length, so reading it never runs
    // past the entry. The pointer points into the area, which a later write can move or compact.
    if (length == 0 || std::memchr(text, 0, length) == nullptr) return defaultValue;
    return reinterpret_cast<const char*>(text);
}

std::optional<std::span<const uint8_t>> KT_NODE::ReadArray(std::string_view key) const {
    const uint8_t* entry = FindKey(key);
    if (!entry || !(LoadU32LE(entry) & 1u)) return std::nullopt;
    // The span points into the area and becomes stale when a later write moves or compacts it.
    return std::span<const uint8_t>(entry + 8, LoadU32LE(entry + 4));
}

void KT_NODE::Reserve(int32_t payload) {
    if (IsEmptyNode()) return;
    // A negative payload counts as zero, so room for one entry header is always ensured.
    if (payload < 0) payload = 0;
    const int64_t need = static_cast<int64_t>(DataSize) + 8 + payload;
    // A borrowed area is always copied, even when it has room, so writes never touch the parsed
    // buffer.
    if (OwnsData && need < DataCapacity) return;
    int64_t capacity = static_cast<int64_t>(DataCapacity) * 2;
    // Doubling is the rule; when that is not enough, twice the need is taken. Capacity 32, data
    // 24, payload 40: need 72, doubling gives 64, so 144. A borrowed 40-byte area with Reserve(0)
    // needs 48 and becomes 80.
    if (capacity < need) capacity = need * 2;
    if (capacity > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    // Zero-filled, so the bytes past DataSize start at zero.
    uint8_t* area = new uint8_t[static_cast<size_t>(capacity)]();
    if (DataSize > 0) std::memcpy(area, Data, static_cast<size_t>(DataSize));
    if (OwnsData) delete[] Data;
    Data = area;
    DataCapacity = static_cast<int32_t>(capacity);
    OwnsData = true;
}

void KT_NODE::RemoveEntry(uint8_t* entry) {
    // Moves the following entries down over the removed one, then zeroes the freed bytes at the
    // end. Area of 40 bytes, 24-byte entry at 8: the last 8 bytes move to 8, bytes 16 to 39 are
    // zeroed, DataSize becomes 16.
    const size_t at = static_cast<size_t>(entry - Data);
    const size_t bytes = static_cast<size_t>(EntryBytes(entry));
    const size_t tail = static_cast<size_t>(DataSize) - at - bytes;
    std::memmove(entry, entry + bytes, tail);
    std::memset(Data + at + tail, 0, bytes);
    DataSize -= static_cast<int32_t>(bytes);
}

void KT_NODE::WriteScalar(std::string_view key, uint32_t value, bool isBool) {
    if (RefuseWrite()) return;
    // Reserve comes first because it may move the area; a pointer found before it would point into
    // the old block.
    Reserve(0);
    uint8_t* entry = FindKeyMutable(key);
    if (entry && (LoadU32LE(entry) & 1u)) {
        // A payload entry cannot be turned into a scalar in place without corrupting the walk.
        RemoveEntry(entry);
        entry = nullptr;
    }
    // A new entry goes at the end. Its value word is zeroed first, so a bool write, which sets one
    // byte, leaves the other three at zero.
    if (!entry) {
        entry = Data + DataSize;
        StoreU32LE(entry + 4, 0);
        DataSize += 8;
    }
    // Rewriting the key word also clears the payload flag.
    StoreU32LE(entry, KeyHash(key) << 1);
    if (isBool) {
        entry[4] = static_cast<uint8_t>(value);
    } else {
        StoreU32LE(entry + 4, value);
    }
}

void KT_NODE::WriteInt(std::string_view key, int32_t value) {
    WriteScalar(key, static_cast<uint32_t>(value), false);
}

void KT_NODE::WriteBool(std::string_view key, bool value) {
    WriteScalar(key, value ? 1u : 0u, true);
}

void KT_NODE::WriteFloat(std::string_view key, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteScalar(key, bits, false);
}

void KT_NODE::WriteString(std::string_view key, std::string_view text) {
    // The limit keeps the length plus terminator and padding inside int32.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 64)) throw std::bad_alloc();
    std::string withZero(text);
    // The terminator is stored with the text: "abc" becomes a 4-byte payload padded to 8, a
    // 16-byte entry that ReadString accepts.
    WriteArray(key, withZero.c_str(), static_cast<int32_t>(withZero.size() + 1));
}

void KT_NODE::WriteArray(std::string_view key, const void* bytes, int32_t count) {
    if (RefuseWrite()) return;
    // A negative count, or a null pointer for a non-empty array, writes nothing.
    if (count < 0 || (count > 0 && !bytes)) return;
    if (count > std::numeric_limits<int32_t>::max() - 64) throw std::bad_alloc();
    const int32_t padded = static_cast<int32_t>(PaddedPayload(static_cast<uint32_t>(count)));
    // Reserve runs before the old entry is found, since it may move the area; removing that entry
    // afterwards only frees space, so the room stays enough.
    Reserve(padded);
    // Written keys are unique: an earlier entry of the key would hide the new one.
    if (uint8_t* old = FindKeyMutable(key)) RemoveEntry(old);
    uint8_t* entry = Data + DataSize;
    StoreU32LE(entry, (KeyHash(key) << 1) | 1u);
    StoreU32LE(entry + 4, static_cast<uint32_t>(count));
    if (count > 0) std::memcpy(entry + 8, bytes, static_cast<size_t>(count));
    // Padding bytes are zeroed, so flattened output holds no leftover bytes.
    std::memset(entry + 8 + count, 0, static_cast<size_t>(padded - count));
    DataSize += 8 + padded;
}

// ---- flat form ----------------------------------------------------------------------------------------

uint32_t KT_NODE::TotalSize() const {
    // Each node adds its header and data area; the sum must fit the 32-bit total-size word of the
    // flat form.
    uint64_t total = kHeaderSize + static_cast<uint64_t>(DataSize > 0 ? DataSize : 0);
    for (const KT_NODE* child : Children) total += child->TotalSize();
    if (total > std::numeric_limits<uint32_t>::max()) throw std::length_error("KT_NODE tree above 4 GB");
    return static_cast<uint32_t>(total);
}

// out must hold TotalSize() bytes. The header is written last because the total size is known only
// after the children are written; the result points just past this node.
uint8_t* KT_NODE::Flatten(uint8_t* out) const {
    const uint32_t dataSize = DataSize > 0 ? static_cast<uint32_t>(DataSize) : 0u;
    uint8_t* at = out + kHeaderSize;
    if (dataSize > 0) std::memcpy(at, Data, dataSize);
    at += dataSize;
    for (const KT_NODE* child : Children) at = child->Flatten(at);
    StoreU32LE(out, NameHash);
    StoreU32LE(out + 4, static_cast<uint32_t>(at - out));
    StoreU32LE(out + 8, static_cast<uint32_t>(Children.Count));
    StoreU32LE(out + 12, dataSize);
    return at;
}

std::vector<uint8_t> KT_NODE::Flatten() const {
    std::vector<uint8_t> flat(TotalSize());
    Flatten(flat.data());
    return flat;
}

uint32_t KT_NODE::Parse(const void* buffer, size_t length, std::string* error, uint32_t maxNodes) {
    if (RefuseWrite()) return Fail(error, "cannot parse into the shared empty node"), 0;
    Free();
    if (!buffer) return Fail(error, "no buffer"), 0;
    // Sizes in the buffer are 32-bit words, so a longer length is capped at the largest 32-bit
    // value.
    const uint64_t limit = std::min<uint64_t>(length, std::numeric_limits<uint32_t>::max());
    uint32_t nodesLeft = maxNodes;
    // On success the nodes borrow their data areas from buffer, so it must outlive the tree and
    // stay unchanged until each node's first write copies its area.
    if (!ParseNode(static_cast<const uint8_t*>(buffer), limit, 1, nodesLeft, error)) {
        // A failure can leave a partial tree; freeing it leaves an empty root, and 0 is returned.
        Free();
        return 0;
    }
    // Returns the root's total size, the bytes the tree spans; bytes after it in the buffer are
    // ignored.
    return LoadU32LE(static_cast<const uint8_t*>(buffer) + 4);
}

bool KT_NODE::ParseNode(const uint8_t* at, uint64_t limit, int32_t depth, uint32_t& nodesLeft,
                        std::string* error) {
    if (depth > kMaxDepth) return Fail(error, "tree nested deeper than 64 levels");
    if (nodesLeft == 0) return Fail(error, "tree holds more nodes than this kind of file may");
    // Each node uses one unit of the budget, so maxNodes bounds the whole tree, not one level.
    --nodesLeft;
    if (limit < kHeaderSize) return Fail(error, "node header runs past the end");
    const uint32_t hash = LoadU32LE(at);
    const uint64_t total = LoadU32LE(at + 4);
    const uint64_t count = LoadU32LE(at + 8);
    const uint64_t dataSize = LoadU32LE(at + 12);
    if (total < kHeaderSize) return Fail(error, "node total size below 16");
    if (total > limit) return Fail(error, "node runs past the end of its parent or the buffer");
    if (dataSize % 8 != 0) return Fail(error, "data size not a multiple of 8");
    if (dataSize > total - kHeaderSize) return Fail(error, "data area runs past the node");
    const uint64_t rest = total - kHeaderSize - dataSize;
    // Each child needs at least a header, so the count cannot exceed rest / kHeaderSize: total 48
    // with 16 data bytes leaves 16, room for at most one child. This and the budget check stop a
    // forged count from reserving a huge array.
    if (count > rest / kHeaderSize) return Fail(error, "child count larger than the node can hold");
    if (count > nodesLeft) return Fail(error, "tree holds more nodes than this kind of file may");

    NameHash = hash;
    Data = const_cast<uint8_t*>(at + kHeaderSize);  // borrowed; never written (Reserve moves first)
    DataSize = static_cast<int32_t>(dataSize);
    // Capacity equals size and OwnsData is false, so the first write makes Reserve copy the area.
    DataCapacity = DataSize;
    OwnsData = false;
    if (count > static_cast<uint64_t>(Children.Capacity)) Children.Reserve(static_cast<int32_t>(count));

    uint64_t offset = kHeaderSize + dataSize;
    for (uint64_t i = 0; i < count; ++i) {
        KT_NODE* child = new KT_NODE;
        Children.Push(child);  // owned from here, so a failure below frees it
        // Each child is bounded by what remains of this node, not by the whole buffer.
        if (!child->ParseNode(at + offset, total - offset, depth + 1, nodesLeft, error)) return false;
        // The child's total size was checked against total - offset, so offset never passes this
        // node's end.
        offset += LoadU32LE(at + offset + 4);
    }
    // Rejects leftover bytes between the last child and the node's end.
    if (offset != total) return Fail(error, "children do not fill the node");
    return true;
}
