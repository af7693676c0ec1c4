// The keyed data tree (project trees, score.bin, replays): parsing, every lookup, flattening again.
#include <cstdint>
#include <string>

#include "data/kt_node.h"
#include "support/fuzz_support.h"

namespace {

void Walk(const KT_NODE& node, int depth) {
    (void)node.ReadInt("MNGID", 0);
    (void)node.ReadString("TITLE", "");
    (void)node.ReadArray("TIPDATA");
    (void)node.ReadFloat("SCALE", 1.0f);
    (void)node.FindIndexedChild("SHEET", 0);
    for (int32_t i = 0; i < node.ChildCount() && depth < KT_NODE::kMaxDepth; ++i)
        Walk(*node.Child(i), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    KT_NODE root;
    std::string error;
    if (root.Parse(data, size, &error) == 0) return 0;
    Walk(root, 1);
    const std::vector<uint8_t> flat = root.Flatten();
    KT_NODE again;
    if (again.Parse(flat.data(), flat.size(), &error, 64) != 0) Walk(again, 1);
    // Writing into a parsed node moves its entries into memory of its own first.
    root.WriteInt("MNGID", 3);
    root.WriteString("TITLE", "x");
    root.Free();
    again.Free();
    return 0;
}
