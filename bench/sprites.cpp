// N moving 16x16 sprites through the player's whole frame, headless, for comparison with a general 2D
// engine doing the same work (bench/compare_love.sh runs both, alternating). The sprites are characters
// at random places in a 640x480 play field, each moving 2 pixels per step in a random direction and
// wrapping at the edges, each tested for a hit against one ship character at (320, 400).
//
// A frame is what the player's main loop does: the GUI pass, in which the game window paints the frame
// (the world step with its collision pass, the field pass into the field render target, the front pass
// whose layout MAIN part copies the field into the game screen, the game screen shown in the scene),
// the full-screen key, then System::Update's present to the window. Frames are not paced to 60 fps.
// The bench wraps the positions before each frame, so a sprite is drawn at most 2 pixels past an edge.
//
//   bench_sprites [--count N] [--frames F] [--mode ordinary|optimized] [--warmup SECONDS]
//                 [--split-frames K] [--step-only] [--screenshot FILE]
//
// ordinary: one draw-list entry per character; optimized: templates with the optimized-rendering flag,
// drawn as one batch per layer. Defaults: 6000 sprites, ordinary, 300 timed frames after 1 s of warm-up
// frames. After the timed frames come K more (default 60, 0: none) in which the bench ticks the world
// itself just before the GUI pass (whose own step is then skipped), to time the step apart from the
// drawing. --step-only times the world step alone (no window, nothing drawn), for the step's cost per
// character at different counts. Positions and directions come from a fixed seed. --screenshot saves
// the scene of one more frame as PNG, to see what was drawn.
//
// Prints the draw calls per frame, the frame's time split into its parts, the world step's cost per
// character, and as its last line "fps <value>" (timed frames per second; with --step-only, steps per
// second). bench/compare_love.sh and docs/benchmarks.md tell how to compare it with LÖVE. Run headless:
// SDL_VIDEODRIVER=offscreen (Mesa's llvmpipe); LP_NUM_THREADS sets llvmpipe's rasterizer threads.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/kt_node.h"
#include "device/kt_device.h"
#include "gamewindow/qel_uexec2.h"
#include "gui/qel_desktop.h"
#include "gui/qel_gui_pass.h"
#include "headless_system.h"
#include "platform/image/image.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/window/system.h"
#include "project/kt_layout.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_world.h"
#include "support/embedded_bank.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFieldW = 640;
constexpr int kFieldH = 480;
constexpr float kShipX = 320, kShipY = 400;
constexpr float kSpeed = 2;
constexpr uint32_t kSeed = 5489;
// Character kinds: an enemy bullet attacks what a kind-4 character defends.
constexpr int32_t kBulletKind = 2;
constexpr int32_t kShipKind = 4;
// Both kinds draw on the character layer of this KIND.
constexpr int32_t kLayerKind = 3;

struct Options {
    int count = 6000;
    int frames = 300;
    bool optimized = false;
    bool stepOnly = false;
    double warmUpSeconds = 1.0;
    int splitFrames = 60;
    std::string screenshot;  // the last frame's scene saved there as PNG
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--count" && hasValue) {
            o.count = std::atoi(argv[++i]);
        } else if (a == "--frames" && hasValue) {
            o.frames = std::atoi(argv[++i]);
        } else if (a == "--split-frames" && hasValue) {
            o.splitFrames = std::atoi(argv[++i]);
        } else if (a == "--warmup" && hasValue) {
            o.warmUpSeconds = std::atof(argv[++i]);
        } else if (a == "--mode" && hasValue) {
            const std::string m = argv[++i];
            if (m != "ordinary" && m != "optimized") return false;
            o.optimized = m == "optimized";
        } else if (a == "--screenshot" && hasValue) {
            o.screenshot = argv[++i];
        } else if (a == "--step-only") {
            o.stepOnly = true;
        } else {
            return false;
        }
    }
    return o.count >= 0 && o.count <= 1'000'000 && o.frames > 0 && o.splitFrames >= 0 && o.warmUpSeconds >= 0;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The sprite's bank: a filled circle of radius 7 in a 16x16 image, transparent around it.
void BuildCircleBank(KT_TEXTURE& texture) {
    plat::Image image(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double dx = x - 7.5, dy = y - 7.5;
            if (dx * dx + dy * dy < 49) image.SetPixel(x, y, 0xFF4D4DFFu);  // 0xAABBGGRR
        }
    const std::vector<uint8_t> png = image.EncodePNG();
    KT_NODE node;
    node.Init();
    node.WriteString("IMAGENAME", "sprite.png");
    node.WriteBool("BUILDIN", true);
    node.WriteInt("MEMORYSIZE", static_cast<int32_t>(png.size()));
    node.WriteArray("MEMORY", png.data(), static_cast<int32_t>(png.size()));
    texture.Read(node);
    node.Free();
}

template <typename T>
KT_REF RefTo(T* record) {
    KT_REF r(record->GUID);
    r.pRecord = record;
    return r;
}

// The project: a 640x480 screen and play field, one sprite (built with the runtime's start when
// `withImage`), a layout whose MAIN part shows the whole field, a stage with one character layer, the
// sprite template and the ship template.
struct Project {
    std::unique_ptr<KT_PROJECT> project = std::make_unique<KT_PROJECT>();
    KT_STAGE* stage = nullptr;
    KT_OBJECT* sprite = nullptr;
    KT_OBJECT* ship = nullptr;

    Project(int count, bool optimized, bool withImage) {
        KT_PROJECT& p = *project;
        p.MAXNORMAL = count + 16;
        p.MAXCRITICAL = 16;
        p.SCREENW = p.PLAYW = kFieldW;
        p.SCREENH = p.PLAYH = kFieldH;
        auto* sp = static_cast<KT_SPRITE*>(p.NewRecord(KT_KIND_SPRITE));
        KT_SPRITE_PTN ptn;
        ptn.RW = ptn.RH = 16;
        ptn.CX = ptn.CY = 8;
        ptn.AttackRaw.Append(KT_HITRECT{-4, -4, 8, 8});
        ptn.DefenceRaw.Append(KT_HITRECT{-4, -4, 8, 8});
        sp->Patterns.push_back(ptn);
        if (withImage) BuildCircleBank(sp->Banks[0]);
        p.PreloadSprites.push_back(RefTo(sp));

        auto* layout = static_cast<KT_LAYOUT*>(p.NewRecord(KT_KIND_LAYOUT));
        layout->Parts.clear();
        auto main = std::make_unique<KT_LAYOUT_MAIN>();
        main->INDEX = KT_LAYOUT_PARTS::MAIN;
        main->VISIBLE = true;
        main->RECTX = main->RECTY = 0;
        main->RECTW = kFieldW;
        main->RECTH = kFieldH;
        layout->Parts.push_back(std::move(main));
        p.MAINLAYOUT = RefTo(layout);

        stage = static_cast<KT_STAGE*>(p.NewRecord(KT_KIND_STAGE));
        stage->Layers.clear();
        auto layer = std::make_unique<KT_STAGE_PRIO>();
        layer->KIND = kLayerKind;
        stage->Layers.push_back(std::move(layer));
        stage->LAYOUT = RefTo(layout);
        stage->TOTALTIME = 1 << 30;  // the stage never ends during a run (its default is a minute of steps)

        auto makeTemplate = [&](uint32_t attrib, int32_t kind, int32_t life) {
            auto* t = static_cast<KT_OBJECT*>(p.NewRecord(KT_KIND_OBJECT));
            t->ATTRIB = attrib | MF_NO_SELF_DESTRUCT | (optimized ? MF_OPTIMIZE_RENDER : 0u);
            t->MAINKIND = kind;
            t->PARAM[0] = 1;     // the first pattern
            t->PARAM[1] = life;  // the ship survives every hit: the sprites do no damage
            t->PARAM[2] = 0;
            t->Sprites.push_back(RefTo(sp));
            return t;
        };
        sprite = makeTemplate(MF_CAN_ATTACK, kBulletKind, 1);
        ship = makeTemplate(MF_CAN_DEFEND | MF_IMPORTANT, kShipKind, 1);
    }
};

// The characters of the run: the ship, then `count` sprites from the fixed seed.
std::vector<HN_OBJECT*> SpawnCharacters(HN_WORLD& world, const Project& p, int count) {
    if (HN_OBJECT* s = world.SpawnObject(p.ship, nullptr)) {
        s->Local.x = s->World.x = kShipX;
        s->Local.y = s->World.y = kShipY;
        s->Blend = 1;
    }
    std::mt19937 rng(kSeed);
    auto unit = [&rng] { return static_cast<double>(rng()) / 4294967296.0; };
    std::vector<HN_OBJECT*> sprites;
    sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        HN_OBJECT* o = world.SpawnObject(p.sprite, nullptr);
        if (o == nullptr) break;
        o->Local.x = o->World.x = static_cast<float>(unit() * kFieldW);
        o->Local.y = o->World.y = static_cast<float>(unit() * kFieldH);
        const double a = unit() * 6.283185307179586;
        o->Local.vx = static_cast<float>(std::cos(a) * kSpeed);
        o->Local.vy = static_cast<float>(std::sin(a) * kSpeed);
        o->Blend = 1;  // alpha blending, as a game's script would ask for it
        sprites.push_back(o);
    }
    return sprites;
}

// Positions kept inside the field, as the other engine's script keeps them.
void Wrap(const std::vector<HN_OBJECT*>& sprites) {
    for (HN_OBJECT* o : sprites) {
        float& x = o->Local.x;
        float& y = o->Local.y;
        if (x < 0)
            x += kFieldW;
        else if (x >= kFieldW)
            x -= kFieldW;
        if (y < 0)
            y += kFieldH;
        else if (y >= kFieldH)
            y -= kFieldH;
    }
}

// The world in a running game stage: the mode handling leaves it alone.
void StartGameStage(HN_WORLD& world, KT_STAGE* stage) {
    world.TickSource = [] { return 0u; };
    world.StartStage(stage, 0);
    world.Mode = MODE_GAME;
    world.SubState = 1;
}

// Every sprite attacks and the ship defends in every step; anything else means the world left the game
// stage (or a change broke the collision lists), and the figures are not of this work.
void WarnIfNotAllListed(int attackers, int defenders, size_t sprites) {
    if (attackers != static_cast<int>(sprites) || defenders != 1)
        std::printf("WARNING: the last step listed %d attackers and %d defenders, not %zu and 1\n", attackers,
                    defenders, sprites);
}

const char* ThreadsText() {
    const char* t = std::getenv("LP_NUM_THREADS");
    return t != nullptr ? t : "default";
}

int RunStepOnly(const Options& opt) {
    Project p(opt.count, opt.optimized, false);
    KT_DEVICE device;
    HN_WORLD* world = StartRuntime(*p.project, device);
    StartGameStage(*world, p.stage);
    const std::vector<HN_OBJECT*> sprites = SpawnCharacters(*world, p, opt.count);
    const int characters = world->LiveCount();
    for (const auto warm = Clock::now(); Seconds(warm, Clock::now()) < opt.warmUpSeconds;) {
        world->Tick();
        Wrap(sprites);
    }
    double stepSeconds = 0;
    for (int f = 0; f < opt.frames; ++f) {
        const auto t0 = Clock::now();
        world->Tick();
        stepSeconds += Seconds(t0, Clock::now());
        Wrap(sprites);
    }
    const double perStep = stepSeconds / opt.frames;
    std::printf("bench_sprites --step-only: %d characters (%d sprites + 1 ship), %s, %d steps\n", characters,
                static_cast<int>(sprites.size()), opt.optimized ? "optimized" : "ordinary", opt.frames);
    std::printf("step: attackers %d, defenders %d\n", world->Attackers.Count, world->Defenders.Count);
    WarnIfNotAllListed(world->Attackers.Count, world->Defenders.Count, sprites.size());
    std::printf("world step: %.3f ms/step, %.1f ns/character\n", perStep * 1e3,
                characters > 0 ? perStep * 1e9 / characters : 0.0);
    GameRunning = 0;
    world->EndStage();
    DestroyWorld();
    std::printf("fps %.1f\n", perStep > 0 ? 1.0 / perStep : 0.0);
    return 0;
}

// Seconds summed over timed frames.
struct FrameTimes {
    double wrap = 0, gui = 0, update = 0, step = 0;
};

int RunFrames(const Options& opt) {
    std::unique_ptr<plat::System> system = MakeHeadlessSystem(kFieldW, kFieldH);
    if (!system) return 1;
    system->SetFramePacing(false);
    plat::Renderer& renderer = system->GetRenderer();
    testsupport::CountingDrawBackend counter;
    int rc = 0;
    {
        Project p(opt.count, opt.optimized, true);
        KT_PROJECT& project = *p.project;
        // Start steps 10 to 17 of the player, on the in-memory project.
        CurrentProject = &project;
        static_cast<KT_DEVICE_SETTINGS&>(Device) = KT_DEVICE_SETTINGS{};
        ApplySettingsLayer(Device, ProjectSettingsLayer(project));
        Device.ButtonCount = project.BTNNUM;
        Device.SetDrawBackend(&counter);
        HN_WORLD* world = StartRuntime(project, Device);
        Device.pGameScreen = CreateGameRenderTexture(project.SCREENW, project.SCREENH);
        Device.bInputEnabled = 1;
        VSyncEnabled = 0;
        auto desktop = std::make_unique<qel::DESKTOP>();
        desktop->Rect = desktop->DesignRect = qel::RECT{0, 0, 4096, 4096};
        desktop->Relayout();
        qel::UEXEC2* window = qel::CreateGameWindow(*desktop);
        renderer.ResetState();
        system->GetScene().SetBackground(plat::ColorF(0, 0, 0, 1));
        window->ApplyWindowMode(true);

        StartGameStage(*world, p.stage);
        const std::vector<HN_OBJECT*> sprites = SpawnCharacters(*world, p, opt.count);
        const int characters = world->LiveCount();

        bool running = system->Update();
        // One frame of the main loop. `split`: the world step runs before the GUI pass (the paint's own
        // step is skipped), so that its time can be told apart from the drawing's.
        auto frame = [&](bool split, FrameTimes& t) {
            const auto t0 = Clock::now();
            Wrap(sprites);
            const auto t1 = Clock::now();
            auto t2 = t1;
            if (split) {
                Device.PollInput();
                world->Tick();
                t2 = Clock::now();
                Device.FrameAdd = 0;
            }
            qel::RunGuiPass(*desktop, *system, 100);
            window->FullScreenKey();
            Device.FrameAdd = 1.0;
            const auto t3 = Clock::now();
            system->SetVSync(VSyncEnabled != 0);
            running = system->Update() && running;
            const auto t4 = Clock::now();
            t.wrap += Seconds(t0, t1);
            t.step += Seconds(t1, t2);
            t.gui += Seconds(t2, t3);
            t.update += Seconds(t3, t4);
        };
        FrameTimes ignored;
        int warmFrames = 0;
        for (const auto warm = Clock::now(); Seconds(warm, Clock::now()) < opt.warmUpSeconds; ++warmFrames)
            frame(false, ignored);
        (void)system->GetScene().Target().ReadPixels();  // the rasterizer idle before the clock starts

        FrameTimes timed;
        renderer.ResetDrawCallCount();
        counter.calls = 0;
        const auto start = Clock::now();
        for (int f = 0; f < opt.frames; ++f) frame(false, timed);
        (void)system->GetScene().Target().ReadPixels();  // waits for the rasterizer's last frame
        const double seconds = Seconds(start, Clock::now());
        const double glCalls = static_cast<double>(renderer.DrawCallCount()) / opt.frames;
        const double deviceCalls = static_cast<double>(counter.calls) / opt.frames;
        const int attackers = world->Attackers.Count, defenders = world->Defenders.Count;

        // The split frames, after the timed ones: the same work with the step timed on its own.
        const int splitFrames = opt.splitFrames;
        FrameTimes split;
        for (int f = 0; f < splitFrames; ++f) frame(true, split);
        if (!opt.screenshot.empty()) {
            // The scene as the last frame left it, before Update's present cleared it.
            Wrap(sprites);
            qel::RunGuiPass(*desktop, *system, 100);
            std::string error;
            if (!system->GetScene().Target().ReadPixels().SavePNG(opt.screenshot, &error))
                std::printf("screenshot not saved: %s\n", error.c_str());
            running = system->Update() && running;
        }

        const double ms = 1e3 / opt.frames, sms = splitFrames > 0 ? 1e3 / splitFrames : 0.0;
        std::printf(
            "bench_sprites: %d characters (%d sprites + 1 ship), %s, %d frames after %d warm-up frames, "
            "LP_NUM_THREADS=%s\n",
            characters, static_cast<int>(sprites.size()), opt.optimized ? "optimized" : "ordinary",
            opt.frames, warmFrames, ThreadsText());
        std::printf("step: attackers %d, defenders %d\n", attackers, defenders);
        WarnIfNotAllListed(attackers, defenders, sprites.size());
        std::printf("draw calls per frame: %.1f device, %.1f GL\n", deviceCalls, glCalls);
        std::printf(
            "ms/frame: %.3f total = GUI pass (the game window's paint: step, field, front, game screen) %.3f "
            "+ "
            "present %.3f + wrap %.3f\n",
            seconds * 1e3 / opt.frames, timed.gui * ms, timed.update * ms, timed.wrap * ms);
        if (splitFrames > 0) {
            std::printf(
                "split (%d frames, step outside the paint): world step %.3f, GUI pass without step %.3f, "
                "present %.3f ms/frame\n",
                splitFrames, split.step * sms, split.gui * sms, split.update * sms);
            std::printf("world step: %.1f ns/character\n",
                        characters > 0 ? split.step * sms * 1e6 / characters : 0.0);
        }
        if (!running) {
            std::printf("the window closed during the run\n");
            rc = 1;
        }
        std::printf("fps %.1f\n", opt.frames / seconds);

        // Shutdown in the player's order.
        desktop.reset();
        GameRunning = 0;
        world->EndStage();
        DestroyWorld();
        CurrentProject = nullptr;
        Device.SetDrawBackend(nullptr);
        Device.pGameScreen.reset();
        Device.pRenderTarget.reset();
        Device.pRenderTargetPrev.reset();
    }
    Device.Shutdown();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseOptions(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: bench_sprites [--count N] [--frames F] [--mode ordinary|optimized] "
                     "[--warmup SECONDS] [--split-frames K] [--step-only] [--screenshot FILE]\n");
        return 2;
    }
    return opt.stepOnly ? RunStepOnly(opt) : RunFrames(opt);
}
