#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/kt_array.h"

// KT_NODE: a node of the keyed data tree, the system's one serialisation structure (project tree,
// score.bin, replays). A node has a name hash, a data area of keyed entries and an ordered list of
// owned child nodes.
//
// Data area: entries back to back on 8-byte boundaries: u32 word = KeyHash(key) << 1 | has-payload,
// u32 value, then (with payload) value bytes padded with zeros to a multiple of 8. Keys compare on
// the low 31 bits of their hash, node names on all 32 bits.
//
// Flat form (little-endian), children following their parent's data:
//   u32 name hash | u32 total size (16 + data + children) | u32 child count | u32 data size | data |
//   children.
//
// Two kinds of node:
//   - writable (Init): owns a zeroed data area of 8,192 bytes that grows on demand;
//   - parsed (Parse): borrows its data area from the caller's flat buffer. The buffer must outlive
//     the nodes: free (or destroy) the tree first, then the buffer. Writing into a parsed node first
//     moves its entries into an owned area; the borrowed buffer itself is never written.
//
// Lookups never fail: a missing key reads as the caller's default; a missing child is the shared
// KT_NODE::EmptyNode, in which every lookup misses again. Nothing writes into EmptyNode (writes and
// child creation there are ignored and reported through ASSERT).
//
// Not thread-safe; a tree belongs to one thread at a time.
class KT_NODE {
public:
    static constexpr int32_t kInitialCapacity = 8192;
    static constexpr int32_t kHeaderSize = 16;
    // Parse rejects trees nested deeper than this (the root is level 1).
    static constexpr int32_t kMaxDepth = 64;
    // Parse's node limit when the caller sets none: every 16 bytes of the buffer may be a node.
    static constexpr uint32_t kNoNodeLimit = 0xFFFFFFFFu;

    // The shared empty node: no entries, no children, its own fallback.
    static KT_NODE EmptyNode;

    uint32_t NameHash = 0;        // KeyHash of the node's name; 0 for a writer's root
    int32_t DataSize = 0;         // bytes of the data area in use (multiple of 8)
    int32_t DataCapacity = 0;     // bytes of the data area
    bool OwnsData = false;        // true when the node frees its data area
    uint8_t* Data = nullptr;      // the data area (owned or borrowed)
    KT_ARRAY<KT_NODE*> Children;  // owned, in insertion order
    KT_NODE* Fallback;            // returned by a failed child lookup; always &EmptyNode

    // An empty reading node: no data area, no children. Hand it to Parse, or call Init to write.
    constexpr KT_NODE() : Fallback(&EmptyNode) {}
    ~KT_NODE();
    KT_NODE(const KT_NODE&) = delete;
    KT_NODE& operator=(const KT_NODE&) = delete;
    // Moving takes over the data area and the children; the source becomes an empty reading node.
    // The shared EmptyNode is never taken apart (moving from it gives an empty node).
    KT_NODE(KT_NODE&& other) noexcept;
    KT_NODE& operator=(KT_NODE&& other) noexcept;

    // Makes the node writable: frees what it had, name hash 0, a zeroed owned 8,192-byte area.
    void Init();
    // Frees every child (recursively), the owned data area and a heap child list; the node is then
    // an empty reading node again (name hash kept). Safe to repeat.
    void Free();

    // ---- children -------------------------------------------------------------------------------
    // Appends a new writable child (Init) named KeyHash(name) and returns it (owned by this node).
    KT_NODE* CreateChild(std::string_view name);
    // CreateChild of name + ":%08d" of i, e.g. ("BUF", 1000) -> "BUF:00001000".
    KT_NODE* CreateIndexedChild(std::string_view name, int32_t i);
    // The first child whose name hash equals KeyHash(name) in all 32 bits, else the fallback
    // (EmptyNode). Never null.
    KT_NODE* FindChild(std::string_view name);
    const KT_NODE* FindChild(std::string_view name) const;
    KT_NODE* FindIndexedChild(std::string_view name, int32_t i);
    const KT_NODE* FindIndexedChild(std::string_view name, int32_t i) const;
    // Formats name + ":%08d" of i (the indexed child naming).
    static std::string IndexedName(std::string_view name, int32_t i);

    int32_t ChildCount() const { return Children.Count; }
    KT_NODE* Child(int32_t i) { return (i >= 0 && i < Children.Count) ? Children[i] : Fallback; }
    const KT_NODE* Child(int32_t i) const { return (i >= 0 && i < Children.Count) ? Children[i] : Fallback; }
    bool IsEmptyNode() const { return this == &EmptyNode; }

    // ---- keys -----------------------------------------------------------------------------------
    // The first entry whose low 31 hash bits match KeyHash(key), or null. The walk never leaves the
    // data area: an entry whose payload would run past it ends the walk (the damaged rest is not
    // searched). The returned pointer addresses the 8-byte entry header.
    const uint8_t* FindKey(std::string_view key) const;
    bool HasKey(std::string_view key) const { return FindKey(key) != nullptr; }

    int32_t ReadInt(std::string_view key, int32_t defaultValue = 0) const;
    bool ReadBool(std::string_view key, bool defaultValue = false) const;
    float ReadFloat(std::string_view key, float defaultValue = 0.0f) const;
    // Pointer to the zero-terminated text inside the data area (valid while the tree and its buffer
    // live), or the default. An entry without payload or without a terminating zero inside its
    // payload reads as the default.
    const char* ReadString(std::string_view key, const char* defaultValue = "") const;
    // The payload bytes and their count, or nothing (missing key or entry without payload).
    std::optional<std::span<const uint8_t>> ReadArray(std::string_view key) const;

    // Writes. An existing entry of the key is replaced; the other entries stay intact.
    void WriteInt(std::string_view key, int32_t value);
    void WriteBool(std::string_view key, bool value);
    void WriteFloat(std::string_view key, float value);
    void WriteString(std::string_view key, std::string_view text);
    void WriteArray(std::string_view key, const void* bytes, int32_t count);
    // Makes room for one entry with payload bytes: when data size + 8 + payload is not below the
    // capacity the capacity doubles (or becomes need * 2 when doubling is not enough) and the data
    // moves into a new zeroed owned area. A parsed node always moves into an owned area first.
    // Throws std::bad_alloc when the size would overflow.
    void Reserve(int32_t payload);

    // ---- flat form --------------------------------------------------------------------------------
    // 16 + data size + the total size of every child. Throws std::length_error above 4 GB.
    uint32_t TotalSize() const;
    // Writes the flat form to out (TotalSize() bytes) and returns the position after the last byte.
    uint8_t* Flatten(uint8_t* out) const;
    // The flat form as a new block.
    std::vector<uint8_t> Flatten() const;

    // Builds the tree over buffer[0, length) without copying: the nodes borrow their data areas from
    // the buffer. Frees what the node held first. Returns the root's total size (16 or more), or 0
    // when the tree does not fit the buffer or is malformed; then the node is left empty and error
    // (when given) says why. Checks: total size >= 16 and inside its parent (or the buffer); data
    // size a multiple of 8 and inside the node; child count no more than the space allows; children
    // filling the node exactly; nesting at most kMaxDepth levels; at most maxNodes nodes, the root
    // included (each kind of file sets the limit it can plausibly need, since a node in memory takes
    // about ten times its 16 bytes in the file).
    uint32_t Parse(const void* buffer, size_t length, std::string* error = nullptr,
                   uint32_t maxNodes = kNoNodeLimit);

private:
    struct EmptyTag {};
    constexpr explicit KT_NODE(EmptyTag);

    uint8_t* FindKeyMutable(std::string_view key);
    void RemoveEntry(uint8_t* entry);
    void WriteScalar(std::string_view key, uint32_t value, bool isBool);
    bool RefuseWrite() const;
    bool ParseNode(const uint8_t* at, uint64_t limit, int32_t depth, uint32_t& nodesLeft, std::string* error);
};
