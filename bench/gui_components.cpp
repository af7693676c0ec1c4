// The toolkit's component tree without drawing: a desktop-sized root with 20 form-like windows, each a
// caption docked top with four buttons docked right, a fill client area and ten controls docked top in
// it (about 340 components). Times (a) a full layout from the root, (b) collecting the Tab order of
// every window, (c) a popup message broadcast through the whole tree, (d) one mouse-tick message to
// every component with a bound event slot. Prints microseconds per pass.
#include <chrono>
#include <cstdio>
#include <vector>

#include "gui/qel_component.h"
#include "gui/qel_message.h"

namespace {
using Clock = std::chrono::steady_clock;

struct Counter : qel::COMPONENT {
    Counter() : COMPONENT(nullptr, nullptr) {}
    void OnEvent(qel::EVENT&, qel::COMPONENT*) override { ++events; }
    long events = 0;
};

qel::COMPONENT* Make(qel::COMPONENT* owner, qel::COMPONENT* parent, int32_t dock, qel::RECT r) {
    auto* c = new qel::COMPONENT(owner, parent);
    c->Dock = dock;
    c->Rect = c->DesignRect = r;
    return c;
}

template <class Fn>
double MicrosPerPass(int passes, Fn&& fn) {
    const auto t0 = Clock::now();
    for (int i = 0; i < passes; ++i) fn();
    const auto t1 = Clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / passes;
}

}  // namespace

int main() {
    Counter listener;
    qel::COMPONENT root(nullptr, nullptr);
    root.Rect = root.DesignRect = {0, 0, 1280, 720};
    std::vector<qel::COMPONENT*> forms;
    std::vector<qel::COMPONENT*> all;
    for (int f = 0; f < 20; ++f) {
        qel::COMPONENT* form = Make(&root, &root, 0, {f * 20, f * 15, 400, 300});
        form->Border = 1;
        form->FrameStyle = 3;
        forms.push_back(form);
        qel::COMPONENT* caption = Make(form, form, 1, {0, 0, 30, 20});
        for (int b = 0; b < 4; ++b) all.push_back(Make(form, caption, 4, {0, 0, 30, 20}));
        qel::COMPONENT* client = Make(form, form, 5, {0, 0, 100, 100});
        for (int c = 0; c < 10; ++c) {
            qel::COMPONENT* control = Make(form, client, 1, {0, 0, 100, 24});
            control->TabStop = control->Focusable = true;
            control->FrameStyle = 2;
            all.push_back(control);
        }
        all.push_back(form);
        all.push_back(caption);
        all.push_back(client);
    }
    for (qel::COMPONENT* c : all) c->BindEvent(qel::EV_MOUSE_TICK, &listener, "Tick");

    qel::RECT out;
    const double layout = MicrosPerPass(2000, [&] {
        root.Layout(out, root.Rect);
        root.LayoutChildren();
    });
    size_t reachable = 0;
    const double tab = MicrosPerPass(2000, [&] {
        reachable = 0;
        for (qel::COMPONENT* form : forms) {
            std::vector<qel::COMPONENT*> list;
            form->CollectTabOrder(list);
            reachable += list.size();
        }
    });
    const double popup = MicrosPerPass(2000, [&] { qel::SendMessage(&root, qel::MSG_POPUP_OPEN); });
    const double ticks = MicrosPerPass(2000, [&] {
        for (qel::COMPONENT* c : all) qel::SendMessage(c, qel::MSG_MOUSE_TICK);
    });

    std::printf("components: %zu\n", all.size() + 1);
    std::printf("layout of the whole tree: %.2f us\n", layout);
    std::printf("tab order of 20 windows (%zu stops): %.2f us\n", reachable, tab);
    std::printf("popup broadcast through the tree: %.2f us\n", popup);
    std::printf("mouse tick to every component with a bound slot: %.2f us (%.3f us each)\n", ticks,
                ticks / double(all.size()));
    return listener.events > 0 ? 0 : 1;
}
