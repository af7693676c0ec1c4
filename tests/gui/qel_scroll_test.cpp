// The scroll bar: thumb geometry at the ends and with huge or empty ranges, track presses, thumb drags,
// arrow steps, and the change event that fires only on a change.
#include "gui/qel_scroll.h"

#include <gtest/gtest.h>

#include <climits>

#include "desktop_fixture.h"
#include "gui/qel_button.h"

namespace {

using qel::RECT;
using qel::SCROLL;

// Counts the change events of a scroll bar.
struct ChangeCounter : qel::COMPONENT {
    ChangeCounter() : COMPONENT(nullptr, nullptr) {}
    void OnEvent(qel::EVENT&, COMPONENT*) override { ++changes; }
    int changes = 0;
};

class QelScroll : public tess::test::DesktopFixture {
protected:
    // A horizontal bar at (100, 100) on screen: 236 wide, so the track between the 18-pixel
    // arrows is 200 long and starts at x = 118 on screen.
    SCROLL* AddBar(int32_t orientation = SCROLL::HORIZONTAL) {
        qel::FORM* form = AddForm(RECT{0, 0, 500, 400});
        form->BorderStyle = 0;
        auto* bar = new SCROLL(form, form->pDocker);
        bar->SetOrientation(orientation);
        bar->Rect = bar->DesignRect =
            orientation == SCROLL::HORIZONTAL ? RECT{100, 80, 236, 18} : RECT{100, 80, 18, 236};
        form->Relayout();
        bar->BindEvent(qel::EV_SCROLL_CHANGE, &counter, "ScrollChange");
        return bar;
    }
    ChangeCounter counter;
};

TEST_F(QelScroll, ThumbSizeAndOffset) {
    SCROLL* bar = AddBar();
    ASSERT_EQ(bar->TrackLength(), 200);
    struct Case {
        int32_t min, max, page, value, size, offset;
    };
    for (const Case& k : {
             Case{0, 50, 10, 25, 40, 80},                 // the defaults
             Case{0, 50, 10, 0, 40, 0},                   // lowest
             Case{0, 50, 10, 50, 40, 160},                // highest: the thumb ends at the track's end
             Case{0, 50, 10, 99, 40, 160},                // beyond Max: drawn at the end
             Case{0, 50, 80, 10, 200, 0},                 // page above the range: the whole track
             Case{0, 50, 0, 10, 10, 38},                  // page 0: the smallest thumb
             Case{7, 7, 10, 7, 10, 0},                    // empty range
             Case{9, 3, 10, 5, 10, 0},                    // Max < Min: empty
             Case{INT_MIN, INT_MAX, 1 << 30, 0, 50, 75},  // a range that overflows int32 arithmetic
             Case{INT_MIN, INT_MAX, 0, INT_MAX, 10, 190},
         }) {
        SCOPED_TRACE(testing::Message()
                     << k.min << ".." << k.max << " page " << k.page << " value " << k.value);
        bar->Min = k.min;
        bar->Max = k.max;
        bar->Page = k.page;
        bar->Value = k.value;
        EXPECT_EQ(bar->ThumbSize(bar->Page), k.size);
        EXPECT_EQ(bar->ThumbOffset(bar->Value), k.offset);
    }
}

TEST_F(QelScroll, PressOnTheTrackJumpsToItsFraction) {
    SCROLL* bar = AddBar();
    bar->Value = 0;
    MoveTo(317, 108);  // last pixel of the track: 99 %
    Press(317, 108);
    EXPECT_EQ(bar->Value, 49);
    EXPECT_EQ(counter.changes, 1);
    Release(317, 108);
    Press(317, 108);  // same value again: no event
    EXPECT_EQ(counter.changes, 1);
}

TEST_F(QelScroll, ThumbDragsWithTheMouseAndStopsAtTheEnds) {
    for (int32_t orientation : {SCROLL::HORIZONTAL, SCROLL::VERTICAL}) {
        SCOPED_TRACE(orientation);
        SetUp();
        SCROLL* bar = AddBar(orientation);
        bar->Value = 25;  // thumb at 80..119 of the track
        auto at = [&](int along) {
            return orientation == SCROLL::HORIZONTAL ? qel::POINT{118 + along, 108}
                                                     : qel::POINT{110, 118 + along};
        };
        MoveTo(at(100).x, at(100).y);
        EXPECT_TRUE(bar->bThumbHover);
        Press(at(100).x, at(100).y);
        EXPECT_TRUE(bar->bDragging);
        MoveTo(at(132).x, at(132).y);  // 32 of the 160 free pixels: a fifth of the range further
        EXPECT_EQ(bar->Value, 35);
        MoveTo(at(1000).x, at(1000).y);
        EXPECT_EQ(bar->Value, 50);
        MoveTo(at(-1000).x, at(-1000).y);
        EXPECT_EQ(bar->Value, 0);
        Release(at(-1000).x, at(-1000).y);
        EXPECT_FALSE(bar->bDragging);
        EXPECT_EQ(counter.changes, 3);
        counter.changes = 0;
        TearDown();
    }
}

TEST_F(QelScroll, DragOnAFullThumbChangesNothing) {
    SCROLL* bar = AddBar();
    bar->Page = 100;  // thumb as long as the track
    bar->Value = 10;
    MoveTo(150, 108);
    Press(150, 108);
    MoveTo(250, 108);
    EXPECT_EQ(bar->Value, 10);
    EXPECT_EQ(counter.changes, 0);
}

TEST_F(QelScroll, ArrowsStepAndFireOnlyOnAChange) {
    SCROLL* bar = AddBar();
    bar->Step = 5;
    Click(105, 108);  // decrease arrow at Min
    EXPECT_EQ(bar->Value, 0);
    EXPECT_EQ(counter.changes, 0);
    Click(330, 108);
    EXPECT_EQ(bar->Value, 5);
    EXPECT_EQ(counter.changes, 1);
    // Held, the arrow repeats after 130 ms and then every 40 ms: 16-ms frames repeat at 144, 192, 240.
    bar->pIncButton->UseClock(clock);
    Press(330, 108);
    for (int i = 0; i < 15; ++i) MoveTo(330, 108);
    EXPECT_EQ(bar->Value, 10 + 3 * 5);
}

TEST_F(QelScroll, DisabledBarIgnoresTheMouse) {
    SCROLL* bar = AddBar();
    bar->SetEnabled(false);
    EXPECT_FALSE(bar->pDecButton->IsEnabled());
    Click(200, 108);
    Click(330, 108);
    EXPECT_EQ(bar->Value, 0);
    EXPECT_EQ(counter.changes, 0);
}

}  // namespace
