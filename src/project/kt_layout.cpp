/*
 * Creates, loads, saves and links the screen layout record, and forwards the asset life cycle to
 * the records its parts use. Read builds each part through KT_LAYOUT_PARTS::Create and lets the
 * part read its own keys. Link lets each part fill UsedRecords, which Acquire, Release, IsReady
 * and Build then walk under a PASS_GUARD, so after a Read nothing is forwarded until Link has run
 * again.
 */
#include "project/kt_layout.h"

#include "data/kt_node.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

KT_LAYOUT::KT_LAYOUT() : KT_MNG(KT_KIND_LAYOUT, KT_KIND_LAYOUT) {}

// The screen part keeps the visible, white defaults that Create gives it. The main part is
// constructed directly, so the project's play rectangle replaces its constructor's 384 by 480. The
// screen part is first in Parts and the main part second.
std::unique_ptr<KT_LAYOUT> KT_LAYOUT::CreateNew(const KT_PROJECT& project) {
    auto layout = std::make_unique<KT_LAYOUT>();
    auto screen = KT_LAYOUT_PARTS::Create(KT_LAYOUT_PARTS::SCREEN);
    screen->RECTX = 0;
    screen->RECTY = 0;
    screen->RECTW = 640;
    screen->RECTH = 480;
    layout->Parts.push_back(std::move(screen));
    auto main = std::make_unique<KT_LAYOUT_MAIN>();
    main->RECTX = project.PlayX;
    main->RECTY = project.PlayY;
    main->RECTW = project.PLAYW;
    main->RECTH = project.PLAYH;
    layout->Parts.push_back(std::move(main));
    return layout;
}

// UsedRecords is emptied together with Parts because its entries came from the old parts'
// references. Parts whose INDEX has no class are dropped, so Parts can be shorter than PARTSNUM:
// with PARTSNUM 3 and INDEX 20 in PARTS:1, two parts remain, and Write stores them as PARTS:0 and
// PARTS:1 under PARTSNUM 2.
void KT_LAYOUT::Read(KT_NODE& node) {
    Parts.clear();
    UsedRecords.clear();
    PORTRAIT = false;
    KT_MNG::Read(node);
    PORTRAIT = node.ReadBool("PORTRAIT", false);
    const int32_t count = KtCappedCount(node.ReadInt("PARTSNUM", 0), "KT_LAYOUT PARTSNUM");
    for (int32_t i = 0; i < count; ++i) {
        KT_NODE& child = *node.FindIndexedChild("PARTS", i);
        std::unique_ptr<KT_LAYOUT_PARTS> part = KT_LAYOUT_PARTS::Create(child.ReadInt("INDEX", 0));
        if (!part) continue;
        part->Read(child);
        Parts.push_back(std::move(part));
    }
}

void KT_LAYOUT::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteBool(node, "PORTRAIT", PORTRAIT);
    KtWriteInt(node, "PARTSNUM", static_cast<int32_t>(Parts.size()));
    for (size_t i = 0; i < Parts.size(); ++i)
        Parts[i]->Write(*node.CreateIndexedChild("PARTS", static_cast<int32_t>(i)));
}

// Clearing first keeps a repeated Link from appending a second copy of every entry. Entries are
// not merged, so a font used by two parts appears twice, and Acquire and Release reach it twice.
void KT_LAYOUT::Link() {
    UsedRecords.clear();
    for (auto& part : Parts) part->Link(*this);
}

void KT_LAYOUT::Acquire() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_MNG* r : UsedRecords)
        if (r != nullptr) r->Acquire();
}

void KT_LAYOUT::Release() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_MNG* r : UsedRecords)
        if (r != nullptr) r->Release();
}

// The loop stops at the first used record that is not ready. A guard that is not entered counts as
// ready.
bool KT_LAYOUT::IsReady() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return true;
    for (KT_MNG* r : UsedRecords)
        if (r != nullptr && !r->IsReady()) return false;
    return true;
}

void KT_LAYOUT::Build() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_MNG* r : UsedRecords)
        if (r != nullptr) r->Build();
}
