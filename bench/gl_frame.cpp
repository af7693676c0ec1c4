// The renderer's own cost per frame on the headless GL context, apart from any game code: an empty
// frame (the scene and a play-field target cleared, the scene shown in the window), sprite frames of
// 32x32 textured quads in several batches (blend changes between them, as the game's layers do), and
// frames of 2x2 quads, where the vertex upload and the driver's vertex work dominate.
// Arguments: [case [count]] with case empty|sprites|small (default: all three); count = quads per frame.
// Prints the median frames per second of several rounds, one line per case.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "headless_system.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/window/system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr double kRoundSeconds = 0.5;

template <typename Frame>
double MedianFps(plat::Renderer& r, Frame frame) {
    for (const auto warm = Clock::now(); std::chrono::duration<double>(Clock::now() - warm).count() < 0.5;) {
        frame();
        r.Finish();
    }
    std::vector<double> fps;
    for (int round = 0; round < kRounds; ++round) {
        int frames = 0;
        const auto start = Clock::now();
        double seconds = 0;
        while (seconds < kRoundSeconds) {
            frame();
            r.Finish();
            ++frames;
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        fps.push_back(frames / seconds);
    }
    std::sort(fps.begin(), fps.end());
    return fps[fps.size() / 2];
}

struct Quads {
    std::vector<plat::Vertex2D> vertices;
    std::vector<uint16_t> indices;
};

Quads MakeQuads(int count, float side) {
    Quads q;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < count; ++i) {
        const float x = float(next() % 608), y = float(next() % 448);
        const uint32_t c = plat::PackRGBA(uint8_t(next()), uint8_t(next()), uint8_t(next()), 200);
        q.vertices.push_back({x, y, 0, 0, c, 0});
        q.vertices.push_back({x + side, y, 1, 0, c, 0});
        q.vertices.push_back({x + side, y + side, 1, 1, c, 0});
        q.vertices.push_back({x, y + side, 0, 1, c, 0});
    }
    for (const uint16_t k : std::initializer_list<uint16_t>{0, 1, 2, 0, 2, 3}) q.indices.push_back(k);
    return q;
}

// Draws the quads one call each (as the device hands sprites over), changing the blend every 500.
void DrawQuads(plat::Renderer& r, const Quads& q, const plat::Texture& tex) {
    const size_t count = q.vertices.size() / 4;
    for (size_t i = 0; i < count; ++i) {
        if (i % 500 == 0)
            r.SetBlend((i / 500) % 2 ? plat::BlendState::Additive() : plat::BlendState::Alpha());
        r.DrawTriangles(&q.vertices[i * 4], 4, q.indices.data(), 6, &tex);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100000) : 0;
    std::unique_ptr<plat::System> system = MakeHeadlessSystem();
    if (!system) return 1;
    plat::Renderer& r = system->GetRenderer();
    std::printf("gl_frame on %s\n", r.DeviceName().c_str());
    std::vector<uint32_t> pixels(32 * 32);
    for (int i = 0; i < 32 * 32; ++i) pixels[size_t(i)] = ((i / 32 + i) % 2) ? 0xFFFFFFFFu : 0xC0808080u;
    const plat::Texture tex(32, 32, pixels.data());
    plat::RenderTexture scene(640, 480);
    plat::RenderTexture field(384, 480);

    if (only.empty() || only == "empty") {
        const double fps = MedianFps(r, [&] {
            r.SetRenderTarget(&scene);
            r.Clear(plat::ColorF(0, 0, 0, 1));
            r.SetRenderTarget(&field);
            r.Clear(plat::ColorF(0, 0, 0, 0));
            r.SetRenderTarget(nullptr);
            r.Flush();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);  // the window, as the present does
            r.BlitToBoundFramebuffer(scene, 0, 0, 640, 480, false, true);
        });
        std::printf("empty frame: %.1f frames/s\n", fps);
    }
    for (const bool small : {false, true}) {
        const char* name = small ? "small" : "sprites";
        if (!only.empty() && only != name) continue;
        const int n = count > 0 ? count : small ? 20000 : 3000;
        const Quads q = MakeQuads(n, small ? 2.0f : 32.0f);
        r.SetRenderTarget(&scene);
        const double fps = MedianFps(r, [&] {
            r.Clear(plat::ColorF(0, 0, 0, 1));
            DrawQuads(r, q, tex);
        });
        r.ResetState();
        std::printf("%s: %d quads of %d px: %.1f frames/s\n", name, n, small ? 2 : 32, fps);
    }
    return 0;
}
