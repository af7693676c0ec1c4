// Figures of the data layer: key hashing, tree flatten/parse/lookup, packed save files, package loads.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/codec.h"
#include "data/key_hash.h"
#include "data/kt_node.h"
#include "data/kt_pack.h"
#include "package_writer.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds from a start point; each figure divides a loop's bytes or count by this to get a
// rate.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A tree shaped like a project: many record children of a few dozen keys each.
void BuildProjectLike(KT_NODE& root, int records) {
    root.Init();
    root.WriteInt("GUIDCOUNTER", records);
    for (int r = 0; r < records; ++r) {
        // Each record gets MNGID, TITLE and PARAM0 to PARAM29, 32 keys in all, so PARAM29 is the
        // last key written, which the lookup figure reads.
        KT_NODE* rec = root.CreateIndexedChild("MNG", r);
        rec->WriteInt("MNGID", r);
        rec->WriteString("TITLE", "record title " + std::to_string(r));
        for (int k = 0; k < 30; ++k) rec->WriteInt("PARAM" + std::to_string(k), r * k);
        // Four indexed PARTS children with one float each give every record nested children as
        // well as flat keys.
        for (int c = 0; c < 4; ++c)
            rec->CreateIndexedChild("PARTS", c)->WriteFloat("X", 1.5f * static_cast<float>(c));
    }
}

}  // namespace

int main() {
    // Every timed result is folded into this volatile value so the work cannot be dropped, and
    // main's return value depends on it.
    volatile uint32_t sink = 0;

    {
        const int n = 5000000;
        const auto t = Clock::now();
        // The two names alternate by parity of i, so the figure is the mean over two names of
        // different lengths.
        for (int i = 0; i < n; ++i) sink = sink + KeyHash(i & 1 ? "OBJGUID" : "MNG_03_0012");
        std::printf("keyhash_ns_per_name %.2f\n", Seconds(t) * 1e9 / n);
    }

    KT_NODE root;
    BuildProjectLike(root, 4000);
    std::vector<uint8_t> flat;
    {
        const auto t = Clock::now();
        const int reps = 20;
        // The last flatten is kept in flat and feeds the parse, lookup, packed file and package
        // figures; the rate is bytes times 20 repetitions over the elapsed time.
        for (int i = 0; i < reps; ++i) flat = root.Flatten();
        std::printf("flatten_mb_per_s %.1f (tree %.2f MB)\n",
                    static_cast<double>(flat.size() * reps) / 1e6 / Seconds(t),
                    static_cast<double>(flat.size()) / 1e6);
    }
    {
        const auto t = Clock::now();
        const int reps = 20;
        for (int i = 0; i < reps; ++i) {
            // A fresh node for each repetition, so every parse builds its tree from nothing.
            KT_NODE parsed;
            sink = sink + parsed.Parse(flat.data(), flat.size());
        }
        std::printf("parse_mb_per_s %.1f\n", static_cast<double>(flat.size() * reps) / 1e6 / Seconds(t));
    }
    {
        KT_NODE parsed;
        parsed.Parse(flat.data(), flat.size());
        const int n = 200000;
        const auto t = Clock::now();
        // i % 4000 cycles over all 4,000 record children, so successive reads land on different
        // records.
        for (int i = 0; i < n; ++i) sink = sink + parsed.Child(i % 4000)->ReadInt("PARAM29", 0);
        std::printf("read_last_of_32_keys_ns %.1f\n", Seconds(t) * 1e9 / n);
        const auto t2 = Clock::now();
        // Only even indices 0 to 3998 are asked for, all of which were built, so the returned
        // pointer is used without a check.
        for (int i = 0; i < 2000; ++i) sink = sink + parsed.FindIndexedChild("MNG", i * 2)->ReadInt("MNGID");
        std::printf("find_indexed_child_of_4000_us %.2f\n", Seconds(t2) * 1e6 / 2000);
    }

    const testsupport::TempDir temp;
    const std::filesystem::path& dir = temp.Path;
    {
        const std::string path = (dir / "score.bin").string();
        const auto t = Clock::now();
        // A failed write is reported, but the write and read figures below are still printed.
        const WriteResult written = WritePackedFile(path, flat.data(), flat.size());
        const double write = Seconds(t);
        if (!written) std::printf("packed_write failed: %s\n", written.error.c_str());
        const auto t2 = Clock::now();
        const auto back = ReadPackedFile(path);
        const double read = Seconds(t2);
        std::printf("packed_write_mb_per_s %.1f ratio %.3f\n", static_cast<double>(flat.size()) / 1e6 / write,
                    double(std::filesystem::file_size(path)) / static_cast<double>(flat.size()));
        // The read-back bytes are compared with flat, so the line also shows whether the packed
        // round trip kept the data.
        std::printf("packed_read_mb_per_s %.1f (%s)\n", static_cast<double>(flat.size()) / 1e6 / read,
                    back && *back == flat ? "identical" : "MISMATCH");
    }
    {
        PackageWriter w;
        w.Add("project", flat);
        for (int i = 0; i < 200; ++i)
            w.Add("img" + std::to_string(i) + ".png", std::vector<uint8_t>(64 * 1024, 7));
        const std::string path = (dir / "bench.dat").string();
        w.Write(path);
        KT_PACK pack;
        pack.Mount(path);
        std::vector<KT_PACK_DATA> buffers(200);
        const auto t = Clock::now();
        // All 200 Load calls are made first, then ServeOne is called on this thread until it
        // returns false; the rate covers both phases.
        for (int i = 0; i < 200; ++i) pack.Load("img" + std::to_string(i) + ".png", &buffers[i]);
        while (pack.ServeOne()) {
        }
        std::printf("package_serve_64k_entries_per_s %.0f (no loader sleep)\n", 200 / Seconds(t));
    }
    return sink == 1 ? 1 : 0;
}
