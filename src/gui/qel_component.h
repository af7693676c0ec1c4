// The base of every window and control of the toolkit: ownership (the owner deletes it), the display
// tree (coordinates relative to the display parent), geometry with docking layout and clipping, the
// look, the flags, the order index (z-order among forms and Tab order), a name and 26 event slots.
//
// Coordinates: a point in a component's own coordinates lies on screen at that point plus the sum of
// Rect.x and Rect.y of the component and all its ancestors. Screen positions are never stored.
//
// Single-threaded (program thread). A component may be deleted from inside a message it is handling
// or from an event it fires: Proc and the child walks check, after every call out, that the
// components they still need are alive (WEAKREF), and stop quietly when they are not.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/core/qel_object.h"
#include "gui/qel_event.h"
#include "gui/qel_message.h"
#include "gui/qel_types.h"
#include "platform/render/shape_types.h"
#include "platform/system/clock.h"

namespace plat {
class Font;
class DrawableText;
class Renderer;
}  // namespace plat

namespace qel {

class COMPONENT : public OBJECT {
public:
    // Values of States.
    static constexpr int32_t STATE_HOVER = 0;    // the desktop considers the mouse over it
    static constexpr int32_t STATE_PRESSED = 1;  // the left button went down on it and is still held

    // Dock modes.
    static constexpr int32_t DOCK_NONE = 0;
    static constexpr int32_t DOCK_TOP = 1;
    static constexpr int32_t DOCK_BOTTOM = 2;
    static constexpr int32_t DOCK_LEFT = 3;
    static constexpr int32_t DOCK_RIGHT = 4;
    static constexpr int32_t DOCK_FILL = 5;

    // A reference that notices the deletion of its component: Get() returns null once the component is
    // gone. For dispatchers and anyone who keeps a component across calls that may delete it.
    class WEAKREF {
    public:
        WEAKREF() = default;
        explicit WEAKREF(const COMPONENT* c);
        COMPONENT* Get() const { return life_.expired() ? nullptr : p_; }
        bool Alive() const { return p_ != nullptr && !life_.expired(); }

    private:
        COMPONENT* p_ = nullptr;
        std::weak_ptr<const void> life_;
    };

    // Either pointer may be null. Appends the new component to owner->Owned and parent->Children (the
    // back, so it lies below the earlier children) and gives it the next order index among them.
    COMPONENT(COMPONENT* owner, COMPONENT* parent);
    // Unlinks from parent and owner, leaves the display children parentless, deletes every owned one.
    ~COMPONENT() override;

    // ---- Fields ----------------------------------------------------------------------------------
    COMPONENT* pOwner = nullptr;
    std::vector<COMPONENT*> Owned;  // creation order
    COMPONENT* pParent = nullptr;
    std::vector<COMPONENT*> Children;   // front = topmost: painted last, hit-tested and laid out first
    std::unique_ptr<plat::Font> pFont;  // created on first use by GetFont
    std::unique_ptr<plat::DrawableText> pText;  // caption text of controls that show one
    plat::Stopwatch Life{true};                 // animates the focus frame
    bool bFocus = false;
    bool bShown = true;
    bool bIsForm = false;
    plat::Stopwatch RepeatTimer;  // auto-repeat clock
    int32_t RepeatMs = 0;         // ms until the next auto-repeat
    RECT ClientRect;              // own coordinates, after insets and docked children
    RECT ClipRect;                // visible part of the own rectangle, own coordinates
    RECT FullClientRect;          // client area before docked children
    RECT DesignRect;              // requested rectangle (docked sizes come from it)
    std::set<int32_t> States;     // STATE_HOVER, STATE_PRESSED
    std::u32string Name;
    bool Visible = true;
    bool Enabled = true;
    RECT Rect;  // laid-out rectangle, relative to the display parent's top-left corner
    int32_t Border = 0;
    int32_t BorderWidth = 1;
    RGB BorderColor{10, 10, 10};
    int32_t FrameStyle = 1;  // 0 none, 1 flat, 2 sunken, 3 raised, 4 raised double, 5 sunken double
    int32_t BevelWidth = 1;
    TONES BevelColors{RGB{240, 240, 240}, RGB{230, 230, 230}, RGB{200, 200, 200}};
    int32_t Shadow = 0;
    int32_t ShadowBlur = 10;
    int32_t ShadowSpread = 1;
    uint32_t ShadowColor = 0x00000080u;     // packed 0xBBGGRRAA
    uint32_t HotShadowColor = 0x326E78FFu;  // packed 0xBBGGRRAA, while hovered
    TONES NormalColors{RGB{240, 240, 240}, RGB{230, 230, 230}, RGB{200, 200, 200}};
    TONES HoverColors{RGB{220, 230, 240}, RGB{200, 210, 220}, RGB{180, 190, 200}};
    TONES PressedColors{RGB{240, 220, 230}, RGB{220, 200, 210}, RGB{200, 180, 190}};
    int32_t Dock = DOCK_NONE;
    EDGES Margin;
    EDGES HitOutset;
    int32_t ClipMode = 3;  // 3 all ancestors, 2 the parent only, other values not clipped
    int32_t DragMode = 0;
    bool ParentFont = true;
    bool UserFlag = false;
    bool TabStop = false;
    uint32_t Order = 0;
    int32_t UserValue = 0;
    bool Focusable = false;
    bool AutoRepeat = false;
    std::array<EVENT, kEventSlots> Events;

    // ---- Virtual operations ----------------------------------------------------------------------
    // The font the component draws its text with: the parent's while ParentFont is set and there is a
    // parent, else its own (size 11, made on first use).
    virtual const plat::Font& GetFont();
    // Message procedure: runs the handler of the message type, then fires its event slot.
    virtual void Proc(const MESSAGE& msg);
    // Listener callback; `slot` is the sender's event record (read its crc), `sender` the component that
    // fired it.
    virtual void OnEvent(EVENT& slot, COMPONENT* sender);
    // Offers a shortcut code to the children, front first; true when one took it.
    virtual bool OnShortcut(uint32_t code);
    // Places this component inside the free rectangle `in` (parent coordinates); returns in `out` the free
    // rectangle left for the components after it. `out` and `in` may be the same object.
    virtual RECT& Layout(RECT& out, const RECT& in);
    // Lays the children out inside FullClientRect, front first; ClientRect becomes what they left free.
    virtual void LayoutChildren();
    // Clips `in` (own coordinates) by the ancestors' ClipRects as ClipMode says.
    virtual RECT& GetClipRect(RECT& out, const RECT& in);
    // Painting (qel_paint.cpp). They draw through plat::Renderer::Current() and do nothing without one.
    virtual void SetScissor();
    virtual void SetClientScissor();
    virtual void Paint();
    virtual void PaintFocus(const plat::RectF& rect);
    virtual void PaintClient(const plat::RectF& rect);

    // Message handlers: no arguments (details come from the desktop's input state); nothing here.
    virtual void OnFocusIn() {}
    virtual void OnFocusOut() {}
    virtual void OnButtonDown() {}
    virtual void OnMouseTick() {}
    virtual void OnButtonUp() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnClick() {}
    virtual void OnDoubleClick() {}
    virtual void OnWheelDown() {}
    virtual void OnWheelUp() {}
    virtual void OnWheelLeft() {}
    virtual void OnWheelRight() {}
    virtual void OnDragStart() {}
    virtual void OnDragEnd() {}
    virtual void OnDragOver() {}
    virtual void OnDrop() {}
    virtual void OnKeyDown() {}
    virtual void OnKeyUp() {}
    virtual void OnKeyExtra() {}
    virtual void OnKeyHeld() {}
    virtual void OnLayout() {}
    virtual void OnPopupOpen() {}
    virtual void OnPopupClose() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

    // Mode 0 this component only, 1 it and its direct children, 2 the whole subtree.
    virtual void SetShown(bool flag, int32_t mode);
    virtual void SetVisible(bool flag, int32_t mode);
    // This component and its whole subtree.
    virtual void SetEnabled(bool flag);
    // Sets the order index; siblings that shared an index from the old one upwards are spread apart.
    virtual void SetOrder(uint32_t value);

    // Property accessors: each reads or writes its field and nothing else.
    virtual void SetName(const std::u32string& v) { Name = v; }
    virtual const std::u32string& GetName() const { return Name; }
    virtual const bool& IsVisible() const { return Visible; }
    virtual const bool& IsEnabled() const { return Enabled; }
    virtual const RECT& GetRect() const { return Rect; }
    virtual void SetBorder(const int32_t& v) { Border = v; }
    virtual const int32_t& GetBorder() const { return Border; }
    virtual void SetBorderWidth(const int32_t& v) { BorderWidth = v; }
    virtual const int32_t& GetBorderWidth() const { return BorderWidth; }
    virtual void SetBorderColor(const RGB& v) { BorderColor = v; }
    virtual const RGB& GetBorderColor() const { return BorderColor; }
    virtual void SetFrameStyle(const int32_t& v) { FrameStyle = v; }
    virtual const int32_t& GetFrameStyle() const { return FrameStyle; }
    virtual void SetBevelWidth(const int32_t& v) { BevelWidth = v; }
    virtual const int32_t& GetBevelWidth() const { return BevelWidth; }
    virtual void SetBevelColors(const TONES& v) { BevelColors = v; }
    virtual const TONES& GetBevelColors() const { return BevelColors; }
    virtual void SetShadow(const int32_t& v) { Shadow = v; }
    virtual const int32_t& GetShadow() const { return Shadow; }
    virtual void SetShadowBlur(const int32_t& v) { ShadowBlur = v; }
    virtual const int32_t& GetShadowBlur() const { return ShadowBlur; }
    virtual void SetShadowSpread(const int32_t& v) { ShadowSpread = v; }
    virtual const int32_t& GetShadowSpread() const { return ShadowSpread; }
    virtual void SetShadowColor(const uint32_t& v) { ShadowColor = v; }
    virtual const uint32_t& GetShadowColor() const { return ShadowColor; }
    virtual void SetHotShadowColor(const uint32_t& v) { HotShadowColor = v; }
    virtual const uint32_t& GetHotShadowColor() const { return HotShadowColor; }
    virtual void SetNormalColors(const TONES& v) { NormalColors = v; }
    virtual const TONES& GetNormalColors() const { return NormalColors; }
    virtual void SetHoverColors(const TONES& v) { HoverColors = v; }
    virtual const TONES& GetHoverColors() const { return HoverColors; }
    virtual void SetPressedColors(const TONES& v) { PressedColors = v; }
    virtual const TONES& GetPressedColors() const { return PressedColors; }
    virtual void SetDock(const int32_t& v) { Dock = v; }
    virtual const int32_t& GetDock() const { return Dock; }
    virtual void SetMargin(const EDGES& v) { Margin = v; }
    virtual const EDGES& GetMargin() const { return Margin; }
    virtual void SetHitOutset(const EDGES& v) { HitOutset = v; }
    virtual const EDGES& GetHitOutset() const { return HitOutset; }
    virtual void SetClipMode(const int32_t& v) { ClipMode = v; }
    virtual const int32_t& GetClipMode() const { return ClipMode; }
    virtual void SetDragMode(const int32_t& v) { DragMode = v; }
    virtual const int32_t& GetDragMode() const { return DragMode; }
    virtual void SetParentFont(const bool& v) { ParentFont = v; }
    virtual const bool& GetParentFont() const { return ParentFont; }
    virtual void SetUserFlag(const bool& v) { UserFlag = v; }
    virtual const bool& GetUserFlag() const { return UserFlag; }
    virtual void SetTabStop(const bool& v) { TabStop = v; }
    virtual const bool& GetTabStop() const { return TabStop; }
    virtual const uint32_t& GetOrder() const { return Order; }
    virtual void SetUserValue(const int32_t& v) { UserValue = v; }
    virtual const int32_t& GetUserValue() const { return UserValue; }
    virtual void SetFocusable(const bool& v) { Focusable = v; }
    virtual const bool& IsFocusable() const { return Focusable; }
    virtual void SetAutoRepeat(const bool& v) { AutoRepeat = v; }
    virtual const bool& GetAutoRepeat() const { return AutoRepeat; }

    // Hooks for the classes built on this one, so that key routing, the focus frame and the scissors
    // work before and without those classes: a form (bIsForm) returns its window state and whether it is
    // the desktop's active form; the root of a painted tree (the desktop) returns its GUI scale, which
    // the scissors are multiplied by.
    virtual int32_t FormWindowState() const { return 0; }
    virtual bool FormIsActive() const { return false; }
    virtual double GuiScale() const { return 1.0; }

    // ---- Non-virtual operations ------------------------------------------------------------------
    // Makes `child` a display child, at the front (topmost); ownership does not change. Nothing when
    // child is null, this component, or one of its ancestors (that would make the tree a loop).
    void AddChild(COMPONENT* child);
    // True when c is root or lies anywhere in root's display subtree; false when either is null.
    static bool IsDescendant(const COMPONENT* root, const COMPONENT* c);
    // Sets bFocus; with `recursive` also on every display descendant.
    void SetFocusFlag(bool flag, bool recursive);
    // Appends the Tab-reachable descendants in Tab order (depth first, a component before its own).
    void CollectTabOrder(std::vector<COMPONENT*>& list);

    // Fires event slot `slot` (0-25) with this component as sender; nothing for another slot number.
    void FireEvent(int32_t slot);
    // Binds slot `slot` (0-25) to listener under `name`; nothing for another slot number.
    void BindEvent(int32_t slot, COMPONENT* listener, std::string_view name);

    bool HasState(int32_t s) const { return States.count(s) != 0; }

    // Screen position of the own top-left corner (sum of Rect.x / Rect.y up the parent chain).
    POINT ScreenOrigin() const;
    // The nearest form with window state other than 3 among the ancestors (includeSelf: the component
    // too), or null.
    COMPONENT* FindForm(bool includeSelf) const;
    // The root of the display tree (the desktop when the component is on it).
    COMPONENT* Root() const;

    // Expires when the component is deleted (WEAKREF and bound event slots watch it).
    std::weak_ptr<const void> LifeToken() const { return life_; }

    // Runs Life and RepeatTimer on `clock` (tests); Life restarts, RepeatTimer stops. The clock must
    // outlive the component.
    void UseClock(const plat::Clock& clock);

private:
    friend class WEAKREF;
    // Children that are still this component's children and alive when visited; stops when this
    // component is deleted by the callback.
    template <class Fn>
    void ForEachChild(Fn&& fn);

    void RunKeyMessage(void (COMPONENT::*handler)(), int32_t slot);

    std::shared_ptr<const char> life_ = std::make_shared<const char>('\0');
};

template <class Fn>
void COMPONENT::ForEachChild(Fn&& fn) {
    const WEAKREF self(this);
    std::vector<WEAKREF> snapshot;
    snapshot.reserve(Children.size());
    for (COMPONENT* c : Children) snapshot.emplace_back(c);
    for (const WEAKREF& ref : snapshot) {
        if (!self.Alive()) return;
        COMPONENT* c = ref.Get();
        if (c && c->pParent == this) fn(c);
    }
}

}  // namespace qel
