/*
 * Tests for sprite records. They cover how hit rectangles are split into grid cells, how every
 * field is written and read back, which clamps apply when reading, and the acquire, build and
 * release cycle that loads bank images. Subdivision is checked through the static Subdivide, which
 * appends cells to an output list while spending a caller-owned budget. Each pattern keeps raw and
 * subdivided hit lists, and pAttack and pDefence point at whichever one AutoDivide makes active.
 * Image loading follows the sound records' cycle: Acquire queues reads, ServeAll answers them,
 * IsReady reports completion, Build decodes and sets texture coordinates, and Release counts down.
 */
#include "project/kt_sprite.h"

#include <gtest/gtest.h>

#include "data/kt_node.h"
#include "platform/image/image.h"
#include "project/kt_project.h"
#include "project_test_util.h"
#include "support/headless_assets.h"

namespace {

// Subdivides one rectangle with the full MAX_ELEMENTS budget, so the returned cells are the whole
// result and the budget never cuts it short.
std::vector<KT_HITRECT> Cells(float x, float y, float w, float h) {
    KT_HITLIST in, out;
    in.Append({x, y, w, h});
    int64_t budget = KT_SPRITE::MAX_ELEMENTS;
    KT_SPRITE::Subdivide(in, out, budget);
    return std::vector<KT_HITRECT>(out.begin(), out.end());
}

}  // namespace

// Cell counts per size: 20x12 gives 3 columns by 2 rows, and 16x16 gives 2 by 2. A side under 1,
// as in 0.5x8 or 0x0, gives no cells, while 1x1 still gives one.
TEST(KtSprite, SubdivisionTable) {
    struct CASE {
        float w, h;
        size_t cells;
    };
    const CASE cases[] = {{20, 12, 6},  {16, 16, 4}, {8, 8, 1},     {1, 1, 1},
                          {0.5f, 8, 0}, {0, 0, 0},   {1030, 1, 66}, {1024, 8, 65}};
    for (const CASE& c : cases) EXPECT_EQ(Cells(0, 0, c.w, c.h).size(), c.cells) << c.w << "x" << c.h;

    // Cells start at the rectangle's own corner. From x = -10, widths 8, 8, 4 put the columns at
    // -10, -2 and 6; from y = -6, heights 8 and 4 put the rows at -6 and 2.
    const auto six = Cells(-10, -6, 20, 12);
    const float expected[6][4] = {{-10, -6, 8, 8}, {-2, -6, 8, 8}, {6, -6, 4, 8},
                                  {-10, 2, 8, 4},  {-2, 2, 8, 4},  {6, 2, 4, 4}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(six[i].x, expected[i][0]) << i;
        EXPECT_EQ(six[i].y, expected[i][1]) << i;
        EXPECT_EQ(six[i].w, expected[i][2]) << i;
        EXPECT_EQ(six[i].h, expected[i][3]) << i;
    }

    // 1030 wide: 8, then 63 of 16, then 6, then 8; the widths add up and the cells touch.
    const auto wide = Cells(100, 0, 1030, 1);
    ASSERT_EQ(wide.size(), 66u);
    EXPECT_EQ(wide[0].w, 8.0f);
    for (int j = 1; j <= 63; ++j) EXPECT_EQ(wide[j].w, 16.0f) << j;
    EXPECT_EQ(wide[64].w, 6.0f);
    EXPECT_EQ(wide[65].w, 8.0f);
    float x = 100;
    for (const KT_HITRECT& c : wide) {
        EXPECT_EQ(c.x, x);
        x += c.w;
    }
    // The walk ends at 100 + 1030, so no gap or overlap crept in along 66 cells.
    EXPECT_EQ(x, 1130.0f);
}

// A 4096 square needs 257 * 257 = 66049 cells, far over 1000. The result is empty rather than
// partial, and the budget is left at 0.
TEST(KtSprite, SubdivisionStopsAtTheBudget) {
    KT_HITLIST in, out;
    in.Append({0, 0, 4096, 4096});  // 257 x 257 cells
    int64_t budget = 1000;
    KT_SPRITE::Subdivide(in, out, budget);
    EXPECT_EQ(out.Count(), 0);
    EXPECT_EQ(budget, 0);
}

TEST(KtSprite, RoundTripEveryField) {
    KT_SPRITE source;
    source.TITLE = "Ship";
    source.GUID = 77;
    source.BUILDIN = true;
    source.AutoDivide = false;
    for (int i = 0; i < 70; ++i) {  // more than the 64 a sprite is sized for
        KT_SPRITE_PTN& p = source.Patterns.emplace_back();
        p.RX = 1.5f + static_cast<float>(i), p.RY = 2, p.RW = 3, p.RH = 4, p.CX = 5, p.CY = 6;
        p.BANK = i % 8;
        p.UseDefList = i % 2 == 0;
        p.AttackRaw.Append({-1, -2, 3, 4});
        // Ten 16x16 defence rectangles, each split into 2 by 2 cells, give the 40 subdivided cells
        // checked after reading.
        for (int k = 0; k < 10; ++k) p.DefenceRaw.Append({float(k), 0, 16, 16});
    }
    for (int k = 0; k < 40; ++k) {
        KT_SPRITE_ANIM& a = source.Anims.emplace_back();
        a.LOOP = k % 3;
        for (int f = 0; f < 12; ++f) a.Frames.Append({f + 1, 100 + f});
    }
    source.Banks[3].IMAGENAME = "bank3.png";
    source.Banks[3].COLORKEY = 0xFF00FF00u;
    source.Banks[3].SIZEX = 64;

    KT_SPRITE copy;
    projecttest::RoundTrip(source, copy);
    EXPECT_EQ(copy.TITLE, "Ship");
    EXPECT_EQ(copy.GUID, 77);
    EXPECT_TRUE(copy.BUILDIN);
    EXPECT_FALSE(copy.AutoDivide);
    ASSERT_EQ(copy.Patterns.size(), 70u);
    // The last pattern, i = 69, was written with RX 1.5 + 69 = 70.5 and BANK 69 % 8 = 5, and
    // UseDefList false because 69 is odd.
    const KT_SPRITE_PTN& p = copy.Patterns[69];
    EXPECT_EQ(p.RX, 70.5f);
    EXPECT_EQ(p.CY, 6.0f);
    EXPECT_EQ(p.BANK, 69 % 8);
    EXPECT_FALSE(p.UseDefList);
    EXPECT_TRUE(copy.Patterns[68].UseDefList);
    ASSERT_EQ(p.AttackRaw.Count(), 1);
    EXPECT_EQ(p.AttackRaw[0].y, -2.0f);
    ASSERT_EQ(p.DefenceRaw.Count(), 10);
    EXPECT_EQ(p.DefenceRaw[9].x, 9.0f);
    EXPECT_EQ(p.DefenceDiv.Count(), 40);   // subdivided even when not active
    EXPECT_EQ(p.pDefence, &p.DefenceRaw);  // AutoDivide off: the raw lists are active
    ASSERT_EQ(copy.Anims.size(), 40u);
    EXPECT_EQ(copy.Anims[5].LOOP, 2);
    ASSERT_EQ(copy.Anims[5].Frames.Count(), 12);
    // Frame 11 was written as PTNNO f + 1 = 12 and COUNT 100 + f = 111.
    EXPECT_EQ(copy.Anims[5].Frames[11].PTNNO, 12);
    EXPECT_EQ(copy.Anims[5].Frames[11].COUNT, 111);
    EXPECT_EQ(copy.Banks[3].IMAGENAME, "bank3.png");
    EXPECT_EQ(copy.Banks[3].COLORKEY, 0xFF00FF00u);
    EXPECT_EQ(copy.Banks[3].SIZEX, 64.0f);
    std::vector<std::string> files;
    copy.CollectFiles(files);
    // Only bank 3 names an image, so CollectFiles lists that one alone.
    EXPECT_EQ(files, std::vector<std::string>{"bank3.png"});

    // Reading again replaces everything, and the active lists still point into their own patterns.
    projecttest::RoundTrip(source, copy);
    EXPECT_EQ(copy.Patterns.size(), 70u);
    EXPECT_EQ(copy.Patterns[0].DefenceDiv.Count(), 40);
    // A moved pattern must point its active list at its own raw list, not at the object it was
    // moved from.
    KT_SPRITE_PTN moved = std::move(copy.Patterns[1]);
    EXPECT_EQ(moved.pAttack, &moved.AttackRaw);
}

// The empty node shows the defaults; the hand-built node then checks the clamps, and checks counts
// that exceed the stored children.
TEST(KtSprite, EmptyNodeAndClamps) {
    KT_SPRITE empty;
    empty.Read(KT_NODE::EmptyNode);
    EXPECT_FALSE(empty.BUILDIN);
    EXPECT_TRUE(empty.AutoDivide);
    EXPECT_TRUE(empty.Patterns.empty());
    EXPECT_TRUE(empty.Anims.empty());
    EXPECT_EQ(empty.Banks[0].COLORKEY, 0u);
    EXPECT_TRUE(empty.IsReady());  // banks without images never block

    KT_NODE node;
    node.Init();
    node.WriteInt("PTN_NUM", 3);
    node.WriteInt("ANIM_NUM", 2);
    KT_NODE* p0 = node.CreateIndexedChild("PTN", 0);
    p0->WriteInt("BANK", 9);
    p0->WriteInt("ATTNUM", 2);
    // A width of 5000 is clamped to 4096 when read, and -3 is clamped to 0, as checked below.
    p0->WriteFloat("ATTW000", 5000);
    p0->WriteFloat("ATTH000", 16);
    p0->WriteFloat("ATTW001", -3);
    p0->WriteFloat("ATTH001", 16);
    KT_NODE* p1 = node.CreateIndexedChild("PTN", 1);
    p1->WriteInt("BANK", -2);
    p1->WriteInt("DEFNUM", 1);
    p1->WriteFloat("DEFW000", 16);
    p1->WriteFloat("DEFH000", 16);
    node.CreateIndexedChild("ANIM", 0)->WriteInt("FRAMENUM", 2);  // no LOOP: 0
    // ANIM:1 is missing: an animation without frames.
    KT_SPRITE s;
    // PTN_NUM and ANIM_NUM set the list sizes even where the matching children are absent.
    s.Read(node);
    node.Free();
    ASSERT_EQ(s.Patterns.size(), 3u);
    // BANK is clamped into 0..7, so 9 reads as 7 and -2 as 0.
    EXPECT_EQ(s.Patterns[0].BANK, 7);
    EXPECT_EQ(s.Patterns[1].BANK, 0);
    EXPECT_EQ(s.Patterns[0].AttackRaw[0].w, 4096.0f);
    EXPECT_EQ(s.Patterns[0].AttackRaw[1].w, 0.0f);
    // At 4096 wide the rectangle gives 257 columns, as in the budget test, and at 16 high it gives
    // 2 rows.
    EXPECT_EQ(s.Patterns[0].AttackDiv.Count(), 257 * 2);  // the 0-wide one adds no cells
    // A node without AutoDivide reads it as on, so the subdivided list is the active one.
    EXPECT_EQ(s.Patterns[1].pDefence, &s.Patterns[1].DefenceDiv);
    EXPECT_EQ(s.Patterns[1].pDefence->Count(), 4);
    ASSERT_EQ(s.Anims.size(), 2u);
    EXPECT_EQ(s.Anims[0].LOOP, 0);
    EXPECT_EQ(s.Anims[0].Frames.Count(), 2);
    // The frames of ANIM:0 have no stored fields, so PTNNO reads as 0.
    EXPECT_EQ(s.Anims[0].Frames[1].PTNNO, 0);
    EXPECT_EQ(s.Anims[1].Frames.Count(), 0);
    // A new animation defaults LOOP to 1, while one read without LOOP gets 0.
    EXPECT_EQ(KT_SPRITE_ANIM().LOOP, 1);
}

// Banks 0 and 2 name different images; the second pattern draws from bank 2.
TEST(KtSprite, LifeCycleSharesBanksAndSetsTextureCoordinates) {
    PackageWriter writer;
    writer.Add("project", {0});
    writer.Add("a.png", plat::Image(64, 32, 0xFF0000FFu).EncodePNG());
    writer.Add("b.png", plat::Image(16, 16, 0xFF00FF00u).EncodePNG());
    projecttest::MountedPackage package(writer);
    testsupport::HeadlessAssetFactory factory;
    KT_PROJECT project;
    project.SetPack(&package.Pack);
    project.SetAssets(&factory);

    auto* s = static_cast<KT_SPRITE*>(project.NewRecord(KT_KIND_SPRITE));
    s->Banks[0].IMAGENAME = "a.png";
    s->Banks[2].IMAGENAME = "b.png";
    KT_SPRITE_PTN& p = s->Patterns.emplace_back();
    p.RX = 16, p.RY = 8, p.RW = 32, p.RH = 16;
    KT_SPRITE_PTN& q = s->Patterns.emplace_back();
    q.BANK = 2, q.RX = 4, q.RW = 8, q.RH = 16;

    s->Acquire();
    s->Acquire();
    // Two images need one read each; the second Acquire adds none.
    EXPECT_EQ(package.Pack.PendingCount(), 2);
    EXPECT_FALSE(s->IsReady());
    package.ServeAll();
    EXPECT_TRUE(s->IsReady());
    s->Build();
    EXPECT_EQ(factory.ImagesMade, 2);
    // U, V, UW and VH are the pattern rectangle divided by its bank's image size. For the 64x32
    // image that gives 16/64, 8/32, 32/64 and 16/32.
    EXPECT_FLOAT_EQ(s->Patterns[0].U, 0.25f);
    EXPECT_FLOAT_EQ(s->Patterns[0].V, 0.25f);
    EXPECT_FLOAT_EQ(s->Patterns[0].UW, 0.5f);
    EXPECT_FLOAT_EQ(s->Patterns[0].VH, 0.5f);
    // The second pattern on the 16x16 image gives 4/16 = 0.25 and 16/16 = 1.
    EXPECT_FLOAT_EQ(s->Patterns[1].U, 0.25f);
    EXPECT_FLOAT_EQ(s->Patterns[1].VH, 1.0f);
    s->Release();
    EXPECT_NE(s->Banks[0].Image(), nullptr);
    // The second release matches the second Acquire, and it drops the images from every bank.
    s->Release();
    EXPECT_EQ(s->Banks[0].Image(), nullptr);
    EXPECT_EQ(s->Banks[2].Image(), nullptr);
}

// b.png is stored as the same bytes as a.png, and two banks of the second sprite name it.
TEST(KtSprite, BanksNamingOneStoredImageShareOneReadAndOneDecode) {
    // A package that stores one picture under two names.
    PackageWriter writer;
    writer.Add("project", {0});
    writer.Add("a.png", plat::Image(24, 8, 0xFF0000FFu).EncodePNG());
    ASSERT_TRUE(writer.AddSame("b.png", "a.png"));
    projecttest::MountedPackage package(writer);
    testsupport::HeadlessAssetFactory factory;
    KT_PROJECT project;
    project.SetPack(&package.Pack);
    project.SetAssets(&factory);

    auto* first = static_cast<KT_SPRITE*>(project.NewRecord(KT_KIND_SPRITE));
    auto* second = static_cast<KT_SPRITE*>(project.NewRecord(KT_KIND_SPRITE));
    first->Banks[0].IMAGENAME = "a.png";
    second->Banks[0].IMAGENAME = "b.png";
    second->Banks[1].IMAGENAME = "b.png";
    second->Banks[1].COLORKEY = 0xFFFF0000u;  // another key: another image of the same bytes
    for (KT_SPRITE* s : {first, second}) s->Acquire();
    // Three banks and two names over one stored file make a single read.
    EXPECT_EQ(package.Pack.PendingCount(), 1);
    package.ServeAll();
    for (KT_SPRITE* s : {first, second}) {
        ASSERT_TRUE(s->IsReady());
        s->Build();
    }
    // Two images: one shared by the two banks with the default key, and one for the bank with its
    // own color key.
    EXPECT_EQ(factory.ImagesMade, 2);
    const qel::IMAGE* picture = first->Banks[0].Image();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(second->Banks[0].Image(), picture);
    EXPECT_EQ(picture->Width, 24);
    EXPECT_EQ(picture->Height, 8);
    // Build writes the decoded image's width into the bank's SIZEX.
    EXPECT_FLOAT_EQ(second->Banks[0].SIZEX, 24.0f);
    ASSERT_NE(second->Banks[1].Image(), nullptr);
    EXPECT_NE(second->Banks[1].Image(), picture);

    // The image lives while any bank holds it.
    first->Release();
    EXPECT_EQ(first->Banks[0].Image(), nullptr);
    EXPECT_EQ(second->Banks[0].Image(), picture);
    EXPECT_EQ(picture->Width, 24);
    second->Release();
    EXPECT_EQ(second->Banks[0].Image(), nullptr);
}
