// The game window on the sample game, driven frame by frame as Main drives it: a scripted input snapshot
// and a fake clock, the GUI pass (the desktop's input step and painting, in which the game window runs
// the game), then the full-screen key. The program's globals (Device, World, CurrentProject) are set up
// for each test and taken down after it; save files go to a fresh folder that does not exist yet.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "gamewindow/qel_uexec2.h"
#include "gui/qel_button.h"
#include "gui/qel_caption.h"
#include "gui/qel_check_box.h"
#include "gui/qel_combo_box.h"
#include "gui/qel_combo_popup.h"
#include "gui/qel_desktop.h"
#include "gui/qel_docker.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_gui_pass.h"
#include "gui/qel_label.h"
#include "gui/qel_panel.h"
#include "platform/input/input.h"
#include "platform/render/render_texture.h"
#include "platform/window/system.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/world/hn_world.h"
#include "support/fake_clock.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

namespace tess::test {

class GameWindowFixture : public GlFixture {
protected:
    // Set before SetUp runs (in a derived fixture's constructor) to change the project first.
    std::function<void(KT_PROJECT&)> adjustProject;

    void SetUp() override {
        GlFixture::SetUp();
        if (HasFatalFailure()) return;
        savedVSync_ = VSyncEnabled;
        pack.StartLoader();
        std::string error;
        ASSERT_TRUE(pack.Mount(package.Package().string(), &error)) << error;
        project = KtLoadProjectFromPackage(pack, &error);
        ASSERT_TRUE(project) << error;
        project->SetPack(&pack);  // real textures on the headless context
        project->SAVEFOLDER = (save.Path / "savedata").string();
        if (adjustProject) adjustProject(*project);
        static_cast<KT_DEVICE_SETTINGS&>(Device) = KT_DEVICE_SETTINGS{};
        ApplySettingsLayer(Device, ProjectSettingsLayer(*project));
        Device.ButtonCount = project->BTNNUM;
        CurrentProject = project.get();
        ASSERT_NE(StartRuntime(*project, Device), nullptr);
        World->TickSource = [] { return 0u; };
        plat::SetActiveInput(&input);
        input.Reset();
        desk = std::make_unique<qel::DESKTOP>(clock);
        window = qel::CreateGameWindow(*desk);
        window->ApplyWindowMode(false);
    }

    void TearDown() override {
        desk.reset();
        plat::SetActiveInput(nullptr);
        GameRunning = 0;
        DestroyWorld();
        if (project) KtReleaseSoundPlayers(*project);
        CurrentProject = nullptr;
        project.reset();
        Device.Full = 0;
        if (system_ != nullptr && system_->IsFullscreen()) system_->SetFullscreen(false);
        Device.pGameScreen.reset();
        Device.pRenderTarget.reset();
        Device.pRenderTargetPrev.reset();
        VSyncEnabled = savedVSync_;
        GlFixture::TearDown();
    }

    // One displayed frame: time moves on 16 ms, the input frame starts, `events` feed it, then the GUI
    // pass and the full-screen key as Main's loop runs them.
    void Frame(const std::function<void()>& events = {}) {
        clock.AdvanceMs(16);
        input.BeginFrame(clock.Microseconds());
        if (events) events();
        qel::RunGuiPass(*desk, System(), 100);
        if (window != nullptr) window->FullScreenKey();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A key pressed in one frame and let go in the next.
    void Tap(int vk) {
        Frame([&] { input.OnVirtualKey(vk, true); });
        Frame([&] { input.OnVirtualKey(vk, false); });
    }
    // A left click at the centre of c, over three frames (move, press, release).
    void Click(const qel::COMPONENT* c) {
        ASSERT_NE(c, nullptr);
        const qel::POINT o = c->ScreenOrigin();
        const double x = o.x + c->Rect.w / 2, y = o.y + c->Rect.h / 2;
        Frame([&] { input.OnMouseMove(x, y); });
        Frame([&] {
            input.OnMouseMove(x, y);
            input.OnMouseButton(1, true);
        });
        Frame([&] {
            input.OnMouseMove(x, y);
            input.OnMouseButton(1, false);
        });
    }

    SampleGamePackage package;
    testsupport::TempDir save;
    KT_PACK pack;
    std::unique_ptr<KT_PROJECT> project;
    FakeClock clock;
    plat::InputState input;
    std::unique_ptr<qel::DESKTOP> desk;
    qel::UEXEC2* window = nullptr;

private:
    int32_t savedVSync_ = 1;
};

}  // namespace tess::test
