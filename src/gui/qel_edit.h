// The single-line edit field: a component that owns a TEXTEDIT, runs it from its paint operation while
// it is shown, and keeps an optional numeric value (integer or two-decimal float, with minimum, maximum
// and step) in step with the text. It tells its listener when editing ended with a change (finish),
// without one (leave), and when the text changed by typing or a step (change).
//
// Input: the field takes keys, typed text, the clipboard and the input method inside Paint while it
// has the focus (bFocused, set by focus-in and cleared by focus-out messages); Enter, Escape, Up and
// Down arrive as key messages (OnKeyDown) and the wheel as wheel messages, both from the desktop.
//
// Users set IntValue / FloatValue / bReadOnly directly and then call SyncValue(false), which clamps the
// value and writes the text. Listeners of the three events may delete the field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/qel_component.h"
#include "gui/qel_event.h"
#include "gui/qel_text_edit.h"

namespace qel {

class EDIT : public COMPONENT {
public:
    // Value modes.
    static constexpr int32_t MODE_TEXT = 0;
    static constexpr int32_t MODE_INT = 1;
    static constexpr int32_t MODE_FLOAT = 2;

    // Border 1, TabStop, Focusable; the model made with the field's font (the parent's while ParentFont
    // is set), single-line, its timers on the desktop's clock when there is a desktop.
    EDIT(COMPONENT* owner, COMPONENT* parent);
    ~EDIT() override;

    // ---- Fields ----------------------------------------------------------------------------------
    std::unique_ptr<TEXTEDIT> pModel;
    bool bChanged = false;   // the text or value changed since editing last ended
    bool bFocused = false;   // the field has the focus
    std::u32string Text;     // kept equal to the model's text
    bool bReadOnly = false;  // stepping is refused
    int32_t ValueMode = MODE_TEXT;
    // Integer mode. No clamping while IntMin and IntMax are both 0.
    int32_t IntMax = 0, IntMin = 0, IntStep = 1, IntValue = 0;
    // Float mode. No clamping while FloatMin and FloatMax are both 0.
    float FloatMax = 0.0f, FloatMin = 0.0f, FloatStep = 1.0f, FloatValue = 0.0f;
    // Editing ended with a change (Enter or leaving the field); users bind it as "EditFinish".
    EVENT FinishEvent;
    // The text changed by typing, or the value by a step.
    EVENT ChangeEvent;
    // Editing ended without a change (Enter, Escape or leaving the field).
    EVENT LeaveEvent;

    // ---- Virtual operations ----------------------------------------------------------------------
    virtual const std::u32string& GetText() const { return Text; }
    virtual const bool& IsReadOnly() const { return bReadOnly; }
    virtual void SetValueMode(const int32_t& v) { ValueMode = v; }
    virtual const int32_t& GetValueMode() const { return ValueMode; }
    virtual void SetIntMax(const int32_t& v) { IntMax = v; }
    virtual const int32_t& GetIntMax() const { return IntMax; }
    virtual void SetIntMin(const int32_t& v) { IntMin = v; }
    virtual const int32_t& GetIntMin() const { return IntMin; }
    virtual void SetIntStep(const int32_t& v) { IntStep = v; }
    virtual const int32_t& GetIntStep() const { return IntStep; }
    virtual const int32_t& GetIntValue() const { return IntValue; }
    virtual void SetFloatMax(const float& v) { FloatMax = v; }
    virtual const float& GetFloatMax() const { return FloatMax; }
    virtual void SetFloatMin(const float& v) { FloatMin = v; }
    virtual const float& GetFloatMin() const { return FloatMin; }
    virtual void SetFloatStep(const float& v) { FloatStep = v; }
    virtual const float& GetFloatStep() const { return FloatStep; }
    virtual const float& GetFloatValue() const { return FloatValue; }

    // Frame, then one model update (firing the change event when the text changed), the text and the
    // focus frame.
    void Paint() override;
    // Selects the whole text and shows the focused colours.
    void OnFocusIn() override;
    // Syncs the value from the text, then fires finish (after a change) or leave.
    void OnFocusOut() override;
    void OnWheelDown() override;  // StepDown
    void OnWheelUp() override;    // StepUp
    // Enter: sync from the text, finish or leave. Escape: sync, leave. Up / Down: step.
    void OnKeyDown() override;

    // ---- Operations ------------------------------------------------------------------------------
    // Text and model text; the cursor stays, clamped; no selection.
    void SetText(const std::u32string& text);
    // Brings value and text into step. With fromText the value is read from the text first (full-width
    // digits count as digits; a text without a number keeps the value). The value is then clamped to
    // [min, max] unless both are 0, and the text rewritten from it (floats with two decimals). Nothing
    // in text mode.
    void SyncValue(bool fromText);
    // Adds (StepDown: subtracts) the step to the value, saturating at the type's limits, marks the field
    // changed, fires the change event and writes the text. Nothing when read-only; in text mode only
    // the sync.
    void StepUp();
    void StepDown();

    // Runs the component's and the model's timers on `clock` (tests).
    void UseClock(const plat::Clock& clock);

private:
    void Step(int sign);
    // Fires finish after a change (clearing bChanged), else leave.
    void EndEditing();
};

}  // namespace qel
