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
#include "platform/image.h"
#include "platform/render_texture.h"
#include "platform/renderer.h"
#include "platform/system.h"
#include "project/kt_asset_factory.h"
#include "runtime/draw/hn_draw_pass.h"
#include "runtime/runtime_test_util.h"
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
constexpr int kFrames = 120;

// Seconds summed over the timed frames: wall clock and the drawing thread's CPU, for building the pass
// (the runtime, device and renderer queue) and for the GL submit (the driver's vertex work).
struct FrameTimes {
    double draw = 0, drawCpu = 0, submit = 0, submitCpu = 0;
};

}  // namespace

// Arguments: none runs both cases; "ordinary" or "optimized" runs one (for profiling), "both" runs both;
// a second argument sets the number of characters.
int main(int argc, char** argv) {
    const std::string which = argc < 2 ? "both" : argv[1];
    const int only = which == "both" ? -1 : which == "optimized" ? 1 : 0;
    const int kCharacters = argc < 3 ? 6000 : std::clamp(std::atoi(argv[2]), 1, 200000);
    plat::SystemOptions options;
    options.headless = true;
    std::string error;
    auto system = plat::System::Create(options, &error);
    if (!system) {
        std::printf("no graphics context: %s\n", error.c_str());
        return 1;
    }
    system->SetVSync(false);
    testsupport::CountingDrawBackend counter;
    {
        tess::test::RuntimeFixture fx(kCharacters + 16, 4);
        KT_DEVICE& dev = *fx.device;
        dev.ReadConfig(INI_READER(""));
        dev.SetDrawBackend(&counter);
        testsupport::BuildEmbeddedBank(fx.sprite->Banks[0], 16, 16, 0xFF80C0FFu);
        HN_WORLD& world = *fx.world;
        world.Stage = fx.stage;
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
                o->World.angle = i * 97;
                o->World.color = {1, 1, 1, 0.75f};
                o->Blend = 1;
                o->Z = static_cast<float>(1000 + i % 7);
                objects.push_back(o);
            }
            FrameTimes times;
            auto frame = [&] {
                const auto frameStart = Clock::now();
                const double frameCpu = ThreadCpuSeconds();
                // What the game step rebuilds every frame.
                world.FieldList.assign(1, layer);
                layer->FastList.Count = 0;
                for (HN_OBJECT* o : objects) {
                    if (optimized)
                        layer->FastList.Push(o);
                    else
                        world.FieldList.push_back(o);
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
            for (const auto warm = Clock::now();
                 std::chrono::duration<double>(Clock::now() - warm).count() < kWarmUpSeconds;)
                frame();
            (void)target.ReadPixels();
            times = FrameTimes{};
            renderer.ResetDrawCallCount();
            counter.calls = 0;
            const auto start = Clock::now();
            for (int f = 0; f < kFrames; ++f) frame();
            (void)target.ReadPixels();  // waits for the rasterizer
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf(
                "%d characters, %s: %.1f frames/s, %.1f device draw calls/frame, %.1f GL draw "
                "calls/frame; per frame: building the pass %.2f ms (%.2f ms CPU), GL submit %.2f ms (%.2f ms "
                "CPU)\n",
                static_cast<int>(objects.size()), optimized ? "optimized rendering" : "ordinary",
                kFrames / seconds, static_cast<double>(counter.calls) / kFrames,
                static_cast<double>(renderer.DrawCallCount()) / kFrames, times.draw * 1000.0 / kFrames,
                times.drawCpu * 1000.0 / kFrames, times.submit * 1000.0 / kFrames,
                times.submitCpu * 1000.0 / kFrames);
            renderer.SetRenderTarget(nullptr);
            world.FieldList.clear();
            layer->FastList.Count = 0;
            for (HN_OBJECT* o : objects) world.FreeObject(o);
        }
        world.Stage = nullptr;
        fx.sprite->Banks[0].Clear();
        dev.Shutdown();
    }
    return 0;
}
