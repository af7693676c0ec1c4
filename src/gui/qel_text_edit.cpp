// The text-edit model: layout, hit test, the per-frame input step and drawing.
#include "gui/qel_text_edit.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "gui/qel_paint.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"
#include "platform/system/clipboard.h"

namespace qel {

namespace {

namespace vk = plat::vk;

// Key repeat: the first repeat after a key has been held this long, then one per interval.
constexpr double kRepeatDelaySeconds = 0.13;
// Milliseconds between repeats once the delay has passed. Fires compares RepeatTimer with this,
// and callers restart that timer each time they act.
constexpr int64_t kRepeatIntervalMs = 40;
// A second press in the area within this many milliseconds of the previous press selects all.
constexpr int64_t kDoubleClickMs = 300;
// For this long after a double click, holding the button does not drag, so the select-all
// survives.
constexpr int64_t kDoubleClickGuardMs = 200;
// Lines whose top lies this far outside the area are not drawn.
constexpr int32_t kDrawSlack = 8;

// Half-open containment computed in 64 bits, so x + w cannot overflow.
bool Contains(const RECT& r, POINT p) {
    return int64_t(p.x) >= r.x && int64_t(p.x) < int64_t(r.x) + r.w && int64_t(p.y) >= r.y &&
           int64_t(p.y) < int64_t(r.y) + r.h;
}

// Intersection of two rectangles; an empty one has zero size.
RECT Intersect(const RECT& a, const RECT& b) {
    // The arithmetic is done in 64 bits and clamped back. Rectangles that do not overlap give
    // width or height 0.
    const int64_t x0 = std::max<int64_t>(a.x, b.x), y0 = std::max<int64_t>(a.y, b.y);
    const int64_t x1 = std::min<int64_t>(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
    const int64_t y1 = std::min<int64_t>(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
    return RECT{Clamp32(x0), Clamp32(y0), Clamp32(std::max<int64_t>(0, x1 - x0)),
                Clamp32(std::max<int64_t>(0, y1 - y0))};
}

plat::ColorF Rgb(float r, float g, float b) {
    return plat::ColorF(r, g, b, 1.0f);
}

plat::ColorF Grey(int v) {
    return ToColorF(RGB{uint8_t(v), uint8_t(v), uint8_t(v)});
}

// The clipboard text as typed text would arrive: a Windows line end counts once, a lone carriage
// return as a line end, so the typed-text rules see each line break once.
std::u32string AsTypedText(const std::u32string& text) {
    // For example, "a\r\nb\rc" becomes "a\nb\nc".
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
        out.push_back(text[i] == U'\r' ? U'\n' : text[i]);
    }
    return out;
}

// C0 and C1 control characters and DEL. ClipboardText drops these; line feeds are handled before
// this test.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

// Layout runs at construction, so Cells and Glyphs hold the end entry even while the text is
// empty.
TEXTEDIT::TEXTEDIT(const plat::Font& font) : pFont(font) {
    Layout();
}

// Length is capped at the int32 maximum so that all int32 index arithmetic stays in range.
int32_t TEXTEDIT::Length() const {
    return Clamp32(int64_t(std::min<size_t>(Text.size(), size_t(std::numeric_limits<int32_t>::max()))));
}

int32_t TEXTEDIT::FontHeight() const {
    return std::max(0, pFont.Height());
}

// Replaces all three timers with stopwatches that read the given clock.
void TEXTEDIT::UseClock(const plat::Clock& clock) {
    RepeatTimer = plat::Stopwatch(true, clock);
    ClickTimer = plat::Stopwatch(true, clock);
    GuardTimer = plat::Stopwatch(true, clock);
}

// Keeps every index in [0, Length] and the selection inside the text. It is called after edits
// because erasing text can leave indices past the end.
void TEXTEDIT::ClampIndices() {
    const int32_t n = Length();
    Cursor = std::clamp(Cursor, 0, n);
    PrevCursor = std::clamp(PrevCursor, 0, n);
    DragAnchor = std::clamp(DragAnchor, 0, n);
    SelStart = std::clamp(SelStart, 0, n);
    // SelLength is clamped against the already clamped SelStart, so SelStart + SelLength ≤ n.
    SelLength = std::clamp(SelLength, 0, n - SelStart);
}

void TEXTEDIT::SetText(std::u32string_view text) {
    Text.assign(text);
    Layout();
    SelStart = SelLength = 0;
    // The cursor stays where it was if the new text is long enough; otherwise it moves to the end.
    Cursor = PrevCursor = std::clamp(Cursor, 0, Length());
}

void TEXTEDIT::SelectAll() {
    SelStart = 0;
    SelLength = Length();
    Cursor = PrevCursor = Length();
}

// Builds one cell per character in text coordinates, at scroll 0. A line feed ends its line, and
// the next character starts at x 0, one font height lower. LineStarts[k] is the index of line k's
// first character. An extra end cell with kEndGlyph marks the place after the last character, so
// Cells always has Text.size() + 1 entries.
void TEXTEDIT::Layout() {
    const int32_t h = FontHeight();
    Glyphs = pFont.GetGlyphs(Text);
    Glyphs.resize(Text.size());  // an empty font gives none: keep one per character
    Cells.clear();
    Cells.reserve(Text.size() + 1);
    LineStarts.assign(1, 0);
    int64_t penX = 0, penY = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const int32_t advance = Clamp32(int64_t(std::max(0.0f, Glyphs[i].advance)));
        // For example, with font height 16, text "ab\nc" and advances of 8: a is at (0,0), b at
        // (8,0), the line feed at (16,0), c at (0,16), and the end cell at (8,16). LineStarts is
        // {0, 3}.
        Cells.push_back(RECT{Clamp32(penX), Clamp32(penY), advance, h});
        penX += advance;
        if (Text[i] == U'\n') {
            penX = 0;
            penY += h;
            LineStarts.push_back(Clamp32(int64_t(i) + 1));
        }
    }
    // With no text, the end cell sits at the origin and is kWideCell wide, so a click on the first
    // line finds index 0.
    RECT end{0, 0, kWideCell, h};
    if (!Cells.empty()) {
        const RECT& last = Cells.back();
        end.x = Clamp32(int64_t(last.x) + last.w);
        end.y = last.y;
    }
    Cells.push_back(end);
    plat::Glyph endGlyph;
    endGlyph.codePoint = kEndGlyph;
    Glyphs.push_back(endGlyph);
}

// Cells are tested in order. Line feeds and the end cell are widened to kWideCell, so a click
// right of a line's text lands on its line feed (the cursor before the break) or, on the last
// line, on the end. Returns -1 when no cell holds the point, for example below the last line.
int32_t TEXTEDIT::HitGlyph(POINT p) const {
    for (size_t i = 0; i < Cells.size(); ++i) {
        RECT c = Cells[i];
        const bool lineFeed = i < Text.size() && Text[i] == U'\n';
        if (lineFeed || i + 1 == Cells.size()) c.w = kWideCell;
        if (Contains(c, p)) return Clamp32(int64_t(i));
    }
    return -1;
}

// Both start and length are clamped, so any arguments erase only text that exists.
void TEXTEDIT::RemoveRange(int32_t start, int32_t length) {
    const int32_t n = Length();
    start = std::clamp(start, 0, n);
    length = std::clamp(length, 0, n - start);
    Text.erase(size_t(start), size_t(length));
}

// With a selection, this erases it and moves the cursor to where it began. Without one, it erases
// the character after the cursor, as the Delete key does.
void TEXTEDIT::DeleteSelection() {
    ClampIndices();
    if (SelLength > 0) {
        RemoveRange(SelStart, SelLength);
        Cursor = SelStart;
        SelLength = 0;
    } else if (Cursor < Length()) {
        RemoveRange(Cursor, 1);
    }
    ClampIndices();
}

// The cursor ends after the inserted text. Layout is not redone here; Update lays out again at
// step 6 when the text changed.
void TEXTEDIT::InsertAtCursor(std::u32string_view text) {
    Cursor = std::clamp(Cursor, 0, Length());
    Text.insert(size_t(Cursor), text);
    Cursor = Clamp32(int64_t(Cursor) + int64_t(text.size()));
}

// Returns false only when the platform gives no clipboard text. Line breaks are kept only in
// multi-line fields, other control characters are dropped, and at most kMaxPasteLength characters
// are kept.
bool TEXTEDIT::ClipboardText(std::u32string& out) const {
    std::u32string raw;
    out.clear();
    if (!plat::GetClipboardText(raw)) return false;
    for (char32_t c : AsTypedText(raw)) {
        if (int64_t(out.size()) >= kMaxPasteLength) break;
        if (c == U'\n') {
            if (bMultiLine) out.push_back(c);
        } else if (!IsControl(c)) {
            out.push_back(c);
        }
    }
    return true;
}

// Returns false for an empty selection or when the clipboard write fails.
bool TEXTEDIT::CopySelection() const {
    const int32_t n = Length();
    const int32_t s = std::clamp(SelStart, 0, n);
    const int32_t len = std::clamp(SelLength, 0, n - s);
    if (len <= 0) return false;
    return plat::SetClipboardText(std::u32string_view(Text).substr(size_t(s), size_t(len)));
}

// A key fires on the frame it goes down. After it has been held longer than kRepeatDelaySeconds,
// it fires whenever RepeatTimer shows more than kRepeatIntervalMs since its last restart. A turned
// wheel fires the key as well.
bool TEXTEDIT::Fires(int key, bool wheelTurned) const {
    const plat::InputState& in = plat::Input();
    if (in.WentDown(key)) return true;
    if (in.HeldSeconds(key) > kRepeatDelaySeconds && RepeatTimer.ElapsedMillis() > kRepeatIntervalMs)
        return true;
    return wheelTurned;
}

// Walks the text up to the index. column counts characters since the last line feed, line counts
// line feeds, and x sums the cell widths on the current line. The cost grows with the index.
void TEXTEDIT::PositionOf(int32_t index, int32_t& column, int32_t& line, int32_t& x) const {
    index = std::clamp(index, 0, Length());
    int64_t col = 0, ln = 0, px = 0;
    for (int32_t i = 0; i < index; ++i) {
        if (Text[size_t(i)] == U'\n') {
            col = 0;
            px = 0;
            ++ln;
        } else {
            ++col;
            if (size_t(i) < Cells.size()) px += Cells[size_t(i)].w;
        }
    }
    column = Clamp32(col);
    line = Clamp32(ln);
    x = Clamp32(px);
}

// Runs one frame of input in the numbered steps below and returns true when the text changed.
// pressedHere keeps the mouse with the field while the button stays down, even outside Area.
bool TEXTEDIT::Update(bool active, bool pressedHere) {
    plat::InputState& in = plat::Input();
    // OldText is the text at the start of the frame. Steps 5, 6 and 9 and the return value compare
    // against it.
    OldText = Text;
    bActive = active;
    Composition.clear();
    for (char32_t c : in.Composition())
        if (c != U'\n') Composition.push_back(c);
    bComposing = !Composition.empty();
    ClampIndices();

    if (active) {
        // 1. Arrows (with repeat and the wheels), Home, End, modifiers.
        bLeft = Fires(vk::kLeft, in.WheelH() < 0);
        bRight = Fires(vk::kRight, in.WheelH() > 0);
        bUp = Fires(vk::kUp, in.Wheel() < 0);
        bDown = Fires(vk::kDown, in.Wheel() > 0);
        bHome = in.WentDown(vk::kHome);
        bEnd = in.WentDown(vk::kEnd);
        bShift = in.IsHeld(vk::kShift);
        bCtrl = in.IsHeld(vk::kControl);

        // 2. The mouse belongs to this field while pressed on it or over its area.
        bMouseHeld = in.IsHeld(vk::kLButton) && (pressedHere || Contains(Area, MousePos));

        // 3. Editing keys, clipboard and mouse selection, unless the input method is composing.
        if (!bComposing) {
            // Right after a double click the held button is ignored, so the select-all is not
            // replaced by a drag selection.
            if (GuardTimer.ElapsedMillis() < kDoubleClickGuardMs) bMouseHeld = false;
            // Restarting the timer on movement times the next repeat from this frame.
            if (bLeft || bRight || bUp || bDown) RepeatTimer.Restart();
            if (in.WentDown(vk::kLButton) && Contains(Area, MousePos)) {
                // The time is measured from the previous press in the area. A double click
                // restarts the timer, so a third quick press selects all again.
                if (ClickTimer.ElapsedMillis() < kDoubleClickMs) {
                    SelectAll();
                    ClickTimer.Restart();
                    GuardTimer.Restart();
                    bMouseHeld = bDragging = false;
                } else {
                    ClickTimer.Restart();
                }
            }
            if (bEditable) {
                if (Fires(vk::kDelete, false)) {
                    RepeatTimer.Restart();
                    DeleteSelection();
                }
                if (Fires(vk::kBack, false)) {
                    RepeatTimer.Restart();
                    if (SelLength > 0) {
                        DeleteSelection();
                    } else if (Cursor > 0) {
                        // Nothing before the first character: the cursor is checked before removing.
                        RemoveRange(Cursor - 1, 1);
                        --Cursor;
                    }
                }
                // Cut erases the selection only when the copy succeeded.
                if (bCtrl && in.WentDown('X') && SelLength > 0 && CopySelection()) DeleteSelection();
                if (bCtrl && in.WentDown('V')) {
                    std::u32string paste;
                    if (ClipboardText(paste)) {
                        // Paste replaces a selection. DeleteSelection erases it and moves the
                        // cursor to its start, and the filtered text goes in there.
                        if (SelLength > 0) DeleteSelection();
                        InsertAtCursor(paste);
                    }
                }
            }
            if (bCtrl && in.WentDown('A')) SelectAll();
            if (bCtrl && in.WentDown('C')) CopySelection();
            ClampIndices();

            // MousePoint is the mouse in text coordinates: the area origin is removed and the
            // scroll added. Single-line fields fix y at 1, so any height hits the first line.
            MousePoint = POINT{Clamp32(int64_t(ScrollX) - Area.x + MousePos.x),
                               Clamp32(int64_t(ScrollY) - Area.y + MousePos.y)};
            if (!bMultiLine) MousePoint.y = 1;
            if (bMouseHeld) {
                HitIndex = HitGlyph(MousePoint);
                // Edits earlier in this frame can leave Cells longer than the text until step 6,
                // so indices past the text are dropped.
                if (HitIndex > Length()) HitIndex = -1;  // cells older than the text
                // The first held frame anchors the drag at the hit index. Later frames select
                // between the anchor and the hit, in either direction. For example, anchor 5 and
                // hit 2 give SelStart 2, SelLength 3 and cursor 2.
                if (!bDragging) {
                    bDragging = true;
                    if (HitIndex != -1) {
                        DragAnchor = Cursor = PrevCursor = SelStart = HitIndex;
                        SelLength = 0;
                    }
                } else if (HitIndex != -1) {
                    Cursor = HitIndex;
                    SelStart = std::min(DragAnchor, HitIndex);
                    SelLength = std::max(DragAnchor, HitIndex) - SelStart;
                }
            } else {
                bDragging = false;
            }
        }

        // 4. Cursor remembered.
        PrevCursor = Cursor;

        // 5. Typed text.
        if (bEditable) {
            plat::TextInputRules rules;
            // Enter is accepted only in multi-line fields.
            rules.allowEnter = bMultiLine;
            const size_t before = Text.size();
            Cursor = Clamp32(int64_t(in.ApplyTypedText(Text, size_t(Cursor), rules)));
            const int64_t n = int64_t(Text.size()) - int64_t(before);  // the rules only insert
            // Typing replaces a selection. If the text went in after the selection start, the
            // selection is erased in place and the cursor lands after the typed text. Otherwise
            // the selection has shifted right by n before it is erased. For example, "hello" with
            // "ell" selected, cursor 4, typing X gives "hXo" with cursor 2.
            if (Text != OldText && SelLength > 0) {
                if (n < 1 || SelStart < PrevCursor) {
                    RemoveRange(SelStart, SelLength);
                    Cursor = Clamp32(int64_t(SelStart) + n);
                } else {
                    SelStart = Clamp32(int64_t(SelStart) + n);
                    RemoveRange(SelStart, SelLength);
                }
                SelLength = 0;
                PrevCursor = Cursor;
            }
            ClampIndices();
        }
    }

    // 6. Layout after a change (or when the cells no longer match a text written directly).
    const bool changed = Text != OldText;
    // Hit testing and drawing index Cells by text position, so Cells must match the text before
    // the cursor steps.
    if (changed || Cells.size() != Text.size() + 1) Layout();

    // 7. Cursor keys.
    int32_t lineStep = 0;
    if (active && !bComposing) {
        const int32_t n = Length();
        // At either end of the text the cursor stays where it is.
        if (bLeft) {
            if (Cursor > 0) --Cursor;
        } else if (bRight) {
            if (Cursor < n) ++Cursor;
        }
        lineStep = bUp ? -1 : (bDown ? 1 : 0);
        if (bHome) {
            // Ctrl+Home and Ctrl+End go to the ends of the text. Plain Home and End go to the
            // current line's start (just after the previous line feed) or to its end (onto the
            // line feed).
            if (bCtrl) {
                Cursor = 0;
            } else {
                while (Cursor > 0 && Text[size_t(Cursor - 1)] != U'\n') --Cursor;
            }
        }
        if (bEnd) {
            if (bCtrl) {
                Cursor = n;
            } else {
                while (Cursor < n && Text[size_t(Cursor)] != U'\n') ++Cursor;
            }
        }
        // Arrows without Shift drop the selection even when the cursor cannot move, for example
        // Left at index 0, which step 9 would not catch.
        if ((bLeft || bRight || bUp || bDown) && !bShift) SelLength = 0;
    }

    // 8. Where the cursor is; a line step keeps the column where the target line allows.
    PositionOf(Cursor, CursorColumn, CursorLine, CursorX);
    // Up and Down keep the column: the target is the line start plus the old column, limited to
    // that line's end. For example, column 7 moving up to a 3-character line lands on its line
    // feed, at column 3.
    if (lineStep != 0) {
        const int64_t target = int64_t(CursorLine) + lineStep;
        if (target >= 0 && target < int64_t(LineStarts.size())) {
            const int32_t n = Length();
            const int32_t start = std::clamp(LineStarts[size_t(target)], 0, n);
            int32_t end = start;
            while (end < n && Text[size_t(end)] != U'\n') ++end;
            Cursor = Clamp32(std::min<int64_t>(int64_t(start) + CursorColumn, end));
            PositionOf(Cursor, CursorColumn, CursorLine, CursorX);
        }
    }
    const int32_t h = FontHeight();
    CursorY = Clamp32(int64_t(h) * CursorLine);

    // 9. Selection by cursor movement.
    if (!changed && Cursor != PrevCursor) {
        const int64_t p = PrevCursor, c = Cursor;
        int64_t s = SelStart, e = int64_t(SelStart) + SelLength;
        if (!bShift) {
            e = s;
        } else if (SelLength == 0) {
            s = std::min(p, c);
            e = std::max(p, c);
        } else if (p == s) {
            if (c > e) {
                e = c;
            } else {
                s = c;
            }
        } else if (c < s) {
            s = c;
        } else {
            e = e + c - p;
        }
        const int32_t n = Length();
        s = std::clamp<int64_t>(s, 0, n);
        // e is clamped to [s, n], so the length is never negative.
        e = std::clamp<int64_t>(e, s, n);
        SelStart = int32_t(s);
        SelLength = int32_t(e - s);
    }
    ClampIndices();

    // 10. Pixel ends of the selection.
    if (SelLength > 0) {
        int32_t col = 0, line = 0;
        PositionOf(SelStart, col, line, SelStartX);
        SelStartY = Clamp32(int64_t(h) * line);
        PositionOf(SelStart + SelLength, col, line, SelEndX);
        SelEndY = Clamp32(int64_t(h) * line);
    }

    // 11. Scrolling keeps the cursor inside the area.
    const int64_t d = int64_t(CursorX) - ScrollX;
    if (d - MarginX < 0) ScrollX = Clamp32(int64_t(CursorX) - MarginX);
    if (Area.w < d + MarginX) ScrollX = Clamp32(int64_t(ScrollX) + MarginX + d - Area.w);
    // An area shorter than one line plus both margins cannot hold the cursor line with its
    // margins, so vertical scrolling stays at 0.
    if (int64_t(Area.h) < int64_t(h) + 2 * int64_t(MarginY)) {
        ScrollY = 0;
    } else {
        const int64_t e = int64_t(CursorY) - ScrollY;
        int64_t sy = ScrollY;
        // Otherwise the cursor line's top and bottom are kept MarginY inside the area, moving the
        // scroll by the shortfall on either side.
        if (e - MarginY < 0) sy += e - MarginY;
        if (Area.h < e + h + MarginY) sy += e + h + MarginY - Area.h;
        ScrollY = Clamp32(sy);
    }

    // The input method's window follows the cursor while the field takes input.
    if (active) {
        // The cursor's screen position, reported each active frame so the input method's window
        // follows it.
        const int64_t cx = int64_t(Area.x) - ScrollX + CursorX, cy = int64_t(Area.y) - ScrollY + CursorY;
        in.RequestTextInput(plat::InputRect{Clamp32(cx), Clamp32(cy), 1, std::max(1, h)});
    }

    return Text != OldText;
}

void TEXTEDIT::Draw() {
    plat::Renderer* r = plat::Renderer::Current();
    if (!r) return;
    const std::optional<plat::ScissorRect> saved = r->GetScissor();
    // Drawing is clipped to Area, intersected with ClipArea when that is set, and scaled by
    // GuiScale. The previous scissor is restored at the end.
    const RECT clip = bClipAreaSet ? Intersect(Area, ClipArea) : Area;
    r->SetScissor(ScaledScissor(clip.x, clip.y, clip.w, clip.h, GuiScale));

    const int32_t h = FontHeight();
    const int64_t ox = int64_t(Area.x) - ScrollX, oy = int64_t(Area.y) - ScrollY;
    const float fh = float(h);

    // Selection bands.
    if (SelLength > 0 && h > 0) {
        // Each selection end's line comes from its pixel y divided by the font height.
        const int64_t firstLine = SelStartY / h, lastLine = SelEndY / h;
        // A one-line selection is a single band between the two x positions. Otherwise the first
        // line runs from SelStartX, the last line up to SelEndX, and the middle lines span
        // kWideCell from the left. The colours are brighter while bFocusShown is set.
        if (firstLine == lastLine) {
            const plat::ColorF top = bFocusShown ? Rgb(1.0f, 0.95f, 0.6f) : Rgb(0.8f, 0.7f, 0.4f);
            const plat::ColorF bottom = bFocusShown ? Rgb(0.95f, 0.9f, 0.3f) : Rgb(0.75f, 0.65f, 0.2f);
            plat::DrawRectGradientV(
                *r, plat::RectF(float(ox + SelStartX), float(oy + SelStartY), float(SelEndX - SelStartX), fh),
                top, bottom);
        } else {
            const plat::ColorF top = bFocusShown ? Rgb(1.0f, 0.95f, 0.4f) : Rgb(0.8f, 0.7f, 0.2f);
            const plat::ColorF bottom = bFocusShown ? Rgb(0.95f, 0.9f, 0.2f) : Rgb(0.7f, 0.6f, 0.1f);
            for (int64_t line = firstLine; line <= lastLine; ++line) {
                const float y = float(oy + line * h);
                plat::RectF band(float(ox), y, float(kWideCell), fh);
                if (line == firstLine) band = plat::RectF(float(ox + SelStartX), y, float(kWideCell), fh);
                if (line == lastLine) band = plat::RectF(float(ox), y, float(SelEndX), fh);
                plat::DrawRectGradientV(*r, band, top, bottom);
            }
        }
    }

    // The lines near the area, in one draw.
    const int32_t n = Length();
    // Text is drawn only while the cells match it, which Update's layout step ensures.
    if (n > 0 && Cells.size() == Text.size() + 1) {
        // Finds the first line whose top lies no more than kDrawSlack above the visible top. Each
        // line's y comes from its first cell, or from the end cell for an empty last line.
        size_t first = LineStarts.size();
        for (size_t i = 0; i < LineStarts.size(); ++i) {
            const int32_t s = std::clamp(LineStarts[i], 0, n);
            if (int64_t(Cells[size_t(s)].y) - ScrollY >= -kDrawSlack) {
                first = i;
                break;
            }
        }
        if (first < LineStarts.size()) {
            const int32_t begin = std::clamp(LineStarts[first], 0, n);
            int32_t end = n;
            // The drawn run stops at the first later line whose top lies below Area.h −
            // kDrawSlack. Everything between is drawn in a single call from the first line's cell.
            for (size_t i = first + 1; i < LineStarts.size(); ++i) {
                const int32_t s = std::clamp(LineStarts[i], 0, n);
                if (int64_t(Cells[size_t(s)].y) - ScrollY > int64_t(Area.h) - kDrawSlack) {
                    end = s;
                    break;
                }
            }
            if (end > begin) {
                const RECT& c = Cells[size_t(begin)];
                pFont.Draw(*r, std::u32string_view(Text).substr(size_t(begin), size_t(end - begin)),
                           plat::Vec2(float(int64_t(Area.x) + c.x - ScrollX),
                                      float(int64_t(Area.y) + c.y - ScrollY)),
                           Grey(0));
            }
        }
    }

    // The cursor (it does not blink).
    if (bActive) plat::DrawRect(*r, plat::RectF(float(ox + CursorX), float(oy + CursorY), 1.0f, fh), Grey(0));

    // The composition may overflow the field.
    r->ClearScissor();
    // The scissor was cleared just before this, so the composition and its candidates can extend
    // past the field.
    if (bActive && bComposing) DrawComposition(Clamp32(ox + CursorX), Clamp32(oy + CursorY));

    // Restores the scissor that was active before Draw, or none if there was none.
    if (saved) {
        r->SetScissor(*saved);
    } else {
        r->ClearScissor();
    }
}

// Draws a background over the composition, then the highlighted target clause, then the text, then
// the candidate list one pixel below the line.
void TEXTEDIT::DrawComposition(int32_t x, int32_t y) {
    plat::Renderer* r = plat::Renderer::Current();
    if (!r) return;
    const plat::InputState& in = plat::Input();
    const plat::Vec2 pos{float(x), float(y)};
    const plat::RectF region = pFont.Region(Composition, pos);
    plat::DrawRectGradientV(*r, region, Rgb(1.0f, 1.0f, 0.8f), Rgb(0.9f, 0.9f, 0.7f));

    // The target clause, kept inside the composition whatever the input method reported.
    const std::vector<plat::Glyph> glyphs = pFont.GetGlyphs(Composition);
    const int64_t count = int64_t(std::min(glyphs.size(), Composition.size()));
    const int64_t start = std::clamp<int64_t>(in.CompositionTargetStart(), 0, count);
    const int64_t length = std::clamp<int64_t>(in.CompositionTargetLength(), 0, count - start);
    float before = 0.0f, width = 0.0f;
    // Advances before the target give its x offset, and advances inside it give its width. For
    // example, advances of 10 each with start 1 and length 2 give before 10 and width 20.
    for (int64_t i = 0; i < start + length; ++i) (i < start ? before : width) += glyphs[size_t(i)].advance;
    if (length > 0)
        plat::DrawRect(*r, plat::RectF(region.x + before, region.y, width, region.h), Rgb(1, 1, 0));

    pFont.Draw(*r, Composition, pos, Grey(0));
    DrawCandidates(x, y + FontHeight() + 1);
}

void TEXTEDIT::DrawCandidates(int32_t x, int32_t y) {
    const plat::InputState& in = plat::Input();
    const std::vector<std::u32string>& list = in.Candidates();
    plat::Renderer* r = plat::Renderer::Current();
    if (list.empty() || !r) return;
    const float h = float(FontHeight());
    float w = 0.0f;
    for (const std::u32string& c : list) w = std::max(w, pFont.Region(c, plat::Vec2()).w);
    // The box is as wide as the widest candidate plus 8, with one font-height row per candidate
    // plus 4 pixels.
    const plat::RectF box(float(x), float(y), w + 8.0f, h * float(list.size()) + 4.0f);
    plat::DrawRect(*r, box, Grey(220));
    for (size_t i = 0; i < list.size(); ++i) {
        const float rowY = box.y + 2.0f + h * float(i);
        // The comparison is done as int64, so a negative selection index highlights no row.
        if (int64_t(i) == in.SelectedCandidate())
            plat::DrawRect(*r, plat::RectF(box.x + 1.0f, rowY, box.w - 2.0f, h), Rgb(1, 1, 0));
        pFont.Draw(*r, list[i], plat::Vec2(box.x + 4.0f, rowY), Grey(0));
    }
    plat::DrawRectFrame(*r, box, 1.0f, 0.0f, Grey(105));
}

}  // namespace qel
