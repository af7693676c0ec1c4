// The edit field: painting with the model's input step, value modes, steps and the end of editing.
#include "gui/qel_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/qel_desktop.h"
#include "gui/qel_gui_mouse.h"
#include "gui/qel_paint.h"
#include "gui/qel_text.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"

namespace qel {

namespace {

// Digits typed through a Japanese input method arrive full width (U+FF10..U+FF19).
std::u32string WithAsciiDigits(std::u32string_view text) {
    // Each full-width digit is shifted to its ASCII digit by offset, e.g. U+FF13 becomes '3';
    // every other character is kept.
    std::u32string out(text);
    for (char32_t& c : out)
        if (c >= U'\uFF10' && c <= U'\uFF19') c = U'0' + (c - U'\uFF10');
    return out;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Whether the text starts (after white space and a sign) with a number at all; a field keeps its value
// when it does not.
bool HasNumber(std::u32string_view text, bool allowFraction) {
    size_t i = 0;
    while (i < text.size() && (text[i] == U' ' || (text[i] >= U'\t' && text[i] <= U'\r'))) ++i;
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) ++i;
    if (i < text.size() && IsDigit(text[i])) return true;
    // With fractions allowed, a dot followed by a digit also counts, so "-.5" is a number but "-."
    // is not.
    return allowFraction && i + 1 < text.size() && text[i] == U'.' && IsDigit(text[i + 1]);
}

std::u32string Decimal(int32_t v) {
    // std::to_string yields only ASCII digits and '-', so widening each byte to char32_t is exact.
    const std::string s = std::to_string(v);
    return std::u32string(s.begin(), s.end());
}

}  // namespace

EDIT::EDIT(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("EDIT");
    Border = 1;
    TabStop = true;
    Focusable = true;
    pModel = std::make_unique<TEXTEDIT>(GetFont());
    pModel->bMultiLine = false;
    // Key repeat and double clicks keep time with the desktop (a test's desktop runs on a fake clock).
    if (pDesktop) pModel->UseClock(pDesktop->Clock());
}

EDIT::~EDIT() = default;

void EDIT::UseClock(const plat::Clock& clock) {
    COMPONENT::UseClock(clock);
    pModel->UseClock(clock);
}

void EDIT::Paint() {
    // A hidden or empty field neither draws nor runs the model's input step, so it fires no
    // ChangeEvent.
    if (!bShown || !Visible || Rect.w <= 0 || Rect.h <= 0) return;
    const WEAKREF self(this);
    COMPONENT::Paint();

    const POINT o = ScreenOrigin();
    TEXTEDIT& m = *pModel;
    // The model works in screen coordinates: the clip rectangle is shifted by the same origin as
    // the area.
    m.Area = RECT{o.x, o.y, Rect.w, Rect.h};
    m.ClipArea = RECT{o.x + ClipRect.x, o.y + ClipRect.y, ClipRect.w, ClipRect.h};
    m.bClipAreaSet = true;
    m.GuiScale = Root()->GuiScale();
    m.MousePos = GuiMousePos();
    // Update reports edited text; any ChangeEvent handler may delete the field, so Draw is skipped
    // once it is gone.
    if (m.Update(bFocused, HasState(STATE_PRESSED))) {
        Text = m.Text;
        bChanged = true;
        ChangeEvent.Fire(this);
        if (!self.Alive()) return;
    }
    m.Draw();

    const plat::RectF r = ScreenRectF(*this);
    // The focus frame is inset one pixel on every side.
    PaintFocus(plat::RectF(r.x + 1, r.y + 1, r.w - 2, r.h - 2));
}

void EDIT::SetText(const std::u32string& text) {
    Text = text;
    pModel->SetText(text);
    // One model step with focus off takes in the new text; its result is ignored, so setting text
    // fires no ChangeEvent.
    pModel->Update(false, HasState(STATE_PRESSED));
}

void EDIT::SyncValue(bool fromText) {
    if (ValueMode == MODE_INT) {
        const std::u32string digits = WithAsciiDigits(Text);
        // Text that does not start with a number keeps the old value, and the text below is
        // rewritten from it: "abc" reverts.
        if (fromText && HasNumber(digits, false)) IntValue = TextToInt(digits);
        // Both bounds zero means no range; otherwise max is applied before min, so with IntMin
        // above IntMax the value ends at IntMin.
        if (IntMin != 0 || IntMax != 0) {
            if (IntValue > IntMax) IntValue = IntMax;
            if (IntValue < IntMin) IntValue = IntMin;
        }
        SetText(Decimal(IntValue));
    } else if (ValueMode == MODE_FLOAT) {
        const std::u32string digits = WithAsciiDigits(Text);
        if (fromText && HasNumber(digits, true)) FloatValue = TextToFloat(digits);
        if (FloatMin != 0.0f || FloatMax != 0.0f) {
            if (FloatValue > FloatMax) FloatValue = FloatMax;
            if (FloatValue < FloatMin) FloatValue = FloatMin;
        }
        SetText(FloatToText(FloatValue));
    }
}

void EDIT::Step(int sign) {
    if (bReadOnly) return;
    if (ValueMode == MODE_INT) {
        // The sum is taken in 64 bits and saturated: 2147483647 stepped by 1 stays 2147483647.
        const int64_t v = int64_t(IntValue) + int64_t(sign) * int64_t(IntStep);
        IntValue = int32_t(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    } else if (ValueMode == MODE_FLOAT) {
        const float v = FloatValue + float(sign) * FloatStep;
        constexpr float kMax = std::numeric_limits<float>::max();
        // A NaN result leaves the value unchanged; an infinite one is clamped to the largest
        // finite float.
        if (!std::isnan(v)) FloatValue = std::clamp(v, -kMax, kMax);
    }
    // Handlers see the stepped value before SyncValue applies the range and rewrites the text.
    if (ValueMode == MODE_INT || ValueMode == MODE_FLOAT) {
        const WEAKREF self(this);
        bChanged = true;
        ChangeEvent.Fire(this);
        if (!self.Alive()) return;
    }
    SyncValue(false);
}

void EDIT::StepUp() {
    Step(1);
}

void EDIT::StepDown() {
    Step(-1);
}

void EDIT::EndEditing() {
    // FinishEvent only when something changed since the last end of editing; LeaveEvent otherwise.
    if (bChanged) {
        bChanged = false;
        FinishEvent.Fire(this);
    } else {
        LeaveEvent.Fire(this);
    }
}

void EDIT::OnFocusIn() {
    bFocused = true;
    pModel->SelectAll();
    pModel->bFocusShown = true;
}

void EDIT::OnFocusOut() {
    // Leaving the field commits its text to the value before editing ends.
    SyncValue(true);
    bFocused = false;
    pModel->bFocusShown = false;
    EndEditing();
}

void EDIT::OnWheelDown() {
    StepDown();
}

void EDIT::OnWheelUp() {
    StepUp();
}

void EDIT::OnKeyDown() {
    const plat::InputState& in = plat::Input();
    const WEAKREF self(this);
    if (in.WentDown(plat::vk::kReturn)) {
        SyncValue(true);
        EndEditing();
        if (!self.Alive()) return;
    }
    // Escape also commits the text but clears bChanged, so only LeaveEvent fires, never
    // FinishEvent.
    if (in.WentDown(plat::vk::kEscape)) {
        SyncValue(true);
        bChanged = false;
        LeaveEvent.Fire(this);
        if (!self.Alive()) return;
    }
    if (in.WentDown(plat::vk::kUp)) {
        StepUp();
        if (!self.Alive()) return;
    }
    if (in.WentDown(plat::vk::kDown)) StepDown();
}

}  // namespace qel
