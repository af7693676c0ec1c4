// qel::COMPONENT: owners and display parents, deletion, order index, Tab order, visibility modes.
#include "gui/qel_component.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qel::COMPONENT;

// Counts its own deletions so tests can tell who died.
struct Counted : COMPONENT {
    Counted(COMPONENT* owner, COMPONENT* parent, int* deaths) : COMPONENT(owner, parent), deaths_(deaths) {}
    ~Counted() override {
        if (deaths_) ++*deaths_;
    }
    int* deaths_;
};

COMPONENT* Make(COMPONENT* owner, COMPONENT* parent, qel::RECT r = {0, 0, 10, 10}) {
    auto* c = new COMPONENT(owner, parent);
    c->Rect = c->DesignRect = r;
    return c;
}

TEST(QelComponent, ConstructionLinksOwnerAndParentAndNamesClass) {
    COMPONENT root(nullptr, nullptr);
    EXPECT_EQ(root.ClassName(), "COMPONENT");
    EXPECT_EQ(root.Tag, 0);
    EXPECT_EQ(root.Order, 0u);
    auto* a = new COMPONENT(&root, &root);
    auto* b = new COMPONENT(&root, &root);
    EXPECT_EQ(root.Owned, (std::vector<COMPONENT*>{a, b}));
    EXPECT_EQ(root.Children, (std::vector<COMPONENT*>{a, b}));  // a later child lies below
    EXPECT_EQ(a->Order, 1u);
    EXPECT_EQ(b->Order, 2u);
    // Defaults of the look.
    EXPECT_EQ(a->BorderColor, (qel::RGB{10, 10, 10}));
    EXPECT_EQ(a->FrameStyle, 1);
    EXPECT_EQ(a->ClipMode, 3);
    EXPECT_EQ(a->ShadowColor, 0x00000080u);
    EXPECT_EQ(a->HotShadowColor, 0x326E78FFu);
    EXPECT_TRUE(a->ParentFont);
    EXPECT_TRUE(a->Visible && a->Enabled && a->bShown);
    EXPECT_TRUE(a->Life.IsRunning());
    EXPECT_FALSE(a->RepeatTimer.IsRunning());
}

TEST(QelComponent, OwnerAndParentAreIndependent) {
    int deaths = 0;
    COMPONENT desk(nullptr, nullptr);
    auto* form = new COMPONENT(&desk, &desk);
    auto* panel = new COMPONENT(form, form);
    // Owned by the form, shown inside the panel (like a system button inside a caption).
    auto* button = new Counted(form, panel, &deaths);
    // Owned elsewhere but shown inside the form.
    auto* foreign = new Counted(&desk, form, &deaths);
    EXPECT_EQ(button->pParent, panel);
    EXPECT_EQ(foreign->pOwner, &desk);

    delete form;
    EXPECT_EQ(deaths, 1);  // the button went with its owner; the foreign child survives
    EXPECT_EQ(foreign->pParent, nullptr);
    EXPECT_EQ(desk.Children, std::vector<COMPONENT*>{});
    EXPECT_EQ(desk.Owned, std::vector<COMPONENT*>{foreign});
}

TEST(QelComponent, DeletingAChildUnlinksItFromParentAndOwner) {
    COMPONENT root(nullptr, nullptr);
    auto* a = new COMPONENT(&root, &root);
    auto* b = new COMPONENT(&root, &root);
    delete a;
    EXPECT_EQ(root.Children, std::vector<COMPONENT*>{b});
    EXPECT_EQ(root.Owned, std::vector<COMPONENT*>{b});
}

// An owned component whose destructor deletes a later sibling of the same owner.
struct TakesSiblingAlong : COMPONENT {
    TakesSiblingAlong(COMPONENT* owner) : COMPONENT(owner, owner) {}
    ~TakesSiblingAlong() override { delete sibling; }
    COMPONENT* sibling = nullptr;
};

TEST(QelComponent, OwnerDeletionSurvivesOwnedDestructorsDeletingEachOther) {
    int deaths = 0;
    auto* root = new COMPONENT(nullptr, nullptr);
    auto* first = new TakesSiblingAlong(root);
    auto* second = new Counted(root, root, &deaths);
    auto* third = new Counted(root, first, &deaths);
    first->sibling = second;
    (void)third;
    delete root;  // under ASan a double delete of `second` would show here
    EXPECT_EQ(deaths, 2);
}

TEST(QelComponent, AddChildMovesToTheFrontAndKeepsOrder) {
    COMPONENT root(nullptr, nullptr);
    auto* p1 = new COMPONENT(&root, &root);
    auto* p2 = new COMPONENT(&root, &root);
    auto* x = new COMPONENT(&root, p1);
    auto* y = new COMPONENT(&root, p2);
    auto* z = new COMPONENT(&root, p2);
    EXPECT_EQ(x->Order, 1u);
    EXPECT_EQ(z->Order, 2u);
    p2->AddChild(x);
    EXPECT_EQ(x->pParent, p2);
    EXPECT_EQ(x->Order, 1u);
    EXPECT_TRUE(p1->Children.empty());
    EXPECT_EQ(p2->Children, (std::vector<COMPONENT*>{x, y, z}));
    EXPECT_EQ(x->pOwner, &root);
}

TEST(QelComponent, AddChildRefusesLoopsAndNull) {
    COMPONENT root(nullptr, nullptr);
    auto* a = new COMPONENT(&root, &root);
    auto* b = new COMPONENT(&root, a);
    b->AddChild(a);  // a is b's ancestor
    b->AddChild(b);
    b->AddChild(nullptr);
    EXPECT_EQ(a->pParent, &root);
    EXPECT_EQ(b->pParent, a);
    EXPECT_TRUE(b->Children.empty());
}

TEST(QelComponent, IsDescendant) {
    COMPONENT root(nullptr, nullptr);
    auto* a = new COMPONENT(&root, &root);
    auto* b = new COMPONENT(&root, a);
    COMPONENT other(nullptr, nullptr);
    EXPECT_TRUE(COMPONENT::IsDescendant(&root, &root));
    EXPECT_TRUE(COMPONENT::IsDescendant(&root, b));
    EXPECT_TRUE(COMPONENT::IsDescendant(a, b));
    EXPECT_FALSE(COMPONENT::IsDescendant(b, a));
    EXPECT_FALSE(COMPONENT::IsDescendant(&root, &other));
    EXPECT_FALSE(COMPONENT::IsDescendant(nullptr, b));
    EXPECT_FALSE(COMPONENT::IsDescendant(&root, nullptr));
}

TEST(QelComponent, SetOrderSpreadsSharedIndicesUpwards) {
    COMPONENT root(nullptr, nullptr);
    auto* a = new COMPONENT(&root, &root);  // 1
    auto* b = new COMPONENT(&root, &root);  // 2
    auto* c = new COMPONENT(&root, &root);  // 3
    auto* d = new COMPONENT(&root, &root);  // 4
    b->Order = 1;                           // a and b share 1; c 3; d 4
    a->SetOrder(1);
    // Walk from a's old index 1: b keeps 1 (the first other sibling with 1), nothing else moves.
    EXPECT_EQ((std::vector<uint32_t>{a->Order, b->Order, c->Order, d->Order}),
              (std::vector<uint32_t>{1, 1, 3, 4}));

    // Three siblings share 3 and d holds 4; moving a from 1 to 9 pushes them up a step at a time.
    b->Order = 3;
    c->Order = 3;
    auto* e = new COMPONENT(&root, &root);  // 5
    e->Order = 3;
    a->SetOrder(9);
    EXPECT_EQ(a->Order, 9u);
    EXPECT_EQ(b->Order, 3u);
    EXPECT_EQ(c->Order, 4u);
    // At index 3 b keeps it and c and e move to 4; at index 4 (the largest before the call, where the
    // walk ends) c keeps it and d and e move to 5.
    EXPECT_EQ(d->Order, 5u);
    EXPECT_EQ(e->Order, 5u);
}

TEST(QelComponent, SetOrderWithHugeIndicesEnds) {
    COMPONENT root(nullptr, nullptr);
    auto* a = new COMPONENT(&root, &root);
    auto* b = new COMPONENT(&root, &root);
    auto* c = new COMPONENT(&root, &root);
    b->Order = 0xFFFFFFF0u;
    c->Order = 0xFFFFFFF0u;
    a->SetOrder(7);  // walks from 1 to 0xFFFFFFF0 without visiting every index in between
    EXPECT_EQ(a->Order, 7u);
    EXPECT_EQ(b->Order, 0xFFFFFFF0u);
    EXPECT_EQ(c->Order, 0xFFFFFFF1u);
    COMPONENT lone(nullptr, nullptr);
    lone.SetOrder(42);
    EXPECT_EQ(lone.Order, 42u);
}

TEST(QelComponent, CollectTabOrderIsDepthFirstByOrderAndSkipsHiddenSubtrees) {
    COMPONENT form(nullptr, nullptr);
    form.Rect = {0, 0, 200, 200};
    auto stop = [&](COMPONENT* parent) {
        COMPONENT* c = Make(&form, parent);
        c->TabStop = c->Focusable = true;
        return c;
    };
    COMPONENT* e1 = stop(&form);
    COMPONENT* box = Make(&form, &form);  // a plain container, not a Tab stop itself
    COMPONENT* e2 = stop(box);
    COMPONENT* e3 = stop(box);
    COMPONENT* hidden = Make(&form, &form);
    COMPONENT* inHidden = stop(hidden);
    hidden->TabStop = hidden->Focusable = true;
    hidden->Visible = false;
    COMPONENT* disabledBox = Make(&form, &form);
    stop(disabledBox);
    disabledBox->Enabled = false;
    COMPONENT* zeroSize = stop(&form);
    zeroSize->Rect.w = 0;
    COMPONENT* notFocusable = stop(&form);
    notFocusable->Focusable = false;
    COMPONENT* notShown = stop(&form);
    notShown->bShown = false;

    e1->Order = 5;  // after the box (order 2)
    e3->Order = 0;  // before e2 inside the box
    std::vector<COMPONENT*> list;
    form.CollectTabOrder(list);
    EXPECT_EQ(list, (std::vector<COMPONENT*>{e3, e2, e1}));
    (void)inHidden;
}

TEST(QelComponent, TabOrderTiesKeepListOrder) {
    COMPONENT form(nullptr, nullptr);
    COMPONENT* a = Make(&form, &form);
    COMPONENT* b = Make(&form, &form);
    COMPONENT* c = Make(&form, &form);
    for (COMPONENT* x : {a, b, c}) {
        x->TabStop = x->Focusable = true;
        x->Order = 1;
    }
    form.AddChild(c);  // c to the front
    std::vector<COMPONENT*> list;
    form.CollectTabOrder(list);
    EXPECT_EQ(list, (std::vector<COMPONENT*>{c, a, b}));
}

TEST(QelComponent, ShownAndVisibleModesReachTheRightDepth) {
    COMPONENT root(nullptr, nullptr);
    auto* child = new COMPONENT(&root, &root);
    auto* grandchild = new COMPONENT(&root, child);
    for (int mode : {0, 1, 2}) {
        root.SetShown(true, 2);
        root.SetVisible(true, 2);
        root.SetShown(false, mode);
        root.SetVisible(false, mode);
        EXPECT_FALSE(root.bShown);
        EXPECT_EQ(child->bShown, mode == 0) << mode;
        EXPECT_EQ(grandchild->bShown, mode != 2) << mode;
        EXPECT_EQ(child->Visible, mode == 0) << mode;
        EXPECT_EQ(grandchild->Visible, mode != 2) << mode;
    }
    root.SetEnabled(false);
    EXPECT_FALSE(grandchild->Enabled);
    root.SetFocusFlag(true, false);
    EXPECT_FALSE(child->bFocus);
    root.SetFocusFlag(true, true);
    EXPECT_TRUE(grandchild->bFocus);
}

TEST(QelComponent, ShortcutGoesToChildrenFrontFirstUntilTaken) {
    struct Taker : COMPONENT {
        Taker(COMPONENT* p, bool takes, std::vector<int>* log, int id)
            : COMPONENT(p, p), takes_(takes), log_(log), id_(id) {}
        bool OnShortcut(uint32_t code) override {
            log_->push_back(id_);
            return takes_ && code == 0x40000053u;
        }
        bool takes_;
        std::vector<int>* log_;
        int id_;
    };
    std::vector<int> log;
    COMPONENT root(nullptr, nullptr);
    new Taker(&root, false, &log, 1);
    new Taker(&root, true, &log, 2);
    new Taker(&root, true, &log, 3);
    EXPECT_TRUE(root.OnShortcut(0x40000053u));
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    log.clear();
    EXPECT_FALSE(root.OnShortcut(0x53u));
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(QelComponent, FontComesFromTheParentUnlessOwn) {
    COMPONENT root(nullptr, nullptr);
    auto* child = new COMPONENT(&root, &root);
    const plat::Font& rootFont = root.GetFont();  // no parent: its own, made on first use
    EXPECT_NE(root.pFont, nullptr);
    EXPECT_EQ(&child->GetFont(), &rootFont);
    EXPECT_EQ(child->pFont, nullptr);
    child->ParentFont = false;
    EXPECT_NE(&child->GetFont(), &rootFont);
    EXPECT_NE(child->pFont, nullptr);
}

TEST(QelComponent, WeakRefNoticesDeletion) {
    auto* c = new COMPONENT(nullptr, nullptr);
    const COMPONENT::WEAKREF ref(c);
    EXPECT_EQ(ref.Get(), c);
    delete c;
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(ref.Alive());
    EXPECT_FALSE(COMPONENT::WEAKREF().Alive());
}

}  // namespace
