/*
 * Components form two trees: owners delete what they own, and parents hold display children whose
 * rectangles are relative to them. A weak reference shares the component's life token, which the
 * destructor resets first, so code that may lose its component mid-call checks Alive() before
 * touching it again. A parent's Layout docks it within the free area and computes its clip and
 * client rectangles; LayoutChildren then lets each child, in ForEachChild order, dock within what
 * the previous ones left and recurse. Shown, visible, enabled and focus flags spread down the
 * display tree, and numbered event slots carry named events to listeners.
 */
#include "gui/qel_component.h"

#include <algorithm>
#include <limits>

#include "platform/render/font.h"
#include "platform/render/shape_types.h"

namespace qel {

namespace {

// Only the first match is removed.
void RemoveFrom(std::vector<COMPONENT*>& list, const COMPONENT* c) {
    auto it = std::find(list.begin(), list.end(), c);
    if (it != list.end()) list.erase(it);
}

// Rectangle arithmetic is int32; absurd sizes saturate instead of overflowing.
}  // namespace

COMPONENT::WEAKREF::WEAKREF(const COMPONENT* c) {
    if (c) {
        p_ = const_cast<COMPONENT*>(c);
        life_ = c->life_;
    }
}

// Appended children go to the back of Children, while AddChild puts a child at the front. The new
// Order is one above the largest among the siblings, this component included.
COMPONENT::COMPONENT(COMPONENT* owner, COMPONENT* parent) : pOwner(owner), pParent(parent) {
    SetClassName("COMPONENT");
    if (pOwner) pOwner->Owned.push_back(this);
    if (pParent) {
        pParent->Children.push_back(this);
        uint32_t largest = 0;
        for (const COMPONENT* c : pParent->Children) largest = std::max(largest, c->Order);
        Order = largest + 1u;
    }
}

COMPONENT::~COMPONENT() {
    // From here on every WEAKREF to this component reads null.
    life_.reset();

    pText.reset();
    pFont.reset();
    if (pParent) RemoveFrom(pParent->Children, this);
    pParent = nullptr;
    // Display children are only orphaned, never deleted; deleting is left to their owners.
    for (COMPONENT* c : Children)
        if (c->pParent == this) c->pParent = nullptr;
    Children.clear();
    if (pOwner) RemoveFrom(pOwner->Owned, this);
    pOwner = nullptr;

    // Each deleted component unlinks itself from Owned; one whose destructor deletes another owned
    // component before its turn is skipped when that turn comes.
    std::vector<WEAKREF> owned;
    owned.reserve(Owned.size());
    for (COMPONENT* c : Owned) owned.emplace_back(c);
    for (const WEAKREF& ref : owned) {
        COMPONENT* c = ref.Get();
        if (c && std::find(Owned.begin(), Owned.end(), c) != Owned.end()) delete c;
    }
    Owned.clear();
}

// With ParentFont the font comes from the nearest ancestor that does not pass it on; otherwise an
// 11-point regular font is made on first use and kept.
const plat::Font& COMPONENT::GetFont() {
    if (ParentFont && pParent) return pParent->GetFont();
    if (!pFont) pFont = std::make_unique<plat::Font>(11, plat::FontStyle::Regular);
    return *pFont;
}

void COMPONENT::OnEvent(EVENT&, COMPONENT*) {}

bool COMPONENT::OnShortcut(uint32_t code) {
    bool taken = false;
    ForEachChild([&](COMPONENT* c) {
        // Once one child takes the shortcut, the rest are no longer asked.
        if (!taken && c->OnShortcut(code)) taken = true;
    });
    return taken;
}

RECT& COMPONENT::Layout(RECT& out, const RECT& inRef) {
    const RECT in = inRef;  // out may alias in
    out = in;

    // A component that is both invisible and disabled gets zero sizes and takes nothing from the
    // free area; its x and y stay.
    if (!Visible && !Enabled) {
        Rect.w = Rect.h = 0;
        ClientRect.w = ClientRect.h = 0;
        FullClientRect.w = FullClientRect.h = 0;
        ClipRect.w = ClipRect.h = 0;
        return out;
    }

    switch (Dock) {
        // An undocked component keeps its Rect, and its margins are reset to zero.
        case DOCK_NONE:
            Margin = EDGES{};
            break;
        case DOCK_TOP:
            // Top and left docks cut their design size off the start of the free area; bottom and
            // right cut it off the end. Fill takes the whole area but leaves it free for later
            // siblings.
            Rect = RECT{in.x, in.y, in.w, DesignRect.h};
            out.y = Clamp32(int64_t(out.y) + DesignRect.h);
            out.h = Clamp32(int64_t(out.h) - DesignRect.h);
            break;
        case DOCK_BOTTOM:
            Rect = RECT{in.x, Clamp32(int64_t(in.y) + in.h - DesignRect.h), in.w, DesignRect.h};
            out.h = Clamp32(int64_t(out.h) - DesignRect.h);
            break;
        case DOCK_LEFT:
            Rect = RECT{in.x, in.y, DesignRect.w, in.h};
            out.x = Clamp32(int64_t(out.x) + DesignRect.w);
            out.w = Clamp32(int64_t(out.w) - DesignRect.w);
            break;
        case DOCK_RIGHT:
            Rect = RECT{Clamp32(int64_t(in.x) + in.w - DesignRect.w), in.y, DesignRect.w, in.h};
            out.w = Clamp32(int64_t(out.w) - DesignRect.w);
            break;
        case DOCK_FILL:
            Rect = in;
            break;
        default:
            break;
    }

    Rect.x = Clamp32(int64_t(Rect.x) + Margin.left);
    Rect.y = Clamp32(int64_t(Rect.y) + Margin.top);
    Rect.w = Clamp32(std::max<int64_t>(0, int64_t(Rect.w) - Margin.left - Margin.right));
    Rect.h = Clamp32(std::max<int64_t>(0, int64_t(Rect.h) - Margin.top - Margin.bottom));

    RECT client{0, 0, Rect.w, Rect.h};
    // The clip rectangle comes from the whole rectangle, before the border and bevel insets.
    GetClipRect(ClipRect, client);

    if (Border == 1) {
        client.x = Clamp32(int64_t(client.x) + BorderWidth);
        client.y = Clamp32(int64_t(client.y) + BorderWidth);
        client.w = Clamp32(int64_t(client.w) - 2 * int64_t(BorderWidth));
        client.h = Clamp32(int64_t(client.h) - 2 * int64_t(BorderWidth));
    }

    // Frame style 1 has no bevel inset, styles 4 and 5 three bevel widths, and any other style
    // one. Rect 100 by 30 with a 1-pixel border and bevel under style 0 gives client (2, 2, 96,
    // 26).
    const int32_t style = GetFrameStyle();
    int64_t inset = BevelWidth;
    if (style == 1) inset = 0;
    if (style == 4 || style == 5) inset = 3 * int64_t(BevelWidth);
    client.x = Clamp32(client.x + inset);
    client.y = Clamp32(client.y + inset);
    client.w = Clamp32(std::max<int64_t>(0, client.w - 2 * inset));
    client.h = Clamp32(std::max<int64_t>(0, client.h - 2 * inset));

    FullClientRect = ClientRect = client;
    return out;
}

void COMPONENT::LayoutChildren() {
    const WEAKREF self(this);
    // Each child's Layout both reads and shrinks `free`, so the order of children decides which
    // docks take space first.
    RECT free = FullClientRect;
    ForEachChild([&](COMPONENT* c) {
        const WEAKREF child(c);
        c->Layout(free, free);
        if (child.Alive()) c->LayoutChildren();
    });
    if (!self.Alive()) return;
    // ClientRect becomes what the docked children left, while FullClientRect keeps the whole
    // client area.
    ClientRect = free;
    OnLayout();
}

RECT& COMPONENT::GetClipRect(RECT& out, const RECT& in) {
    RECT r = in;
    // ClipMode 2 clips by the parent's clip rectangle and 3 by every ancestor's; any other mode,
    // or no parent, leaves the rectangle as given.
    const bool all = ClipMode == 3;
    if ((ClipMode != 2 && ClipMode != 3) || !pParent) {
        out = r;
        return out;
    }
    const POINT origin = ScreenOrigin();
    int64_t rx = int64_t(r.x) + origin.x, ry = int64_t(r.y) + origin.y;
    int64_t rw = r.w, rh = r.h;
    // Each ancestor's ClipRect must already be current; LayoutChildren lays out a parent before
    // its children.
    for (const COMPONENT* a = pParent; a; a = all ? a->pParent : nullptr) {
        const POINT ao = a->ScreenOrigin();
        const int64_t cx = int64_t(a->ClipRect.x) + ao.x, cy = int64_t(a->ClipRect.y) + ao.y;
        const int64_t cw = a->ClipRect.w, ch = a->ClipRect.h;
        if (cx > rx) {
            rw -= cx - rx;
            rx = cx;
        }
        if (cy > ry) {
            rh -= cy - ry;
            ry = cy;
        }
        if (cx + cw < rx + rw) rw = cx + cw - rx;
        if (cy + ch < ry + rh) rh = cy + ch - ry;
        rw = std::max<int64_t>(0, rw);
        rh = std::max<int64_t>(0, rh);
    }
    out = RECT{Clamp32(rx - origin.x), Clamp32(ry - origin.y), Clamp32(rw), Clamp32(rh)};
    return out;
}

void COMPONENT::SetShown(bool flag, int32_t mode) {
    bShown = flag;
    // Mode 0 sets only this component, 1 also its direct children, and 2 the whole subtree.
    if (mode != 1 && mode != 2) return;
    const int32_t childMode = mode == 2 ? 2 : 0;
    ForEachChild([&](COMPONENT* c) { c->SetShown(flag, childMode); });
}

void COMPONENT::SetVisible(bool flag, int32_t mode) {
    Visible = flag;
    if (mode != 1 && mode != 2) return;
    const int32_t childMode = mode == 2 ? 2 : 0;
    ForEachChild([&](COMPONENT* c) { c->SetVisible(flag, childMode); });
}

void COMPONENT::SetEnabled(bool flag) {
    Enabled = flag;
    // Enabled always spreads to the whole subtree.
    ForEachChild([&](COMPONENT* c) { c->SetEnabled(flag); });
}

void COMPONENT::SetFocusFlag(bool flag, bool recursive) {
    bFocus = flag;
    if (!recursive) return;
    for (COMPONENT* c : Children) c->SetFocusFlag(flag, true);
}

void COMPONENT::SetOrder(uint32_t value) {
    if (pParent) {
        // Walk the indices from the old one up to the largest: at each index the first sibling (front
        // first) keeps it and every further one moves up by one. Only indices some sibling holds can
        // change anything, so the walk jumps over the empty ones and ends after at most one step per
        // sibling beyond the old index.
        std::vector<COMPONENT*>& sibs = pParent->Children;
        uint32_t largest = 0;
        for (const COMPONENT* c : sibs) largest = std::max(largest, c->Order);
        // The walk uses 64 bits so that i + 1 cannot wrap at the largest uint32 value. With
        // siblings A, B and C at 1, 1 and 2 and this component at 1, A keeps 1, B moves to 2, and
        // then C moves to 3.
        uint64_t i = Order;
        while (i <= largest) {
            bool kept = false;
            bool bumped = false;
            for (COMPONENT* c : sibs) {
                if (c == this || c->Order != i) continue;
                if (!kept) {
                    kept = true;
                } else {
                    c->Order = static_cast<uint32_t>(i + 1);
                    bumped = true;
                }
            }
            if (bumped) {
                ++i;
                continue;
            }
            // Next index above i that a sibling holds.
            uint64_t next = uint64_t(largest) + 1;
            for (const COMPONENT* c : sibs)
                if (c != this && c->Order > i && c->Order < next) next = c->Order;
            i = next;
        }
    }
    Order = value;
}

void COMPONENT::AddChild(COMPONENT* child) {
    // A component that is an ancestor of this one is refused, so the display tree never gets a
    // cycle.
    if (!child || child == this || IsDescendant(child, this)) return;
    if (child->pParent) RemoveFrom(child->pParent->Children, child);
    Children.insert(Children.begin(), child);
    // Order and owner stay unchanged.
    child->pParent = this;
}

bool COMPONENT::IsDescendant(const COMPONENT* root, const COMPONENT* c) {
    if (!root || !c) return false;
    for (const COMPONENT* p = c; p; p = p->pParent)
        if (p == root) return true;
    return false;
}

void COMPONENT::CollectTabOrder(std::vector<COMPONENT*>& list) {
    std::vector<COMPONENT*> reachable;
    // A hidden, zero-sized or disabled child is skipped with its whole subtree.
    for (COMPONENT* c : Children)
        if (c->bShown && c->Visible && c->Rect.w > 0 && c->Rect.h > 0 && c->IsEnabled())
            reachable.push_back(c);
    std::stable_sort(reachable.begin(), reachable.end(),
                     [](const COMPONENT* a, const COMPONENT* b) { return a->GetOrder() < b->GetOrder(); });
    for (COMPONENT* c : reachable) {
        // A child that is not a tab stop adds no entry for itself, but its own children are still
        // collected.
        if (c->GetTabStop() && c->IsFocusable()) list.push_back(c);
        c->CollectTabOrder(list);
    }
}

void COMPONENT::FireEvent(int32_t slot) {
    // A slot outside 0 to kEventSlots - 1 is ignored without a word, here and in BindEvent.
    if (slot < 0 || slot >= kEventSlots) return;
    Events[static_cast<size_t>(slot)].Fire(this);
}

void COMPONENT::BindEvent(int32_t slot, COMPONENT* listener, std::string_view name) {
    if (slot < 0 || slot >= kEventSlots) return;
    Events[static_cast<size_t>(slot)].Bind(listener, name);
}

POINT COMPONENT::ScreenOrigin() const {
    int64_t x = 0, y = 0;
    // Sums the x and y of this component and every ancestor in 64 bits and saturates the result to
    // int32.
    for (const COMPONENT* c = this; c; c = c->pParent) {
        x += c->Rect.x;
        y += c->Rect.y;
    }
    return POINT{Clamp32(x), Clamp32(y)};
}

COMPONENT* COMPONENT::FindForm(bool includeSelf) const {
    for (const COMPONENT* c = includeSelf ? this : pParent; c; c = c->pParent)
        if (c->bIsForm && c->FormWindowState() != 3) return const_cast<COMPONENT*>(c);
    return nullptr;
}

COMPONENT* COMPONENT::Root() const {
    const COMPONENT* c = this;
    while (c->pParent) c = c->pParent;
    return const_cast<COMPONENT*>(c);
}

void COMPONENT::UseClock(const plat::Clock& clock) {
    // Life starts running on the given clock; RepeatTimer is created stopped until a key restarts
    // it.
    Life = plat::Stopwatch(true, clock);
    RepeatTimer = plat::Stopwatch(false, clock);
}

}  // namespace qel
