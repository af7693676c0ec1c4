// A desktop driven frame by frame from a scripted input snapshot and a fake clock, for the routing,
// form, popup and scroll-bar tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/qel_desktop.h"
#include "gui/qel_docker.h"
#include "gui/qel_form.h"
#include "gui/qel_message.h"
#include "platform/input/input.h"
#include "support/fake_clock.h"

namespace tess::test {

// Logs the message types it receives (mouse ticks and paints left out) and can run an action on one.
struct MessageLog : qel::COMPONENT {
    MessageLog(COMPONENT* owner, COMPONENT* parent, qel::RECT r, std::vector<int>* log)
        : COMPONENT(owner, parent), log_(log) {
        Rect = DesignRect = r;
    }
    void Proc(const qel::MESSAGE& msg) override {
        if (msg.Type != qel::MSG_MOUSE_TICK && msg.Type != qel::MSG_PAINT && log_) log_->push_back(msg.Type);
        const WEAKREF self(this);
        if (onMessage) onMessage(msg.Type);
        if (self.Alive()) COMPONENT::Proc(msg);
    }
    void OnDragOver() override {
        if (acceptDrop && qel::pDesktop) qel::pDesktop->bDropAccepted = true;
    }
    std::vector<int>* log_;
    std::function<void(int)> onMessage;
    bool acceptDrop = false;
};

class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetActiveInput(&input);
        input.Reset();
        desk = std::make_unique<qel::DESKTOP>(clock);
        desk->Resize(800, 600);
    }
    void TearDown() override {
        desk.reset();
        plat::SetActiveInput(nullptr);
    }

    // One frame: time moves on 16 ms, the input frame starts, `events` feed it, the desktop updates.
    void Frame(const std::function<void()>& events = {}) {
        clock.AdvanceMs(16);
        input.BeginFrame(clock.Microseconds());
        if (events) events();
        desk->Update();
    }
    void MoveTo(int x, int y) {
        Frame([&] { input.OnMouseMove(x, y); });
    }
    void Press(int x, int y) {
        Frame([&] {
            input.OnMouseMove(x, y);
            input.OnMouseButton(1, true);
        });
    }
    void Release(int x, int y) {
        Frame([&] {
            input.OnMouseMove(x, y);
            input.OnMouseButton(1, false);
        });
    }
    void Click(int x, int y) {
        MoveTo(x, y);
        Press(x, y);
        Release(x, y);
    }
    void Key(int vk, bool down) {
        Frame([&] { input.OnVirtualKey(vk, down); });
    }
    void Tap(int vk) {
        Key(vk, true);
        Key(vk, false);
    }

    // A form on the desktop at r, laid out.
    template <class T = qel::FORM>
    T* AddForm(qel::RECT r) {
        auto* f = new T(desk.get(), desk.get());
        f->Rect = f->DesignRect = r;
        f->Relayout();
        return f;
    }

    FakeClock clock;
    plat::InputState input;
    std::unique_ptr<qel::DESKTOP> desk;
};

}  // namespace tess::test
