// 10,000 textured quads per frame into a 640x480 render texture on the
// headless context: queued through the batch, sent as one call, and sent
// with one draw call per quad. Prints frames per second for each.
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

// Ten thousand quads of four vertices each make 40,000 vertices, so every index, up to 39,999,
// still fits in the uint16_t index type.
constexpr int kQuads = 10000;

// Holds one frame's geometry: four vertices and six indices per quad, in quad order, so quad i
// starts at vertex i * 4.
struct Scene {
    std::vector<plat::Vertex2D> vertices;
    std::vector<uint16_t> indices;
};

// Quads of 8..31 pixels a side (fill-heavy) or of `fixedSide` pixels when given.
Scene MakeQuads(float fixedSide = 0) {
    Scene s;
    // A fixed seed makes every run and both variants draw the same quads; each step is a 32-bit
    // linear congruential update, and the low 8 bits are dropped from the returned value.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < kQuads; ++i) {
        // The corners start in 0..619 by 0..459, so a quad with a side of up to 31 pixels can run
        // past the 640x480 edge.
        const float x = float(next() % 620), y = float(next() % 460);
        const float w = fixedSide > 0 ? fixedSide : 8 + float(next() % 24);
        const uint32_t c = plat::PackRGBA(uint8_t(next()), uint8_t(next()), uint8_t(next()), 200);
        // The index of this quad's first vertex; the largest is 39,996, so the uint16_t cast never
        // wraps.
        const auto base = uint16_t(s.vertices.size());
        s.vertices.push_back({x, y, 0, 0, c, 0});
        s.vertices.push_back({x + w, y, 1, 0, c, 0});
        s.vertices.push_back({x + w, y + w, 1, 1, c, 0});
        s.vertices.push_back({x, y + w, 0, 1, c, 0});
        // Two triangles, 0-1-2 and 0-2-3, share the diagonal from the first to the third corner.
        for (const uint16_t k : std::initializer_list<uint16_t>{0, 1, 2, 0, 2, 3})
            s.indices.push_back(uint16_t(base + k));
    }
    return s;
}

template <typename Frame>
void Measure(const char* name, plat::Renderer& r, plat::RenderTexture& target, Frame frame) {
    using Clock = std::chrono::steady_clock;
    // Three untimed frames, which also clear the target and end with Finish, just as the timed
    // frames do.
    for (int i = 0; i < 3; ++i) {  // warm-up
        target.Clear(plat::ColorF(0, 0, 0, 1));
        frame();
        r.Finish();
    }
    // Reset after the warm-up so the printed draw-call average covers only the timed frames.
    r.ResetDrawCallCount();
    int frames = 0;
    const auto start = Clock::now();
    double seconds = 0;
    // Frames run until at least two seconds have passed, so the rate is frames divided by the real
    // elapsed time, slightly over 2.0.
    while (seconds < 2.0) {
        target.Clear(plat::ColorF(0, 0, 0, 1));
        frame();
        r.Finish();
        ++frames;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::printf("%-28s %8.1f frames/s  %7.0f draw calls/frame\n", name, frames / seconds,
                double(r.DrawCallCount()) / frames);
}

}  // namespace

int main() {
    std::unique_ptr<plat::System> system = MakeHeadlessSystem();
    if (!system) return 1;
    plat::Renderer& r = system->GetRenderer();
    std::vector<uint32_t> pixels(32 * 32);
    // In a single-pixel checkerboard, row plus index has the parity of row plus column because 32
    // is even: index 0 is grey, 1 white, 32 (row 1, column 0) white.
    for (int i = 0; i < 32 * 32; ++i) pixels[size_t(i)] = ((i / 32 + i) % 2) ? 0xFFFFFFFFu : 0xFF808080u;
    const plat::Texture tex(32, 32, pixels.data());
    plat::RenderTexture target(640, 480);
    r.SetRenderTarget(&target);
    // Indices relative to a single quad's own four vertices, used when each quad's vertices are
    // passed on their own.
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    // Side 0 gives random sides of 8..31 pixels, so the pixel fill dominates; side 2 gives 2x2
    // quads, so the per-call cost dominates.
    for (float side : {0.0f, 2.0f}) {
        const Scene quads = MakeQuads(side);
        std::printf("render_quads: %d textured quads per frame (%s) into 640x480 on %s\n", kQuads,
                    side > 0 ? "2x2 pixels, call overhead" : "8..31 pixels a side, fill",
                    r.DeviceName().c_str());
        Measure("  one batch (one call)", r, target, [&] {
            r.DrawTriangles(quads.vertices.data(), quads.vertices.size(), quads.indices.data(),
                            quads.indices.size(), &tex);
        });
        // The same per-quad calls as below but with no Flush between them, so the draw-call figure
        // shows how far the renderer merges them.
        Measure("  per-quad calls, batched", r, target, [&] {
            for (int i = 0; i < kQuads; ++i)
                r.DrawTriangles(&quads.vertices[size_t(i) * 4], 4, quadIndices, 6, &tex);
        });
        Measure("  one draw call per quad", r, target, [&] {
            for (int i = 0; i < kQuads; ++i) {
                r.DrawTriangles(&quads.vertices[size_t(i) * 4], 4, quadIndices, 6, &tex);
                r.Flush();
            }
        });
    }
    r.SetRenderTarget(nullptr);
    return 0;
}
