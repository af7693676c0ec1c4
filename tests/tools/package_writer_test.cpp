/*
 * Checks the package writer's byte layout: a 16-byte header, one 20-byte directory record per
 * entry in the order added, then each entry's bytes stored inverted. It also checks that a written
 * package mounts through KT_PACK with entry 0 holding the first file added. Write must leave no
 * temporary file behind and must fail on an unreachable folder, and AddFile must report a missing
 * file and add nothing. The last test runs the built tess_pack tool, which names entries by base
 * name or by a "name=path" argument and refuses duplicates.
 */
#include "package_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_test_util.h"
#include "data/key_hash.h"
#include "data/kt_node.h"
#include "data/kt_pack.h"

namespace {

TEST(PackageWriter, LayoutIsHeaderDirectoryThenInvertedData) {
    PackageWriter w;
    w.AddText("project", "P0");
    w.Add("img/a.png", {0x00, 0xFF, 0x10});
    w.AddText("empty", "");
    const std::vector<uint8_t> p = w.Build();

    // A 16-byte header plus three 20-byte records, then 2 + 3 + 0 data bytes: 81 bytes in all.
    ASSERT_EQ(p.size(), 16u + 3 * 20 + 2 + 3);
    EXPECT_EQ(GetU32(p, 0), 0u);
    EXPECT_EQ(GetU32(p, 4), 3u);
    EXPECT_EQ(GetU32(p, 8), 3u);
    EXPECT_EQ(GetU32(p, 12), 0u);
    // Data starts right after the directory, at 76. Each offset is the previous one plus its size,
    // so the empty entry sits at 81, the end of the package.
    const uint32_t data = 16 + 3 * 20;
    const uint32_t expected[3][5] = {{KeyHash("project"), 2, 2, data, 0},
                                     {KeyHash("img/a.png"), 3, 3, data + 2, 0},
                                     {KeyHash("empty"), 0, 0, data + 5, 0}};
    for (int e = 0; e < 3; ++e) {
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(GetU32(p, 16 + 20 * e + 4 * f), expected[e][f]) << e << "," << f;
    }
    // Each data byte is stored as its complement: 0x00 becomes 0xFF, 0xFF becomes 0x00 and 0x10
    // becomes 0xEF.
    EXPECT_EQ(
        std::vector<uint8_t>(p.begin() + data, p.end()),
        (std::vector<uint8_t>{static_cast<uint8_t>(~'P'), static_cast<uint8_t>(~'0'), 0xFF, 0x00, 0xEF}));
    EXPECT_TRUE(w.Contains("img/a.png"));
    // Names match only with the exact case.
    EXPECT_FALSE(w.Contains("img/A.png"));
}

TEST(PackageWriter, PackageMountsAndEntryZeroHoldsTheTree) {
    TempDir dir;
    KT_NODE root;
    root.Init();
    root.WriteString("TITLE", "sample");
    PackageWriter w;
    w.Add("project.bin", root.Flatten());
    w.AddText("readme.txt", "hello");
    const std::string path = dir.File("game.dat");
    ASSERT_TRUE(w.Write(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    KT_PACK pack;
    ASSERT_TRUE(pack.Mount(path));
    KT_PACK_DATA entry0;
    // Entry 0 is requested by index, and the loop serves requests on this thread until that one
    // completes.
    const int32_t id = pack.NewRequest(0, 0, &entry0);
    while (!pack.IsDone(id)) pack.ServeOne();
    KT_NODE parsed;
    ASSERT_GT(parsed.Parse(entry0->Bytes.data(), entry0->Bytes.size()), 0u);
    EXPECT_STREQ(parsed.ReadString("TITLE"), "sample");

    EXPECT_FALSE(w.Write(dir.File("no/such/dir/x.dat")));
    std::string error;
    EXPECT_FALSE(w.AddFile("x", dir.File("missing"), &error));
    EXPECT_FALSE(error.empty());
    // The failed AddFile left the count at the two entries added before.
    EXPECT_EQ(w.Count(), 2u);
}

TEST(TessPackCommand, NamesFilesByBaseNameOrGivenName) {
    // The build folder comes from TESS_BUILD_DIR, or else it is the one above this test program.
    const char* build = std::getenv("TESS_BUILD_DIR");
    std::error_code ec;
    // Without the variable, the tool is looked for two folders above this test program's own path.
    const std::filesystem::path root =
        build ? std::filesystem::path(build)
              : std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
    const std::string tool = (root / "tools" / "tess_pack").string();
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "tess_pack not built";

    TempDir dir;
    WriteBytes(dir.File("project.bin"), {1, 2, 3});
    WriteBytes(dir.File("ship.png"), {9});
    WriteBytes(dir.File("x.ogg"), {7, 7});
    const std::string out = dir.File("out.dat");
    // The two plain paths are named by their base names; the "name=path" argument stores x.ogg as
    // bgm/stage1.ogg.
    const std::string cmd = "'" + tool + "' '" + out + "' '" + dir.File("project.bin") + "' '" +
                            dir.File("ship.png") + "' 'bgm/stage1.ogg=" + dir.File("x.ogg") + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    KT_PACK pack;
    ASSERT_TRUE(pack.Mount(out));
    EXPECT_EQ(pack.GetSize("project.bin"), 3);
    EXPECT_EQ(pack.GetSize("ship.png"), 1);
    EXPECT_EQ(pack.GetSize("bgm/stage1.ogg"), 2);
    KT_PACK_DATA first;
    const int32_t id = pack.NewRequest(0, 0, &first);
    while (!pack.IsDone(id)) pack.ServeOne();
    EXPECT_EQ(first->Bytes, (std::vector<uint8_t>{1, 2, 3}));

    const std::string twice = "'" + tool + "' '" + dir.File("dup.dat") + "' '" + dir.File("ship.png") +
                              "' '" + dir.File("ship.png") + "' 2>/dev/null";
    // The same base name given twice is refused, and no output file is left behind.
    EXPECT_NE(std::system(twice.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("dup.dat")));
    // With no arguments the tool fails, while --help succeeds.
    EXPECT_NE(std::system(("'" + tool + "' 2>/dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("'" + tool + "' --help >/dev/null").c_str()), 0);
}

}  // namespace
