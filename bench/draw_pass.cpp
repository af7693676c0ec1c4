// The field pass on the headless GL context: 6,000 sprite characters on one character layer, drawn as
// ordinary characters (sorted draw list, one quad each) and as optimized characters (one batch per
// layer). Prints frames per second and draw calls per frame.
#include <chrono>
#include <cstdio>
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
#include "runtime/hn_draw_pass.h"
#include "runtime/runtime_test_util.h"
#include "support/embedded_bank.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main() {
    plat::SystemOptions options;
    options.headless = true;
    std::string error;
    auto system = plat::System::Create(options, &error);
    if (!system) {
        std::printf("no graphics context: %s\n", error.c_str());
        return 1;
    }
    system->SetVSync(false);
    constexpr int kCharacters = 6000;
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
            const int frames = 60;
            renderer.SetRenderTarget(&target);
            renderer.ResetDrawCallCount();
            counter.calls = 0;
            const auto start = Clock::now();
            for (int f = 0; f < frames; ++f) {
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
                renderer.Flush();
            }
            (void)target.ReadPixels();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf(
                "%d characters, %s: %.1f frames/s, %.1f device draw calls/frame, %.1f GL draw "
                "calls/frame\n",
                static_cast<int>(objects.size()), optimized ? "optimized rendering" : "ordinary",
                frames / seconds, static_cast<double>(counter.calls) / frames,
                static_cast<double>(renderer.DrawCallCount()) / frames);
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
