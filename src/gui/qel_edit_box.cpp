// The edit box: its parts, arrangements, side buttons and the hexadecimal rewrite.
#include "gui/qel_edit_box.h"

#include "gui/qel_glyph.h"
#include "gui/qel_text.h"
#include "platform/render/font.h"

namespace qel {

namespace {

// OnEvent tells the box's two bindings apart by these CRCs, so they must match the names passed to
// Bind and BindEvent in the constructor.
const uint32_t kEditButtonClick = EventCrc("ButtonClick");
const uint32_t kEditFinish = EventCrc("EditFinish");

// Setting the design rectangle together with the current one gives the dock layout the same
// starting size.
void Place(COMPONENT& c, RECT r) {
    c.Rect = c.DesignRect = r;
}

bool IsHexDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

// A text the box wrote itself ("0x" and hexadecimal digits) reads back as hexadecimal; anything else as
// a decimal integer.
int32_t ReadValue(const std::u32string& text) {
    // The prefix needs at least one more character: "0x" alone, or "0x" followed by a non-hex
    // character, falls through to the decimal reading.
    if (text.size() > 2 && text[0] == U'0' && (text[1] == U'x' || text[1] == U'X')) {
        uint32_t v = 0;
        size_t i = 2;
        for (; i < text.size() && IsHexDigit(text[i]); ++i) {
            const char32_t c = text[i];
            // A letter is lowered by OR-ing 0x20, so both cases map alike, e.g. 'C' and 'c' both
            // give 12.
            const uint32_t d = c <= U'9' ? uint32_t(c - U'0') : uint32_t((c | 0x20) - U'a' + 10);
            v = (v << 4) | d;  // keeps the low 32 bits, as the decimal reading does
        }
        // Reading stops at the first non-hex character, so "0x1Fzz" gives 31; the unsigned sum is
        // converted to int32_t, so "0xFFFFFFFF" yields -1.
        if (i > 2) return int32_t(v);
    }
    return TextToInt(text);
}

}  // namespace

EDITBOX::EDITBOX(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("EDITBOX");

    // The label is docked left for now; SetArrangement at the end of the constructor docks it
    // again.
    Label = new LABEL(this, this);
    Place(*Label, RECT{0, 0, 100, 20});
    Label->Dock = DOCK_LEFT;
    Label->SetText(U"Label");

    // The buttons and the edit dock inside this borderless container, so together they fill
    // whatever space the label leaves.
    Inner = new COMPONENT(this, this);
    Place(*Inner, RECT{0, 0, 100, 20});
    Inner->Dock = DOCK_FILL;
    Inner->Shadow = 0;
    Inner->Border = 0;

    // The box owns each side button, but the button is displayed in Inner.
    LeftButton = new BUTTON(this, Inner);
    Place(*LeftButton, RECT{0, 0, 20, 20});
    LeftButton->Dock = DOCK_LEFT;
    LeftButton->Shadow = 0;
    LeftButton->Border = 0;
    LeftButton->FrameStyle = 3;
    LeftButton->Gloss = false;
    LeftButton->Glyph = GLYPH_UP;
    // OnEvent tells the left button from the right one only by this Tag.
    LeftButton->Tag = 1;

    RightButton = new BUTTON(this, Inner);
    Place(*RightButton, RECT{0, 0, 20, 20});
    RightButton->Dock = DOCK_RIGHT;
    RightButton->Shadow = 0;
    RightButton->Border = 0;
    RightButton->FrameStyle = 3;
    RightButton->Gloss = false;
    RightButton->Text = U"...";
    if (RightButton->pText) RightButton->pText->SetText(RightButton->Text);
    RightButton->Tag = 2;

    // FinishEvent bound under "EditFinish" sends the edit's end of editing with a change to
    // OnEvent, where it matches kEditFinish.
    Edit = new EDIT(this, Inner);
    Place(*Edit, RECT{0, 0, 20, 20});
    Edit->Dock = DOCK_FILL;
    Edit->Tag = 0;
    Edit->SetOrder(1);
    Edit->FinishEvent.Bind(this, "EditFinish");

    // Both buttons share one event name for both click kinds; OnEvent separates them by the
    // sender's Tag.
    for (BUTTON* b : {LeftButton, RightButton}) {
        b->BindEvent(EV_CLICK, this, "ButtonClick");
        b->BindEvent(EV_DOUBLE_CLICK, this, "ButtonClick");
    }

    // The initial state is the label above, the left button hidden (disabled, 0 wide) and the
    // right one shown.
    SetArrangement(ARRANGE_TOP);
    ShowLeftButton(false);
    ShowRightButton(true);
}

EDITBOX::~EDITBOX() = default;

// Each case aligns the label's text toward the field, e.g. a label docked on top is aligned
// bottom-centre.
void EDITBOX::SetArrangement(int32_t mode) {
    Arrangement = mode;
    switch (mode) {
        case ARRANGE_TOP:
            Label->Dock = DOCK_TOP;
            Label->SetAlignment(LABEL::ALIGN_BOTTOM_CENTER);
            break;
        case ARRANGE_BOTTOM:
            Label->Dock = DOCK_BOTTOM;
            Label->SetAlignment(LABEL::ALIGN_TOP_CENTER);
            break;
        case ARRANGE_LEFT:
            Label->Dock = DOCK_LEFT;
            Label->SetAlignment(LABEL::ALIGN_RIGHT_CENTER);
            break;
        case ARRANGE_RIGHT:
            Label->Dock = DOCK_RIGHT;
            Label->SetAlignment(LABEL::ALIGN_LEFT_CENTER);
            break;
        default:
            break;
    }
}

void EDITBOX::ShowButton(BUTTON& button, bool shown) {
    button.SetVisible(shown, 2);
    button.SetEnabled(shown);
    // A hidden button is given zero width, so the edit docked to fill takes over its space.
    Place(button, RECT{0, 0, shown ? 20 : 0, 20});
}

void EDITBOX::ShowLeftButton(bool shown) {
    bLeftShown = shown;
    ShowButton(*LeftButton, shown);
}

void EDITBOX::ShowRightButton(bool shown) {
    bRightShown = shown;
    ShowButton(*RightButton, shown);
}

void EDITBOX::SetVisible(bool flag, int32_t) {
    Visible = flag;
    Inner->SetVisible(flag, 2);
    Label->SetVisible(flag, 2);
    Edit->SetVisible(flag, 2);
    // A button hidden through ShowLeftButton or ShowRightButton stays hidden when the box is shown
    // again.
    LeftButton->SetVisible(bLeftShown && flag, 2);
    RightButton->SetVisible(bRightShown && flag, 2);
}

void EDITBOX::Paint() {
    COMPONENT::Paint();
}

void EDITBOX::OnEvent(EVENT& slot, COMPONENT* sender) {
    if (slot.crc == kEditButtonClick) {
        // A null sender, or any Tag other than 1, fires RightEvent.
        if (sender && sender->Tag == 1) {
            LeftEvent.Fire(this);
        } else {
            RightEvent.Fire(this);
        }
    } else if (slot.crc == kEditFinish) {
        if (bHex) {
            // After SetText the box may have been deleted, so it is checked; a dead box fires no
            // FinishEvent.
            const WEAKREF self(this);
            // E.g. a typed "255" reads as decimal 255 and is written back as "0x" plus eight hex
            // digits, which the next finish reads as hexadecimal.
            HexValue = ReadValue(Edit->Text);
            Edit->SetText(U"0x" + IntToHex(uint32_t(HexValue), 8));
            if (!self.Alive()) return;
        }
        // Fired whether or not bHex is set.
        FinishEvent.Fire(this);
    }
}

}  // namespace qel
