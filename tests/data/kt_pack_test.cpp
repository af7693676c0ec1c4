#include "data/kt_pack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data/data_test_util.h"
#include "data/key_hash.h"
#include "package_writer.h"
#include "support/wait_until.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Counting bytes 0..n-1 (mod 251), so every offset inside an entry has a recognisable value.
std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i % 251);
    return out;
}

class KtPackTest : public ::testing::Test {
protected:
    std::string MakePackage(const std::string& file, const PackageWriter& writer) {
        const std::string path = Dir.File(file);
        std::string error;
        EXPECT_TRUE(writer.Write(path, &error)) << error;
        return path;
    }

    std::string StandardPackage() {
        PackageWriter w;
        w.AddText("project", "ENTRY0");
        w.AddText("a.png", "alpha");
        w.Add("music.ogg", Ramp(1000));
        w.AddText("a.png", "shadowed");  // a duplicate name: the first wins
        return MakePackage("game.dat", w);
    }

    // Serves requests until the id is done (no loader thread).
    void Drain(KT_PACK& pack) {
        while (pack.ServeOne()) {
        }
    }

    TempDir Dir;
};

TEST_F(KtPackTest, MountFindsFilesAndLoadsThemUninverted) {
    KT_PACK pack;
    const std::string path = StandardPackage();
    std::string error;
    ASSERT_TRUE(pack.Mount(path, &error)) << error;
    EXPECT_EQ(pack.MountedCount(), 1);

    EXPECT_EQ(pack.GetSize("a.png"), 5);  // the first of the two
    EXPECT_EQ(pack.GetSize("music.ogg"), 1000);
    EXPECT_EQ(pack.GetSize("missing"), 0);

    KT_PACK_DATA untouched = std::make_shared<KT_PACK_BUFFER>();
    KT_PACK_BUFFER* before = untouched.get();
    EXPECT_EQ(pack.Load("missing", &untouched), -1);
    EXPECT_EQ(untouched.get(), before);
    EXPECT_TRUE(pack.IsDone(-1));

    KT_PACK_DATA a, entry0;
    const int32_t ida = pack.Load("a.png", &a);
    const int32_t id0 = pack.NewRequest(0, 0, &entry0);
    EXPECT_GE(ida, 1);
    EXPECT_EQ(id0, ida + 1);
    ASSERT_TRUE(a && entry0);
    EXPECT_TRUE(a->Bytes.empty());  // sized when served, so queued requests hold no memory
    EXPECT_FALSE(pack.IsDone(ida));
    EXPECT_FALSE(pack.IsDone(id0));

    // Served in queue order, one per pass.
    EXPECT_TRUE(pack.ServeOne());
    EXPECT_TRUE(pack.IsDone(ida));
    EXPECT_FALSE(pack.IsDone(id0));
    EXPECT_EQ(a->Bytes, Bytes("alpha"));
    EXPECT_FALSE(a->Failed);
    EXPECT_TRUE(pack.ServeOne());
    EXPECT_TRUE(pack.IsDone(id0));
    EXPECT_EQ(entry0->Bytes, Bytes("ENTRY0"));
    EXPECT_FALSE(pack.ServeOne());

    KT_PACK_DATA none;
    EXPECT_EQ(pack.NewRequest(0, 4, &none), -1);
    EXPECT_EQ(pack.NewRequest(1, 0, &none), -1);
    EXPECT_EQ(pack.NewRequest(-1, 0, &none), -1);
    EXPECT_EQ(none, nullptr);
}

TEST_F(KtPackTest, FirstMountedPackageWinsUntilUnmounted) {
    KT_PACK pack;
    PackageWriter first, second;
    first.AddText("p", "1");
    first.AddText("shared", "from first");
    second.AddText("p", "2");
    second.AddText("shared", "from second, longer");
    const std::string one = MakePackage("one.dat", first);
    const std::string two = MakePackage("two.dat", second);
    ASSERT_TRUE(pack.Mount(one));
    ASSERT_TRUE(pack.Mount(two));
    EXPECT_EQ(pack.GetSize("shared"), 10);

    std::string error;
    EXPECT_FALSE(pack.Mount(one, &error));  // the same path twice
    EXPECT_NE(error.find("already"), std::string::npos);
    EXPECT_EQ(pack.MountedCount(), 2);

    pack.Unmount(one);
    EXPECT_EQ(pack.MountedCount(), 1);
    EXPECT_EQ(pack.GetSize("shared"), 19);
    pack.Unmount(one);  // no match, no change
    EXPECT_EQ(pack.MountedCount(), 1);
}

TEST_F(KtPackTest, MountRejectsDamagedPackages) {
    PackageWriter w;
    w.AddText("project", "0123456789");
    w.AddText("b", "bb");
    const std::vector<uint8_t> good = w.Build();

    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Case> cases;
    {
        auto b = good;
        PutU32(b, 8, 3);
        cases.push_back({"entry counts differ", b});
    }
    {
        auto b = good;
        PutU32(b, 4, 1000000);
        PutU32(b, 8, 1000000);
        cases.push_back({"directory past the end", b});
    }
    {
        auto b = good;
        PutU32(b, 4, 0xFFFFFFFFu);
        PutU32(b, 8, 0xFFFFFFFFu);
        cases.push_back({"count overflowing 32 bits", b});
    }
    {
        auto b = good;
        PutU32(b, 16 + 20 + 4, 3);  // size of entry 1: one byte too many
        cases.push_back({"entry runs past the end", b});
    }
    {
        auto b = good;
        PutU32(b, 16 + 12, 0xFFFFFFF0u);  // offset of entry 0: offset + size wraps in 32 bits
        cases.push_back({"entry offset wrapping", b});
    }
    {
        auto b = good;
        PutU32(b, 16 + 4, 0x80000000u);
        cases.push_back({"entry size above 2 GB", b});
    }
    {
        // Entry 1 re-uses the last two bytes of entry 0: many such entries could make loading take
        // far more memory than the file holds.
        auto b = good;
        PutU32(b, 16 + 20 + 12, GetU32(good, 16 + 12) + 8);
        cases.push_back({"entries overlap", b});
    }
    {
        auto b = good;  // entry 1 is the first two bytes of entry 0: the same start, not the same bytes
        PutU32(b, 16 + 20 + 12, GetU32(good, 16 + 12));
        cases.push_back({"entries share a start but not a size", b});
    }
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    cases.push_back({"empty file", {}});

    int n = 0;
    for (const Case& c : cases) {
        const std::string path = Dir.File("bad" + std::to_string(n++) + ".dat");
        WriteBytes(path, c.Bytes);
        KT_PACK pack;
        std::string error;
        EXPECT_FALSE(pack.Mount(path, &error)) << c.What;
        EXPECT_FALSE(error.empty()) << c.What;
        EXPECT_EQ(pack.MountedCount(), 0) << c.What;
    }
    KT_PACK pack;
    EXPECT_FALSE(pack.Mount(Dir.File("does-not-exist.dat")));

    // The untouched bytes mount, and a package of no entries mounts with an empty directory.
    const std::string ok = Dir.File("ok.dat");
    WriteBytes(ok, good);
    EXPECT_TRUE(pack.Mount(ok));
    KT_PACK empty;
    ASSERT_TRUE(empty.Mount(MakePackage("empty.dat", PackageWriter())));
    KT_PACK_DATA data;
    EXPECT_EQ(empty.NewRequest(0, 0, &data), -1);
    EXPECT_EQ(empty.Load("project", &data), -1);
    EXPECT_EQ(empty.GetSize("project"), 0);
}

TEST_F(KtPackTest, AQueuedRequestTakesNoMemoryUntilItIsServed) {
    PackageWriter w;
    w.AddText("project", "ENTRY0");
    w.AddText("empty", "");
    w.Add("big", Ramp(5000));
    KT_PACK pack;
    ASSERT_TRUE(pack.Mount(MakePackage("lazy.dat", w)));
    KT_PACK_DATA data;
    const int32_t id = pack.Load("big", &data);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->Bytes.empty());
    EXPECT_FALSE(pack.IsDone(id));
    Drain(pack);
    ASSERT_TRUE(pack.IsDone(id));
    EXPECT_FALSE(data->Failed);
    EXPECT_EQ(data->Bytes, Ramp(5000));
}

TEST_F(KtPackTest, NamesOfOneStoredFileMountAndShareOneRead) {
    PackageWriter w;
    w.AddText("project", "ENTRY0");
    w.Add("a.wav", Ramp(300));
    ASSERT_TRUE(w.AddSame("b.wav", "a.wav"));
    EXPECT_FALSE(w.AddSame("c.wav", "none"));
    w.AddText("after", "tail");
    KT_PACK pack;
    std::string error;
    ASSERT_TRUE(pack.Mount(MakePackage("same.dat", w), &error)) << error;
    EXPECT_EQ(pack.GetSize("b.wav"), 300);

    KT_PACK_DATA a, b, byIndex;
    const int32_t id = pack.Load("a.wav", &a);
    EXPECT_EQ(pack.Load("b.wav", &b), id);
    EXPECT_EQ(pack.NewRequest(0, 2, &byIndex), id);
    EXPECT_EQ(pack.PendingCount(), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, byIndex);
    EXPECT_TRUE(pack.ServeOne());
    EXPECT_FALSE(pack.ServeOne());
    EXPECT_TRUE(pack.IsDone(id));
    EXPECT_EQ(b->Bytes, Ramp(300));
    EXPECT_TRUE(b->Source.FromPackage());

    // Done and still held: handed out at once. Once nobody holds it, the next load reads again.
    KT_PACK_DATA again;
    EXPECT_TRUE(pack.IsDone(pack.Load("b.wav", &again)));
    EXPECT_EQ(again, a);
    const KT_PACK_SOURCE source = a->Source;
    a.reset(), b.reset(), byIndex.reset(), again.reset();
    const int32_t fresh = pack.Load("b.wav", &again);
    EXPECT_NE(fresh, id);
    Drain(pack);
    EXPECT_EQ(again->Bytes, Ramp(300));
    EXPECT_EQ(again->Source, source);

    // Another mount of the same file holds the same bytes under another source.
    KT_PACK other;
    ASSERT_TRUE(other.Mount(Dir.File("same.dat")));
    KT_PACK_DATA elsewhere;
    other.Load("a.wav", &elsewhere);
    Drain(other);
    EXPECT_NE(elsewhere->Source, source);
    EXPECT_EQ(elsewhere->Bytes, again->Bytes);
}

TEST_F(KtPackTest, LoaderThreadServesInOrderAndStopsTwice) {
    PackageWriter w;
    for (int i = 0; i < 8; ++i) w.Add("f" + std::to_string(i), Ramp(static_cast<size_t>(100 * i + 1)));
    KT_PACK pack;
    ASSERT_TRUE(pack.Mount(MakePackage("many.dat", w)));
    pack.StartLoader();
    EXPECT_TRUE(pack.LoaderRunning());

    std::vector<int32_t> ids;
    std::vector<KT_PACK_DATA> buffers(8);
    for (int i = 0; i < 8; ++i)
        ids.push_back(pack.Load("f" + std::to_string(i), &buffers[static_cast<size_t>(i)]));
    int lastDone = -1;
    testsupport::WaitUntil([&] {
        for (int i = 0; i < 8; ++i) {
            if (pack.IsDone(ids[static_cast<size_t>(i)])) {
                for (int j = 0; j < i; ++j)
                    EXPECT_TRUE(pack.IsDone(ids[static_cast<size_t>(j)]));  // in order
                lastDone = std::max(lastDone, i);
            }
        }
        return lastDone == 7;
    });
    ASSERT_EQ(lastDone, 7);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buffers[static_cast<size_t>(i)]->Bytes, Ramp(static_cast<size_t>(100 * i + 1)));

    pack.StopLoader();
    EXPECT_FALSE(pack.LoaderRunning());
    pack.StopLoader();  // the second call does nothing
    EXPECT_FALSE(pack.LoaderRunning());

    // A restarted loader serves again.
    KT_PACK_DATA late;
    const int32_t id = pack.Load("f3", &late);
    pack.StartLoader();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pack.IsDone(id); }));
    EXPECT_EQ(late->Bytes, Ramp(301));
}

TEST_F(KtPackTest, StopWithoutLoaderAndDestructionWithPendingRequests) {
    KT_PACK_DATA orphan;
    {
        KT_PACK pack;
        pack.StopLoader();  // none running: nothing happens
        ASSERT_TRUE(pack.Mount(StandardPackage()));
        pack.StartLoader();
        pack.StopLoader();
        const int32_t id = pack.Load("music.ogg", &orphan);
        EXPECT_FALSE(pack.IsDone(id));
        EXPECT_EQ(pack.PendingCount(), 1);
    }
    // The manager is gone; the requester's buffer is still valid, empty (never served) and marked failed.
    ASSERT_TRUE(orphan);
    EXPECT_TRUE(orphan->Failed);
    EXPECT_TRUE(orphan->Bytes.empty());
}

TEST_F(KtPackTest, UnreadablePackageFailsTheRequestInsteadOfReportingSuccess) {
    KT_PACK pack;
    const std::string path = StandardPackage();
    ASSERT_TRUE(pack.Mount(path));
    KT_PACK_DATA gone, dropped;
    const int32_t id = pack.Load("music.ogg", &gone);
    pack.Load("a.png", &dropped);
    dropped.reset();  // the requester gave up early: the loader must still be safe

    std::filesystem::resize_file(path, 100);  // the package shrank after mounting: a short read
    Drain(pack);
    EXPECT_TRUE(pack.IsDone(id));
    EXPECT_TRUE(gone->Failed);
    EXPECT_EQ(gone->Bytes, std::vector<uint8_t>(1000, 0));

    std::filesystem::remove(path);  // and now removed altogether
    KT_PACK_DATA missing;
    const int32_t id2 = pack.Load("a.png", &missing);
    Drain(pack);
    EXPECT_TRUE(pack.IsDone(id2));
    EXPECT_TRUE(missing->Failed);
}

TEST_F(KtPackTest, StreamReadSeekTellAtTheEdges) {
    KT_PACK pack;
    ASSERT_TRUE(pack.Mount(StandardPackage()));
    EXPECT_EQ(pack.OpenStream("missing"), nullptr);
    KT_PACK_FILE* s = pack.OpenStream("music.ogg");
    ASSERT_NE(s, nullptr);
    const std::vector<uint8_t> plain = Ramp(1000);

    uint8_t buf[64];
    EXPECT_EQ(KT_PACK::StreamRead(buf, 1, 10, s), 10u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 10), std::vector<uint8_t>(plain.begin(), plain.begin() + 10));
    EXPECT_EQ(KT_PACK::StreamTell(s), 10);

    // Near the end only the bytes up to the entry's end arrive; whole items are counted.
    ASSERT_EQ(KT_PACK::StreamSeek(s, -7, KT_PACK::kSeekEnd), 0);
    EXPECT_EQ(KT_PACK::StreamTell(s), 993);
    EXPECT_EQ(KT_PACK::StreamRead(buf, 2, 32, s), 3u);  // 7 bytes: three whole 2-byte items
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 7), std::vector<uint8_t>(plain.end() - 7, plain.end()));
    EXPECT_EQ(KT_PACK::StreamTell(s), 1000);
    EXPECT_EQ(KT_PACK::StreamRead(buf, 1, 64, s), 0u);

    ASSERT_EQ(KT_PACK::StreamSeek(s, 0, KT_PACK::kSeekEnd), 0);
    EXPECT_EQ(KT_PACK::StreamTell(s), 1000);

    // Seeks outside 0..size are refused and keep the position.
    ASSERT_EQ(KT_PACK::StreamSeek(s, 500, KT_PACK::kSeekSet), 0);
    EXPECT_EQ(KT_PACK::StreamSeek(s, 1, KT_PACK::kSeekEnd), -1);
    EXPECT_EQ(KT_PACK::StreamSeek(s, -501, KT_PACK::kSeekCur), -1);
    EXPECT_EQ(KT_PACK::StreamSeek(s, INT64_MAX, KT_PACK::kSeekCur), -1);
    EXPECT_EQ(KT_PACK::StreamSeek(s, 0, 99), -1);
    EXPECT_EQ(KT_PACK::StreamTell(s), 500);
    ASSERT_EQ(KT_PACK::StreamSeek(s, -100, KT_PACK::kSeekCur), 0);
    EXPECT_EQ(KT_PACK::StreamRead(buf, 4, 1, s), 1u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4),
              std::vector<uint8_t>(plain.begin() + 400, plain.begin() + 404));

    // Reads never touch the neighbouring entry's bytes, even after an unmount.
    pack.Unmount(Dir.File("game.dat"));
    ASSERT_EQ(KT_PACK::StreamSeek(s, 996, KT_PACK::kSeekSet), 0);
    EXPECT_EQ(KT_PACK::StreamRead(buf, 1, 64, s), 4u);

    EXPECT_EQ(KT_PACK::StreamRead(buf, 0, 5, s), 0u);
    EXPECT_EQ(KT_PACK::StreamClose(s), 0);

    // A null handle does nothing.
    EXPECT_EQ(KT_PACK::StreamRead(buf, 1, 1, nullptr), 0u);
    EXPECT_EQ(KT_PACK::StreamSeek(nullptr, 0, KT_PACK::kSeekSet), 0);
    EXPECT_EQ(KT_PACK::StreamTell(nullptr), 0);
    EXPECT_EQ(KT_PACK::StreamClose(nullptr), 0);
}

// The callbacks have the shapes a decoder's callback table expects (read, seek, close, tell).
static_assert(std::is_same_v<decltype(&KT_PACK::StreamRead), size_t (*)(void*, size_t, size_t, void*)>);
static_assert(std::is_same_v<decltype(&KT_PACK::StreamSeek), int (*)(void*, int64_t, int)>);
static_assert(std::is_same_v<decltype(&KT_PACK::StreamClose), int (*)(void*)>);
static_assert(std::is_same_v<decltype(&KT_PACK::StreamTell), long (*)(void*)>);

class KtPackPlainFiles : public KtPackTest {
protected:
    void SetUp() override {
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(Dir.Path);
        std::filesystem::create_directory("sub");
        WriteBytes("sub/file.bin", Ramp(300));
        WriteBytes("empty.bin", {});
    }
    void TearDown() override { std::filesystem::current_path(Previous); }
    std::filesystem::path Previous;
};

TEST_F(KtPackPlainFiles, WithoutPackageNamesAreFilesInTheCurrentDirectory) {
    KT_PACK pack;
    EXPECT_EQ(pack.GetSize("sub/file.bin"), 300);
    EXPECT_EQ(pack.GetSize("sub\\file.bin"), 300);
    EXPECT_EQ(pack.GetSize("nothing.bin"), -1);

    KT_PACK_DATA data;
    EXPECT_EQ(pack.Load("sub/file.bin", &data), -1);  // read at once
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Bytes, Ramp(300));
    EXPECT_EQ(pack.Load("empty.bin", &data), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(pack.Load("nothing.bin", &data), -1);
    EXPECT_EQ(data, nullptr);

    KT_PACK_FILE* s = pack.OpenStream("sub/file.bin");
    ASSERT_NE(s, nullptr);
    uint8_t buf[400];
    ASSERT_EQ(KT_PACK::StreamSeek(s, 290, KT_PACK::kSeekSet), 0);
    EXPECT_EQ(KT_PACK::StreamRead(buf, 1, sizeof(buf), s), 10u);  // plain bytes, not inverted
    EXPECT_EQ(buf[0], 290 % 251);
    EXPECT_EQ(KT_PACK::StreamClose(s), 0);
}

// Bytes that differ from their neighbours at every distance a misplaced window could shift them by.
std::vector<uint8_t> Noise(size_t n) {
    std::vector<uint8_t> out(n);
    uint32_t x = 0x9E3779B9u;
    for (uint8_t& b : out) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

// A decoder reads a stream a few KiB at a time and seeks about in it. Each of those reads must not cost
// a system call: a stream reads its entry a window at a time and seeks without the system. The same
// holds for an inverted package entry (behind another entry, so at an offset) and for a plain file.
TEST_F(KtPackPlainFiles, SmallReadsAndSeeksCostOneSystemReadAWindow) {
    constexpr size_t kWindow = KT_PACK::kStreamWindowBytes;
    constexpr size_t kFirst = KT_PACK::kStreamFirstFillBytes;
    constexpr size_t kSize = (size_t(1) << 20) + 300;  // the last window is a short one
    // Reading through from the start fills windows of kFirst, then twice the last up to kWindow.
    uint64_t windows = 0;
    for (size_t pos = 0, fill = kFirst; pos < kSize; pos += fill, fill = std::min(2 * fill, kWindow))
        ++windows;
    ASSERT_LT(windows, kSize / kWindow + 4);
    const std::vector<uint8_t> bytes = Noise(kSize);
    WriteBytes("music.ogg", bytes);
    PackageWriter w;
    w.AddText("project", "ENTRY0");
    w.Add("music.ogg", bytes);
    w.Add("after", Noise(kWindow));  // what a read past the entry's end would reach
    const std::string package = MakePackage("music.dat", w);

    struct Case {
        const char* What;
        bool Mounted;
    };
    for (const Case& c : {Case{"package entry", true}, Case{"plain file", false}}) {
        SCOPED_TRACE(c.What);
        KT_PACK pack;
        if (c.Mounted) {
            ASSERT_TRUE(pack.Mount(package));
        }
        KT_PACK_FILE* s = pack.OpenStream("music.ogg");
        ASSERT_NE(s, nullptr);
        const auto reads = [&] { return KT_PACK::StreamCounts(s).Reads; };
        const auto at = [&](size_t from, size_t n) {
            return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(from),
                                        bytes.begin() + static_cast<ptrdiff_t>(from + n));
        };

        // Read through in 2 KiB pieces, as libvorbisfile does: one system read per window.
        std::vector<uint8_t> whole, piece(2048);
        size_t n = 0;
        while ((n = KT_PACK::StreamRead(piece.data(), 1, piece.size(), s)) > 0)
            whole.insert(whole.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_EQ(n, 0u);
        EXPECT_TRUE(whole == bytes);
        EXPECT_EQ(reads(), windows);
        EXPECT_EQ(KT_PACK::StreamCounts(s).Bytes, kSize);
        EXPECT_EQ(KT_PACK::StreamTell(s), static_cast<long>(kSize));

        // Back into the window the last read left (it holds the entry's last 300 bytes and more): served
        // without the system.
        uint64_t before = reads();
        ASSERT_EQ(KT_PACK::StreamSeek(s, -200, KT_PACK::kSeekEnd), 0);
        EXPECT_EQ(KT_PACK::StreamRead(piece.data(), 1, 100, s), 100u);
        EXPECT_EQ(std::vector<uint8_t>(piece.begin(), piece.begin() + 100), at(kSize - 200, 100));
        EXPECT_EQ(reads(), before);

        // Elsewhere: one small read fills a window there, and the reads inside it that follow are free, a
        // step back included.
        const uint64_t bytesBefore = KT_PACK::StreamCounts(s).Bytes;
        ASSERT_EQ(KT_PACK::StreamSeek(s, 100001, KT_PACK::kSeekSet), 0);
        EXPECT_EQ(KT_PACK::StreamRead(piece.data(), 1, 2048, s), 2048u);
        EXPECT_EQ(piece, at(100001, 2048));
        EXPECT_EQ(reads(), before + 1);
        EXPECT_EQ(KT_PACK::StreamCounts(s).Bytes, bytesBefore + kFirst);
        ASSERT_EQ(KT_PACK::StreamSeek(s, -1000, KT_PACK::kSeekCur), 0);
        EXPECT_EQ(KT_PACK::StreamRead(piece.data(), 4, 512, s), 512u);
        EXPECT_EQ(piece, at(101049, 2048));
        EXPECT_EQ(reads(), before + 1);

        // A read across the window's end takes the rest of the window and fills the next one once.
        const size_t windowEnd = 100001 + kFirst;
        ASSERT_EQ(KT_PACK::StreamSeek(s, static_cast<int64_t>(windowEnd - 1024), KT_PACK::kSeekSet), 0);
        EXPECT_EQ(KT_PACK::StreamRead(piece.data(), 1, 2048, s), 2048u);
        EXPECT_EQ(piece, at(windowEnd - 1024, 2048));
        EXPECT_EQ(reads(), before + 2);

        // A read of the whole buffer or more goes straight to the caller in one system read, up to the end.
        std::vector<uint8_t> large(3 * kWindow);
        ASSERT_EQ(KT_PACK::StreamSeek(s, 7, KT_PACK::kSeekSet), 0);
        EXPECT_EQ(KT_PACK::StreamRead(large.data(), 1, large.size(), s), large.size());
        EXPECT_EQ(large, at(7, large.size()));
        EXPECT_EQ(reads(), before + 3);
        ASSERT_EQ(KT_PACK::StreamSeek(s, -static_cast<int64_t>(kWindow) - 10, KT_PACK::kSeekEnd), 0);
        EXPECT_EQ(KT_PACK::StreamRead(large.data(), 1, large.size(), s), kWindow + 10);
        EXPECT_EQ(std::vector<uint8_t>(large.begin(), large.begin() + kWindow + 10),
                  at(kSize - kWindow - 10, kWindow + 10));
        EXPECT_EQ(reads(), before + 4);

        // No seek ever moved the descriptor's own position: every read named where it reads.
        EXPECT_EQ(::lseek(s->Descriptor, 0, SEEK_CUR), 0);
        EXPECT_EQ(KT_PACK::StreamClose(s), 0);
    }
    EXPECT_EQ(KT_PACK::StreamCounts(nullptr).Reads, 0u);
}

// The package shrank under an open stream: the bytes still there arrive, then reads end without spinning.
TEST_F(KtPackTest, StreamOnAShrunkPackageReadsWhatIsLeft) {
    PackageWriter w;
    w.AddText("project", "ENTRY0");
    w.Add("music.ogg", Noise(100000));
    const std::string path = MakePackage("shrink.dat", w);
    KT_PACK pack;
    ASSERT_TRUE(pack.Mount(path));
    KT_PACK_FILE* s = pack.OpenStream("music.ogg");
    ASSERT_NE(s, nullptr);
    const int64_t offset = s->Entry.Offset;
    std::filesystem::resize_file(path, static_cast<uintmax_t>(offset + 5000));

    std::vector<uint8_t> buf(2048);
    size_t total = 0, n = 0;
    while ((n = KT_PACK::StreamRead(buf.data(), 1, buf.size(), s)) > 0) total += n;
    EXPECT_EQ(total, 5000u);
    EXPECT_EQ(KT_PACK::StreamTell(s), 5000);
    EXPECT_LE(KT_PACK::StreamCounts(s).Reads, 4u);
    EXPECT_EQ(KT_PACK::StreamRead(buf.data(), 1, buf.size(), s), 0u);
    EXPECT_EQ(KT_PACK::StreamClose(s), 0);
}

TEST_F(KtPackPlainFiles, NamesNeverLeaveTheCurrentDirectory) {
    WriteBytes((Dir.Path.parent_path() / "tess_outside.bin").string(), Ramp(3));
    KT_PACK pack;
    for (const char* name : {"../tess_outside.bin", "..\\tess_outside.bin", "sub/../../tess_outside.bin",
                             "/etc/hostname", "\\etc\\hostname", "..", ""}) {
        KT_PACK_DATA data;
        EXPECT_EQ(pack.GetSize(name), -1) << name;
        EXPECT_EQ(pack.Load(name, &data), -1) << name;
        EXPECT_EQ(data, nullptr) << name;
        EXPECT_EQ(pack.OpenStream(name), nullptr) << name;
    }
    std::filesystem::remove(Dir.Path.parent_path() / "tess_outside.bin");
    EXPECT_EQ(KT_PACK::PlainPathFor("a\\b.ogg"), "a/b.ogg");
    EXPECT_EQ(KT_PACK::PlainPathFor("a..b/c"), "a..b/c");  // only a whole ".." component is refused
}

}  // namespace
