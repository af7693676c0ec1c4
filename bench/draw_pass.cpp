// The field pass on the headless GL context: 6,000 sprite characters (or a given count) on one character
// layer, drawn as ordinary characters (sorted draw list, one quad each) and as optimized characters (one
// batch per layer). Prints frames per second, draw calls per frame and where the drawing thread spends its
// time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "runtime/runtime_test_util.h"
#include "runtime/step/hn_draw_pass.h"
#include "support/embedded_bank.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds used by the calling thread (the drawing thread; the GL rasterizer threads are not in it).
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames drawn before the clock starts, for at least this long: the first frames of a new drawing state
// pay for the GL driver compiling its shader variants, and the driver's and the allocator's memory take
// a few hundred frames to reach their steady state (the first case measured was up to a third slower).
constexpr double kWarmUpSeconds = 1.0;

// Seconds summed over the timed frames: wall clock and the drawing thread's CPU, for building the pass
// (the runtime, device and renderer queue) and for the GL submit (the driver's vertex work).
struct FrameTimes {
    double draw = 0, drawCpu = 0, submit = 0, submitCpu = 0;
};

// Keeps the blend and sampler state like the renderer and counts the calls, drawing nothing.
class DroppingDrawBackend final : public KT_DRAW_BACKEND {
public:
    plat::BlendState GetBlend() const override { return blend_; }
    void SetBlend(const plat::BlendState& b) override { blend_ = b; }
    plat::SamplerState GetSampler0() const override { return sampler_; }
    void SetSampler0(const plat::SamplerState& s) override { sampler_ = s; }
    void DrawTriangles(std::span<const plat::Vertex2D> v, std::span<const uint16_t>,
                       const plat::Texture*) override {
        ++calls;
        vertices += v.size();
    }
    unsigned long long calls = 0, vertices = 0;

private:
    plat::BlendState blend_ = plat::BlendState::Default2D();
    plat::SamplerState sampler_;
};

}  // namespace

// Arguments: "ordinary" or "optimized" runs one case (for profiling), none or "both" runs both; a number
// sets the count of characters. Flags: --cpu gives the device a backend that keeps the drawing state and
// drops the triangles, so that building the pass times the runtime and the device alone; --unturned
// leaves every character at angle 0 (by default each is turned); --no-shadows takes the stage's shadows
// away (the characters sit in their layer's list for the shadow walk either way, as the game step puts
// them); --frames F times F frames (120 by default); --alternate draws every other frame unturned and
// without shadows and prints those frames on a second line (a paired comparison in one process).
int main(int argc, char** argv) {
    int only = -1;
    int kCharacters = 6000;
    int kFrames = 120;
    bool cpuOnly = false, unturned = false, shadows = true, alternate = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "ordinary" || a == "optimized")
            only = a == "optimized" ? 1 : 0;
        else if (a == "--cpu")
            cpuOnly = true;
        else if (a == "--unturned")
            unturned = true;
        else if (a == "--no-shadows")
            shadows = false;
        else if (a == "--alternate")
            alternate = true;
        else if (a == "--frames" && i + 1 < argc)
            kFrames = std::clamp(std::atoi(argv[++i]), 1, 1000000);
        else if (a != "both")
            kCharacters = std::clamp(std::atoi(a.c_str()), 1, 200000);
    }
    std::unique_ptr<plat::System> system = MakeHeadlessSystem();
    if (!system) return 1;
    testsupport::CountingDrawBackend counter;
    DroppingDrawBackend dropping;
    {
        tess::test::RuntimeFixture fx(kCharacters + 16, 4);
        KT_DEVICE& dev = *fx.device;
        dev.ReadConfig(INI_READER(""));
        if (cpuOnly)
            dev.SetDrawBackend(&dropping);
        else
            dev.SetDrawBackend(&counter);
        testsupport::BuildEmbeddedBank(fx.sprite->Banks[0], 16, 16, 0xFF80C0FFu);
        HN_WORLD& world = *fx.world;
        world.Stage = fx.stage;
        fx.stage->SHADOWED = shadows;
        KT_STAGE_PRIO* layer = fx.stage->Layers.front().get();
        plat::RenderTexture target(384, 480, plat::ColorF(0, 0, 0, 1));
        plat::Renderer& renderer = system->GetRenderer();

        for (int optimized = 0; optimized < 2; ++optimized) {
            if (only >= 0 && only != optimized) continue;
            KT_OBJECT* t = fx.Template(optimized ? MF_OPTIMIZE_RENDER : 0u);
            std::vector<HN_OBJECT*> objects;
            for (int i = 0; i < kCharacters; ++i) {
                HN_OBJECT* o =
                    fx.Spawn(t, static_cast<float>((i * 37) % 384), static_cast<float>((i * 53) % 480));
                if (o == nullptr) break;
                o->World.scale = 65536;
                o->World.color = {1, 1, 1, 0.75f};
                o->Blend = 1;
                o->Z = static_cast<float>(1000 + i % 7);
                objects.push_back(o);
            }
            FrameTimes plainTimes, altTimes;
            // Sets the characters' angles and the stage's shadows for the next frame (untimed).
            auto configure = [&](bool plain) {
                fx.stage->SHADOWED = plain ? shadows : false;
                for (size_t i = 0; i < objects.size(); ++i)
                    objects[i]->World.angle = (!plain || unturned) ? 0 : static_cast<int32_t>(i) * 97;
            };
            auto frame = [&](bool plain) {
                FrameTimes& times = plain ? plainTimes : altTimes;
                const auto frameStart = Clock::now();
                const double frameCpu = ThreadCpuSeconds();
                // What the game step rebuilds every frame.
                world.FieldList.assign(1, layer);
                layer->FastList.Count = 0;
                layer->NormalList.Count = 0;
                for (HN_OBJECT* o : objects) {
                    if (optimized) {
                        layer->FastList.Push(o);
                    } else {
                        world.FieldList.push_back(o);
                        layer->NormalList.Push(o);
                    }
                }
                HnDrawField(world, dev);
                const auto drawn = Clock::now();
                const double drawnCpu = ThreadCpuSeconds();
                renderer.Flush();
                times.drawCpu += drawnCpu - frameCpu;
                times.submitCpu += ThreadCpuSeconds() - drawnCpu;
                times.draw += std::chrono::duration<double>(drawn - frameStart).count();
                times.submit += std::chrono::duration<double>(Clock::now() - drawn).count();
            };
            renderer.SetRenderTarget(&target);
            configure(true);
            for (const auto warm = Clock::now();
                 std::chrono::duration<double>(Clock::now() - warm).count() < kWarmUpSeconds;)
                frame(true);
            (void)target.ReadPixels();
            plainTimes = altTimes = FrameTimes{};
            renderer.ResetDrawCallCount();
            counter.calls = 0;
            dropping.calls = 0;
            const auto start = Clock::now();
            for (int f = 0; f < kFrames; ++f) {
                const bool plain = !alternate || f % 2 == 0;
                if (alternate) configure(plain);
                frame(plain);
            }
            (void)target.ReadPixels();  // waits for the rasterizer
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const int plainFrames = alternate ? (kFrames + 1) / 2 : kFrames;
            const FrameTimes& times = plainTimes;
            std::printf(
                "%d characters, %s: %.1f frames/s, %.1f device draw calls/frame, %.1f GL draw "
                "calls/frame; per frame: building the pass %.3f ms (%.3f ms CPU), GL submit %.2f ms (%.2f ms "
                "CPU)\n",
                static_cast<int>(objects.size()), optimized ? "optimized rendering" : "ordinary",
                kFrames / seconds, static_cast<double>(cpuOnly ? dropping.calls : counter.calls) / kFrames,
                static_cast<double>(renderer.DrawCallCount()) / kFrames, times.draw * 1000.0 / plainFrames,
                times.drawCpu * 1000.0 / plainFrames, times.submit * 1000.0 / plainFrames,
                times.submitCpu * 1000.0 / plainFrames);
            if (alternate && kFrames > 1) {
                const int n = kFrames / 2;
                std::printf(
                    "  the other frames, unturned and without shadows: building the pass %.3f ms (%.3f ms "
                    "CPU), GL submit %.2f ms (%.2f ms CPU)\n",
                    altTimes.draw * 1000.0 / n, altTimes.drawCpu * 1000.0 / n, altTimes.submit * 1000.0 / n,
                    altTimes.submitCpu * 1000.0 / n);
            }
            renderer.SetRenderTarget(nullptr);
            world.FieldList.clear();
            layer->FastList.Count = 0;
            layer->NormalList.Count = 0;
            if (only < 0)  // room for the next case (the fixture frees the rest)
                for (HN_OBJECT* o : objects) world.FreeObject(o);
        }
        world.Stage = nullptr;
        fx.sprite->Banks[0].Clear();
        dev.Shutdown();
    }
    return 0;
}
