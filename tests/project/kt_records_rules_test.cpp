// Smaller rules of the records: path lengths, player placements and its collection, object version upgrade
// and older shape form, effect flags, font glyphs, formation members, and the writers' trace lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/kt_node.h"
#include "project/kt_font.h"
#include "project/kt_group.h"
#include "project/kt_object.h"
#include "project/kt_path.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_write_trace.h"
#include "project_test_util.h"

namespace {

KT_PATH_POINT At(float x, float y) {
    KT_PATH_POINT p = KT_PATH_POINT::Zero();
    p.POSX = x;
    p.POSY = y;
    return p;
}

}  // namespace

TEST(KtPath, StraightSegmentLengthIsTheDistance) {
    KT_PATH path;
    path.COMPMODE = KT_PATH::COMP_LINE;
    path.Points = {At(0, 0), At(30, 40)};
    path.Points[1].LENGTH = 9.0f;
    KT_NODE n;
    n.Init();
    path.Write(n);
    KT_PATH back;
    back.Read(n);
    ASSERT_EQ(back.Points.size(), 2u);
    EXPECT_FLOAT_EQ(back.Points[0].LENGTH, 50.0f);
    EXPECT_FLOAT_EQ(back.Points[1].LENGTH, 9.0f);  // the last point keeps its length
    n.Free();
}

TEST(KtPath, CurvedSegmentLengths) {
    KT_PATH path;
    const KT_PATH_POINT a = At(0, 0), b = At(100, 0);
    // A Bezier curve with no handles is the straight line.
    path.COMPMODE = KT_PATH::COMP_BEZIER;
    EXPECT_NEAR(path.SegmentLength(a, a, b, b), 100.0, 1e-9);
    // Handles that bulge it make it longer, but never longer than the control polygon.
    KT_PATH_POINT a2 = a, b2 = b;
    a2.CTRLFY = 50;
    b2.CTRLBY = 50;
    const double bulged = path.SegmentLength(a2, a2, b2, b2);
    EXPECT_GT(bulged, 100.0);
    EXPECT_LT(bulged, 200.0);
    // The spline with its end points as missing neighbours.
    path.COMPMODE = KT_PATH::COMP_SPLINE;
    EXPECT_NEAR(path.SegmentLength(a, a, b, b), 100.0, 1e-9);
    EXPECT_NEAR(KT_PATH::Hermite(0, 10, 20, 30, 0.5, 0.5), 15.0, 1e-12);
    path.COMPMODE = 7;
    EXPECT_EQ(path.SegmentLength(a, a, b, b), 0.0);
}

TEST(KtPath, MissingPointChildReadsAsZero) {
    KT_NODE n;
    n.Init();
    n.WriteInt("POINTNUM", 3);
    n.CreateIndexedChild("POINT", 0)->WriteFloat("POSX", 5);
    n.CreateIndexedChild("POINT", 2)->WriteFloat("SCLX", 2);
    KT_PATH p;
    p.Read(n);
    ASSERT_EQ(p.Points.size(), 3u);
    EXPECT_EQ(p.Points[1], KT_PATH_POINT::Zero());
    EXPECT_FLOAT_EQ(p.Points[0].POSX, 5);
    n.Free();
}

TEST(KtPlayer, DerivedPlacementsAreTurnedForHorizontalStages) {
    KT_NODE n;
    n.Init();
    KT_NODE& o = *n.CreateIndexedChild("OPTION", 0);
    o.WriteInt("OFFSET_X00", 32);
    o.WriteInt("OFFSET_Y00", -16);
    o.WriteInt("OFFSET_ANG00", 0);
    o.WriteInt("OFFSET_SPD00", 250);
    o.WriteInt("OFFSET_X03", 1);
    o.WriteInt("OFFSET_Y03", INT32_MIN);
    KT_PLAYER p;
    p.Read(n);
    EXPECT_EQ(p.Options[0].Placement[4], (KT_PLAYER_PLACEMENT{16, 32, 90, 250}));
    EXPECT_EQ(p.Options[0].Placement[7],
              (KT_PLAYER_PLACEMENT{INT32_MAX, 1, 90, 0}));  // saturated, no overflow
    // Derived placements are not written.
    KT_NODE out;
    out.Init();
    p.Write(out);
    EXPECT_FALSE(out.FindIndexedChild("OPTION", 0)->HasKey("OFFSET_X04"));
    out.Free();
    n.Free();
}

TEST(KtPlayer, CollectionHoldsDuplicatesAndIsRepeatable) {
    KT_PROJECT project;
    auto* ship = static_cast<KT_OBJECT*>(project.NewRecord(KT_KIND_OBJECT));
    auto* shot = static_cast<KT_OBJECT*>(project.NewRecord(KT_KIND_OBJECT));
    auto* option = static_cast<KT_OBJECT*>(project.NewRecord(KT_KIND_OBJECT));
    auto* script = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    KT_SCRIPT_LOGIC& c = script->Sheet[0].Cells[0];
    c.GROUP = KT_SCRIPT_ATTACK;
    c.INDEX = KT_ATTACK_SHOT;
    c.PARAM[8] = shot->GUID;
    ship->Scripts = {KT_REF(script->GUID)};
    auto* player = static_cast<KT_PLAYER*>(project.NewRecord(KT_KIND_PLAYER));
    player->OBJGUID = KT_REF(ship->GUID);
    KT_PLAYER_WEAPON w;
    KT_PLAYER_BULLET b;
    b.OBJGUID = KT_REF(shot->GUID);
    w.Bullets = {b};
    player->Weapons = {w};
    player->Options[3].OBJECTGUID0 = KT_REF(option->GUID);
    player->Gauges[1].MINOBJGUID = KT_REF(option->GUID);
    project.Link();
    player->CollectObjects();
    std::vector<KT_MNG*> got;
    for (const KT_REF& r : player->Objects) got.push_back(r.Raw());
    // Ship, shot (through the ship's script), none (DEADITEMGUID), none (POWSPRITE), shot (the bullet),
    // option (gauge 1's MINOBJGUID), option (option slot 3).
    EXPECT_EQ(got, (std::vector<KT_MNG*>{ship, shot, nullptr, nullptr, shot, option, option}));
    // Marks left by another walk in between do not change what the player collects.
    ship->WalkDepth = 100;
    shot->WalkDepth = 100;
    player->CollectObjects();
    ASSERT_EQ(player->Objects.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(player->Objects[i].Raw(), got[i]);
}

TEST(KtObject, OlderVersionMovesTheTextSources) {
    for (int ver : {0, 1, 2}) {
        SCOPED_TRACE(ver);
        KT_NODE n;
        n.Init();
        if (ver != 0) n.WriteInt("VER", ver);
        n.WriteInt("STRWORK0", 16);
        n.WriteInt("STRWORK1", 17);
        n.WriteInt("STRWORK2", 5);
        KT_OBJECT o;
        o.Read(n);
        if (ver == 2)
            EXPECT_EQ(o.STRWORK, (std::array<int32_t, 3>{16, 17, 5}));
        else
            EXPECT_EQ(o.STRWORK, (std::array<int32_t, 3>{64, 65, 5}));
        n.Free();
    }
}

TEST(KtObject, OlderSingleShapeComesFirstOnlyWithPhysics) {
    KT_NODE n;
    n.Init();
    n.WriteBool("B2_ENABLE", true);
    n.WriteInt("B2_SHAPE", 0);
    n.WriteInt("B2_SHAPENUM", 1);
    n.CreateIndexedChild("B2_SHAPE", 0)->WriteInt("TYPE", 1);
    KT_OBJECT o;
    o.Read(n);
    ASSERT_EQ(o.Shapes.size(), 2u);
    EXPECT_EQ(o.Shapes[0].TYPE, 0);
    EXPECT_EQ(o.Shapes[0].SX[0], 32);
    EXPECT_EQ(o.Shapes[0].SY[0], 32);
    EXPECT_EQ(o.Shapes[1].TYPE, 1);
    n.WriteBool("B2_ENABLE", false);
    o.Read(n);
    EXPECT_EQ(o.Shapes.size(), 1u);
    n.Free();
}

TEST(KtObject, SpriteListKeepsMissingEntriesAndJointsReadZero) {
    KT_NODE n;
    n.Init();
    n.WriteInt("SPRGUIDNUM", 3);
    n.WriteInt("SPRGUID0000", 4);
    n.WriteInt("SPRGUID0002", 6);
    KT_NODE& born = *n.CreateChild("BORN");
    born.WriteInt("JOINTNUM", 1);
    born.CreateIndexedChild("JOINT", 0)->WriteInt("MINDIS", 3);
    KT_OBJECT o;
    o.Read(n);
    ASSERT_EQ(o.Sprites.size(), 3u);
    EXPECT_EQ(o.Sprites[1].GUID, 0);
    ASSERT_EQ(o.Born.Joints.size(), 1u);
    EXPECT_EQ(o.Born.Joints[0].MINDIS, 3);
    EXPECT_EQ(o.Born.Joints[0].MAXDIS, 0);
    n.Free();
}

TEST(KtObjectEff, FlagsAndCopies) {
    // Stored ENABLED true: both flags true; without ENABLED both false.
    KT_NODE on;
    on.Init();
    on.WriteInt("INDEX", 2);
    on.WriteBool("ENABLED", true);
    auto uv = KT_OBJECT_EFF::Create(2);
    uv->Read(on);
    EXPECT_TRUE(uv->ENABLED);
    EXPECT_TRUE(static_cast<KT_OBJECT_UVSCR&>(*uv).Enabled);
    auto uv2 = KT_OBJECT_EFF::Create(2);
    uv2->Read(KT_NODE::EmptyNode);
    EXPECT_FALSE(uv2->ENABLED);
    EXPECT_FALSE(static_cast<KT_OBJECT_UVSCR&>(*uv2).Enabled);
    // A new effect (base false, class true) writes one ENABLED entry holding the class flag.
    KT_NODE out;
    out.Init();
    KT_OBJECT_EFF::Create(3)->Write(out);
    EXPECT_TRUE(out.ReadBool("ENABLED", false));
    EXPECT_EQ(out.DataSize, 8 * 4);  // INDEX, ENABLED, PARAM00, PARAM01: one entry each
    // Copies: same class only; DIVX/DIVY stay.
    auto rx = KT_OBJECT_EFF::Create(KT_OBJECT_EFF::RASX);
    auto ry = KT_OBJECT_EFF::Create(KT_OBJECT_EFF::RASY);
    static_cast<KT_OBJECT_RAS&>(*ry).PARAM = {1, 2, 3};
    ry->DIVX = 5;
    EXPECT_FALSE(rx->CopyFrom(*ry));
    EXPECT_EQ(static_cast<KT_OBJECT_RAS&>(*rx).PARAM[0], 100);
    auto ry2 = KT_OBJECT_EFF::Create(KT_OBJECT_EFF::RASY);
    EXPECT_TRUE(ry2->CopyFrom(*ry));
    EXPECT_EQ(static_cast<KT_OBJECT_RAS&>(*ry2).PARAM[2], 3);
    EXPECT_EQ(ry2->DIVX, 0);
    EXPECT_EQ(KT_OBJECT_EFF::Create(4), nullptr);
    out.Free();
    on.Free();
}

TEST(KtFont, GlyphPatternsAndSprite) {
    KT_FONT f;
    EXPECT_EQ(f.PatternIndex('A', 96), 33);  // pattern number 34
    EXPECT_EQ(f.PatternIndex(' ', 96), 0);
    EXPECT_EQ(f.PatternIndex(0x1F, 96), -1);
    EXPECT_EQ(f.PatternIndex(0x80, 96), -1);  // index 96 is past 96 patterns
    f.STARTPTN = INT32_MAX;
    EXPECT_EQ(f.PatternIndex(INT32_MAX, 96), -1);  // no overflow
    EXPECT_TRUE(f.IsReady());                      // no sprite: ready at once
}

TEST(KtGroup, MembersWithoutChildrenAreEmpty) {
    KT_NODE n;
    n.Init();
    n.WriteInt("FORMNUM", 2);
    KT_GROUP g;
    g.Read(n);
    ASSERT_EQ(g.Members.size(), 2u);
    EXPECT_EQ(g.Members[1].OFFSETX | g.Members[1].OFFSETY | g.Members[1].DELAY | g.Members[1].OBJECTGUID.GUID,
              0);
    EXPECT_TRUE(g.IsReady());
    n.Free();
}

TEST(RecordWriters, IntegersAndBooleansAreTraced) {
    std::vector<std::string> lines;
    SetWriteTraceSink([&](std::string_view line) { lines.emplace_back(line); });
    KT_FONT font;
    font.SPRITEGUID = KT_REF(3);
    KT_NODE n;
    n.Init();
    font.Write(n);
    SetWriteTraceSink(nullptr);
    ASSERT_EQ(lines.size(), 11u + 3u);  // the base's 7 integers and 4 booleans, then the font's 3 integers
    EXPECT_EQ(lines[11], " WRITE INTEGER       SPRITEGUID:3\n");
    EXPECT_EQ(lines[13], " WRITE INTEGER           ENDPTN:96\n");
    n.Free();
}
