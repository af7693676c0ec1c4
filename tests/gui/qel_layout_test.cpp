// qel::COMPONENT layout: docking arithmetic, insets, margins, collapse, child order, clipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/qel_component.h"

namespace {

using qel::COMPONENT;
using qel::EDGES;
using qel::RECT;

// Rectangles are compared as text so that a mismatch prints all four coordinates.
std::string Text(const RECT& r) {
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + ")";
}

// expectFree is the free rectangle after Layout has taken the component's share out of it.
struct DockCase {
    const char* name;
    int32_t dock;
    EDGES margin;
    bool visible, enabled;
    RECT expectRect;
    RECT expectFree;
};

// A component with DesignRect (0, 0, 30, 40) and a preset Rect laid out in the free rectangle
// (10, 20, 200, 100); FrameStyle 1 and no border, so the client area is the whole rectangle.
const DockCase kDockCases[] = {
    {"none keeps its rect", 0, {}, true, true, {5, 6, 7, 8}, {10, 20, 200, 100}},
    {"none drops its margin", 0, {3, 3, 3, 3}, true, true, {5, 6, 7, 8}, {10, 20, 200, 100}},
    {"top", 1, {}, true, true, {10, 20, 200, 40}, {10, 60, 200, 60}},
    {"bottom", 2, {}, true, true, {10, 80, 200, 40}, {10, 20, 200, 60}},
    {"left", 3, {}, true, true, {10, 20, 30, 100}, {40, 20, 170, 100}},
    {"right", 4, {}, true, true, {180, 20, 30, 100}, {10, 20, 170, 100}},
    {"fill consumes nothing", 5, {}, true, true, {10, 20, 200, 100}, {10, 20, 200, 100}},
    {"unknown mode keeps its rect", 9, {}, true, true, {5, 6, 7, 8}, {10, 20, 200, 100}},
    {"top with margins", 1, {1, 2, 3, 4}, true, true, {11, 23, 197, 33}, {10, 60, 200, 60}},
    {"margin larger than the rect", 5, {150, 150, 60, 60}, true, true, {160, 80, 0, 0}, {10, 20, 200, 100}},
    {"invisible but enabled still docks", 1, {}, false, true, {10, 20, 200, 40}, {10, 60, 200, 60}},
    {"visible but disabled still docks", 1, {}, true, false, {10, 20, 200, 40}, {10, 60, 200, 60}},
    {"invisible and disabled collapses", 1, {}, false, false, {5, 6, 0, 0}, {10, 20, 200, 100}},
};

// Dock 1 to 4 take DesignRect's height or width from that side of free and shrink free by it; 5
// fills without consuming. The margins apply inside the taken strip, in left, right, top, bottom
// order. For "top with margins", x = 10+1, y = 20+3, w = 200-1-2 and h = 40-3-4, while free still
// loses the full 40. With a fill margin of 150 each side, w = 200-300 clamps to 0.
TEST(QelLayout, DockingTable) {
    for (const DockCase& tc : kDockCases) {
        COMPONENT c(nullptr, nullptr);
        c.DesignRect = {0, 0, 30, 40};
        c.Rect = {5, 6, 7, 8};
        c.Dock = tc.dock;
        c.Margin = tc.margin;
        c.Visible = tc.visible;
        c.Enabled = tc.enabled;
        RECT free{10, 20, 200, 100};
        c.Layout(free, free);  // in and out the same object, as LayoutChildren passes them
        EXPECT_EQ(Text(c.Rect), Text(tc.expectRect)) << tc.name;
        EXPECT_EQ(Text(free), Text(tc.expectFree)) << tc.name;
        // Dock 0 clears the margin rather than only ignoring it.
        if (tc.dock == 0) {
            EXPECT_EQ(c.Margin, EDGES{}) << tc.name;
        }
        // The client area is in the component's own coordinates, starting at 0,0. A collapsed
        // component keeps its position but has zero size, and free stays untouched.
        if (tc.visible || tc.enabled) {
            EXPECT_EQ(Text(c.ClientRect), Text(RECT{0, 0, c.Rect.w, c.Rect.h})) << tc.name;
            EXPECT_EQ(c.FullClientRect, c.ClientRect) << tc.name;
        } else {
            EXPECT_EQ(c.ClientRect.w, 0) << tc.name;
            EXPECT_EQ(c.ClipRect.h, 0) << tc.name;
        }
    }
}

struct InsetCase {
    int32_t border, borderWidth, frameStyle, bevelWidth;
    RECT expectClient;
};

// The inset is BorderWidth when Border is set, plus the bevel: none for style 1, one width for
// styles 0, 2 and 3, and three for styles 4 and 5. The client shrinks by twice that on each axis.
// For the last row the inset is 3*9 = 27, so w = 100-54 = 46 and h = 20-54 clamps to 0.
TEST(QelLayout, BorderAndBevelInsetsTable) {
    const InsetCase cases[] = {
        {1, 1, 2, 1, {2, 2, 96, 16}},   // sunken
        {1, 1, 4, 1, {4, 4, 92, 12}},   // raised double: three bevel widths
        {1, 1, 1, 1, {1, 1, 98, 18}},   // flat: no bevel inset
        {1, 1, 0, 1, {2, 2, 96, 16}},   // none still insets one bevel width
        {0, 1, 3, 2, {2, 2, 96, 16}},   // raised, wider bevel, no border
        {0, 1, 5, 2, {6, 6, 88, 8}},    // sunken double
        {1, 3, 1, 1, {3, 3, 94, 14}},   // wide border
        {0, 1, 5, 9, {27, 27, 46, 0}},  // bevel deeper than the height clamps to 0
    };
    for (const InsetCase& tc : cases) {
        COMPONENT c(nullptr, nullptr);
        c.Rect = {0, 0, 100, 20};
        c.Border = tc.border;
        c.BorderWidth = tc.borderWidth;
        c.FrameStyle = tc.frameStyle;
        c.BevelWidth = tc.bevelWidth;
        RECT out;
        // With Dock 0, Rect stays at 100 x 20, so only the insets decide the client area.
        c.Layout(out, RECT{0, 0, 500, 500});
        EXPECT_EQ(Text(c.ClientRect), Text(tc.expectClient))
            << "border " << tc.border << " width " << tc.borderWidth << " style " << tc.frameStyle
            << " bevel " << tc.bevelWidth;
    }
}

// Counts OnLayout calls so the test can check it runs once per Layout and LayoutChildren pair.
struct Parent : COMPONENT {
    Parent() : COMPONENT(nullptr, nullptr) { Rect = DesignRect = {0, 0, 200, 100}; }
    void OnLayout() override { ++layouts; }
    int layouts = 0;
};

// The child is created with the parent in both constructor arguments and is never deleted by the
// tests.
COMPONENT* Docked(COMPONENT* parent, int32_t dock, int32_t size) {
    auto* c = new COMPONENT(parent, parent);
    c->Dock = dock;
    c->Rect = c->DesignRect = {0, 0, size, size};
    return c;
}

// The children take space in list order: top 20, then top 30 below it, then fill gets the
// remaining 200 x 50. The parent's ClientRect shrinks to what is left, while FullClientRect keeps
// the whole area.
TEST(QelLayout, ChildrenDockInListOrder) {
    {
        Parent p;
        COMPONENT* a = Docked(&p, 1, 20);
        COMPONENT* b = Docked(&p, 1, 30);
        COMPONENT* f = Docked(&p, 5, 0);
        RECT out;
        p.Layout(out, p.Rect);
        p.LayoutChildren();
        EXPECT_EQ(Text(a->Rect), "(0,0,200,20)");
        EXPECT_EQ(Text(b->Rect), "(0,20,200,30)");
        EXPECT_EQ(Text(f->Rect), "(0,50,200,50)");
        EXPECT_EQ(Text(p.ClientRect), "(0,50,200,50)");  // what the docked children left
        EXPECT_EQ(Text(p.FullClientRect), "(0,0,200,100)");
        EXPECT_EQ(p.layouts, 1);
    }
    {
        Parent p;
        // Fill consumes nothing, so the top docks that follow start again from y 0.
        COMPONENT* f = Docked(&p, 5, 0);  // created first: takes everything, the others lie over it
        COMPONENT* a = Docked(&p, 1, 20);
        COMPONENT* b = Docked(&p, 1, 30);
        RECT out;
        p.Layout(out, p.Rect);
        p.LayoutChildren();
        EXPECT_EQ(Text(f->Rect), "(0,0,200,100)");
        EXPECT_EQ(Text(a->Rect), "(0,0,200,20)");
        EXPECT_EQ(Text(b->Rect), "(0,20,200,30)");
    }
    {
        // A child moved to the front with AddChild is laid out first.
        Parent p;
        COMPONENT* a = Docked(&p, 3, 20);
        COMPONENT* b = Docked(&p, 3, 30);
        // AddChild on an existing child moves b to the front, so b takes x 0..30 and a follows at
        // 30.
        p.AddChild(b);
        RECT out;
        p.Layout(out, p.Rect);
        p.LayoutChildren();
        EXPECT_EQ(Text(b->Rect), "(0,0,30,100)");
        EXPECT_EQ(Text(a->Rect), "(30,0,20,100)");
    }
}

// The sunken frame insets border 1 plus bevel 1, giving a client of 196 x 96 at (2,2). The bottom
// bar sits at y = 2+96-10 = 88. Inside the bar, the right dock lands at x = 196-15 = 181.
TEST(QelLayout, NestedLayoutGoesThroughTheClientArea) {
    Parent p;
    p.Border = 1;
    p.FrameStyle = 2;  // client (2, 2, 196, 96)
    COMPONENT* bar = Docked(&p, 2, 10);
    COMPONENT* inner = Docked(bar, 4, 15);
    RECT out;
    p.Layout(out, p.Rect);
    p.LayoutChildren();
    EXPECT_EQ(Text(bar->Rect), "(2,88,196,10)");
    EXPECT_EQ(Text(bar->ClientRect), "(0,0,181,10)");  // flat: the whole bar minus the right dock
    EXPECT_EQ(Text(inner->Rect), "(181,0,15,10)");
}

// ClipRect is in the component's own coordinates. c spans x 80..130 and y 30..80 against a client
// of 100 x 50, so the visible part is 20 x 20 at local 0,0. At (-5,-5) the first 5 pixels are
// hidden, leaving 15 x 15. Fully outside horizontally gives width 0 but keeps the height.
TEST(QelLayout, ClipRectFollowsTheAncestors) {
    COMPONENT g(nullptr, nullptr);
    g.Rect = {10, 10, 100, 50};
    RECT out;
    g.Layout(out, g.Rect);
    EXPECT_EQ(Text(g.ClipRect), "(0,0,100,50)");  // no parent: unclipped

    auto* c = new COMPONENT(&g, &g);
    c->Rect = {80, 30, 50, 50};
    c->Layout(out, g.ClientRect);
    EXPECT_EQ(Text(c->ClipRect), "(0,0,20,20)");

    c->Rect = {-5, -5, 20, 20};
    c->Layout(out, g.ClientRect);
    EXPECT_EQ(Text(c->ClipRect), "(5,5,15,15)");

    c->Rect = {200, 0, 20, 20};  // wholly outside
    c->Layout(out, g.ClientRect);
    EXPECT_EQ(c->ClipRect.w, 0);
    EXPECT_EQ(c->ClipRect.h, 20);
}

// Mode 3 clips against every ancestor, mode 2 against the immediate parent only, and mode 1
// returns the given rectangle unchanged. p uses mode 0, so its own ClipRect is its whole area.
TEST(QelLayout, ClipModes) {
    // g (0,0,100,100) > p at (50,0,200,100) unclipped itself > c at (60,10,20,20): c lies at x 110..130,
    // inside p but right of g.
    COMPONENT g(nullptr, nullptr);
    g.Rect = {0, 0, 100, 100};
    auto* p = new COMPONENT(&g, &g);
    p->Rect = {50, 0, 200, 100};
    p->ClipMode = 0;
    auto* c = new COMPONENT(&g, p);
    c->Rect = {60, 10, 20, 20};
    RECT out;
    g.Layout(out, g.Rect);
    p->Layout(out, p->Rect);
    EXPECT_EQ(Text(p->ClipRect), "(0,0,200,100)");

    const RECT whole{0, 0, 20, 20};
    c->ClipMode = 3;
    // c's 110..130 lies beyond g's 100, so the width is 0 while the height of 20 is kept.
    EXPECT_EQ(Text(c->GetClipRect(out, whole)), "(0,0,0,20)");  // g hides it
    c->ClipMode = 2;
    EXPECT_EQ(Text(c->GetClipRect(out, whole)), "(0,0,20,20)");  // p alone does not
    c->ClipMode = 1;
    RECT odd{-100, -100, 1000, 1000};
    EXPECT_EQ(Text(c->GetClipRect(out, odd)), Text(odd));

    // Mode 2 without a parent is unclipped.
    COMPONENT lone(nullptr, nullptr);
    lone.ClipMode = 2;
    EXPECT_EQ(Text(lone.GetClipRect(out, odd)), Text(odd));
}

// The asserts check only that sizes stay non-negative; the sums use the extreme int32 values.
TEST(QelLayout, HugeValuesSaturateInsteadOfOverflowing) {
    COMPONENT c(nullptr, nullptr);
    c.Dock = 2;
    c.DesignRect = {0, 0, 0, INT32_MAX};
    c.Margin = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    RECT free{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    c.Layout(free, free);  // must not trip the sanitizer
    EXPECT_GE(c.Rect.w, 0);
    EXPECT_GE(c.Rect.h, 0);
    c.Border = 1;
    c.BorderWidth = INT32_MIN;
    c.FrameStyle = 5;
    c.BevelWidth = INT32_MAX;
    // A negative border width with a huge bevel must still give a client area that is not
    // negative.
    c.Layout(free, free);
    EXPECT_GE(c.ClientRect.w, 0);
    EXPECT_GE(c.ClientRect.h, 0);
}

// ScreenOrigin adds each Rect origin up the parent chain: x = 3+10-1 = 12 and y = 4+20+2 = 26.
// Root follows the same chain up to g.
TEST(QelLayout, ScreenOriginSumsTheParentChain) {
    COMPONENT g(nullptr, nullptr);
    g.Rect = {3, 4, 100, 100};
    auto* p = new COMPONENT(&g, &g);
    p->Rect = {10, 20, 50, 50};
    auto* c = new COMPONENT(&g, p);
    c->Rect = {-1, 2, 5, 5};
    EXPECT_EQ(c->ScreenOrigin(), (qel::POINT{12, 26}));
    EXPECT_EQ(c->Root(), &g);
}

}  // namespace
