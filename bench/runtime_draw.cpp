// Runtime drawing primitives on the headless GL context: sprite quads drawn one call each and through
// the device batch, a full play field of tiles, and bitmap-font text lines. Prints one line per figure.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "data/kt_node.h"
#include "device/ini_reader.h"
#include "device/kt_device.h"
#include "headless_system.h"
#include "platform/image/image.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/window/system.h"
#include "project/kt_asset_factory.h"
#include "project/kt_font.h"
#include "project/kt_scroll.h"
#include "project/kt_sprite.h"
#include "runtime/draw/hn_sprite_draw.h"
#include "runtime/draw/hn_text_draw.h"
#include "runtime/draw/hn_tile_draw.h"
#include "support/embedded_bank.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds since the given time point.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// CPU seconds used by the calling thread (the drawing thread; the GL rasterizer threads are not in it).
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames drawn before the clock starts, for at least this long: the first frames of a new drawing state
// pay for the GL driver compiling its shader variants, and the driver's and the allocator's memory take
// a few hundred frames to reach their steady state.
constexpr double kWarmUpSeconds = 0.5;

// The device's draw backend, installed at start-up; Run zeroes its call count before the timed
// frames and reports it as the device draw calls.
testsupport::CountingDrawBackend Counter;

struct Frames {
    int frames = 0;
    double seconds = 0;
    unsigned long long calls = 0;
    unsigned long long deviceCalls = 0;
    double drawCpu = 0;  // drawing thread CPU seconds spent queueing (runtime, device, renderer)
};

template <typename F>
Frames Run(plat::System& system, plat::RenderTexture& target, int frames, F&& drawFrame) {
    plat::Renderer& renderer = system.GetRenderer();
    renderer.SetRenderTarget(&target);
    for (const auto warm = Clock::now(); Seconds(warm) < kWarmUpSeconds;) {
        drawFrame();
        renderer.Flush();
    }
    (void)target.ReadPixels();
    renderer.ResetDrawCallCount();
    Counter.calls = 0;
    double drawCpu = 0;
    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        const double cpu = ThreadCpuSeconds();
        drawFrame();
        // Only drawFrame is inside the CPU measurement, so the renderer's Flush is not counted as
        // queueing time.
        drawCpu += ThreadCpuSeconds() - cpu;
        renderer.Flush();
    }
    (void)target.ReadPixels();  // waits for the GPU
    // Field order matters here: calls takes the renderer's count and deviceCalls takes the
    // counting backend's, and Print labels them as GL and device calls respectively.
    Frames out{frames, Seconds(start), static_cast<unsigned long long>(renderer.DrawCallCount()),
               Counter.calls, drawCpu};
    // The target is unset after each run, so every run sets it afresh.
    renderer.SetRenderTarget(nullptr);
    return out;
}

void Print(const char* what, const Frames& r) {
    // Every figure is divided by the frame count, for example 120 frames in 0.5 s print as 240.0
    // frames/s.
    std::printf(
        "%s: %.1f frames/s, %.1f device draw calls/frame, %.1f GL draw calls/frame, %.3f ms/frame "
        "CPU queueing (%d frames in %.3f s)\n",
        what, r.frames / r.seconds, static_cast<double>(r.deviceCalls) / r.frames,
        static_cast<double>(r.calls) / r.frames, r.drawCpu * 1000.0 / r.frames, r.frames, r.seconds);
}

}  // namespace

int main() {
    std::unique_ptr<plat::System> system = MakeHeadlessSystem();
    if (!system) return 1;
    auto dev = std::make_unique<KT_DEVICE>();
    dev->ReadConfig(INI_READER(""));
    dev->SetDrawBackend(&Counter);
    plat::RenderTexture target(384, 480, plat::ColorF(0, 0, 0, 1));

    {
        KT_SPRITE sprite;
        // Sixteen 16x16 patterns centred on (8, 8), each mapped to its own 1/16-wide strip of the
        // bank; pattern 4, for example, starts at U = 0.25.
        for (int i = 0; i < 16; ++i) {
            KT_SPRITE_PTN p;
            p.RW = p.RH = 16;
            p.CX = p.CY = 8;
            p.U = static_cast<float>(i) / 16.0f;
            p.UW = 1.0f / 16.0f;
            p.VH = 1.0f;
            sprite.Patterns.push_back(p);
        }
        testsupport::BuildEmbeddedBank(sprite.Banks[0], 256, 16, 0xFF80C0FFu);
        constexpr int kSprites = 6000;
        // One request is reused for every sprite, with only its position, angle and pattern
        // changed; the flag chooses DrawBatched or Draw, and both ways run between BeginBatch and
        // EndBatch.
        auto frame = [&](bool batched) {
            HN_SPRITE_DRAW req;
            req.pSprite = &sprite;
            req.blend = 1;
            req.color = 0xC0FFFFFFu;
            dev->BeginBatch();
            for (int i = 0; i < kSprites; ++i) {
                // The positions are spread by multiplying with 37 and 53; for example i = 11 lands
                // at x = 407 mod 384 = 23 and y = 583 mod 480 = 103.
                req.x = (i * 37) % 384;
                req.y = (i * 53) % 480;
                req.angle = i * 97;
                req.patternIndex = i % 16;
                if (batched) {
                    req.DrawBatched(*dev);
                } else {
                    req.Draw(*dev);
                }
            }
            dev->EndBatch();
        };
        Print("6000 sprite quads, one call each", Run(*system, target, 120, [&] { frame(false); }));
        Print("6000 sprite quads, device batch", Run(*system, target, 120, [&] { frame(true); }));
        // The bank is cleared after the sprite runs and built again before the text run, then
        // cleared again after it.
        sprite.Banks[0].Clear();

        KT_FONT font;
        font.SPRITEGUID.pRecord = &sprite;
        font.STARTPTN = -32;  // '0'..'?' map to patterns 0..15
        HN_TEXT_DRAW text;
        text.pFont = &font;
        text.spacing = 1;
        testsupport::BuildEmbeddedBank(sprite.Banks[0], 256, 16, 0xFF80C0FFu);
        Print("40 text lines of 20 glyphs", Run(*system, target, 120, [&] {
                  for (int line = 0; line < 40; ++line) {
                      text.y = static_cast<float>(line * 12);
                      // Forty lines, 12 pixels apart, cover y = 0 through 468 of the 480-pixel
                      // target.
                      text.DrawFormat(*dev, "SCORE %08d  %d", {line * 12345, line});
                  }
              }));
        sprite.Banks[0].Clear();
    }

    {
        auto map = KT_SCROLL::CreateNew();
        map->SIZEX = 256;
        map->SIZEY = 256;
        map->TIPSIZEX = map->TIPSIZEY = 16;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) map->SetTile(x, y, 1u | (uint32_t((x + y) % 16) << 13));
        map->Banks[0] = std::make_unique<KT_TEXTURE>();
        testsupport::BuildEmbeddedBank(*map->Banks[0], 256, 16, 0xFF80C0FFu);
        HN_TILE_DRAW tiles;
        tiles.pScroll = map.get();
        tiles.wrap = true;
        // The frame counter is captured by reference and also advances during the warm-up frames,
        // so the timed frames start at a scroll offset that is already well past zero.
        int f = 0;
        Print("tile layer 384x480 of 16x16 tiles (4 layers)", Run(*system, target, 120, [&] {
                  for (int layer = 0; layer < 4; ++layer) {
                      // Each layer is offset differently, and the offsets move every frame, so
                      // each frame draws a different window of the wrapping map.
                      tiles.x = static_cast<float>(f * 3 + layer * 7);
                      tiles.y = static_cast<float>(-f * 2);
                      // The first layer is drawn with blend 0 and the other three with blend 1.
                      tiles.blend = layer == 0 ? 0 : 1;
                      tiles.Draw(*dev, 384, 480);
                  }
                  ++f;
              }));
        map->Banks[0]->Clear();
    }
    // The device is shut down after every figure has been printed and all banks have been cleared.
    dev->Shutdown();
    return 0;
}
