// The record kinds inside a whole project tree: read through KT_PROJECT::Read into their own classes,
// linked across kinds, and what the project makes for a new record of each kind.
#include <gtest/gtest.h>

#include <cstdio>

#include "data/kt_node.h"
#include "project/kt_group.h"
#include "project/kt_layout.h"
#include "project/kt_object.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "project_test_util.h"

namespace {

// Builds a project holding one new record of each kind, links the records to one another by GUID,
// and writes every record into a flat tree. The tree is reparsed and read back through
// KT_PROJECT::Read, and the test checks that each record returns as its own class, owned by the
// new project, and that its references resolve after Link. WriteRecord names each child
// MNG_kk_iiii and sets MNGNUM_kk to index + 1. A second test checks what NewRecord gives new
// records: the scroll size and tiles, the stage layers, the script gates, layout parts sized from
// the project's play area, and the shared title.
void WriteRecord(KT_NODE& root, KT_MNG& record, int32_t kind, int32_t index) {
    char name[32];
    // For example, kind 3 at index 0 gives MNG_03_0000. The 32-byte buffer also fits unpadded
    // values of any int32.
    std::snprintf(name, sizeof name, "MNG_%02d_%04d", kind, index);
    record.Write(*root.CreateChild(name));
    std::snprintf(name, sizeof name, "MNGNUM_%02d", kind);
    // The count is index + 1, so writing only index 0 for each kind declares exactly one record of
    // that kind.
    root.WriteInt(name, index + 1);
}

}  // namespace

TEST(RecordsInProject, EveryKindReadsIntoItsClassAndLinksAcrossKinds) {
    KT_PROJECT source;
    source.bPlayer = true;
    for (int32_t kind = KT_KIND_PLAYER; kind < KT_KIND_COUNT; ++kind)
        ASSERT_NE(source.NewRecord(kind), nullptr);
    // Returns the first record of the given kind, or null if there is none. Here NewRecord has
    // made exactly one record of each kind.
    auto find = [&source](int32_t kind) {
        for (auto& r : source.Records)
            if (r->MNGID == kind) return r.get();
        return static_cast<KT_MNG*>(nullptr);
    };
    auto* object = static_cast<KT_OBJECT*>(find(KT_KIND_OBJECT));
    auto* group = static_cast<KT_GROUP*>(find(KT_KIND_GROUP));
    auto* stage = static_cast<KT_STAGE*>(find(KT_KIND_STAGE));
    auto* player = static_cast<KT_PLAYER*>(find(KT_KIND_PLAYER));
    auto* script = static_cast<KT_SCRIPT*>(find(KT_KIND_SCRIPT));
    // The references form a chain the checks below follow: stage placement to group, group to
    // object and script, and object to script and model. The player also refers to the same
    // object.
    group->Members.push_back({0, 0, 0, KT_REF(object->GUID), KT_REF(script->GUID)});
    auto place = std::make_unique<KT_STAGE_PLACE>();
    place->MODE = 1;
    place->GROUPGUID = KT_REF(group->GUID);
    stage->Events.push_back(std::move(place));
    stage->LAYOUT = KT_REF(find(KT_KIND_LAYOUT)->GUID);
    player->OBJGUID = KT_REF(object->GUID);
    object->Scripts = {KT_REF(script->GUID)};
    object->MODEL3D = KT_REF(find(KT_KIND_MODEL)->GUID);

    KT_NODE root;
    root.Init();
    for (auto& r : source.Records) WriteRecord(root, *r, r->MNGID, 0);
    std::vector<uint8_t> buffer;
    KT_NODE parsed;
    projecttest::Reparse(root, buffer, parsed);
    KT_PROJECT project;
    project.bPlayer = true;
    project.Read(parsed);
    // The nodes are freed right after Read, so everything checked below must live in project
    // itself.
    parsed.Free();
    root.Free();

    ASSERT_EQ(project.Records.size(), source.Records.size());
    for (auto& r : project.Records) {
        EXPECT_EQ(r->ClassKind(), r->MNGID) << r->MNGID;
        EXPECT_EQ(r->pProject, &project);
    }
    // Link runs after Read, and every As and Raw lookup below is checked only after it.
    project.Link();
    KT_STAGE* readStage = nullptr;
    KT_PLAYER* readPlayer = nullptr;
    for (auto& r : project.Records) {
        if (r->MNGID == KT_KIND_STAGE) readStage = static_cast<KT_STAGE*>(r.get());
        if (r->MNGID == KT_KIND_PLAYER) readPlayer = static_cast<KT_PLAYER*>(r.get());
    }
    ASSERT_TRUE(readStage && readPlayer);
    EXPECT_NE(readStage->LAYOUT.As<KT_LAYOUT>(), nullptr);
    const KT_GROUP* readGroup = readStage->Events[0]->GROUPGUID.As<KT_GROUP>();
    ASSERT_NE(readGroup, nullptr);
    const KT_OBJECT* readObject = readGroup->Members[0].OBJECTGUID.As<KT_OBJECT>();
    ASSERT_NE(readObject, nullptr);
    EXPECT_NE(readObject->Scripts[0].As<KT_SCRIPT>(), nullptr);
    EXPECT_EQ(readPlayer->OBJGUID.Raw(), readObject);
    // Here the stage reaches the object only through its placement's group. Preload[0] being that
    // object shows the collection follows that path.
    readStage->CollectObjects();
    ASSERT_FALSE(readStage->Preload.empty());
    EXPECT_EQ(readStage->Preload[0].Raw(), readObject);
    readPlayer->CollectObjects();
    EXPECT_EQ(readPlayer->Objects[0].Raw(), readObject);
}

TEST(RecordsInProject, NewRecordsCarryWhatTheContainerAdds) {
    KT_PROJECT project;
    // These values reappear in the new layout part below as RECTX 16 and RECTW 320.
    project.PlayX = 16;
    project.PLAYW = 320;
    auto* map = static_cast<KT_SCROLL*>(project.NewRecord(KT_KIND_SCROLL));
    EXPECT_EQ(map->SIZEX * map->SIZEY, 256 * 256);
    EXPECT_EQ(map->TIPDATA.size(), 256u * 256u);
    EXPECT_EQ(map->TIPSIZEX, 32);
    auto* stage = static_cast<KT_STAGE*>(project.NewRecord(KT_KIND_STAGE));
    ASSERT_EQ(stage->Layers.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(stage->Layers[i]->KIND, i + 1);
    auto* script = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    EXPECT_TRUE(script->Gate[0].HasCell());
    EXPECT_EQ(script->Gate[0].Cell, 0);
    // Of the 16 sheets, only sheet 0 has a gate on a cell, and that cell is 0.
    for (int n = 1; n < 16; ++n) EXPECT_FALSE(script->Gate[n].HasCell());
    auto* layout = static_cast<KT_LAYOUT*>(project.NewRecord(KT_KIND_LAYOUT));
    ASSERT_EQ(layout->Parts.size(), 2u);
    EXPECT_EQ(layout->Parts[1]->RECTX, 16);
    EXPECT_EQ(layout->Parts[1]->RECTW, 320);
    EXPECT_EQ(layout->Parts[1]->COLOR, 0xFFFFFFFFu);
    EXPECT_TRUE(layout->Parts[1]->VISIBLE);
    // Makes one more record of every kind, on top of those made above, and checks that each is
    // built as its kind's class with the title New Title.
    for (int32_t kind = KT_KIND_PLAYER; kind < KT_KIND_COUNT; ++kind) {
        KT_MNG* r = project.NewRecord(kind);
        EXPECT_EQ(r->ClassKind(), kind);
        EXPECT_EQ(r->TITLE, "New Title");
    }
}
