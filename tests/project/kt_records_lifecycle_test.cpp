// The asset life cycle of the records that use other records: each passes Acquire, IsReady, Build and
// Release on to exactly the records it uses, skips references that name nothing, and a record that ends up
// using itself does not recurse.
#include <gtest/gtest.h>

#include "project/kt_font.h"
#include "project/kt_group.h"
#include "project/kt_layout.h"
#include "project/kt_model.h"
#include "project/kt_object.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "project_test_util.h"

namespace {

// A record that counts the life-cycle calls it receives.
class COUNTING_RECORD : public KT_MNG {
public:
    COUNTING_RECORD() : KT_MNG(KT_KIND_SPRITE) {}
    void Acquire() override { ++acquired; }
    void Release() override { ++released; }
    bool IsReady() override {
        ++polled;
        return ready;
    }
    void Build() override { ++built; }
    int acquired = 0, released = 0, polled = 0, built = 0;
    bool ready = true;
};

struct LifeFixture {
    KT_PROJECT project;
    COUNTING_RECORD& Counter(int32_t guid) {
        auto r = std::make_unique<COUNTING_RECORD>();
        r->GUID = guid;
        r->pProject = &project;
        COUNTING_RECORD& ref = *r;
        project.Records.push_back(std::move(r));
        return ref;
    }
    void RunCycle(KT_MNG& r) {
        r.Acquire();
        ASSERT_TRUE(r.IsReady());
        r.Build();
        r.Release();
    }
};

}  // namespace

TEST(RecordLifeCycle, FontGroupObjectPassOnToWhatTheyUse) {
    LifeFixture f;
    COUNTING_RECORD& sprite = f.Counter(500);
    COUNTING_RECORD& model = f.Counter(501);
    COUNTING_RECORD& font = f.Counter(502);

    auto* object = static_cast<KT_OBJECT*>(f.project.NewRecord(KT_KIND_OBJECT));
    object->Sprites = {KT_REF(500), KT_REF(0), KT_REF(9999)};
    object->MODEL3D = KT_REF(501);
    object->FONTGUID = KT_REF(502);
    object->Scripts = {KT_REF(500)};  // scripts are not passed on
    auto* group = static_cast<KT_GROUP*>(f.project.NewRecord(KT_KIND_GROUP));
    group->Members = {{0, 0, 0, KT_REF(object->GUID), KT_REF(500)}, {0, 0, 0, KT_REF(0), KT_REF()}};
    auto* kfont = static_cast<KT_FONT*>(f.project.NewRecord(KT_KIND_FONT));
    kfont->SPRITEGUID = KT_REF(500);
    f.project.Link();

    f.RunCycle(*object);
    EXPECT_EQ(sprite.acquired, 1);
    EXPECT_EQ(model.acquired, 1);
    EXPECT_EQ(font.acquired, 1);
    EXPECT_EQ(sprite.built + model.built + font.built, 3);
    EXPECT_EQ(sprite.released + model.released + font.released, 3);

    f.RunCycle(*group);  // reaches the sprite through the object
    EXPECT_EQ(sprite.acquired, 2);
    f.RunCycle(*kfont);
    EXPECT_EQ(sprite.acquired, 3);
    EXPECT_EQ(sprite.released, 3);

    sprite.ready = false;
    EXPECT_FALSE(object->IsReady());
    EXPECT_FALSE(group->IsReady());
    EXPECT_FALSE(kfont->IsReady());
    // The object stops at the first record that is not ready: the model is not asked.
    const int modelPolls = model.polled;
    EXPECT_FALSE(object->IsReady());
    EXPECT_EQ(model.polled, modelPolls);
}

TEST(RecordLifeCycle, LayoutUsesTheRecordsItsPartsName) {
    LifeFixture f;
    COUNTING_RECORD& font = f.Counter(600);
    COUNTING_RECORD& sprite = f.Counter(601);
    auto* layout = static_cast<KT_LAYOUT*>(f.project.NewRecord(KT_KIND_LAYOUT));
    layout->Parts.clear();  // drop the screen and main parts of a new layout
    auto score = std::make_unique<KT_LAYOUT_SCORE>();
    score->FONTGUID = KT_REF(600);
    score->SPRITEGUID = KT_REF(601);
    layout->Parts.push_back(std::move(score));
    auto pow = std::make_unique<KT_LAYOUT_POW>();
    pow->SPRITEGUID = KT_REF(601);  // resolved, not used
    layout->Parts.push_back(std::move(pow));
    auto weapon = std::make_unique<KT_LAYOUT_WEAPON>();
    weapon->WEAPONGUID = KT_REF(601);
    weapon->SPRITEGUID = KT_REF(layout->GUID);  // the target player; not used
    layout->Parts.push_back(std::move(weapon));
    auto text = std::make_unique<KT_LAYOUT_TEXT>();
    text->FONTGUID = KT_REF(layout->GUID);  // names the layout itself
    layout->Parts.push_back(std::move(text));
    auto ranking = std::make_unique<KT_LAYOUT_RANKING>();
    ranking->FONTGUID = KT_REF(600);
    ranking->OKGUID = KT_REF(601);  // a sound: resolved, not used
    layout->Parts.push_back(std::move(ranking));
    f.project.Link();

    // SCORE: font, sprite; WEAPON: sprite; TEXT: the layout; RANKING: font, none (CSRCHRGUID).
    ASSERT_EQ(layout->UsedRecords.size(), 6u);
    EXPECT_EQ(layout->UsedRecords[5], nullptr);
    EXPECT_EQ(static_cast<KT_LAYOUT_POW&>(*layout->Parts[1]).SPRITEGUID.Raw(), &sprite);
    f.RunCycle(*layout);  // must not recurse through itself
    EXPECT_EQ(font.acquired, 2);
    EXPECT_EQ(sprite.acquired, 2);
    EXPECT_EQ(font.released + sprite.released, 4);

    // Linking again does not list the records twice.
    f.project.Link();
    EXPECT_EQ(layout->UsedRecords.size(), 6u);
}

TEST(RecordLifeCycle, StagePassesOnToLayoutsAndPreloadEntriesAsOftenAsListed) {
    LifeFixture f;
    COUNTING_RECORD& layout = f.Counter(700);
    COUNTING_RECORD& music = f.Counter(701);
    auto* enemy = static_cast<KT_OBJECT*>(f.project.NewRecord(KT_KIND_OBJECT));
    COUNTING_RECORD& sprite = f.Counter(702);
    enemy->Sprites = {KT_REF(702)};
    auto* stage = static_cast<KT_STAGE*>(f.project.NewRecord(KT_KIND_STAGE));
    stage->LAYOUT = KT_REF(700);
    stage->LAYOUTV = KT_REF(0);
    stage->MAINBGM = KT_REF(701);
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<KT_STAGE_PLACE>();
        p->OBJECTGUID = KT_REF(enemy->GUID);
        stage->Events.push_back(std::move(p));
    }
    f.project.Link();
    stage->CollectObjects();
    f.RunCycle(*stage);
    EXPECT_EQ(layout.acquired, 1);
    EXPECT_EQ(music.acquired, 0);   // music streams; it is not loaded with the stage
    EXPECT_EQ(sprite.acquired, 2);  // the enemy is listed twice
    EXPECT_EQ(sprite.released, 2);
}

TEST(RecordLifeCycle, PlayerPassesOverItsCollectedObjects) {
    LifeFixture f;
    auto* ship = static_cast<KT_OBJECT*>(f.project.NewRecord(KT_KIND_OBJECT));
    auto* shot = static_cast<KT_OBJECT*>(f.project.NewRecord(KT_KIND_OBJECT));
    COUNTING_RECORD& sprite = f.Counter(800);
    COUNTING_RECORD& panel = f.Counter(801);
    ship->Sprites = {KT_REF(800)};
    shot->Sprites = {KT_REF(800)};
    auto* player = static_cast<KT_PLAYER*>(f.project.NewRecord(KT_KIND_PLAYER));
    player->OBJGUID = KT_REF(ship->GUID);
    player->POWSPRITE = KT_REF(801);
    KT_PLAYER_WEAPON w;
    KT_PLAYER_BULLET b;
    b.OBJGUID = KT_REF(shot->GUID);
    w.Bullets = {b, b};
    player->Weapons = {w};
    f.project.Link();
    player->CollectObjects();
    // Ship, DEADITEMGUID (none), POWSPRITE, then each bullet's character.
    ASSERT_EQ(player->Objects.size(), 5u);
    EXPECT_EQ(player->Objects[0].Raw(), ship);
    EXPECT_EQ(player->Objects[1].Raw(), nullptr);
    EXPECT_EQ(player->Objects[2].Raw(), &panel);
    EXPECT_EQ(player->Objects[3].Raw(), shot);
    f.RunCycle(*player);
    EXPECT_EQ(sprite.acquired, 3);
    EXPECT_EQ(panel.acquired, 1);
    EXPECT_EQ(sprite.built, 3);
}

TEST(RecordLifeCycle, ModelAndScrollLoadTheirFilesOnceFromThePackage) {
    PackageWriter writer;
    writer.Add("m.ktma", std::vector<uint8_t>(10, 1));
    writer.Add("m.ktmd", std::vector<uint8_t>(20, 2));
    projecttest::MountedPackage package(writer);
    KT_PROJECT project;
    project.SetPack(&package.Pack);

    KT_MODEL model;
    model.pProject = &project;
    model.KTMAFILE = "m.ktma";
    model.Acquire();  // no model data name yet: nothing at all
    EXPECT_EQ(model.RefCount, 0);
    model.KTMDFILE = "m.ktmd";
    model.Acquire();
    model.Acquire();
    EXPECT_EQ(model.RefCount, 2);
    EXPECT_FALSE(model.IsReady());
    package.ServeAll();
    EXPECT_TRUE(model.IsReady());
    ASSERT_TRUE(model.MaData && model.MdData);
    EXPECT_EQ(model.MaSize, 10);
    EXPECT_EQ(model.MdData->Bytes.size(), 20u);
    model.Build();
    model.Release();
    EXPECT_TRUE(model.MaData != nullptr);  // the first release keeps the data
    model.Release();
    EXPECT_TRUE(model.MaData == nullptr && model.MdData == nullptr);
    model.Release();  // nothing held: nothing happens
    EXPECT_EQ(model.RefCount, 0);

    KT_MODEL missing;
    missing.pProject = &project;
    missing.KTMAFILE = "gone.ktma";
    missing.KTMDFILE = "gone.ktmd";
    missing.Acquire();
    EXPECT_TRUE(missing.IsReady());  // files not in the package: ready at once, no data
    EXPECT_TRUE(missing.MaData == nullptr);
    missing.Release();

    auto map = KT_SCROLL::CreateNew();
    map->pProject = &project;
    map->Acquire();  // banks without names load nothing
    EXPECT_TRUE(map->IsReady());
    map->Build();
    map->Release();
    std::vector<std::string> files;
    map->Banks[3]->IMAGENAME = "tiles.png";
    map->CollectFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{"tiles.png"});
    model.CollectFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{"tiles.png", "m.ktma", "m.ktmd"}));
}
