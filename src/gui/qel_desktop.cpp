// The desktop: construction, hit testing, activation, closing forms, form order, painting and scale.
// The per-frame input routing is in qel_desktop_input.cpp.
#include "gui/qel_desktop.h"

#include <algorithm>
#include <cmath>

#include "gui/qel_cursor.h"
#include "gui/qel_language.h"
#include "gui/qel_message.h"
#include "gui/qel_paint.h"
#include "platform/render/mat3x2.h"
#include "platform/render/renderer.h"
#include "platform/window/system.h"

namespace qel {

// Set by the desktop's constructor and cleared by its destructor only while it still points at
// that desktop.
DESKTOP* pDesktop = nullptr;

namespace {

// Window sizes of the "MenuClick" ids 1010-1014 and GUI scales of 2000-2005.
constexpr struct {
    int32_t w, h;
} kScreenSizes[] = {{640, 480}, {1024, 768}, {1440, 1080}, {1920, 1200}, {3840, 2160}};
constexpr double kGuiScales[] = {1.00, 1.10, 1.20, 1.30, 1.40, 1.50};

}  // namespace

// The clock is kept and also drives ClickTimer and, through UseClock, Life and RepeatTimer, so it
// must outlive the desktop.
DESKTOP::DESKTOP(const plat::Clock& clock)
    : FORM(nullptr, nullptr), ClickTimer(false, clock), clock_(&clock) {
    SetClassName("DESKTOP");
    pDesktop = this;
    UseClock(clock);
    Shadow = 0;
    Border = 0;
    BorderStyle = 0;
    NormalColors = TONES{RGB{0, 0, 0}, RGB{0, 0, 0}, RGB{0, 0, 0}};
    DeleteCaption();
    DeleteDocker();
    cursor_ = std::make_unique<CURSOR>();
    language_ = std::make_unique<LANGUAGE>();
    language_->Load();
    // Also sets the camera transform when a renderer is current.
    SetScale(1.0);
}

DESKTOP::~DESKTOP() {
    // The forms go first (their destructors may still look at the desktop), then the cursor and the
    // language table.
    std::vector<WEAKREF> owned;
    // Snapshot in WEAKREFs, because deleting one form can delete or unlink others; an expired ref
    // yields null, and deleting null does nothing.
    for (COMPONENT* c : Owned) owned.emplace_back(c);
    for (const WEAKREF& ref : owned) delete ref.Get();
    ModalForms.clear();
    ClosingForms.clear();
    cursor_.reset();
    language_.reset();
    if (pDesktop == this) pDesktop = nullptr;
}

// Depth first, front child first, so the topmost, deepest component under the point wins over its
// ancestors. A hidden, invisible or zero-sized root hides its whole subtree.
COMPONENT* DESKTOP::HitTest(COMPONENT* root, POINT point) {
    if (!root || !root->bShown || !root->Visible || root->Rect.w <= 0 || root->Rect.h <= 0) return nullptr;
    for (COMPONENT* child : root->Children)
        if (COMPONENT* r = HitTest(child, point)) return r;
    const POINT s = root->ScreenOrigin();
    // 64-bit arithmetic keeps the subtraction and the outset sums from overflowing int32.
    const int64_t x = int64_t(point.x) - s.x, y = int64_t(point.y) - s.y;
    const RECT& clip = root->ClipRect;
    const EDGES& out = root->HitOutset;
    // Edges are inclusive: ClipRect {0,0,10,10} with zero outset accepts x and y from 0 to 9, and
    // an outset left of 2 extends x down to -2.
    const int64_t left = int64_t(clip.x) - out.left, right = int64_t(clip.x) + clip.w - 1 + out.right;
    const int64_t top = int64_t(clip.y) - out.top, bottom = int64_t(clip.y) + clip.h - 1 + out.bottom;
    if (left <= x && x <= right && top <= y && y <= bottom) return root;
    return nullptr;
}

void DESKTOP::Activate(FORM* form, bool force) {
    // Refused while any modal form is open (unless forced), for the desktop itself, and for a form
    // that is already active.
    if (!form || (!ModalForms.empty() && !force) || form == this || form->IsActive()) return;
    const WEAKREF target(form);
    std::vector<WEAKREF> forms;
    // Every form child, the target included, gets OnDeactivate; the snapshot survives handlers
    // that delete forms.
    for (COMPONENT* c : Children)
        if (c->bIsForm) forms.emplace_back(c);
    for (const WEAKREF& ref : forms)
        if (COMPONENT* c = ref.Get()) c->OnDeactivate();
    if (!target.Alive()) return;
    form->OnActivate();
    // pActiveForm is set only when OnActivate did not delete the form.
    if (target.Alive()) pActiveForm = form;
}

void DESKTOP::QueueClose(FORM* form) {
    if (!form) return;
    // The form is only queued here; CloseQueuedForms deletes it. Queuing the same form twice adds
    // it once.
    form->SetFocus(nullptr);
    const bool queued = std::any_of(ClosingForms.begin(), ClosingForms.end(),
                                    [&](const WEAK<FORM>& f) { return f.Get() == form; });
    if (!queued) ClosingForms.emplace_back(form);
    // Resets the button states so that a press or drag in progress does not continue into the
    // closed form.
    LeftState = LEFT_IDLE;
    RightState = 0;
    MiddleState = 0;
}

void DESKTOP::CloseQueuedForms() {
    bool activeClosed = false;
    // Forms queued while these are deleted (by a destructor) wait for the next frame.
    std::vector<WEAK<FORM>> queue;
    // Swapping leaves ClosingForms empty, so forms queued while these are deleted wait for the
    // next frame.
    queue.swap(ClosingForms);
    for (const WEAK<FORM>& ref : queue) {
        FORM* form = ref.Get();
        if (!form || form == this) continue;
        if (form == pActiveForm.Get()) {
            pActiveForm = nullptr;
            activeClosed = true;
        }
        std::erase_if(ModalForms, [&](const WEAK<FORM>& f) { return f.Get() == form; });
        delete form;
        // Cleared after each deletion, because any of them may have pointed into the deleted
        // form's tree.
        pHover = nullptr;
        pCapture = nullptr;
        pDragSource = nullptr;
        pDropTarget = nullptr;
    }
    // A new form is activated only when the active one was closed.
    if (!activeClosed) return;
    // Expired modal refs are pruned so that back() names a live form.
    std::erase_if(ModalForms, [](const WEAK<FORM>& f) { return f.Get() == nullptr; });
    // The newest modal form is activated directly, with the same deactivate-all sequence as
    // Activate, because Activate refuses while modal forms exist.
    if (!ModalForms.empty()) {
        FORM* modal = ModalForms.back();
        if (modal == this || modal->IsActive()) return;
        const WEAKREF target(modal);
        std::vector<WEAKREF> forms;
        for (COMPONENT* c : Children)
            if (c->bIsForm) forms.emplace_back(c);
        for (const WEAKREF& ref : forms)
            if (COMPONENT* c = ref.Get()) c->OnDeactivate();
        if (!target.Alive()) return;
        modal->OnActivate();
        if (target.Alive()) pActiveForm = modal;
        return;
    }
    // Without modal forms, the frontmost visible and enabled form is activated.
    for (COMPONENT* c : Children) {
        auto* form = c->bIsForm ? dynamic_cast<FORM*>(c) : nullptr;
        if (form && form->IsVisible() && form->IsEnabled()) {
            Activate(form, false);
            return;
        }
    }
}

void DESKTOP::SortForms() {
    // Only the forms are ordered; they go back into the slots forms held, so other children (a combo
    // box's list) keep their places. Key: higher layer first, the active form first within its layer.
    std::vector<size_t> slots;
    std::vector<COMPONENT*> forms;
    for (size_t i = 0; i < Children.size(); ++i) {
        if (Children[i]->bIsForm) {
            slots.push_back(i);
            forms.push_back(Children[i]);
        }
    }
    auto key = [](const COMPONENT* c) {
        const auto* f = dynamic_cast<const FORM*>(c);
        const int64_t layer = f ? f->GetLayer() : 0;
        // Example: an active form on layer 2 gets -21, an inactive one on layer 2 gets -20, an
        // active one on layer 0 gets -1; ascending order puts -21 frontmost. The stable sort keeps
        // equal keys in their current order.
        return -10 * layer - (c->FormIsActive() ? 1 : 0);
    };
    std::stable_sort(forms.begin(), forms.end(),
                     [&](const COMPONENT* a, const COMPONENT* b) { return key(a) < key(b); });
    // Slots are in ascending index order, so the sorted forms fill them front to back.
    for (size_t i = 0; i < slots.size(); ++i) Children[slots[i]] = forms[i];
}

void DESKTOP::PaintTree(COMPONENT* c) {
    if (!c) return;
    const WEAKREF self(c);
    SendMessage(c, MSG_PAINT);
    if (!self.Alive()) return;
    std::vector<WEAKREF> children;
    children.reserve(c->Children.size());
    // Reversed, because the front child is topmost and must be painted last.
    for (auto it = c->Children.rbegin(); it != c->Children.rend(); ++it) children.emplace_back(*it);
    for (const WEAKREF& ref : children) {
        COMPONENT* child = ref.Get();
        // Skips children that were deleted or moved to another parent by an earlier paint.
        if (child && child->pParent == c) PaintTree(child);
        if (!self.Alive()) return;
    }
}

void DESKTOP::Paint() {
    plat::System* system = plat::System::Current();
    plat::Renderer* renderer = plat::Renderer::Current();
    if (system != nullptr && renderer != nullptr && Shadow != 1 && BorderStyle == 0) {
        const plat::Scene& scene = system->GetScene();
        const uint32_t fill = ToColorF(NormalColors[1]).ToRGBA8();
        // Returns without painting when the frame is held back without a copy, drawing goes to the
        // default target with the default 2D blend and no add colour, and the desktop's fill is
        // opaque and equal to the frame background.
        if (scene.IsHeldBack() && scene.HeldCopy() == nullptr && renderer->GetRenderTarget() == nullptr &&
            renderer->GetBlend() == plat::BlendState::Default2D() && renderer->GetAddColor() == 0 &&
            (fill >> 24) == 0xFFu && fill == scene.FrameBackground().ToRGBA8())
            return;
    }
    FORM::Paint();
}

void DESKTOP::SetScale(double scale) {
    // The negated comparison also rejects NaN; infinity is rejected separately.
    if (!(scale > 0.0) || !std::isfinite(scale)) return;
    UiScale = scale;
    if (plat::Renderer* r = plat::Renderer::Current())
        r->SetCameraTransform(plat::Mat3x2::Scale(float(scale), float(scale)));
}

void DESKTOP::ScissorRect(const RECT& rect) {
    if (plat::Renderer* r = plat::Renderer::Current())
        r->SetScissor(ScaledScissor(rect.x, rect.y, rect.w, rect.h, UiScale));
}

void DESKTOP::Resize(int32_t width, int32_t height) {
    // Negative sizes clamp to 0; DesignRect is set too, so layout keeps the new size.
    Rect = DesignRect = RECT{0, 0, std::max(0, width), std::max(0, height)};
    Relayout();
}

void DESKTOP::OnEvent(EVENT& slot, COMPONENT* sender) {
    static const uint32_t kMenuClick = EventCrc("MenuClick");
    if (slot.crc == kMenuClick && sender) {
        // Example: Tag 1012 resizes the platform window and the desktop to 1440 by 1080; Tag 2003
        // sets scale 1.30.
        const int32_t id = sender->Tag;
        if (id >= 1010 && id <= 1014) {
            const auto& size = kScreenSizes[id - 1010];
            if (plat::System* system = plat::System::Current()) system->Resize(size.w, size.h, false);
            Resize(size.w, size.h);
            ScreenOptionId = id;
        } else if (id >= 2000 && id <= 2005) {
            SetScale(kGuiScales[id - 2000]);
            GuiOptionId = id;
        }
    }
    // Always passed on to FORM, including after a menu id was handled here.
    FORM::OnEvent(slot, sender);
}

}  // namespace qel
