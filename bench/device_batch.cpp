// Device figures: batched sprite quads through KT_DEVICE on the headless GL context, and the game-step
// input poll. Prints one line per figure.
#include <chrono>
#include <cstdio>
#include <memory>

#include "device/ini_reader.h"
#include "device/kt_device.h"
#include "headless_system.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/window/system.h"
#include "support/scripted_input_source.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Draws 60 frames of 4,000 quads each into a 640x480 target with a 1x1 white texture and prints
// quads per second and the renderer's GL draw calls.
void BenchBatch(plat::System& system, KT_DEVICE& dev) {
    plat::Renderer& renderer = system.GetRenderer();
    plat::RenderTexture target(640, 480, plat::ColorF(0, 0, 0, 1));
    renderer.SetRenderTarget(&target);
    const uint32_t white = 0xFFFFFFFFu;
    plat::Texture texture(1, 1, &white);
    dev.SetBlendMode(1);
    dev.pTexture = &texture;
    constexpr int kQuadsPerFrame = 4000;
    constexpr int kFrames = 60;
    // The count is cleared here so the printed draw calls come from the timed frames alone.
    renderer.ResetDrawCallCount();
    const auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        dev.BeginBatch();
        for (int q = 0; q < kQuadsPerFrame; ++q) {
            // Checked before every quad, so a batch found closed between appends is reopened
            // before the next quad goes in.
            if (!dev.BatchIsOpen()) dev.OpenBatch();
            // x runs 0 to 599 and y is 7q mod 460, so with 16-pixel sides every quad stays inside
            // the target: at most 615 by 475.
            const float x = static_cast<float>(q % 600), y = static_cast<float>((q * 7) % 460);
            KT_VERTEX v[6];
            // Six corners make two triangles: (x,y),(x+16,y),(x,y+16) and
            // (x+16,y),(x,y+16),(x+16,y+16).
            const float c[6][2] = {{x, y},      {x + 16, y}, {x, y + 16},
                                   {x + 16, y}, {x, y + 16}, {x + 16, y + 16}};
            for (int k = 0; k < 6; ++k) {
                v[k].x = c[k][0];
                v[k].y = c[k][1];
                v[k].diffuse = 0x80FFFFFF;
            }
            dev.AppendBatchQuad(v);
        }
        dev.EndBatch();
        // Flushed every frame so the GL submission is inside the timed loop.
        renderer.Flush();
    }
    (void)target.ReadPixels();  // waits for the GPU
    const double s = Seconds(start);
    std::printf("device batched quads: %.0f quads/s (%d quads x %d frames in %.3f s, %llu GL draw calls)\n",
                kQuadsPerFrame * kFrames / s, kQuadsPerFrame, kFrames, s,
                static_cast<unsigned long long>(renderer.DrawCallCount()));
    // The default target is restored before target goes out of scope.
    renderer.SetRenderTarget(nullptr);
}

// Polls a scripted source with two keys pressed and one connected pad whose first axis is held at
// -0.8, a million times.
void BenchPoll(KT_DEVICE& dev) {
    SCRIPTED_INPUT_SOURCE input;
    input.Press(90);
    input.Press(38);
    input.pads[0].connected = true;
    input.pads[0].buttonCount = 12;
    input.pads[0].axisCount = 5;
    input.pads[0].axes[0] = -0.8f;
    dev.bInputEnabled = 1;
    constexpr int kPolls = 1'000'000;
    const auto start = Clock::now();
    uint32_t sink = 0;
    for (int i = 0; i < kPolls; ++i) {
        dev.PollInput(input, false, 16);
        // Repeat is folded into sink and printed, so the polls cannot be dropped.
        sink ^= dev.Repeat;
    }
    const double s = Seconds(start);
    std::printf("device input poll: %.1f ns/poll (mask check %u)\n", s * 1e9 / kPolls, sink);
}

}  // namespace

int main() {
    std::unique_ptr<plat::System> system = MakeHeadlessSystem();
    if (!system) return 1;
    auto dev = std::make_unique<KT_DEVICE>();
    // An empty configuration string is read before either figure.
    dev->ReadConfig(INI_READER(""));
    BenchBatch(*system, *dev);
    BenchPoll(*dev);
    dev->Shutdown();
    return 0;
}
