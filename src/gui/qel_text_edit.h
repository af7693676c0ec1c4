// The toolkit's editable-text engine: a text with a cursor and a selection, laid out in lines of
// glyph cells, that takes one frame of keyboard, mouse, clipboard and input-method input per Update,
// scrolls to keep the cursor in view, and draws the selection, the text, the cursor and the input
// method's composition. A plain object owned by its edit field (EDIT), which sets Area, ClipArea and
// MousePos and calls Update then Draw from its paint operation.
//
// Indices are characters (code points) of Text. Cursor, the selection and DragAnchor are clamped to
// 0..length before every use, so a caller may write them freely (a shorter SetText, a stale anchor).
// Keys, typed text, the composition and the clipboard come from plat::Input() and the platform
// clipboard; the three timers run on the clock given by UseClock (the system clock by default).
//
// Program thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/qel_types.h"
#include "platform/render/font.h"
#include "platform/system/clock.h"

namespace qel {

class TEXTEDIT {
public:
    // Paste is cut to this many characters, so one Ctrl+V cannot grow the text without bound.
    static constexpr int32_t kMaxPasteLength = 8192;
    // Width of the end cell and of a line feed's cell in hit tests: a point right of a line's last
    // character hits its end.
    static constexpr int32_t kWideCell = 10000;
    // Code point of the end glyph that follows the last character.
    static constexpr char32_t kEndGlyph = 26;

    // Empty texts, no selection, cursor 0, Area (300, 100, 150, 120), editable and multi-line; lays
    // out the empty text. The font handle is shared (copies of plat::Font share the faces).
    explicit TEXTEDIT(const plat::Font& font);

    // ---- Fields ----------------------------------------------------------------------------------
    plat::Font pFont;               // the owning field's font
    std::u32string Text;            // the edited text
    std::u32string OldText;         // Text as it was at the start of the last Update
    std::u32string Composition;     // the input method's composition, line feeds removed
    RECT Area{300, 100, 150, 120};  // text area in GUI pixels; set by the owner before each Update
    // The part of the screen the owner may draw on (its clip rectangle in GUI pixels); the text is
    // clipped to Area intersected with it. Set by the owner before Draw; Area itself when never set.
    RECT ClipArea{0, 0, 0, 0};
    bool bClipAreaSet = false;
    // GUI scale the scissors are multiplied by (the desktop's); set by the owner.
    double GuiScale = 1.0;
    // The GUI mouse position of this frame; set by the owner before each Update.
    POINT MousePos;
    int32_t ScrollX = 0, ScrollY = 0;     // scroll offset of the text inside Area
    int32_t SelStart = 0, SelLength = 0;  // characters [SelStart, SelStart + SelLength)
    int32_t SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;  // pixel ends of the selection
    int32_t MarginX = 1, MarginY = 1;  // kept between the cursor and the area's edges when scrolling
    int32_t Cursor = 0, PrevCursor = 0;
    int32_t CursorColumn = 0, CursorLine = 0;
    int32_t CursorX = 0, CursorY = 0;   // relative to the text's origin
    bool bComposing = false;            // Composition is not empty
    int32_t HitIndex = -1;              // glyph under the mouse while held
    int32_t DragAnchor = 0;             // character where the current mouse drag began
    POINT MousePoint;                   // the mouse in text coordinates
    std::vector<RECT> Cells;            // one per character plus the end cell
    std::vector<plat::Glyph> Glyphs;    // one per character plus the end glyph
    std::vector<int32_t> LineStarts;    // first character of each line; the first entry is 0
    plat::Stopwatch RepeatTimer{true};  // key repeat
    plat::Stopwatch ClickTimer{true};   // double-click detection
    plat::Stopwatch GuardTimer{true};   // pause after a double click
    bool bLeft = false, bRight = false, bUp = false, bDown = false;  // the arrow fired this update
    bool bShift = false, bCtrl = false;
    bool bHome = false, bEnd = false;
    bool bMouseHeld = false;   // the left button is held for this field
    bool bDragging = false;    // a mouse selection is in progress
    bool bActive = false;      // takes input (its owner is focused)
    bool bFocusShown = false;  // shows the focused selection colours
    bool bEditable = true;     // typing, deleting, cutting and pasting are allowed
    bool bMultiLine = true;    // Enter inserts a line feed; the mouse selects in two dimensions

    // ---- Operations ------------------------------------------------------------------------------
    // Replaces the text and lays it out; no selection; the cursor keeps its place, clamped to the new
    // length.
    void SetText(std::u32string_view text);
    // Rebuilds Cells, Glyphs and LineStarts from Text and the font.
    void Layout();
    // Index of the character cell that contains `point` (text coordinates), -1 when none. A line
    // feed's cell and the end cell count as kWideCell wide.
    int32_t HitGlyph(POINT point) const;
    // Removes the selection (cursor to its start) or, without one, the character at the cursor.
    void DeleteSelection();
    // One frame of input: `active` when the owner is focused, `pressedHere` when the left button was
    // pressed on the owner and is still held. Returns true when Text changed during it.
    bool Update(bool active, bool pressedHere);
    // Draws the selection, the text, the cursor (while active) and the composition through
    // plat::Renderer::Current(); the renderer's scissor is restored afterwards.
    void Draw();

    // Length of Text in characters (capped to the int32 range).
    int32_t Length() const;
    // Selects everything and puts the cursor at the end.
    void SelectAll();
    // Runs the three timers on `clock` (tests), restarted; the clock must outlive the model.
    void UseClock(const plat::Clock& clock);

private:
    // Cursor, PrevCursor, the selection and DragAnchor brought into 0..length.
    void ClampIndices();
    // Arrow `vk` fires: went down, or held past the repeat delay with RepeatTimer past the interval,
    // or (without either) the wheel turned its way.
    bool Fires(int vk, bool wheelTurned) const;
    // Column, line and x of character `index` (counted over the characters before it).
    void PositionOf(int32_t index, int32_t& column, int32_t& line, int32_t& x) const;
    int32_t FontHeight() const;
    // The clipboard text filtered with the typed-text rules and cut to kMaxPasteLength; false when the
    // clipboard holds no text.
    bool ClipboardText(std::u32string& out) const;
    bool CopySelection() const;
    void RemoveRange(int32_t start, int32_t length);
    void InsertAtCursor(std::u32string_view text);
    void DrawComposition(int32_t ox, int32_t oy);
    void DrawCandidates(int32_t x, int32_t y);
};

}  // namespace qel
