// The scroll bar: an integer Value between Min and Max shown as a rounded thumb on a track between two
// arrow buttons. The arrows step the value (auto-repeating while held), a press on the track jumps to
// the pressed fraction, and the thumb drags. Every change of Value by the bar fires event slot 3
// (EV_SCROLL_CHANGE) with the bar as sender; bind it with BindEvent(EV_SCROLL_CHANGE, listener,
// "ScrollChange").
//
// Min, Max, Page, Step and Value are written directly by the user of the bar (or through the getters,
// which return references). Max < Min counts as an empty range. Thumb arithmetic is 64-bit, so any
// int32 range works.
#pragma once

#include <cstdint>

#include "gui/qel_component.h"
#include "gui/qel_weak.h"

namespace qel {

class BUTTON;

inline constexpr int32_t EV_SCROLL_CHANGE = EV_USER_3;

class SCROLL : public COMPONENT {
public:
    static constexpr int32_t HORIZONTAL = 0;
    static constexpr int32_t VERTICAL = 1;

    // Owner and display parent as for any component; the arrows are owned by the same owner.
    SCROLL(COMPONENT* owner, COMPONENT* parent);
    ~SCROLL() override;

    WEAK<BUTTON> pDecButton;  // Tag 0
    WEAK<BUTTON> pIncButton;  // Tag 1
    bool bDragging = false;
    bool bThumbHover = false;  // kept true while dragging
    int32_t DragStartValue = 0;
    int32_t Orientation = HORIZONTAL;  // other values: arrows unchanged, thumb 10 long at offset 0
    int32_t Extra = 0;                 // free for the user
    int32_t Min = 0;
    int32_t Max = 50;
    int32_t Page = 10;  // visible amount; sets the thumb length
    int32_t Step = 1;   // one arrow step
    int32_t Value = 0;  // not kept inside [Min, Max] between operations; the thumb clamps it

    virtual int32_t& GetOrientation() { return Orientation; }
    virtual void SetExtra(const int32_t& v) { Extra = v; }
    virtual int32_t& GetExtra() { return Extra; }
    virtual int32_t& GetMin() { return Min; }
    virtual int32_t& GetMax() { return Max; }
    virtual int32_t& GetPage() { return Page; }
    virtual int32_t& GetStep() { return Step; }
    virtual int32_t& GetValue() { return Value; }

    // "ArrowClick" from the arrows: one Step down (Tag 0) or up.
    void OnEvent(EVENT& slot, COMPONENT* sender) override;
    void Paint() override;
    void OnButtonDown() override;
    void OnMouseTick() override;
    void OnButtonUp() override;
    void OnMouseLeave() override;

    // 0 horizontal: arrows docked left and right; 1 vertical: top and bottom.
    void SetOrientation(int32_t o);

    // Geometry of the thumb on the track (ClientRect after layout), for a given page and value.
    int32_t TrackLength() const;
    int32_t ThumbSize(int32_t page) const;
    int32_t ThumbOffset(int32_t value) const;
    // The thumb in the bar's own coordinates.
    RECT ThumbRect() const;

private:
    // Value = v limited to [Min, Max] (Min for an empty range); fires slot 3 when it changed.
    void SetValueAndNotify(int64_t v);
};

}  // namespace qel
