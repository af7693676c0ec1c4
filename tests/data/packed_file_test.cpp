#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/codec.h"
#include "data/data_test_util.h"
#include "data/kt_node.h"

namespace {

std::vector<uint8_t> SampleTree() {
    KT_NODE root;
    root.Init();
    root.WriteInt("VER", 2);
    root.WriteString("NAME", "pilot");
    for (int i = 0; i < 50; ++i) {
        KT_NODE* entry = root.CreateIndexedChild("RANK", i);
        entry->WriteInt("SCORE", 1000000 - i * 777);
        entry->WriteString("NAME", "AAA");
    }
    return root.Flatten();
}

// Mixed data several blocks long: compressible runs and noise.
std::vector<uint8_t> LargeSample(size_t n) {
    std::vector<uint8_t> out(n);
    uint32_t s = 99;
    for (size_t i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        out[i] = (i / 4096) % 2 ? static_cast<uint8_t>(s >> 24) : static_cast<uint8_t>(i / 64);
    }
    return out;
}

std::vector<uint8_t> Inverted(std::vector<uint8_t> bytes) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
    return bytes;
}

bool HaveLz4Tool() {
    return std::system("command -v lz4 >/dev/null 2>&1") == 0;
}

class PackedFileTest : public ::testing::Test {
protected:
    TempDir Dir;
};

TEST_F(PackedFileTest, RoundTripGivesIdenticalFlatBytesWithFFMarker) {
    for (const std::vector<uint8_t>& raw : {SampleTree(), LargeSample(300000), std::vector<uint8_t>{}}) {
        const std::string path = Dir.File("score.bin");
        ASSERT_TRUE(WritePackedFile(path, raw.data(), raw.size()));
        const std::vector<uint8_t> stored = ReadBytes(path);
        ASSERT_GE(stored.size(), 8u);
        EXPECT_EQ(GetU32(stored, 0), 0xFFFFFFFFu);
        EXPECT_EQ(GetU32(stored, 4), ~static_cast<uint32_t>(raw.size()));

        bool unpacked = false;
        const auto back = ReadPackedFile(path, &unpacked);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(unpacked);
        EXPECT_EQ(*back, raw);
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.File("score.bin.tmp")));

    // The tree parses from what came back.
    const std::vector<uint8_t> tree = SampleTree();
    ASSERT_TRUE(WritePackedFile(Dir.File("t.bin"), tree.data(), tree.size()));
    const auto back = ReadPackedFile(Dir.File("t.bin"));
    KT_NODE root;
    ASSERT_EQ(root.Parse(back->data(), back->size()), tree.size());
    EXPECT_EQ(root.FindIndexedChild("RANK", 49)->ReadInt("SCORE"), 1000000 - 49 * 777);
}

TEST_F(PackedFileTest, FramesInteroperateWithTheLz4Tool) {
    if (!HaveLz4Tool()) GTEST_SKIP() << "the lz4 command-line tool is not installed";
    const std::vector<uint8_t> raw = LargeSample(200000);  // several 64 KB blocks

    // Ours, decoded by the tool after un-inverting and dropping the 8-byte header.
    ASSERT_TRUE(WritePackedFile(Dir.File("ours.bin"), raw.data(), raw.size()));
    std::vector<uint8_t> frame = Inverted(ReadBytes(Dir.File("ours.bin")));
    frame.erase(frame.begin(), frame.begin() + 8);
    WriteBytes(Dir.File("ours.lz4"), frame);
    const std::string decode = "lz4 -d -f -q '" + Dir.File("ours.lz4") + "' '" + Dir.File("ours.raw") + "'";
    ASSERT_EQ(std::system(decode.c_str()), 0);
    EXPECT_EQ(ReadBytes(Dir.File("ours.raw")), raw);

    // The tool's frame (its own defaults: other block size, content checksum), read back here.
    WriteBytes(Dir.File("theirs.raw"), raw);
    const std::string encode =
        "lz4 -9 -f -q '" + Dir.File("theirs.raw") + "' '" + Dir.File("theirs.lz4") + "'";
    ASSERT_EQ(std::system(encode.c_str()), 0);
    std::vector<uint8_t> packed;
    AppendU32(packed, 0);
    AppendU32(packed, static_cast<uint32_t>(raw.size()));
    const std::vector<uint8_t> theirs = ReadBytes(Dir.File("theirs.lz4"));
    packed.insert(packed.end(), theirs.begin(), theirs.end());
    WriteBytes(Dir.File("theirs.bin"), Inverted(packed));
    bool unpacked = false;
    const auto back = ReadPackedFile(Dir.File("theirs.bin"), &unpacked);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(unpacked);
    EXPECT_EQ(*back, raw);
}

TEST_F(PackedFileTest, DamagedFramesFailAndGiveTheStoredBytes) {
    const std::vector<uint8_t> raw = LargeSample(150000);
    std::vector<uint8_t> packed;
    LZ4 codec;
    codec.Encode(raw, packed);

    struct Case {
        const char* What;
        std::vector<uint8_t> Packed;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated in the middle", {packed.begin(), packed.begin() + packed.size() / 2}});
    cases.push_back({"end mark missing", {packed.begin(), packed.end() - 4}});
    cases.push_back({"header only", {packed.begin(), packed.begin() + 8}});
    {
        auto p = packed;
        PutU32(p, 4, static_cast<uint32_t>(raw.size() + 1));
        cases.push_back({"raw size larger than the frame gives", p});
    }
    {
        auto p = packed;
        PutU32(p, 4, static_cast<uint32_t>(raw.size() - 1));
        cases.push_back({"raw size smaller than the frame gives", p});
    }
    {
        auto p = packed;
        PutU32(p, 4, 0x40000000u);
        cases.push_back({"raw size at the limit", p});
    }
    {
        auto p = packed;
        PutU32(p, 4, 0x3FFFFFFFu);  // below the limit but far more than the frame can hold
        cases.push_back({"raw size beyond any expansion", p});
    }
    {
        auto p = packed;
        p[8] ^= 0xFF;  // the frame's magic number
        cases.push_back({"bad frame magic", p});
    }
    {
        auto p = packed;
        p[8 + 20] ^= 0x40;  // inside the first block's data
        p[8 + 21] ^= 0xFF;
        p[8 + 22] ^= 0xFF;
        cases.push_back({"damaged block", p});
    }

    int n = 0;
    for (const Case& c : cases) {
        // Every case but the damaged block must be detected; a damaged block without checksums may
        // decode to garbage of the right size, which must at least not pass for the original.
        const bool mustFail = std::string(c.What) != "damaged block";
        std::vector<uint8_t> out;
        bool threw = false;
        try {
            LZ4().Decode(c.Packed, out);
        } catch (CODEC::ERR e) {
            threw = true;
            EXPECT_EQ(e, CODEC::ERR_DECOMPRESS) << c.What;
        }
        if (mustFail) {
            EXPECT_TRUE(threw) << c.What;
        }

        const std::string path = Dir.File("bad" + std::to_string(n++) + ".bin");
        const std::vector<uint8_t> stored = Inverted(c.Packed);
        WriteBytes(path, stored);
        bool unpacked = true;
        const auto back = ReadPackedFile(path, &unpacked);
        ASSERT_TRUE(back.has_value()) << c.What;
        EXPECT_EQ(unpacked, !threw) << c.What;
        if (threw) {
            EXPECT_EQ(*back, stored) << c.What;  // the bytes exactly as stored
        }
        EXPECT_NE(*back, raw) << c.What;
    }
}

TEST_F(PackedFileTest, RawSizeCapOfTheFileKind) {
    // A small file whose frame expands 255 times: the caller's cap refuses it before the output is taken.
    const std::vector<uint8_t> raw(200000, 7);
    const std::string path = Dir.File("cap.bin");
    ASSERT_TRUE(WritePackedFile(path, raw.data(), raw.size()));
    bool unpacked = true;
    const auto capped = ReadPackedFile(path, &unpacked, 100000);
    ASSERT_TRUE(capped.has_value());
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(*capped, ReadBytes(path));  // the bytes as stored, for the bounded parse to reject
    const auto whole = ReadPackedFile(path, &unpacked, 200000);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(unpacked);
    EXPECT_EQ(*whole, raw);
    // A stored file larger than the cap is not read at all.
    EXPECT_FALSE(ReadPackedFile(path, nullptr, 16).has_value());
}

TEST_F(PackedFileTest, UnpackedAndEmptyFiles) {
    // A plain flat tree (root hash 0) is not taken for a packed file: its bytes come back unchanged.
    const std::vector<uint8_t> tree = SampleTree();
    WriteBytes(Dir.File("plain.bin"), tree);
    bool unpacked = true;
    auto back = ReadPackedFile(Dir.File("plain.bin"), &unpacked);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(*back, tree);

    WriteBytes(Dir.File("empty.bin"), {});
    ASSERT_EQ(::mkfifo(Dir.File("fifo.bin").c_str(), 0600), 0);
    // Nothing comes back from any of these; only a file the system will not read says why (a FIFO must
    // not block the reader either).
    const std::pair<std::string, std::string> files[] = {
        {"empty.bin", ""},
        {"missing.bin", ""},
        {"empty.bin/under-a-file.bin", ""},
        {".", "Is a directory"},
        {"fifo.bin", "not a regular file"},
    };
    for (const auto& [name, why] : files) {
        std::string readError = "stale";
        EXPECT_FALSE(ReadPackedFile(Dir.File(name), nullptr, LZ4::kMaxRawSize - 1, &readError).has_value())
            << name;
        EXPECT_EQ(readError, why) << name;
    }
}

TEST_F(PackedFileTest, InterruptedWriteKeepsTheOldFile) {
    const std::string path = Dir.File("score.bin");
    const std::vector<uint8_t> old = SampleTree();
    ASSERT_TRUE(WritePackedFile(path, old.data(), old.size()));
    const std::vector<uint8_t> oldStored = ReadBytes(path);

    // The temporary file cannot be written (a folder stands in its way): the write fails and the
    // previous file is left exactly as it was.
    std::filesystem::create_directory(path + ".tmp");
    const std::vector<uint8_t> next = LargeSample(5000);
    EXPECT_EQ(WritePackedFile(path, next.data(), next.size()).error, path + ".tmp: Is a directory");
    EXPECT_EQ(ReadBytes(path), oldStored);
    std::filesystem::remove(path + ".tmp");

    // A full disk: the temporary file is the one that fails, the old file stays.
    if (std::filesystem::exists("/dev/full")) {
        const std::string link = Dir.File("full.bin");
        ASSERT_TRUE(WritePackedFile(link, old.data(), old.size()));
        std::filesystem::create_symlink("/dev/full", link + ".tmp");
        EXPECT_EQ(WritePackedFile(link, next.data(), next.size()).error,
                  link + ".tmp: No space left on device");
        EXPECT_EQ(ReadBytes(link), oldStored);
    }

    EXPECT_FALSE(WritePackedFile(Dir.File("no/such/folder/x.bin"), old.data(), old.size()));
    EXPECT_FALSE(WritePackedFile(path, nullptr, 10));
    EXPECT_TRUE(WritePackedFile(path, next.data(), next.size()));  // and a normal write replaces it
    EXPECT_EQ(*ReadPackedFile(path), next);
}

TEST(Codec, BaseDoesNothingAndVerifyPasses) {
    CODEC base;
    std::vector<uint8_t> out = {1, 2};
    base.Encode(std::vector<uint8_t>{5}, out);
    base.Decode(std::vector<uint8_t>{5}, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2}));

    LZ4 codec;
    codec.Verify = true;
    const std::vector<uint8_t> raw = LargeSample(70000);
    codec.Encode(raw, out);
    EXPECT_EQ(GetU32(out, 0), 0u);
    EXPECT_EQ(GetU32(out, 4), 70000u);
    std::vector<uint8_t> back;
    codec.Decode(out, back);
    EXPECT_EQ(back, raw);

    // A first word other than 0 marks data that is not packed.
    out[0] = 1;
    EXPECT_THROW(codec.Decode(out, back), CODEC::ERR);
}

}  // namespace
