/*
 * Tests KT_NODE, a tree whose nodes each hold a data area of keyed entries in 8-byte steps and a
 * list of children, against golden bytes, round trips and damaged input. Flatten writes each node
 * as a 16-byte header (name hash, total size, child count, data size), then its data, then its
 * children; Parse reads that layout back, borrowing the buffer instead of copying it, and refuses
 * sizes, counts or depths that do not fit. Lookups that miss return the shared EmptyNode, whose
 * reads give the caller's default and whose writes are refused and reported.
 */
#include "data/kt_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/data_test_util.h"
#include "data/debug.h"
#include "data/key_hash.h"

namespace {

// Builds the little tree whose flat bytes are pinned below.
void BuildSmallTree(KT_NODE& root) {
    // A, B, F and the empty array Z take 8 bytes each and S takes 16, so the data area is 48; the
    // child C adds its 16-byte header and 8 for X, giving 16 + 48 + 24 = 88.
    root.Init();
    root.WriteInt("A", -2);
    root.WriteString("S", "AB");
    root.WriteBool("B", true);
    root.WriteFloat("F", 1.5f);
    root.WriteArray("Z", nullptr, 0);
    root.CreateChild("C")->WriteInt("X", 7);
}

TEST(KtNode, SmallTreeFlattensToGoldenBytes) {
    KT_NODE root;
    BuildSmallTree(root);
    // Each entry opens with a 4-byte key word whose low bit marks a payload (set for S and Z),
    // then a 4-byte value or length; Init leaves the root's name hash at zero.
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x00, 0x00,                          // root name hash (a writer's root)
        0x58, 0x00, 0x00, 0x00,                          // total size 88 = 16 + 48 + 24
        0x01, 0x00, 0x00, 0x00,                          // one child
        0x30, 0x00, 0x00, 0x00,                          // data size 48
        0x0C, 0xE2, 0xB6, 0x03, 0xFE, 0xFF, 0xFF, 0xFF,  // A = -2
        0x9D, 0x00, 0xC4, 0xE4, 0x03, 0x00, 0x00, 0x00,  // S: payload bit, length + 1 = 3
        'A',  'B',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //    "AB", zero, padding
        0x78, 0x41, 0xA4, 0x31, 0x01, 0x00, 0x00, 0x00,  // B = true
        0x4A, 0xC9, 0x7F, 0x3F, 0x00, 0x00, 0xC0, 0x3F,  // F = 1.5f
        0xD5, 0x71, 0x7D, 0x17, 0x00, 0x00, 0x00, 0x00,  // Z: empty array, payload bit, no bytes
        0x2A, 0x10, 0xD5, 0xEF,                          // child C name hash
        0x18, 0x00, 0x00, 0x00,                          // total 24
        0x00, 0x00, 0x00, 0x00,                          // no children
        0x08, 0x00, 0x00, 0x00,                          // data size 8
        0x8C, 0xB3, 0x61, 0xCB, 0x07, 0x00, 0x00, 0x00,  // X = 7
    };
    EXPECT_EQ(root.TotalSize(), 88u);
    EXPECT_EQ(root.Flatten(), expected);

    // Four spare bytes filled with 0xAA let the returned end pointer and the untouched byte 88
    // show that Flatten writes exactly TotalSize bytes.
    std::vector<uint8_t> out(root.TotalSize() + 4, 0xAA);
    EXPECT_EQ(root.Flatten(out.data()), out.data() + 88);
    EXPECT_EQ(out[88], 0xAA);  // nothing written past the tree
}

TEST(KtNode, EmptyNodeFlattensToSixteenBytes) {
    KT_NODE node;
    node.Init();
    // Init starts an owned area of 8192 bytes; with no entries and no children only the 16-byte
    // header is written, total 16.
    EXPECT_EQ(node.DataCapacity, 8192);
    EXPECT_TRUE(node.OwnsData);
    node.NameHash = KeyHash("ROOT");
    std::vector<uint8_t> expected;
    AppendU32(expected, KeyHash("ROOT"));
    AppendU32(expected, 16);
    AppendU32(expected, 0);
    AppendU32(expected, 0);
    EXPECT_EQ(node.Flatten(), expected);
}

TEST(KtNode, RoundTripKeepsEveryKindChildrenAndOrder) {
    KT_NODE root;
    root.Init();
    root.WriteInt("MIN", INT32_MIN);
    root.WriteBool("OFF", false);
    root.WriteFloat("NEG", -0.25f);
    root.WriteString("TITLE", "Tessaroon");
    root.WriteString("EMPTY", "");
    const uint8_t blob[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFF};
    root.WriteArray("BLOB", blob, sizeof(blob));
    for (int i = 0; i < 40; ++i) {  // past the 16 inline child slots
        // Children are named through IndexedName: the prefix, a colon and the index as eight
        // zero-padded digits.
        KT_NODE* item = root.CreateIndexedChild("BUF", i * 25);
        item->WriteInt("I", i);
        item->CreateChild("DEEP")->WriteString("NAME", std::string(static_cast<size_t>(i), 'x'));
    }
    EXPECT_EQ(KT_NODE::IndexedName("BUF", 1000), "BUF:00001000");
    // The last index made is 39 * 25 = 975, so both lookups of 1000 miss and meet at EmptyNode;
    // the check is that the two spellings resolve alike.
    EXPECT_EQ(root.FindIndexedChild("BUF", 1000), root.FindChild("BUF:00001000"));

    const std::vector<uint8_t> flat = root.Flatten();
    KT_NODE parsed;
    std::string error;
    // Parse returns the bytes consumed, the whole buffer here; the data area points 16 bytes into
    // flat, past the root header, so flat must outlive parsed.
    ASSERT_EQ(parsed.Parse(flat.data(), flat.size(), &error), flat.size()) << error;
    EXPECT_FALSE(parsed.OwnsData);
    EXPECT_EQ(parsed.Data, flat.data() + 16);  // borrowed, not copied

    EXPECT_EQ(parsed.ReadInt("MIN"), INT32_MIN);
    EXPECT_FALSE(parsed.ReadBool("OFF", true));
    EXPECT_EQ(parsed.ReadFloat("NEG"), -0.25f);
    EXPECT_STREQ(parsed.ReadString("TITLE"), "Tessaroon");
    EXPECT_STREQ(parsed.ReadString("EMPTY", "default"), "");
    auto array = parsed.ReadArray("BLOB");
    ASSERT_TRUE(array.has_value());
    ASSERT_EQ(array->size(), sizeof(blob));
    EXPECT_EQ(std::memcmp(array->data(), blob, sizeof(blob)), 0);
    ASSERT_EQ(parsed.ChildCount(), 40);
    for (int i = 0; i < 40; ++i) {
        const KT_NODE* item = parsed.FindIndexedChild("BUF", i * 25);
        // Children keep their creation order, so index i * 25 is child i.
        EXPECT_EQ(item, parsed.Child(i));
        EXPECT_EQ(item->ReadInt("I", -1), i);
        EXPECT_EQ(std::string(item->FindChild("DEEP")->ReadString("NAME")).size(), static_cast<size_t>(i));
    }
    EXPECT_EQ(parsed.Flatten(), flat);

    // Writing into a parsed node moves it into an owned area; the borrowed buffer stays as it was.
    KT_NODE* first = parsed.Child(0);
    first->WriteInt("I", 99);
    first->WriteInt("NEW", 5);
    EXPECT_TRUE(first->OwnsData);
    EXPECT_EQ(first->ReadInt("I"), 99);
    EXPECT_EQ(first->ReadInt("NEW"), 5);
    KT_NODE again;
    ASSERT_EQ(again.Parse(flat.data(), flat.size()), flat.size());
    EXPECT_EQ(again.Child(0)->ReadInt("I"), 0);
}

TEST(KtNode, EntryLayoutOfStringsAndEmptyArrays) {
    KT_NODE node;
    node.Init();
    node.WriteString("S", "AB");
    node.WriteInt("N", 1);
    node.WriteArray("E", "ignored", 0);
    // S takes 16 bytes (an 8-byte header, then "AB" and its zero padded to 8); N and the empty
    // array E take 8 each.
    ASSERT_EQ(node.DataSize, 16 + 8 + 8);
    EXPECT_EQ(node.FindKey("S"), node.Data);
    EXPECT_EQ(node.FindKey("N"), node.Data + 16);  // the next entry starts 16 bytes later
    const std::vector<uint8_t> s(node.Data, node.Data + 16);
    // Word 0 is the key with the payload bit set; word 1 is the text length plus one for the zero,
    // so 3.
    EXPECT_EQ(GetU32(s, 0) & 1u, 1u);
    EXPECT_EQ(GetU32(s, 4), 3u);
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + 8, s.end()),
              (std::vector<uint8_t>{'A', 'B', 0, 0, 0, 0, 0, 0}));

    // A zero-length array keeps the payload bit and a length of 0 with no payload bytes, which is
    // why the area grew by only 8.
    const uint8_t* empty = node.FindKey("E");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0] & 1, 1);
    EXPECT_EQ(empty[4], 0);
    auto array = node.ReadArray("E");
    ASSERT_TRUE(array.has_value());
    EXPECT_EQ(array->size(), 0u);
    EXPECT_FALSE(node.ReadArray("N").has_value());  // no payload: not an array
    EXPECT_FALSE(node.ReadArray("MISSING").has_value());
}

// Two 4-byte keys whose hashes differ only in the top bit. KeyHash is linear over GF(2) for
// messages of one length, and on 4-byte messages it is a bijection, so the difference can be solved.
std::pair<std::string, std::string> KeysDifferingInTopHashBit() {
    // rows[k] is the hash of the 4-byte key with only bit k set, and picks[k] records which input
    // bits were combined into that row; by the linearity above, XOR-ing two rows gives the hash
    // difference of XOR-ing their picks.
    uint32_t rows[32];
    uint32_t picks[32];
    for (int k = 0; k < 32; ++k) {
        std::string e(4, '\0');
        e[static_cast<size_t>(k / 8)] = static_cast<char>(1 << (k % 8));
        rows[k] = KeyHash(e);
        picks[k] = 1u << k;
    }
    // Gaussian elimination: reduce so that each pivot bit is held by one row.
    int rank = 0;
    // Gauss-Jordan from bit 31 down: each pivot row clears its bit from every other row, so with
    // the rank reaching 32 each row ends as a single bit, the top one in row 0.
    for (int bit = 31; bit >= 0 && rank < 32; --bit) {
        int pivot = -1;
        for (int r = rank; r < 32; ++r) {
            // Takes the last row holding the bit; any holder would serve as pivot.
            if (rows[r] >> bit & 1u) pivot = r;
        }
        if (pivot < 0) continue;
        std::swap(rows[pivot], rows[rank]);
        std::swap(picks[pivot], picks[rank]);
        for (int r = 0; r < 32; ++r) {
            if (r != rank && (rows[r] >> bit & 1u)) {
                rows[r] ^= rows[rank];
                picks[r] ^= picks[rank];
            }
        }
        ++rank;
    }
    // picks of the row equal to 0x80000000 is the input difference whose hash difference is the
    // top bit alone; if no row matched, diff stays 0.
    uint32_t diff = 0;
    for (int r = 0; r < 32; ++r) {
        if (rows[r] == 0x80000000u) diff = picks[r];
    }
    std::string a = "KEY1";
    std::string b = a;
    // Bit k of diff goes to byte k / 8, matching how the rows were built.
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] ^= static_cast<char>(diff >> (8 * i));
    return {a, b};
}

TEST(KtNode, KeysCompareOnLow31BitsAndNodesOnAll32) {
    const auto [a, b] = KeysDifferingInTopHashBit();
    // A diff of 0 would make b equal to a and fail here, so a failed solve cannot pass silently.
    ASSERT_EQ(KeyHash(a) ^ KeyHash(b), 0x80000000u);

    KT_NODE node;
    node.Init();
    // Entries store the key hash shifted left one place to make room for the payload bit, so the
    // top bit is lost and a and b name the same entry.
    node.WriteInt(a, 11);
    EXPECT_EQ(node.ReadInt(b), 11);  // the same key
    node.WriteInt(b, 12);            // replaces, no second entry
    EXPECT_EQ(node.DataSize, 8);
    EXPECT_EQ(node.ReadInt(a), 12);

    node.CreateChild(a)->WriteInt("V", 1);
    EXPECT_EQ(node.FindChild(a)->ReadInt("V"), 1);
    EXPECT_TRUE(node.FindChild(b)->IsEmptyNode());  // node names use all 32 bits
}

TEST(KtNode, OverwritesKeepOtherEntriesIntact) {
    KT_NODE node;
    node.Init();
    node.WriteInt("BEFORE", 1);
    node.WriteString("K", "first text");
    node.WriteInt("AFTER", 2);
    node.WriteString("K", "second");  // replaces; the first match would otherwise hide it
    EXPECT_STREQ(node.ReadString("K"), "second");
    node.WriteInt("K", 42);  // a scalar over a text entry drops the payload entry
    EXPECT_EQ(node.ReadInt("K"), 42);
    EXPECT_EQ(node.ReadInt("BEFORE"), 1);
    EXPECT_EQ(node.ReadInt("AFTER"), 2);
    // BEFORE, AFTER and the scalar K take 8 bytes each, so 24 shows the 16-byte text entry was
    // removed, not left behind.
    EXPECT_EQ(node.DataSize, 24);
    node.WriteBool("K", false);  // a boolean sets the low byte of an existing entry
    EXPECT_FALSE(node.ReadBool("K", true));
    // WriteBool replaced only the low byte of 42 (0x2A) with 0, so 42 & ~0xFF, which is 0,
    // remains.
    EXPECT_EQ(node.ReadInt("K"), 42 & ~0xFF);
}

TEST(KtNode, ThousandTwentyFourIntegersGrowTheAreaOnceAndKeepAll) {
    KT_NODE node;
    node.Init();
    // 1023 entries of 8 bytes fill 8184 of 8192; a write that would exactly reach the capacity
    // already grows the area, to double, 16384.
    for (int i = 0; i < 1023; ++i) node.WriteInt("K" + std::to_string(i), i);
    EXPECT_EQ(node.DataCapacity, 8192);
    EXPECT_EQ(node.DataSize, 8184);
    node.WriteInt("K1023", 1023);  // would reach the capacity: grows first
    EXPECT_EQ(node.DataCapacity, 16384);
    EXPECT_EQ(node.DataSize, 8192);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(node.ReadInt("K" + std::to_string(i), -1), i);

    // A payload larger than double the capacity grows to need * 2.
    KT_NODE big;
    big.Init();
    const std::vector<uint8_t> blob(20000, 7);
    big.WriteArray("BLOB", blob.data(), static_cast<int32_t>(blob.size()));
    // The need of 20008 bytes (payload plus its 8-byte header) is more than double 8192, so the
    // area becomes twice the need, 40016.
    EXPECT_EQ(big.DataCapacity, (20000 + 8) * 2);
}

TEST(KtNode, MissingChildrenAndKeysGiveDefaultsThroughEmptyNode) {
    KT_NODE root;
    root.Init();
    root.CreateChild("HERE")->WriteInt("V", 3);
    // A miss returns &EmptyNode, and EmptyNode's own FindChild misses too, so a chain of misses
    // still ends at EmptyNode instead of null.
    const KT_NODE* missing = root.FindChild("NOPE")->FindChild("DEEPER");
    EXPECT_TRUE(missing->IsEmptyNode());
    EXPECT_EQ(missing, &KT_NODE::EmptyNode);
    EXPECT_EQ(missing->ReadInt("V", 77), 77);
    EXPECT_EQ(missing->ReadBool("V", true), true);
    EXPECT_EQ(missing->ReadFloat("V", 2.5f), 2.5f);
    EXPECT_STREQ(missing->ReadString("V", "dflt"), "dflt");
    EXPECT_FALSE(missing->ReadArray("V").has_value());
    EXPECT_EQ(root.FindChild("HERE")->ReadInt("MISSING", -9), -9);
    // Index 5 is past the only child, so Child falls back to EmptyNode as well.
    EXPECT_TRUE(root.Child(5)->IsEmptyNode());

    // Nothing is written into the shared empty node; the attempt is reported.
    std::string reported;
    DebugSink previous = SetDebugSink([&](const char* text) { reported += text; });
    KT_NODE* shared = root.FindChild("NOPE");
    shared->WriteInt("X", 1);
    shared->WriteString("S", "s");
    EXPECT_TRUE(shared->CreateChild("C")->IsEmptyNode());
    SetDebugSink(previous);
    // The refused writes left the shared node empty, so later misses anywhere still read defaults.
    EXPECT_EQ(KT_NODE::EmptyNode.DataSize, 0);
    EXPECT_EQ(KT_NODE::EmptyNode.ChildCount(), 0);
    EXPECT_EQ(KT_NODE::EmptyNode.ReadInt("X", 5), 5);
    EXPECT_NE(reported.find("ASSERT"), std::string::npos);
}

TEST(KtNode, MoveTakesOverDataAndChildren) {
    KT_NODE a;
    BuildSmallTree(a);
    const std::vector<uint8_t> flat = a.Flatten();
    KT_NODE b(std::move(a));
    EXPECT_EQ(a.ChildCount(), 0);
    EXPECT_EQ(a.Data, nullptr);
    EXPECT_EQ(b.Flatten(), flat);
    KT_NODE c;
    c.Init();
    c.WriteInt("OLD", 1);
    // Move assignment drops c's own entry OLD: c flattens exactly as the small tree.
    c = std::move(b);
    EXPECT_EQ(c.Flatten(), flat);
    EXPECT_EQ(c.FindChild("C")->ReadInt("X"), 7);
    // Moving out of the shared EmptyNode gives an ordinary node whose Fallback points at
    // EmptyNode, while EmptyNode still points at itself and stays usable.
    KT_NODE fromShared(std::move(KT_NODE::EmptyNode));
    EXPECT_FALSE(fromShared.IsEmptyNode());
    EXPECT_EQ(fromShared.Fallback, &KT_NODE::EmptyNode);
    EXPECT_EQ(KT_NODE::EmptyNode.Fallback, &KT_NODE::EmptyNode);
}

TEST(KtNode, FreeReleasesEverythingAndCanRepeat) {
    KT_NODE root;
    BuildSmallTree(root);
    for (int i = 0; i < 20; ++i) root.CreateIndexedChild("N", i)->CreateChild("M");
    // Free releases the data area and every child and returns Children to its inline slots;
    // repeating it on the emptied node leaves just the 16-byte header counted.
    root.Free();
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_EQ(root.Data, nullptr);
    EXPECT_TRUE(root.Children.IsInline());
    root.Free();
    EXPECT_EQ(root.TotalSize(), 16u);
}

// ---- bounded parsing ------------------------------------------------------------------------------

std::vector<uint8_t> Node(uint32_t hash, uint32_t total, uint32_t count, uint32_t dataSize) {
    // Writes only the 16-byte header; callers append the data and child bytes that total claims to
    // cover, or fail to.
    std::vector<uint8_t> out;
    AppendU32(out, hash);
    AppendU32(out, total);
    AppendU32(out, count);
    AppendU32(out, dataSize);
    return out;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A chain of `levels` nested nodes (the root is level 1).
std::vector<uint8_t> Chain(int levels) {
    // Level l, counted from 0, has total 16 * (levels - l), covering itself and all below, and one
    // child except the last: Chain(3) gives totals 48, 32, 16.
    std::vector<uint8_t> out;
    for (int level = 0; level < levels; ++level) {
        const uint32_t remaining = static_cast<uint32_t>(levels - level);
        out = Concat(out, Node(0, 16 * remaining, level + 1 < levels ? 1 : 0, 0));
    }
    return out;
}

TEST(KtNode, ParseRejectsTreesThatDoNotFit) {
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
    };
    // A 16-byte child with no data, nested by several cases.
    const std::vector<uint8_t> leaf = Node(1, 16, 0, 0);
    // Each case breaks one rule: a total of at least 16 inside the buffer, a data size in 8-byte
    // steps inside the node, children exactly filling the space after the data, each child inside
    // its parent, and depth at most 64.
    const std::vector<Case> cases = {
        {"shorter than a header", {0, 0, 0, 0, 16, 0, 0, 0}},
        {"total size below 16", Node(0, 15, 0, 0)},
        {"total size zero", Node(0, 0, 0, 0)},
        {"total size past the buffer", Node(0, 17, 0, 0)},
        {"data size not a multiple of 8", Concat(Node(0, 28, 0, 12), std::vector<uint8_t>(12))},
        {"data size past the node", Concat(Node(0, 24, 0, 16), std::vector<uint8_t>(16))},
        {"data size huge", Concat(Node(0, 24, 0, 0xFFFFFFF8u), std::vector<uint8_t>(8))},
        {"absurd child count", Concat(Node(0, 32, 0x7FFFFFFF, 0), leaf)},
        {"child count above the space", Concat(Node(0, 32, 2, 0), leaf)},
        {"children leave a gap", Concat(Node(0, 40, 1, 0), Concat(leaf, std::vector<uint8_t>(8)))},
        {"no children but spare bytes", Concat(Node(0, 24, 0, 0), std::vector<uint8_t>(8))},
        {"child past its parent",
         Concat(Node(0, 32, 1, 0), Concat(Node(1, 24, 0, 0), std::vector<uint8_t>(8)))},
        {"child total below 16", Concat(Node(0, 32, 1, 0), Node(1, 8, 0, 0))},
        {"nested deeper than 64 levels", Chain(65)},
    };
    for (const Case& c : cases) {
        KT_NODE root;
        std::string error;
        // A refused parse returns 0, sets an error and leaves the node empty, so reads still give
        // defaults.
        EXPECT_EQ(root.Parse(c.Bytes.data(), c.Bytes.size(), &error), 0u) << c.What;
        EXPECT_FALSE(error.empty()) << c.What;
        EXPECT_EQ(root.ChildCount(), 0) << c.What;
        EXPECT_EQ(root.DataSize, 0) << c.What;
        EXPECT_EQ(root.ReadInt("ANY", 3), 3) << c.What;
    }
    KT_NODE root;
    // A null buffer is refused too, here with no error string passed.
    EXPECT_EQ(root.Parse(nullptr, 100), 0u);

    // The limits themselves are accepted, and trailing bytes after the root are ignored.
    const std::vector<uint8_t> deepest = Chain(64);
    // Sixty-four levels is the deepest accepted, 1024 bytes in all.
    EXPECT_EQ(root.Parse(deepest.data(), deepest.size()), 64u * 16u);
    const std::vector<uint8_t> padded = Concat(Node(0, 32, 1, 0), Concat(leaf, std::vector<uint8_t>(5)));
    // The five stray bytes are not counted: Parse returns the root's total of 32.
    EXPECT_EQ(root.Parse(padded.data(), padded.size()), 32u);
    EXPECT_EQ(root.ChildCount(), 1);
}

TEST(KtNode, ParseStopsAtTheNodeLimitOfTheFileKind) {
    // A root with three children and a grandchild: five nodes.
    KT_NODE tree;
    tree.Init();
    for (int i = 0; i < 3; ++i) tree.CreateIndexedChild("C", i)->WriteInt("V", i);
    tree.FindIndexedChild("C", 2)->CreateChild("G");
    const std::vector<uint8_t> flat = tree.Flatten();
    struct Case {
        uint32_t Limit;
        bool Parses;
    };
    for (const Case c :
         {Case{5, true}, Case{6, true}, Case{4, false}, Case{3, false}, Case{1, false}, Case{0, false}}) {
        KT_NODE root;
        std::string error;
        // The fourth argument caps the nodes counted; the tree has five, so 5 and 6 parse while 4
        // and below refuse the whole tree, leaving no children and an error.
        const uint32_t got = root.Parse(flat.data(), flat.size(), &error, c.Limit);
        EXPECT_EQ(got != 0, c.Parses) << c.Limit;
        EXPECT_EQ(root.ChildCount(), c.Parses ? 3 : 0) << c.Limit;
        EXPECT_EQ(error.empty(), c.Parses) << c.Limit << " " << error;
    }
    tree.Free();
}

TEST(KtNode, KeyReadsStayInsideTheDataArea) {
    // A 40-byte area of four entries: GOOD (8), NOZERO (16), then two 8-byte headers whose lengths
    // the area cannot back.
    std::vector<uint8_t> flat = Node(0, 16 + 40, 0, 40);
    AppendU32(flat, KeyHash("GOOD") << 1);  // a plain entry
    AppendU32(flat, 5);
    AppendU32(flat, (KeyHash("NOZERO") << 1) | 1u);  // text of 8 bytes without its zero
    AppendU32(flat, 8);
    for (int i = 0; i < 8; ++i) flat.push_back('x');
    AppendU32(flat, (KeyHash("ZEROLEN") << 1) | 1u);  // text entry claiming length 0
    AppendU32(flat, 0);
    AppendU32(flat, (KeyHash("HUGE") << 1) | 1u);  // payload far past the area
    AppendU32(flat, 0xFFFFFFF0u);
    ASSERT_EQ(flat.size(), 56u);

    KT_NODE node;
    ASSERT_EQ(node.Parse(flat.data(), flat.size()), 56u);
    EXPECT_EQ(node.ReadInt("GOOD"), 5);
    // The 8 bytes hold no zero, so ReadString gives the default while ReadArray still returns them
    // raw.
    EXPECT_STREQ(node.ReadString("NOZERO", "dflt"), "dflt");
    auto raw = node.ReadArray("NOZERO");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->size(), 8u);
    // A length of 0 cannot hold even the zero a text needs, so the default comes back.
    EXPECT_STREQ(node.ReadString("ZEROLEN", "dflt"), "dflt");
    // HUGE's length runs far past the 40-byte area, so FindKey refuses the entry.
    EXPECT_EQ(node.FindKey("HUGE"), nullptr);
    EXPECT_FALSE(node.ReadArray("HUGE").has_value());
    EXPECT_EQ(node.ReadInt("MISSING", -1), -1);  // the walk stops at the damaged entry

    // A header cut in the middle of the area.
    std::vector<uint8_t> cut = Node(0, 24, 0, 8);
    AppendU32(cut, (KeyHash("T") << 1) | 1u);
    AppendU32(cut, 1);
    // The 8-byte area is only T's header; its one payload byte would lie past the area, so
    // ReadArray finds nothing.
    ASSERT_EQ(node.Parse(cut.data(), cut.size()), 24u);
    EXPECT_FALSE(node.ReadArray("T").has_value());
}

TEST(KtNode, DamagedCopiesOfARealTreeNeverCrash) {
    KT_NODE root;
    BuildSmallTree(root);
    for (int i = 0; i < 5; ++i) root.CreateIndexedChild("L", i)->WriteString("T", "text");
    const std::vector<uint8_t> flat = root.Flatten();

    // A fixed linear congruential generator makes the 3000 damaged copies the same on every run.
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = flat;
        const int flips = 1 + static_cast<int>(next() % 4);
        // One to four bytes are overwritten, then up to 7 bytes are cut from the end; copies that
        // Parse refuses are skipped, and the rest are read and flattened again.
        for (int f = 0; f < flips; ++f) bytes[next() % bytes.size()] = static_cast<uint8_t>(next() >> 16);
        const size_t cut = next() % 8;
        bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(cut), bytes.end());
        KT_NODE parsed;
        if (parsed.Parse(bytes.data(), bytes.size()) == 0) continue;
        (void)parsed.ReadInt("A");
        (void)parsed.ReadString("S");
        (void)parsed.ReadArray("Z");
        for (int c = 0; c < parsed.ChildCount(); ++c) {
            (void)parsed.Child(c)->ReadString("T");
            (void)parsed.Child(c)->ReadInt("X");
        }
        (void)parsed.Flatten();
    }
}

}  // namespace
