// The text-edit model driven frame by frame with scripted input: typing, deleting, selecting by keys
// and by mouse, the clipboard keys, the input method, key repeat and the double click.
#include "gui/qel_text_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "platform/system/clipboard.h"
#include "support/fake_clock.h"

namespace {

namespace vk = plat::vk;
using qel::TEXTEDIT;

// Frames of scripted input for one model: 10 ms apart, on a fake clock the model's timers share.
class DRIVER {
public:
    explicit DRIVER(const plat::Font& font, std::u32string_view text = U"", int32_t cursor = 0)
        : model(font) {
        plat::SetActiveInput(&input);
        model.UseClock(clock);
        model.Area = qel::RECT{10, 10, 300, 20};
        model.bMultiLine = false;
        model.SetText(text);
        model.Cursor = cursor;
        clock.AdvanceMs(1000);  // past the double-click guard that starts with the model
        input.RequestTextInput({});
        Frame({});
    }
    ~DRIVER() { plat::SetActiveInput(nullptr); }

    // One frame: `feed` sets this frame's input, then one active update. Returns its result.
    bool Frame(const std::function<void(plat::InputState&)>& feed, bool pressedHere = false) {
        clock.AdvanceMs(10);
        input.BeginFrame(clock.Microseconds());
        if (feed) feed(input);
        return model.Update(true, pressedHere);
    }
    // `key` goes down with `mods` held, then everything goes up in the next frame.
    void Tap(int key, std::vector<int> mods = {}) {
        Frame([&](plat::InputState& in) {
            for (int m : mods) in.OnVirtualKey(m, true);
            in.OnVirtualKey(key, true);
        });
        Frame([&](plat::InputState& in) {
            in.OnVirtualKey(key, false);
            for (int m : mods) in.OnVirtualKey(m, false);
        });
    }
    void Type(std::u32string_view text) {
        Frame([&](plat::InputState& in) { in.OnTextTyped(text); });
    }
    void Compose(std::u32string_view text, int start, int length) {
        Frame([&](plat::InputState& in) { in.OnComposition(text, start, length); });
    }
    // Mouse at the middle of character `index`'s cell, in GUI pixels.
    qel::POINT CellPoint(int32_t index) const {
        const qel::RECT& c = model.Cells.at(size_t(index));
        return qel::POINT{model.Area.x - model.ScrollX + c.x + c.w / 2, model.Area.y + 5};
    }
    void Mouse(qel::POINT p, bool down, bool up) {
        Frame([&](plat::InputState& in) {
            model.MousePos = p;
            in.OnMouseMove(p.x, p.y);
            if (down) in.OnMouseButton(1, true);
            if (up) in.OnMouseButton(1, false);
        });
    }

    plat::InputState input;
    tess::test::FakeClock clock;
    TEXTEDIT model;
};

class TextEdit : public ::testing::Test {
protected:
    void SetUp() override {
        font = plat::Font(11);
        if (!font.IsValid()) GTEST_SKIP() << "no font";
    }
    plat::Font font;
};

struct OP_CASE {
    const char* name;
    std::u32string text;
    int32_t cursor;
    std::function<void(DRIVER&)> act;
    std::u32string wantText;
    int32_t wantCursor, wantSelStart, wantSelLength;
};

TEST_F(TextEdit, EditOperations) {
    const int kCtrl = vk::kControl, kShift = vk::kShift;
    // clang-format off
    const std::vector<OP_CASE> cases = {
        {"typing", U"", 0, [](DRIVER& d) { d.Type(U"abc"); }, U"abc", 3, 0, 0},
        {"typing in the middle", U"ad", 1, [](DRIVER& d) { d.Type(U"bc"); }, U"abcd", 3, 0, 0},
        {"control characters are dropped", U"", 0, [](DRIVER& d) { d.Type(U"a\tb\x01\r\x85" U"c"); }, U"abc",
         3, 0, 0},
        {"backspace at 0 does nothing", U"abc", 0, [](DRIVER& d) { d.Tap(vk::kBack); }, U"abc", 0, 0, 0},
        {"backspace at the end", U"abc", 3, [](DRIVER& d) { d.Tap(vk::kBack); }, U"ab", 2, 0, 0},
        {"delete at the end does nothing", U"abc", 3, [](DRIVER& d) { d.Tap(vk::kDelete); }, U"abc", 3, 0, 0},
        {"delete at 0", U"abc", 0, [](DRIVER& d) { d.Tap(vk::kDelete); }, U"bc", 0, 0, 0},
        {"shift+right selects one", U"abcdef", 2, [&](DRIVER& d) { d.Tap(vk::kRight, {kShift}); }, U"abcdef", 3, 2,
         1},
        {"then shift+home selects to the start", U"abcdef", 2,
         [&](DRIVER& d) {
             d.Tap(vk::kRight, {kShift});
             d.Tap(vk::kHome, {kShift});
         },
         U"abcdef", 0, 0, 3},
        {"shift+left twice from the end", U"abcd", 4,
         [&](DRIVER& d) {
             d.Tap(vk::kLeft, {kShift});
             d.Tap(vk::kLeft, {kShift});
         },
         U"abcd", 2, 2, 2},
        {"typing replaces a selection made leftwards", U"abcd", 4,
         [&](DRIVER& d) {
             d.Tap(vk::kLeft, {kShift});
             d.Tap(vk::kLeft, {kShift});
             d.Type(U"Z");
         },
         U"abZ", 3, 0, 0},
        {"an arrow without shift clears the selection", U"abcd", 4,
         [&](DRIVER& d) {
             d.Tap(vk::kLeft, {kShift});
             d.Tap(vk::kLeft);
         },
         U"abcd", 2, 3, 0},
        {"ctrl+a then typing replaces everything", U"abc", 1,
         [&](DRIVER& d) {
             d.Tap('A', {kCtrl});
             d.Type(U"x");
         },
         U"x", 1, 0, 0},
        {"backspace removes the selection", U"abcdef", 1,
         [&](DRIVER& d) {
             d.Tap(vk::kRight, {kShift});
             d.Tap(vk::kRight, {kShift});
             d.Tap(vk::kBack);
         },
         U"adef", 1, 1, 0},
        {"ctrl+a, ctrl+c, right, ctrl+v", U"abc", 0,
         [&](DRIVER& d) {
             d.Tap('A', {kCtrl});
             d.Tap('C', {kCtrl});
             d.Tap(vk::kRight);
             d.Tap('V', {kCtrl});
         },
         U"abcabc", 6, 0, 0},
        {"ctrl+x cuts, ctrl+v pastes it back twice", U"abc", 0,
         [&](DRIVER& d) {
             d.Tap('A', {kCtrl});
             d.Tap('X', {kCtrl});
             d.Tap('V', {kCtrl});
             d.Tap('V', {kCtrl});
         },
         U"abcabc", 6, 0, 0},
        {"paste is filtered for a one-line field", U"", 0,
         [&](DRIVER& d) {
             plat::SetClipboardText(U"a\r\nb\tc\x7F");
             d.Tap('V', {kCtrl});
         },
         U"abc", 3, 0, 0},
        {"paste is capped", U"", 0,
         [&](DRIVER& d) {
             plat::SetClipboardText(std::u32string(TEXTEDIT::kMaxPasteLength + 100, U'x'));
             d.Tap('V', {kCtrl});
         },
         std::u32string(TEXTEDIT::kMaxPasteLength, U'x'), TEXTEDIT::kMaxPasteLength, 0, 0},
        {"paste over a selection", U"hello", 0,
         [&](DRIVER& d) {
             plat::SetClipboardText(U"J");
             d.Tap(vk::kRight, {kShift});
             d.Tap('V', {kCtrl});
         },
         U"Jello", 1, 0, 0},
        {"home and end", U"abc", 1,
         [&](DRIVER& d) {
             d.Tap(vk::kEnd);
             d.Tap(vk::kHome);
         },
         U"abc", 0, 0, 0},
        // The text changed and a selection exists: the (empty) typed text replaces the selection.
        {"delete and ctrl+a in one frame", U"abc", 1,
         [&](DRIVER& d) {
             d.Frame([&](plat::InputState& in) {
                 in.OnVirtualKey(kCtrl, true);
                 in.OnVirtualKey(vk::kDelete, true);
                 in.OnVirtualKey('A', true);
             });
         },
         U"", 0, 0, 0},
        {"composition leaves the text and ignores arrows", U"ab", 2,
         [&](DRIVER& d) {
             d.Compose(U"にほん", 0, 2);
             d.Tap(vk::kLeft);
         },
         U"ab", 2, 0, 0},
        {"composition then commit inserts at the cursor", U"ab", 1,
         [&](DRIVER& d) {
             d.Compose(U"にほん", 0, 3);
             d.Type(U"日本");
         },
         U"a日本b", 3, 0, 0},
        {"up on the only line stays", U"abc", 1, [&](DRIVER& d) { d.Tap(vk::kUp); }, U"abc", 1, 0, 0},
    };
    // clang-format on
    for (const OP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SetClipboardText(U"abc");
        DRIVER d(font, c.text, c.cursor);
        c.act(d);
        const std::u32string got = d.model.Text;
        EXPECT_TRUE(got == c.wantText) << "text has " << got.size() << " characters";
        EXPECT_EQ(d.model.Cursor, c.wantCursor);
        EXPECT_EQ(d.model.SelLength, c.wantSelLength);
        if (c.wantSelLength > 0) {
            EXPECT_EQ(d.model.SelStart, c.wantSelStart);
        }
    }
}

TEST_F(TextEdit, LayoutAndHitsInMultiLineText) {
    DRIVER d(font, U"ab\ncd\n");
    TEXTEDIT& m = d.model;
    m.bMultiLine = true;
    const int32_t h = font.Height();
    ASSERT_EQ(m.Cells.size(), 7u);
    EXPECT_EQ(m.LineStarts, (std::vector<int32_t>{0, 3, 6}));
    EXPECT_EQ(m.Cells[3].y, h);  // 'c' starts the second line
    EXPECT_EQ(m.Glyphs.back().codePoint, TEXTEDIT::kEndGlyph);
    // The end cell follows the last character on its line: a text ending in a line feed has no cell on
    // its empty last line.
    EXPECT_EQ(m.Cells[6].y, h);
    // Right of a line's end hits its line feed; right of the text's end hits the end cell.
    EXPECT_EQ(m.HitGlyph(qel::POINT{500, 1}), 2);
    EXPECT_EQ(m.HitGlyph(qel::POINT{m.Cells[4].x + 1, h + 1}), 4);
    EXPECT_EQ(m.HitGlyph(qel::POINT{-5, 1}), -1);
    EXPECT_EQ(m.HitGlyph(qel::POINT{1, 3 * h + 1}), -1);

    // Up keeps the column, Down on the last line stays, the empty last line is reachable by Down.
    m.Cursor = 5;  // after 'd'
    d.Tap(vk::kUp);
    EXPECT_EQ(m.Cursor, 2);
    d.Tap(vk::kDown);
    d.Tap(vk::kDown);
    EXPECT_EQ(m.Cursor, 6);
    EXPECT_EQ(m.CursorLine, 2);
    d.Tap(vk::kDown);
    EXPECT_EQ(m.Cursor, 6);
    // Enter is a line feed only in a multi-line model.
    d.Type(U"\r");
    EXPECT_TRUE(m.Text == U"ab\ncd\n\n");
}

TEST_F(TextEdit, SetTextClampsTheCursorAndStaleIndices) {
    DRIVER d(font, U"abcdef", 6);
    d.model.DragAnchor = 6;
    d.model.SetText(U"ab");
    EXPECT_EQ(d.model.Cursor, 2);
    // Indices written out of range by a caller are clamped before use.
    d.model.SelStart = -5;
    d.model.SelLength = 40;
    d.model.Cursor = 9;
    d.Tap(vk::kDelete);
    EXPECT_TRUE(d.model.Text.empty());
    EXPECT_EQ(d.model.Cursor, 0);
    d.model.Text = U"xyz";  // written without SetText: laid out before the next use
    d.model.Cursor = 3;
    d.Frame({});
    EXPECT_EQ(d.model.Cells.size(), 4u);
}

TEST_F(TextEdit, MouseDragSelectsAndSingleLineIgnoresHeight) {
    DRIVER d(font, U"abcdef", 0);
    d.Mouse(d.CellPoint(1), true, false);
    EXPECT_EQ(d.model.Cursor, 1);
    d.Mouse(d.CellPoint(4), false, false);
    EXPECT_EQ(d.model.Cursor, 4);
    EXPECT_EQ(d.model.SelStart, 1);
    EXPECT_EQ(d.model.SelLength, 3);
    // A drag back past the anchor selects leftwards; far below the line still hits (one line).
    qel::POINT p = d.CellPoint(0);
    p.y += 200;
    d.Mouse(p, false, true);  // released this frame: not held, no move
    EXPECT_EQ(d.model.Cursor, 4);
    d.clock.AdvanceMs(400);
    d.Mouse(d.CellPoint(3), true, false);
    // Captured (pressed here): still ours far outside the area.
    d.Frame([&](plat::InputState&) { d.model.MousePos = p; }, true);
    EXPECT_EQ(d.model.Cursor, 0);
    EXPECT_EQ(d.model.SelStart, 0);
    EXPECT_EQ(d.model.SelLength, 3);
    // Neither pressed here nor over the area: the drag ends, the selection stays.
    d.Mouse(p, false, false);
    EXPECT_FALSE(d.model.bDragging);
    EXPECT_EQ(d.model.SelLength, 3);
}

TEST_F(TextEdit, DoubleClickSelectsAllAndGuardsTheHold) {
    DRIVER d(font, U"hello world", 0);
    const qel::POINT p = d.CellPoint(3);
    d.Mouse(p, true, true);
    d.clock.AdvanceMs(100);
    d.Mouse(p, true, false);  // second press 110 ms later, held
    EXPECT_EQ(d.model.SelStart, 0);
    EXPECT_EQ(d.model.SelLength, 11);
    // Holding and moving within 200 ms does not move the cursor.
    d.Mouse(d.CellPoint(1), false, false);
    EXPECT_EQ(d.model.Cursor, 11);
    EXPECT_EQ(d.model.SelLength, 11);
}

TEST_F(TextEdit, HeldKeysRepeatAfterTheDelay) {
    DRIVER d(font, U"0123456789abcdefghijklmnopqrstuvwxyz", 0);
    d.Frame([](plat::InputState& in) { in.OnVirtualKey(vk::kRight, true); });
    EXPECT_EQ(d.model.Cursor, 1);
    for (int t = 10; t <= 130; t += 10) d.Frame({});
    EXPECT_EQ(d.model.Cursor, 1) << "no repeat before 0.13 s";
    for (int t = 140; t <= 340; t += 10) d.Frame({});
    // Repeats at 140, then more than 40 ms apart at 10 ms frames: 190, 240, 290, 340.
    EXPECT_EQ(d.model.Cursor, 6);
    d.Frame([](plat::InputState& in) { in.OnVirtualKey(vk::kRight, false); });

    // Delete repeats on the same rhythm.
    d.model.Cursor = 0;
    const size_t before = d.model.Text.size();
    d.Frame([](plat::InputState& in) { in.OnVirtualKey(vk::kDelete, true); });
    for (int t = 10; t <= 340; t += 10) d.Frame({});
    EXPECT_EQ(before - d.model.Text.size(), 6u);
}

TEST_F(TextEdit, ScrollKeepsTheCursorInside) {
    DRIVER d(font, U"", 0);
    d.model.Area.w = 40;
    d.Type(U"a long text that does not fit");
    EXPECT_GT(d.model.ScrollX, 0);
    EXPECT_LE(d.model.CursorX - d.model.ScrollX + d.model.MarginX, d.model.Area.w);
    d.Tap(vk::kHome);
    EXPECT_EQ(d.model.ScrollX, -d.model.MarginX);
}

TEST_F(TextEdit, InactiveModelTakesNoInput) {
    DRIVER d(font, U"abc", 3);
    plat::InputState& in = d.input;
    d.clock.AdvanceMs(10);
    in.BeginFrame(d.clock.Microseconds());
    in.RequestTextInput({});
    in.OnTextTyped(U"x");
    in.OnVirtualKey(vk::kBack, true);
    EXPECT_FALSE(d.model.Update(false, false));
    EXPECT_TRUE(d.model.Text == U"abc");
    EXPECT_FALSE(d.model.bActive);
}

}  // namespace
