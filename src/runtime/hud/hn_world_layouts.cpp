// The world's call sites into the HUD layouts: creating and deleting instances, the per-step update with
// the live input, and what the game modes ask of the running layout (name entry, ranking cursor).
#include "device/kt_device.h"
#include "project/kt_project.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/world/hn_world.h"

void HN_WORLD::UpdateLayouts() {
    const KT_DEVICE& device = Device();
    for (HN_LAYOUT* layout : Layouts) {
        if (layout == nullptr) continue;
        layout->Hold = device.Hold;
        layout->Trigger = device.Trigger;
        layout->Release = device.Release;
        layout->Repeat = device.Repeat;
        layout->Update();
    }
}

HN_LAYOUT* HN_WORLD::CreateLayout(KT_LAYOUT* layout) {
    auto instance = std::make_unique<HN_LAYOUT>(*this, layout);
    instance->BuildParts();
    Layouts.Push(instance.get());
    return instance.release();
}

void HN_WORLD::DeleteLayout(HN_LAYOUT* layout) {
    delete layout;
}

bool HN_WORLD::StartNameEntry(int32_t newRank) {
    if (Layout == nullptr) return false;
    // A layout without a ranking part has nothing to enter the name in: the name entry cannot start
    // (otherwise nothing would ever end it).
    if (Layout->FirstRankingPart() == nullptr) {
        Layout->NameEntry = false;
        return false;
    }
    return Layout->StartNameEntry(newRank, Project != nullptr && Project->NAMEINPUT);
}

bool HN_WORLD::NameEntryActive() const {
    return Layout != nullptr && Layout->NameEntry;
}

int32_t HN_WORLD::RankCursor() const {
    return Layout != nullptr ? Layout->RankCursor : -1;
}

const KT_LAYOUT_RANKING* HN_WORLD::FirstRankingPart() const {
    return Layout != nullptr ? Layout->FirstRankingPart() : nullptr;
}
