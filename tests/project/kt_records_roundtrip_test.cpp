// Every record kind of the second half of the project model, written with every field off its default and
// read back through the flat form.
#include <gtest/gtest.h>

#include "project/kt_danmak.h"
#include "project/kt_effect.h"
#include "project/kt_font.h"
#include "project/kt_group.h"
#include "project/kt_layout.h"
#include "project/kt_model.h"
#include "project/kt_object.h"
#include "project/kt_path.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "project_test_util.h"

namespace {

// Base fields off their defaults; `seed` keeps records apart.
void SetBase(KT_MNG& r, int32_t seed) {
    // Round-trips one record of each remaining kind through projecttest::RoundTrip, writing record
    // a with values away from their defaults and reading the result into b. Field-by-field checks
    // follow. SetBase and ExpectBase handle the common KT_MNG fields, and a per-test seed keeps
    // titles and GUIDs apart. SameRange compares the three parts of a KT_RANGE. Several tests also
    // pin values the reader derives or the writer changes: path lengths, player turned speeds and
    // mirrored placements, script gate cells, and an effect's zero seed count.
    r.TITLE = "Record " + std::to_string(seed);
    // For example, seed 8 gives GUID 1008 and title Record 8.
    r.GUID = 1000 + seed;
    r.CATEGORY2 = 5;
    r.EDIT = r.DOCK = r.ENABLED = r.DISPLAY = true;
    // Comma-separated assignments, with all four window values distinct and nonzero.
    r.WINDOWX = 11, r.WINDOWY = 12, r.WINDOWW = 13, r.WINDOWH = 14;
}

void ExpectBase(const KT_MNG& r, int32_t seed, int32_t kind) {
    // SetBase never sets MNGID, so this checks the kind the record's class gives itself.
    EXPECT_EQ(r.MNGID, kind);
    EXPECT_EQ(r.TITLE, "Record " + std::to_string(seed));
    EXPECT_EQ(r.GUID, 1000 + seed);
    EXPECT_EQ(r.CATEGORY2, 5);
    EXPECT_TRUE(r.EDIT && r.DOCK && r.ENABLED && r.DISPLAY);
    // 11 + 12 + 13 + 14 = 50. A dropped field changes the sum, though two swapped fields would
    // not.
    EXPECT_EQ(r.WINDOWX + r.WINDOWY + r.WINDOWW + r.WINDOWH, 50);
}

bool SameRange(const KT_RANGE& a, const KT_RANGE& b) {
    // Ranges are equal only when MODE, MIN and MAX all match.
    return a.MODE == b.MODE && a.MIN == b.MIN && a.MAX == b.MAX;
}

}  // namespace

TEST(RecordRoundTrip, Danmak) {
    KT_DANMAK a, b;
    SetBase(a, 8);
    // Each range uses different numbers in its three slots, so a slot read into the wrong field
    // would fail SameRange.
    a.OFFSETX = {1, 2, 3}, a.OFFSETY = {2, -4, 5}, a.SPEED = {0, 150, 350}, a.ANGLE = {1, -45, 45};
    a.INTERVAL = {2, 3, 9}, a.SHOOTNUM = {0, 4, 6};
    a.ADDPOSX = 7, a.ADDPOSY = -8, a.ADDANGLE = 15, a.ADDSPEED = 20, a.TARGETMODE = 3, a.TARGETANGLE = 90;
    a.LIFEFRAME = 240, a.LOCK = true;
    projecttest::RoundTrip(a, b);
    ExpectBase(b, 8, KT_KIND_DANMAK);
    EXPECT_TRUE(SameRange(b.OFFSETX, a.OFFSETX) && SameRange(b.OFFSETY, a.OFFSETY) &&
                SameRange(b.SPEED, a.SPEED));
    EXPECT_TRUE(SameRange(b.ANGLE, a.ANGLE) && SameRange(b.INTERVAL, a.INTERVAL) &&
                SameRange(b.SHOOTNUM, a.SHOOTNUM));
    EXPECT_EQ(b.ADDPOSX, 7);
    EXPECT_EQ(b.ADDPOSY, -8);
    EXPECT_EQ(b.ADDANGLE, 15);
    EXPECT_EQ(b.ADDSPEED, 20);
    EXPECT_EQ(b.TARGETMODE, 3);
    EXPECT_EQ(b.TARGETANGLE, 90);
    EXPECT_EQ(b.LIFEFRAME, 240);
    EXPECT_TRUE(b.LOCK);
}

TEST(RecordRoundTrip, EffectKeepsOnlyTheBase) {
    KT_EFFECT a, b;
    SetBase(a, 7);
    projecttest::RoundTrip(a, b);
    ExpectBase(b, 7, KT_KIND_EFFECT);
    KT_NODE n;
    n.Init();
    // Writes the read-back copy, not a. SEEDNUM is read with a default of -1 so that a missing key
    // is told apart from a stored 0.
    b.Write(n);
    EXPECT_EQ(n.ReadInt("SEEDNUM", -1), 0);
    n.Free();
}

TEST(RecordRoundTrip, GroupAndFont) {
    KT_GROUP g, g2;
    SetBase(g, 11);
    g.SYNCBG = true;
    g.SCORE = 5000;
    g.Members.push_back({10, -20, 30, KT_REF(44), KT_REF(55)});
    // The zero object reference is never checked; only the script reference 66 of this member is.
    g.Members.push_back({-1, 2, 0, KT_REF(0), KT_REF(66)});
    projecttest::RoundTrip(g, g2);
    ExpectBase(g2, 11, KT_KIND_GROUP);
    EXPECT_TRUE(g2.SYNCBG);
    EXPECT_EQ(g2.SCORE, 5000);
    ASSERT_EQ(g2.Members.size(), 2u);
    EXPECT_EQ(g2.Members[0].OFFSETX, 10);
    EXPECT_EQ(g2.Members[0].OFFSETY, -20);
    EXPECT_EQ(g2.Members[0].DELAY, 30);
    EXPECT_EQ(g2.Members[0].OBJECTGUID.GUID, 44);
    EXPECT_EQ(g2.Members[0].SCRIPTGUID.GUID, 55);
    EXPECT_EQ(g2.Members[1].SCRIPTGUID.GUID, 66);

    KT_FONT f, f2;
    SetBase(f, 12);
    f.SPRITEGUID = KT_REF(9);
    f.STARTPTN = 3;
    f.ENDPTN = 60;
    projecttest::RoundTrip(f, f2);
    ExpectBase(f2, 12, KT_KIND_FONT);
    EXPECT_EQ(f2.SPRITEGUID.GUID, 9);
    EXPECT_EQ(f2.STARTPTN, 3);
    EXPECT_EQ(f2.ENDPTN, 60);
}

TEST(RecordRoundTrip, Path) {
    KT_PATH a, b;
    SetBase(a, 14);
    a.COMPMODE = 2;
    a.TENSION = 0.25f;
    KT_PATH_POINT p;
    // Point 0 is given LENGTH 0 so that the check below shows the writer's recomputed value.
    p.POSX = 1.5f, p.POSY = -2.5f, p.SCLX = 2.0f, p.LENGTH = 0, p.ANG = 33, p.NEXTFRAME = 12, p.STOPFRAME = 4;
    p.CTRLBX = 1, p.CTRLBY = 2, p.CTRLFX = 3, p.CTRLFY = 4, p.CTRLLINK = false, p.VECMODE = 2, p.VECUSE = 3;
    p.SCLUSE = 0;
    a.Points = {p, p};
    a.Points[1].POSX = 40;
    a.Points[1].LENGTH = 7.0f;
    projecttest::RoundTrip(a, b);
    ExpectBase(b, 14, KT_KIND_PATH);
    EXPECT_EQ(b.COMPMODE, 2);
    EXPECT_FLOAT_EQ(b.TENSION, 0.25f);
    ASSERT_EQ(b.Points.size(), 2u);
    // The writer stored the recomputed length in the source points too.
    EXPECT_EQ(b.Points, a.Points);
    // Point 0 runs from x 1.5 to x 40 at the same y, a straight distance of 38.5, so its length
    // exceeds 38. The last point keeps the 7 it was given.
    EXPECT_GT(b.Points[0].LENGTH, 38.0f);
    EXPECT_FLOAT_EQ(b.Points[1].LENGTH, 7.0f);
}

TEST(RecordRoundTrip, Model) {
    KT_MODEL a, b;
    SetBase(a, 15);
    a.DAEFILE = "ship.dae", a.KTMAFILE = "ship.ktma", a.KTMDFILE = "ship.ktmd";
    // Gives 0.5, 1.0, 1.5 and so on, a different value in every slot.
    for (int i = 0; i < KT_MODEL::TRS_COUNT; ++i) a.TRS[i] = 0.5f * float(i + 1);
    auto t = std::make_unique<KT_TEXTURE>();
    t->IMAGENAME = "ship.png";
    t->SIZEX = t->SIZEY = 64;
    t->COLORKEY = 0xFFFF00FFu;
    a.Textures.push_back(std::move(t));
    a.Anims = {{1, 20, 1}, {21, 10, 0}};
    projecttest::RoundTrip(a, b);
    ExpectBase(b, 15, KT_KIND_MODEL);
    EXPECT_EQ(b.DAEFILE, "ship.dae");
    EXPECT_EQ(b.KTMAFILE, "ship.ktma");
    EXPECT_EQ(b.KTMDFILE, "ship.ktmd");
    EXPECT_EQ(b.TRS, a.TRS);
    ASSERT_EQ(b.Textures.size(), 1u);
    EXPECT_EQ(b.Textures[0]->IMAGENAME, "ship.png");
    EXPECT_EQ(b.Textures[0]->COLORKEY, 0xFFFF00FFu);
    // SIZEX is compared as a float here, though it is assigned the integer 64.
    EXPECT_FLOAT_EQ(b.Textures[0]->SIZEX, 64);
    EXPECT_EQ(b.Anims, a.Anims);
}

TEST(RecordRoundTrip, Scroll) {
    KT_SCROLL a, b;
    SetBase(a, 5);
    // SIZEX 20 and SIZEY 12 are smaller than the stored 24 x 16, so the drawn size and the stored
    // size are checked separately.
    a.SIZEX = 20, a.SIZEY = 12, a.TIPSIZEX = 16, a.TIPSIZEY = 24, a.SPLITSIZE = 64, a.GRID = true;
    // 24 x 16 = 384 zero words, matching AllSizeX x AllSizeY, so every cell has a stored entry
    // before SetTile is called.
    a.TIPDATA.assign(24 * 16, 0);
    a.AllSizeX = 24, a.AllSizeY = 16;
    ASSERT_TRUE(a.SetTile(9, 3, 0x1234567u | 1u));
    // (23, 15) is the last stored cell and lies outside the drawn 20 x 12. The whole-vector check
    // below shows it survives anyway.
    ASSERT_TRUE(a.SetTile(23, 15, 0xFFFFFFFFu));
    a.Banks[0]->IMAGENAME = "tiles0.png";
    // Banks 0 and 8 are set, so the round trip covers both the first bank and a later one.
    a.Banks[8]->IMAGENAME = "tiles8.png";
    projecttest::RoundTrip(a, b);
    ExpectBase(b, 5, KT_KIND_SCROLL);
    EXPECT_EQ(b.SIZEX, 20);
    EXPECT_EQ(b.SIZEY, 12);
    EXPECT_EQ(b.AllSizeX, 24);
    EXPECT_EQ(b.AllSizeY, 16);
    EXPECT_EQ(b.TIPSIZEX, 16);
    EXPECT_EQ(b.TIPSIZEY, 24);
    EXPECT_EQ(b.SPLITSIZE, 64);
    EXPECT_TRUE(b.GRID);
    EXPECT_EQ(b.TIPDATA, a.TIPDATA);
    EXPECT_EQ(b.TileAt(9, 3).Bits, 0x1234567u | 1u);
    EXPECT_EQ(b.Banks[0]->IMAGENAME, "tiles0.png");
    EXPECT_EQ(b.Banks[8]->IMAGENAME, "tiles8.png");
}

TEST(RecordRoundTrip, Stage) {
    KT_STAGE a, b;
    SetBase(a, 6);
    a.MAINBGM = KT_REF(31), a.LAYOUT = KT_REF(32), a.LAYOUTV = KT_REF(33);
    a.MAINPRIO = 1, a.TOTALTIME = 9000, a.STAGEDIR = 1, a.SNAP = 8, a.OFFSET = 4;
    a.SHADOWED = false, a.SHADOWALPHA = 99, a.SHADOWSCALE = 70, a.SHADOWPOSX = -5, a.SHADOWPOSY = 6;
    a.PAUSE = true, a.BUTTON = true;
    auto layer = std::make_unique<KT_STAGE_PRIO>();
    // Layer 0 sets every field away from its default, while layer 1 below changes only KIND.
    layer->ID = 3, layer->KIND = 0, layer->SCROLLGUID = KT_REF(40), layer->INITPOSX = 1, layer->INITPOSY = 2;
    layer->SCROLLSPDX = -30, layer->SCROLLSPDY = 45, layer->DRAWCOLOR = 0x80FF0000u, layer->DRAWFUNC = 2;
    layer->WRAPAROUND = layer->IGNORETIMESTOP = layer->FREEX = true;
    layer->HITMY = 1, layer->HITENE = 2, layer->HITTAMA = 3, layer->POWER = 7;
    a.Layers.push_back(std::move(layer));
    a.Layers.push_back(std::make_unique<KT_STAGE_PRIO>());
    a.Layers[1]->KIND = 3;
    // VER is never set on this placement, yet it reads back as 1, as in the stage VER rule.
    auto place = std::make_unique<KT_STAGE_PLACE>();
    place->DIR = 1, place->TYPE = 1, place->MODE = 1, place->QUICK = 1, place->TIME = 120, place->POSX = 10;
    place->POSY = 20, place->PARAMA = -1, place->PARAMB = 2, place->OBJECTGUID = KT_REF(50);
    place->GROUPGUID = KT_REF(51), place->ITEMGUID = KT_REF(52);
    a.Events.push_back(std::move(place));
    projecttest::RoundTrip(a, b);
    ExpectBase(b, 6, KT_KIND_STAGE);
    EXPECT_EQ(b.MAINBGM.GUID, 31);
    EXPECT_EQ(b.LAYOUT.GUID, 32);
    EXPECT_EQ(b.LAYOUTV.GUID, 33);
    EXPECT_EQ(b.MAINPRIO, 1);
    EXPECT_EQ(b.TOTALTIME, 9000);
    EXPECT_EQ(b.STAGEDIR, 1);
    EXPECT_EQ(b.SNAP, 8);
    EXPECT_EQ(b.OFFSET, 4);
    EXPECT_FALSE(b.SHADOWED);
    EXPECT_EQ(b.SHADOWALPHA, 99);
    EXPECT_EQ(b.SHADOWSCALE, 70);
    EXPECT_EQ(b.SHADOWPOSX, -5);
    EXPECT_EQ(b.SHADOWPOSY, 6);
    EXPECT_TRUE(b.PAUSE && b.BUTTON);
    ASSERT_EQ(b.Layers.size(), 2u);  // VERSION 1 is written: no upgrade
    const KT_STAGE_PRIO& l = *b.Layers[0];
    EXPECT_EQ(l.ID, 3);
    EXPECT_EQ(l.SCROLLGUID.GUID, 40);
    EXPECT_EQ(l.INITPOSX + l.INITPOSY, 3);
    EXPECT_EQ(l.SCROLLSPDX, -30);
    EXPECT_EQ(l.SCROLLSPDY, 45);
    EXPECT_EQ(l.DRAWCOLOR, 0x80FF0000u);
    EXPECT_EQ(l.DRAWFUNC, 2);
    EXPECT_TRUE(l.WRAPAROUND && l.IGNORETIMESTOP && l.FREEX);
    // Packs the three hit values into one number: 1 x 100 + 2 x 10 + 3 = 123.
    EXPECT_EQ(l.HITMY * 100 + l.HITENE * 10 + l.HITTAMA, 123);
    EXPECT_EQ(l.POWER, 7);
    EXPECT_EQ(b.Layers[1]->KIND, 3);
    ASSERT_EQ(b.Events.size(), 1u);
    const KT_STAGE_PLACE& p = *b.Events[0];
    EXPECT_EQ(p.VER, 1);
    EXPECT_EQ(p.DIR, 1);
    EXPECT_EQ(p.TYPE, 1);
    EXPECT_EQ(p.MODE, 1);
    EXPECT_EQ(p.QUICK, 1);
    EXPECT_EQ(p.TIME, 120);
    EXPECT_EQ(p.POSX, 10);
    EXPECT_EQ(p.POSY, 20);
    EXPECT_EQ(p.PARAMA, -1);
    EXPECT_EQ(p.PARAMB, 2);
    EXPECT_EQ(p.OBJECTGUID.GUID, 50);
    EXPECT_EQ(p.GROUPGUID.GUID, 51);
    EXPECT_EQ(p.ITEMGUID.GUID, 52);
}

TEST(RecordRoundTrip, Object) {
    KT_OBJECT a, b;
    SetBase(a, 10);
    for (int i = 0; i < KT_OBJECT::PARAM_COUNT; ++i) a.PARAM[i] = 100 + i;
    for (int i = 0; i < KT_OBJECT::ITEM_COUNT; ++i)
        a.ITEM_ENABLED[i] = (i % 3) == 0, a.ITEM_PARAM[i] = -i - 1;
    a.ATTRIB = 0x80200001u, a.MAINKIND = 12, a.EFFGAUGE = 2, a.WALLHIT = 2, a.KINDATK = 0xF0F0, a.KINDDEF = 7;
    a.KINDPRIO = 9;
    // The middle reference has GUID 0. It keeps its slot, since three sprites come back and the
    // third holds 3.
    a.Sprites = {KT_REF(1), KT_REF(0), KT_REF(3)};
    a.Scripts = {KT_REF(4)};
    a.Born.CONTROL = 2, a.Born.DRAWTYPE = 1, a.Born.TARGET = 4, a.Born.CHILDID = 3;
    // The order matches the checks at the end: MINANGLE, MAXANGLE, MAXDELTA, MINDIS, MAXDIS,
    // PTNNO, TRACESPAN, then OBJECTGUID.
    a.Born.Joints.push_back({-10, 10, 250, 8, 16, -2, 5, KT_REF(77)});
    a.STRENABLED = a.STRCENTER = true, a.FONTGUID = KT_REF(12), a.STRING = "HP %d";
    a.STRWORK = {1, 64, 65}, a.STROPT = {4, 5, 6};
    // Both values are inside the clamp range. The RASY effect later reports the same DIVX 4 and
    // DIVY 6.
    a.EFFDIVX = 4, a.EFFDIVY = 6;
    auto ras = KT_OBJECT_EFF::Create(KT_OBJECT_EFF::RASY);
    ras->ENABLED = true;
    auto& r = static_cast<KT_OBJECT_RAS&>(*ras);
    // Enabled and ENABLED are separate flags, and both are set true here for the raster effect.
    r.Enabled = true, r.DIR = 1, r.MODE = 2, r.PARAM = {5, 6, 7};
    a.Effects.push_back(std::move(ras));
    auto uv = KT_OBJECT_EFF::Create(KT_OBJECT_EFF::UVSCR);
    static_cast<KT_OBJECT_UVSCR&>(*uv).PARAM = {1, 2, 3, 4};
    a.Effects.push_back(std::move(uv));
    auto asp = KT_OBJECT_EFF::Create(KT_OBJECT_EFF::ASPECT);
    asp->ENABLED = true;
    // The ASPECT effect carries two parameters, checked as a std::array of 2 after reading.
    static_cast<KT_OBJECT_ASPECT&>(*asp).PARAM = {150, 50};
    a.Effects.push_back(std::move(asp));
    a.ASPILRANGE0 = 30, a.ASPILRANGE1 = 90, a.ASPILSPAN = 20, a.ASPILSPEED = 12, a.ITEMGAUGE = 2;
    a.SHOPLAYOUT = KT_REF(13), a.SHOPEXEC = a.ASPILIGNORE = a.ENABLEBLUR = a.ENABLE3D = true;
    a.ENABLEMOV = a.MOVPAUSE = a.MOVLOOP = true, a.MODEL3D = KT_REF(15), a.MOVFILE = "intro.mpg";
    a.B2_ENABLE = a.B2_PHYSICS = a.B2_BULLET = a.B2_FIXEDROT = true;
    a.B2_GROUP = -2, a.B2_MASK = 0x00F0, a.B2_CATE = 4, a.B2_RIGID = 1;
    a.B2_DENSITY = 2.5f, a.B2_FRICTION = 0.1f, a.B2_RESTITUTION = 0.9f, a.B2_GRAVITY = -1.0f;
    KT_OBJECT_SHAPE s;
    s.TYPE = 2, s.X = 1, s.Y = 2, s.ANGLE = 45, s.NUM = 8;
    // NUM 8 is the highest point count the reader keeps, and all eight SX and SY entries differ.
    for (int i = 0; i < 8; ++i) s.SX[i] = i * 3, s.SY[i] = -i;
    a.Shapes = {s};
    projecttest::RoundTrip(a, b);

    ExpectBase(b, 10, KT_KIND_OBJECT);
    EXPECT_EQ(b.PARAM, a.PARAM);
    EXPECT_EQ(b.ITEM_ENABLED, a.ITEM_ENABLED);
    EXPECT_EQ(b.ITEM_PARAM, a.ITEM_PARAM);
    EXPECT_EQ(b.ATTRIB, 0x80200001u);
    EXPECT_EQ(b.MAINKIND, 12);
    EXPECT_EQ(b.EFFGAUGE, 2);
    EXPECT_EQ(b.WALLHIT, 2);
    EXPECT_EQ(b.KINDATK, 0xF0F0);
    EXPECT_EQ(b.KINDDEF, 7);
    EXPECT_EQ(b.KINDPRIO, 9);
    ASSERT_EQ(b.Sprites.size(), 3u);
    EXPECT_EQ(b.Sprites[2].GUID, 3);
    ASSERT_EQ(b.Scripts.size(), 1u);
    EXPECT_EQ(b.Scripts[0].GUID, 4);
    EXPECT_EQ(b.Born.CONTROL, 2);
    EXPECT_EQ(b.Born.DRAWTYPE, 1);
    EXPECT_EQ(b.Born.TARGET, 4);
    EXPECT_EQ(b.Born.CHILDID, 3);
    ASSERT_EQ(b.Born.Joints.size(), 1u);
    const KT_OBJECT_JOINT& j = b.Born.Joints[0];
    EXPECT_EQ(j.MINANGLE, -10);
    EXPECT_EQ(j.MAXANGLE, 10);
    EXPECT_EQ(j.MAXDELTA, 250);
    EXPECT_EQ(j.MINDIS, 8);
    EXPECT_EQ(j.MAXDIS, 16);
    EXPECT_EQ(j.PTNNO, -2);
    EXPECT_EQ(j.TRACESPAN, 5);
    EXPECT_EQ(j.OBJECTGUID.GUID, 77);
    EXPECT_TRUE(b.STRENABLED && b.STRCENTER);
    EXPECT_EQ(b.FONTGUID.GUID, 12);
    EXPECT_EQ(b.STRING, "HP %d");
    EXPECT_EQ(b.STRWORK, a.STRWORK);
    EXPECT_EQ(b.STROPT, a.STROPT);
    EXPECT_EQ(b.EFFDIVX, 4);
    EXPECT_EQ(b.EFFDIVY, 6);
    ASSERT_EQ(b.Effects.size(), 3u);
    const auto& br = dynamic_cast<const KT_OBJECT_RASY&>(*b.Effects[0]);
    EXPECT_TRUE(br.ENABLED && br.Enabled);
    EXPECT_EQ(br.DIR, 1);
    EXPECT_EQ(br.MODE, 2);
    EXPECT_EQ(br.PARAM, (std::array<int32_t, 3>{5, 6, 7}));
    EXPECT_EQ(br.DIVX, 4);
    EXPECT_EQ(br.DIVY, 6);
    // A new effect stores its class flag (true) under ENABLED, so both flags read true.
    const auto& buv = dynamic_cast<const KT_OBJECT_UVSCR&>(*b.Effects[1]);
    EXPECT_TRUE(buv.ENABLED && buv.Enabled);
    EXPECT_EQ(buv.PARAM, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(dynamic_cast<const KT_OBJECT_ASPECT&>(*b.Effects[2]).PARAM, (std::array<int32_t, 2>{150, 50}));
    EXPECT_EQ(b.ASPILRANGE0, 30);
    EXPECT_EQ(b.ASPILRANGE1, 90);
    EXPECT_EQ(b.ASPILSPAN, 20);
    EXPECT_EQ(b.ASPILSPEED, 12);
    EXPECT_EQ(b.ITEMGAUGE, 2);
    EXPECT_EQ(b.SHOPLAYOUT.GUID, 13);
    EXPECT_TRUE(b.SHOPEXEC && b.ASPILIGNORE && b.ENABLEBLUR && b.ENABLE3D);
    EXPECT_TRUE(b.ENABLEMOV && b.MOVPAUSE && b.MOVLOOP);
    EXPECT_EQ(b.MODEL3D.GUID, 15);
    EXPECT_EQ(b.MOVFILE, "intro.mpg");
    EXPECT_TRUE(b.B2_ENABLE && b.B2_PHYSICS && b.B2_BULLET && b.B2_FIXEDROT);
    EXPECT_EQ(b.B2_GROUP, -2);
    EXPECT_EQ(b.B2_MASK, 0xF0);
    EXPECT_EQ(b.B2_CATE, 4);
    EXPECT_EQ(b.B2_RIGID, 1);
    EXPECT_FLOAT_EQ(b.B2_DENSITY, 2.5f);
    EXPECT_FLOAT_EQ(b.B2_FRICTION, 0.1f);
    EXPECT_FLOAT_EQ(b.B2_RESTITUTION, 0.9f);
    EXPECT_FLOAT_EQ(b.B2_GRAVITY, -1.0f);
    EXPECT_EQ(b.Shapes, a.Shapes);  // no older single shape: B2_SHAPE is never written
}

TEST(RecordRoundTrip, Script) {
    KT_PROJECT project;  // not in player mode: the memo texts are kept
    KT_SCRIPT a, b;
    // Only b gets the project, since the reader consults it and writing a does not.
    b.pProject = &project;
    SetBase(a, 9);
    a.INHERITANCE = KT_REF(123);
    a.Comment = {"first", "second"};
    KT_SCRIPT_SHEET& s = a.Sheet[3];
    s.SIZEX = 3, s.SIZEY = 2, s.GATEX = 1, s.GATEY = 1;
    // 6 cells for a 3 x 2 sheet, matching the LOGICNUM set next.
    s.Cells.assign(6, KT_SCRIPT_LOGIC{});
    s.LOGICNUM = 6;
    KT_SCRIPT_LOGIC& c = s.Cells[4];
    // DIR_NONE reads back as 255. COMMENT 2 and FRAME 30 are both nonzero so their loss would
    // show.
    c.GROUP = 5, c.INDEX = 1, c.OUTDIR = KT_SCRIPT_LOGIC::DIR_NONE, c.WAIT = 2, c.COMMENT = 2, c.FRAME = 30;
    for (int i = 0; i < 16; ++i) c.PARAM[i] = i * 1000 - 7;
    // Cell 0 uses a negative COMMENT, so the round trip also covers a value below zero.
    s.Cells[0].GROUP = 11, s.Cells[0].INDEX = 21, s.Cells[0].COMMENT = -1;
    projecttest::RoundTrip(a, b);
    ExpectBase(b, 9, KT_KIND_SCRIPT);
    EXPECT_EQ(b.INHERITANCE.GUID, 123);
    EXPECT_EQ(b.Comment, a.Comment);
    const KT_SCRIPT_SHEET& t = b.Sheet[3];
    EXPECT_EQ(t.SIZEX, 3);
    EXPECT_EQ(t.SIZEY, 2);
    EXPECT_EQ(t.GATEX, 1);
    EXPECT_EQ(t.GATEY, 1);
    ASSERT_EQ(t.LOGICNUM, 6);
    ASSERT_EQ(t.Cells.size(), 6u);
    const KT_SCRIPT_LOGIC& d = t.Cells[4];
    EXPECT_EQ(d.GROUP, 5);
    EXPECT_EQ(d.INDEX, 1);
    EXPECT_EQ(d.OUTDIR, 255);
    EXPECT_EQ(d.WAIT, 2);
    EXPECT_EQ(d.COMMENT, 2);
    EXPECT_EQ(d.FRAME, 30);
    EXPECT_EQ(d.PARAM, c.PARAM);
    EXPECT_EQ(t.Cells[0].GROUP, 11);
    EXPECT_EQ(t.Cells[0].INDEX, 21);
    EXPECT_EQ(t.Cells[0].COMMENT, -1);
    EXPECT_TRUE(b.Gate[3].HasCell());
    EXPECT_EQ(b.Gate[3].Cell, 4);  // row 1, column 1 of a 3-wide sheet
}

TEST(RecordRoundTrip, Player) {
    KT_PLAYER a, b;
    SetBase(a, 4);
    a.OBJGUID = KT_REF(1), a.DEADITEMGUID = KT_REF(2), a.POWERUPTYPE = 1, a.POWSPRITE = KT_REF(3);
    for (int i = 0; i < 8; ++i) a.SPDMIN[i] = 100 + i, a.SPDNOR[i] = 200 + i, a.SPDMAX[i] = 300 + i;
    // i runs 0..14, giving codes 1..15, all inside 0..18, so the BUTTON rule changes none of them.
    for (int i = 0; i < 15; ++i) a.BUTTON[i] = (i + 1) % 19;
    for (int i = 0; i < 9; ++i) a.PATTERN[i] = i + 1, a.SPDRATIO[i] = 50 + i;
    // MAXSPEED 5 and MAXOPTION 4 are within their caps of 7 and 8, so they come back unchanged.
    a.MAXSPEED = 5, a.MAXPOWER = 4, a.SUPMAIN = 10, a.SUPALL = 11, a.BOMBMUTEK = 120, a.DEADMUTEK = 180;
    a.MAXOPTION = 4, a.INITOPTION = 2, a.BTNPRESS = 30, a.BTNSLOW = 3, a.BTNBURST = 4;
    a.SPEEDLOOP = a.POWDIS = true, a.DISABLE90 = false;
    a.COLOR0 = 0x80808080u, a.COLOR1 = 0xFF00FF00u, a.BASEPTNNO = 9;
    KT_PLAYER_WEAPON w;
    w.NAME = "Vulcan", w.MAXPOWER = 3, w.KIND = 1, w.SUBTYPE = 2, w.OPTIONID = 5, w.SKIP = true;
    KT_PLAYER_BULLET bl;
    bl.OBJGUID = KT_REF(20), bl.SNDGUID = KT_REF(21), bl.LEVEL = 2, bl.REPEAT = -1, bl.DELAY = 3,
    bl.PTNNO = 4;
    bl.OFFSETX = 5, bl.OFFSETY = -6, bl.SPEEDX = 300, bl.SPEEDY = -800, bl.WINDER = 3, bl.POWER = 9;
    bl.SWING = 4, bl.SWINGS = -30, bl.SWINGE = 30, bl.SWINGTIME = 60, bl.SHOTMAX = 8, bl.SHOTMIN = 2;
    // GAUGESEL 3 is the top of 0..3 and is kept.
    bl.GAUGE = 50, bl.GAUGESEL = 3;
    w.Bullets = {bl};
    a.Weapons = {w};
    KT_PLAYER_POW pow;
    pow.NAME = "Speed", pow.PTNNO = 3, pow.SEGUID = KT_REF(30), pow.ITEMGAUGE = 1;
    pow.ITEM_ENABLED[8] = true, pow.ITEM_PARAM[8] = 1, pow.ITEM_PARAM[15] = -3;
    a.Pows = {pow};
    KT_PLAYER_GAUGE& g = a.Gauges[2];
    g.ENABLED = g.SUPPRESSDEC = g.ENABLEDMAX = g.ENABLEDMIN = true, g.TITLE = "Heat", g.MAX = 1000;
    g.EFFECT[1] = g.MINEFFECT[4] = true, g.INCREMENT[10] = -5, g.INCREMENT[0] = 1;
    g.OBJGUID = KT_REF(40), g.MINOBJGUID = KT_REF(41);
    KT_PLAYER_OPTION& o = a.Options[7];
    o.COMMON = o.AUTOROLL = o.PRESSB = o.PARAMB = o.ADJUSTPOS = o.ADJUSTANG = true;
    // SWITCHNUM 2 is positive and MOVEDELAY 12 is within 0..255, so neither normalising rule
    // applies.
    o.TYPE = 3, o.DIR = 2, o.MOVEDELAY = 12, o.TRACEDELAY = 8, o.SWITCHNUM = 2, o.OBJECTGUID0 = KT_REF(50);
    o.PARAM_A = 6, o.PARAM_B = 7;
    // Placement n is {10n, -10n, 45n, 100n}. Placement 1 is {10, -10, 45, 100}.
    for (int n = 0; n < 4; ++n) o.Placement[n] = {n * 10, -n * 10, n * 45, n * 100};
    projecttest::RoundTrip(a, b);

    ExpectBase(b, 4, KT_KIND_PLAYER);
    EXPECT_EQ(b.OBJGUID.GUID, 1);
    EXPECT_EQ(b.DEADITEMGUID.GUID, 2);
    EXPECT_EQ(b.POWERUPTYPE, 1);
    EXPECT_EQ(b.POWSPRITE.GUID, 3);
    EXPECT_EQ(b.SPDMIN, a.SPDMIN);
    EXPECT_EQ(b.SPDNOR, a.SPDNOR);
    EXPECT_EQ(b.SPDMAX, a.SPDMAX);
    EXPECT_EQ(b.BUTTON, a.BUTTON);
    EXPECT_EQ(b.PATTERN, a.PATTERN);
    EXPECT_EQ(b.SPDRATIO, a.SPDRATIO);
    EXPECT_EQ(b.MAXSPEED, 5);
    EXPECT_EQ(b.MAXPOWER, 4);
    EXPECT_EQ(b.SUPMAIN, 10);
    EXPECT_EQ(b.SUPALL, 11);
    EXPECT_EQ(b.BOMBMUTEK, 120);
    EXPECT_EQ(b.DEADMUTEK, 180);
    EXPECT_EQ(b.MAXOPTION, 4);
    EXPECT_EQ(b.INITOPTION, 2);
    EXPECT_EQ(b.BTNPRESS, 30);
    EXPECT_EQ(b.BTNSLOW, 3);
    EXPECT_EQ(b.BTNBURST, 4);
    EXPECT_TRUE(b.SPEEDLOOP && b.POWDIS);
    EXPECT_FALSE(b.DISABLE90);
    EXPECT_EQ(b.COLOR0, 0x80808080u);
    EXPECT_EQ(b.COLOR1, 0xFF00FF00u);
    EXPECT_EQ(b.BASEPTNNO, 9);
    ASSERT_EQ(b.Weapons.size(), 1u);
    const KT_PLAYER_WEAPON& bw = b.Weapons[0];
    EXPECT_EQ(bw.NAME, "Vulcan");
    EXPECT_EQ(bw.MAXPOWER, 3);
    EXPECT_EQ(bw.KIND, 1);
    EXPECT_EQ(bw.SUBTYPE, 2);
    EXPECT_EQ(bw.OPTIONID, 5);
    EXPECT_TRUE(bw.SKIP);
    ASSERT_EQ(bw.Bullets.size(), 1u);
    const KT_PLAYER_BULLET& bb = bw.Bullets[0];
    EXPECT_EQ(bb.OBJGUID.GUID, 20);
    EXPECT_EQ(bb.SNDGUID.GUID, 21);
    EXPECT_EQ(bb.LEVEL, 2);
    EXPECT_EQ(bb.REPEAT, -1);
    EXPECT_EQ(bb.DELAY, 3);
    EXPECT_EQ(bb.PTNNO, 4);
    EXPECT_EQ(bb.OFFSETX, 5);
    EXPECT_EQ(bb.OFFSETY, -6);
    EXPECT_EQ(bb.SPEEDX, 300);
    EXPECT_EQ(bb.SPEEDY, -800);
    EXPECT_EQ(bb.WINDER, 3);
    EXPECT_EQ(bb.POWER, 9);
    EXPECT_EQ(bb.SWING, 4);
    EXPECT_EQ(bb.SWINGS, -30);
    EXPECT_EQ(bb.SWINGE, 30);
    EXPECT_EQ(bb.SWINGTIME, 60);
    EXPECT_EQ(bb.SHOTMAX, 8);
    EXPECT_EQ(bb.SHOTMIN, 2);
    EXPECT_EQ(bb.GAUGE, 50);
    EXPECT_EQ(bb.GAUGESEL, 3);
    EXPECT_EQ(bb.TurnedSpeedX, 800);  // the turned speed of (300, -800) is (800, 300)
    EXPECT_EQ(bb.TurnedSpeedY, 300);
    // The same turn maps (x, y) to (-y, x): offset (5, -6) becomes (6, 5), just as speed (300,
    // -800) becomes (800, 300).
    EXPECT_EQ(bb.TurnedOffsetX, 6);
    EXPECT_EQ(bb.TurnedOffsetY, 5);
    ASSERT_EQ(b.Pows.size(), 1u);
    EXPECT_EQ(b.Pows[0].NAME, "Speed");
    EXPECT_EQ(b.Pows[0].PTNNO, 3);
    EXPECT_EQ(b.Pows[0].SEGUID.GUID, 30);
    EXPECT_EQ(b.Pows[0].ITEMGAUGE, 1);
    EXPECT_EQ(b.Pows[0].ITEM_ENABLED, pow.ITEM_ENABLED);
    EXPECT_EQ(b.Pows[0].ITEM_PARAM, pow.ITEM_PARAM);
    const KT_PLAYER_GAUGE& bg = b.Gauges[2];
    EXPECT_TRUE(bg.ENABLED && bg.SUPPRESSDEC && bg.ENABLEDMAX && bg.ENABLEDMIN);
    EXPECT_EQ(bg.TITLE, "Heat");
    EXPECT_EQ(bg.MAX, 1000);
    EXPECT_EQ(bg.EFFECT, g.EFFECT);
    EXPECT_EQ(bg.MINEFFECT, g.MINEFFECT);
    EXPECT_EQ(bg.INCREMENT, g.INCREMENT);
    EXPECT_EQ(bg.OBJGUID.GUID, 40);
    EXPECT_EQ(bg.MINOBJGUID.GUID, 41);
    const KT_PLAYER_OPTION& bo = b.Options[7];
    EXPECT_TRUE(bo.COMMON && bo.AUTOROLL && bo.PRESSB && bo.PARAMB && bo.ADJUSTPOS && bo.ADJUSTANG);
    EXPECT_EQ(bo.TYPE, 3);
    EXPECT_EQ(bo.DIR, 2);
    EXPECT_EQ(bo.MOVEDELAY, 12);
    EXPECT_EQ(bo.TRACEDELAY, 8);
    EXPECT_EQ(bo.SWITCHNUM, 2);
    EXPECT_EQ(bo.OBJECTGUID0.GUID, 50);
    EXPECT_EQ(bo.PARAM_A, 6);
    EXPECT_EQ(bo.PARAM_B, 7);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(bo.Placement[n], o.Placement[n]) << n;
    // Compared with placement 1, y changes sign (-10 to 10) and the angle becomes 180 - 45 = 135,
    // while the first and last fields stay.
    EXPECT_EQ(bo.Placement[5], (KT_PLAYER_PLACEMENT{10, 10, 135, 100}));  // derived from placement 1
}

TEST(RecordRoundTrip, LayoutWithEveryPartClass) {
    KT_LAYOUT a, b;
    SetBase(a, 13);
    a.PORTRAIT = true;
    for (int32_t i = 0; i < KT_LAYOUT_PARTS::CLASS_COUNT; ++i) {
        // One part per class index. The check below expects 14, the same 0..13 range the layout
        // rule enforces.
        auto part = KT_LAYOUT_PARTS::Create(i);
        ASSERT_NE(part, nullptr);
        // The +1 on width and height keeps part 0 from having zero size, and every part gets
        // distinct geometry.
        part->RECTX = i, part->RECTY = 2 * i, part->RECTW = 3 * i + 1, part->RECTH = 4 * i + 1;
        part->VISIBLE = (i % 2) == 0;
        // The low byte of each color is the part's index.
        part->COLOR = 0x01020300u + uint32_t(i);
        a.Parts.push_back(std::move(part));
    }
    // These casts rely on Create(i) returning TEXT for 1, MAIN for 2, and so on through SHOPITEM
    // for 13.
    auto& text = static_cast<KT_LAYOUT_TEXT&>(*a.Parts[1]);
    text.STRING = "HI-SCORE", text.FONTGUID = KT_REF(5);
    static_cast<KT_LAYOUT_MAIN&>(*a.Parts[2]).PLAYER = 1;
    auto& spr = static_cast<KT_LAYOUT_SPRITE&>(*a.Parts[3]);
    spr.PTNNO = 7, spr.ANGLE = 45, spr.ZOOM = 200, spr.SPRITEGUID = KT_REF(6);
    for (int i = 4; i <= 6; ++i) {
        auto& fs = static_cast<KT_LAYOUT_FONTSPRITE&>(*a.Parts[i]);
        fs.FONTGUID = KT_REF(10 + i), fs.SPRITEGUID = KT_REF(20 + i);
    }
    auto& gauge = static_cast<KT_LAYOUT_GAUGE&>(*a.Parts[7]);
    gauge.GAUGENO = 2, gauge.SPRITEIN = 3, gauge.SPRITEOUT = 4, gauge.SPRITEGUID = KT_REF(8), gauge.DIR = 3;
    auto& rank = static_cast<KT_LAYOUT_RANKING&>(*a.Parts[8]);
    rank.FONTGUID = KT_REF(61), rank.CURSORGUID = KT_REF(62), rank.OKGUID = KT_REF(63);
    rank.CANCELGUID = KT_REF(64), rank.CSRCHRGUID = KT_REF(65), rank.CSRCHRNO = 2,
    rank.CSRCOLOR = 0x40FF0000u;
    // DISPNUM 5 comes back unchanged, so the written form does not trigger the VERSION 1 reset
    // seen in the ranking rule.
    rank.DISPNUM = 5, rank.ALLNUM = 50, rank.LINESPACE = 20, rank.NAMESIZE = 3, rank.NODEFAULT = true;
    rank.Columns[KT_LAYOUT_RANKING::COL_TYPE] = {false, 7, 8, "%c", 0x11223344u};
    auto& weapon = static_cast<KT_LAYOUT_WEAPON&>(*a.Parts[9]);
    weapon.COLOR0 = 1, weapon.COLOR1 = 2, weapon.COLOR2 = 3, weapon.WEAPONGUID = KT_REF(70);
    weapon.SPRITEGUID = KT_REF(71), weapon.POSENABLED = true, weapon.WEAPONKIND = 2;
    for (int r = 0; r < 5; ++r)
        for (int w = 0; w < 8; ++w) weapon.INDEXTABLE[r][w] = r * 10 + w;
    static_cast<KT_LAYOUT_POW&>(*a.Parts[10]).SPRITEGUID = KT_REF(72);
    auto& combo = static_cast<KT_LAYOUT_COMBO&>(*a.Parts[11]);
    combo.FONTGUID = KT_REF(73), combo.SPRITEGUID = KT_REF(74), combo.SUPPRESS2 = true;
    auto& work = static_cast<KT_LAYOUT_WORK&>(*a.Parts[12]);
    work.FONTGUID = KT_REF(75), work.WORKNO = 2, work.OPTION = 17, work.STRING = "x%03d";
    auto& shop = static_cast<KT_LAYOUT_SHOPITEM&>(*a.Parts[13]);
    // No items are added, since a stored shop part gives back no items anyway.
    shop.NUMX = 3, shop.NUMY = 5, shop.WIDTH = 100, shop.HEIGHT = 40;
    projecttest::RoundTrip(a, b);

    ExpectBase(b, 13, KT_KIND_LAYOUT);
    EXPECT_TRUE(b.PORTRAIT);
    ASSERT_EQ(b.Parts.size(), 14u);
    for (int32_t i = 0; i < 14; ++i) {
        const KT_LAYOUT_PARTS& p = *b.Parts[i];
        EXPECT_EQ(p.ClassIndex(), i);
        // Each part reads back with its INDEX equal to its class index.
        EXPECT_EQ(p.INDEX, i);
        EXPECT_EQ(p.RECTX, i);
        EXPECT_EQ(p.RECTY, 2 * i);
        EXPECT_EQ(p.RECTW, 3 * i + 1);
        EXPECT_EQ(p.RECTH, 4 * i + 1);
        EXPECT_EQ(p.VISIBLE, (i % 2) == 0);
        EXPECT_EQ(p.COLOR, 0x01020300u + uint32_t(i));
    }
    const auto& t2 = static_cast<const KT_LAYOUT_TEXT&>(*b.Parts[1]);
    EXPECT_EQ(t2.STRING, "HI-SCORE");
    EXPECT_EQ(t2.FONTGUID.GUID, 5);
    EXPECT_EQ(static_cast<const KT_LAYOUT_MAIN&>(*b.Parts[2]).PLAYER, 1);
    const auto& s2 = static_cast<const KT_LAYOUT_SPRITE&>(*b.Parts[3]);
    EXPECT_EQ(s2.PTNNO * 1000 + s2.ANGLE, 7045);
    EXPECT_EQ(s2.ZOOM, 200);
    EXPECT_EQ(s2.SPRITEGUID.GUID, 6);
    for (int i = 4; i <= 6; ++i) {
        const auto& fs = static_cast<const KT_LAYOUT_FONTSPRITE&>(*b.Parts[i]);
        EXPECT_EQ(fs.FONTGUID.GUID, 10 + i);
        EXPECT_EQ(fs.SPRITEGUID.GUID, 20 + i);
    }
    const auto& g2 = static_cast<const KT_LAYOUT_GAUGE&>(*b.Parts[7]);
    // Packs 2, 3, 4 and 3 into 2343.
    EXPECT_EQ(g2.GAUGENO * 1000 + g2.SPRITEIN * 100 + g2.SPRITEOUT * 10 + g2.DIR, 2343);
    EXPECT_EQ(g2.SPRITEGUID.GUID, 8);
    const auto& r2 = static_cast<const KT_LAYOUT_RANKING&>(*b.Parts[8]);
    // Summing the four GUIDs catches a lost reference but not two references swapped.
    EXPECT_EQ(r2.FONTGUID.GUID + r2.CURSORGUID.GUID + r2.OKGUID.GUID + r2.CANCELGUID.GUID, 61 + 62 + 63 + 64);
    EXPECT_EQ(r2.CSRCHRGUID.GUID, 65);
    EXPECT_EQ(r2.CSRCHRNO, 2);
    EXPECT_EQ(r2.CSRCOLOR, 0x40FF0000u);
    EXPECT_EQ(r2.DISPNUM, 5);
    EXPECT_EQ(r2.ALLNUM, 50);
    EXPECT_EQ(r2.LINESPACE, 20);
    EXPECT_EQ(r2.NAMESIZE, 3);
    EXPECT_TRUE(r2.NODEFAULT);
    EXPECT_EQ(r2.Columns, rank.Columns);
    const auto& w2 = static_cast<const KT_LAYOUT_WEAPON&>(*b.Parts[9]);
    EXPECT_EQ(w2.COLOR0 + w2.COLOR1 + w2.COLOR2, 6u);
    EXPECT_EQ(w2.WEAPONGUID.GUID, 70);
    EXPECT_EQ(w2.SPRITEGUID.GUID, 71);
    EXPECT_TRUE(w2.POSENABLED);
    EXPECT_EQ(w2.WEAPONKIND, 2);
    EXPECT_EQ(w2.INDEXTABLE, weapon.INDEXTABLE);
    EXPECT_EQ(static_cast<const KT_LAYOUT_POW&>(*b.Parts[10]).SPRITEGUID.GUID, 72);
    const auto& c2 = static_cast<const KT_LAYOUT_COMBO&>(*b.Parts[11]);
    EXPECT_EQ(c2.FONTGUID.GUID, 73);
    EXPECT_EQ(c2.SPRITEGUID.GUID, 74);
    EXPECT_TRUE(c2.SUPPRESS2);
    const auto& k2 = static_cast<const KT_LAYOUT_WORK&>(*b.Parts[12]);
    EXPECT_EQ(k2.FONTGUID.GUID, 75);
    EXPECT_EQ(k2.WORKNO, 2);
    EXPECT_EQ(k2.OPTION, 17);
    EXPECT_EQ(k2.STRING, "x%03d");
    const auto& h2 = static_cast<const KT_LAYOUT_SHOPITEM&>(*b.Parts[13]);
    // 3 x 1000 + 5 x 100 = 3500.
    EXPECT_EQ(h2.NUMX * 1000 + h2.NUMY * 100, 3500);
    EXPECT_EQ(h2.WIDTH, 100);
    EXPECT_EQ(h2.HEIGHT, 40);
}
