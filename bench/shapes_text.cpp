// GUI-style drawing on the headless context: a frame of 2,000 rounded buttons
// (shadow, frame, face) and 2,000 text lines into a 640x480 render texture.
// Prints the CPU time to build the shape meshes alone and the frames per
// second of the whole frame, and the time to rasterise 2,000 new glyphs.
#include <chrono>
#include <cstdio>
#include <string>

#include "headless_system.h"
#include "platform/render/color.h"
#include "platform/render/font.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/shapes.h"
#include "platform/window/system.h"

namespace {

using Clock = std::chrono::steady_clock;
// Sets the number of buttons, the number of text lines per frame, and the number of consecutive
// code points whose glyphs are rasterised.
constexpr int kItems = 2000;

// Returns the time from `a` to `b` in seconds as a double; it is negative if `b` comes before `a`.
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Places button `i` at x = i*37 mod 600 and y = i*53 mod 460 with a 60x20 size and radius 3. For
// example, i = 20 gives (140, 140). The mesh pass and the draw pass therefore use the same
// rectangles on every run.
plat::RoundRect Button(int i) {
    return plat::RoundRect(float(i * 37 % 600), float(i * 53 % 460), 60, 20, 3);
}

}  // namespace

int main() {
    // Mesh building only (no GL).
    {
        plat::ShapeMesh mesh;
        const auto t0 = Clock::now();
        constexpr int kRounds = 20;
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kItems; ++i) {
                // Clearing before each button keeps the mesh down to one button's shadow, frame
                // and face, so the loop times building, not a mesh that grows across 40,000
                // buttons.
                mesh.Clear();
                plat::AppendRoundRectShadow(mesh, Button(i), {0, 0}, 6, 1, 0x80000000u);
                plat::AppendRoundRectFrame(mesh, Button(i), 0.5f, 0, 0xFF000000u);
                plat::AppendRoundRect(mesh, Button(i), 0xFFE0E0E0u);
            }
        }
        const double s = Seconds(t0, Clock::now());
        // Divides the total by kRounds * kItems, which is 40,000 buttons, and scales it to
        // microseconds.
        std::printf("shape meshes: %.1f us per button (shadow + frame + face)\n",
                    s / (kRounds * kItems) * 1e6);
    }

    std::unique_ptr<plat::System> system = MakeHeadlessSystem();
    // Without a headless system only the mesh figure is printed, and the program still exits with
    // 0.
    if (!system) return 0;
    plat::Renderer& r = system->GetRenderer();
    plat::RenderTexture target(640, 480, plat::ColorF(0, 0, 0, 1));
    r.SetRenderTarget(&target);

    {
        // A new font has no glyphs cached, so each of the 2,000 code points from 0x4E00 is
        // rasterised on its first request. The string is built before t0, so only the GetGlyph
        // calls are timed.
        const plat::Font fresh(14);
        std::u32string text;
        for (char32_t c = 0x4E00; c < 0x4E00 + kItems; ++c) text += c;
        const auto t0 = Clock::now();
        for (char32_t c : text) (void)fresh.GetGlyph(c);
        std::printf("glyph rasterising: %.1f us per new glyph (size 14, Japanese)\n",
                    Seconds(t0, Clock::now()) / kItems * 1e6);
    }

    const plat::Font font(11);
    auto buttons = [&] {
        for (int i = 0; i < kItems; ++i) {
            const plat::RoundRect b = Button(i);
            plat::DrawRoundRectShadow(r, b, {0, 0}, 6, 1, plat::ColorF(0, 0, 0, 0.5f));
            plat::DrawRoundRectFrame(r, b, 0.5f, 0, plat::ColorF(0, 0, 0, 1));
            plat::DrawRoundRect(r, b, plat::ColorF(0.9f, 0.9f, 0.9f, 1));
        }
    };
    auto texts = [&] {
        for (int i = 0; i < kItems; ++i) {
            // Adding 30 and 10 puts the text at the centre of the 60x20 button from Button(i).
            font.Draw(r, U"Button 日本語", {float(i * 37 % 600) + 30, float(i * 53 % 460) + 10},
                      plat::TextAnchor::Center, plat::ColorF(0, 0, 0, 1));
        }
    };
    // Runs three untimed frames, then resets the draw-call count and runs frames until two seconds
    // pass. ReadPixels in each frame waits for the GPU, so frames do not pile up. fps is the frame
    // count divided by the elapsed seconds.
    auto measure = [&](const char* name, auto body) {
        auto frame = [&] {
            target.Clear(plat::ColorF(0.9f, 0.9f, 0.9f, 1));
            body();
            r.Flush();
            (void)target.ReadPixels();  // waits for the GPU
        };
        for (int i = 0; i < 3; ++i) frame();
        r.ResetDrawCallCount();
        double queueing = 0.0;
        const auto t0 = Clock::now();
        int frames = 0;
        while (Seconds(t0, Clock::now()) < 2.0) {
            target.Clear(plat::ColorF(0.9f, 0.9f, 0.9f, 1));
            const auto q0 = Clock::now();
            body();
            // Only `body` is summed here, so the queueing figure excludes Clear, Flush and the GPU
            // wait.
            queueing += Seconds(q0, Clock::now());
            r.Flush();
            (void)target.ReadPixels();
            ++frames;
        }
        const double s = Seconds(t0, Clock::now());
        std::printf("%s: %.1f fps, %.2f ms per frame queueing on the CPU, %.1f draw calls per frame\n", name,
                    frames / s, queueing / frames * 1e3, double(r.DrawCallCount()) / frames);
    };
    measure("2000 rounded buttons (shadow, frame, face)", buttons);
    measure("2000 texts of 10 characters", texts);
    // Detaches the render target before `target` is destroyed at the end of main.
    r.SetRenderTarget(nullptr);
    return 0;
}
