// The device object: the player's settings, the game-step input masks, the game's drawing state with its
// vertex batch and render targets, and the sound device. One global instance, `Device`, serves the program;
// the class is constructible on its own so tests can make their own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "device/kt_draw_backend.h"
#include "device/kt_input_source.h"
#include "device/kt_vertex.h"

class INI_READER;

namespace plat {
class AudioDevice;
class RenderTexture;
class System;
class Texture;
}  // namespace plat
namespace qel {
class IMAGE;
}

// The system's vsync switch: 1 = present in step with the display, 0 = present without waiting.
// Read at every present; written by KT_DEVICE::ReadConfig, Main, the config screen and a script command.
extern int32_t VSyncEnabled;

// The player's settings, in the order of their three layers: CONFIG.INI (KT_DEVICE::ReadConfig), the
// project's player settings (start-up), then the saved settings of score.bin. Values are stored as read;
// users clamp what sizes or indexes things (volumes 0..100, language -1..1, window scale, pad codes, keys).
struct KT_DEVICE_SETTINGS {
    static constexpr int32_t kButtons = 16;

    std::array<int32_t, kButtons> Key{};            // Windows virtual-key code of each program button
    int32_t KeyExchange = 0;                        // EXCHANGE of CONFIG.INI (kept; nothing reads it)
    int32_t KeyExit = 0;                            // EXIT of CONFIG.INI (kept; nothing reads it)
    std::array<int32_t, 4> KeyDir{};                // up, down, left, right
    std::array<int32_t, 4> KeyDir2{};               // second up, down, left, right
    std::array<int32_t, kButtons> PadButton{};      // pad code 0-18 of each program button
    std::array<uint8_t, kButtons> ButtonEnabled{};  // kept; the input poll does not read them
    std::array<int32_t, 3> MouseButton{};  // pad codes of the left, middle, right mouse buttons (0 none)
    int32_t bInputEnabled = 0;             // keyboard and mouse polled by PollInput; set at start step 14
    int32_t Full = 0;                      // 1 = full screen
    int32_t Timer = 0;             // 1 = present without vsync (VSyncEnabled is 1 exactly when this is 0)
    int32_t Filter = 0;            // non-zero: game screen shown with linear filtering
    int32_t Skip = 0;              // frame skip 0-3
    int32_t FrameStep = 1;         // Skip + 1
    int32_t ReplaySpeed = 1;       // extra step multiplier while a demo or replay plays back
    int32_t GameSpeed = 1;         // step multiplier of the script's game-speed command
    int32_t Size = 0;              // window scale; 0 or less means the project's SCREENR + 1
    int32_t MsaaType = 0;          // kept; no effect
    int32_t MsaaQuality = 0;       // kept; no effect
    int32_t VolumeBgm = 50;        // percent
    int32_t VolumeSe = 50;         // percent
    int32_t VolumeMaster = 100;    // percent, constant
    int32_t Lang = -1;             // -1 automatic, 0 English, 1 Japanese
    plat::System* hWnd = nullptr;  // the window (set at start step 10; the sound device opens on it)

    // Project values the input poll reads (copied from the project at start step 10).
    int32_t MouseUse = 0;      // the project's MOUSEUSE: mouse buttons feed the mask
    int32_t ButtonCount = 16;  // the project's BTNNUM (at most 16 is used)
};

// One of the two later settings layers: the project's player settings or the saved settings of score.bin.
// Fields the layer does not carry are left unset.
struct KT_SETTINGS_LAYER {
    std::array<int32_t, KT_DEVICE_SETTINGS::kButtons> Key{};
    std::array<int32_t, KT_DEVICE_SETTINGS::kButtons> PadButton{};
    bool HasButtonEnabled = false;  // the project layer carries them, score.bin does not
    std::array<uint8_t, KT_DEVICE_SETTINGS::kButtons> ButtonEnabled{};
    bool VSync = false;  // Timer becomes 0 when set, else 1
    int32_t Full = 0;
    int32_t Size = 0;
    int32_t VolumeBgm = 50;
    int32_t VolumeSe = 50;
    bool HasLang = false;  // score.bin carries the language, the project layer does not
    int32_t Lang = -1;
};

// Applies one later layer over the settings (replaces keys, pad buttons, enabled flags when carried,
// Timer, Full, Size, volumes and the language when carried).
void ApplySettingsLayer(KT_DEVICE_SETTINGS& settings, const KT_SETTINGS_LAYER& layer);

// The three layers as a pure function: CONFIG.INI's settings, then the project's, then score.bin's
// (either of the last two may be absent).
KT_DEVICE_SETTINGS ComposeSettings(const KT_DEVICE_SETTINGS& config, const KT_SETTINGS_LAYER* project,
                                   const KT_SETTINGS_LAYER* saved);

// The current texture of the device: a platform texture used directly or a toolkit image whose texture is
// used; which one it is, is the member that is set. Null draws untextured.
struct KT_DEVICE_TEXTURE {
    const plat::Texture* texture = nullptr;
    const qel::IMAGE* image = nullptr;

    constexpr KT_DEVICE_TEXTURE() = default;
    constexpr KT_DEVICE_TEXTURE(std::nullptr_t) {}
    constexpr KT_DEVICE_TEXTURE(const plat::Texture* t) : texture(t) {}
    constexpr KT_DEVICE_TEXTURE(const qel::IMAGE* i) : image(i) {}
    constexpr bool IsNull() const { return texture == nullptr && image == nullptr; }
};

class KT_DEVICE : public KT_DEVICE_SETTINGS {
public:
    static constexpr int32_t kPads = 16;
    static constexpr int32_t kBatchSlots = 8192;
    static constexpr int32_t kBatchFlush = 1536;  // 256 quads

    KT_DEVICE();
    ~KT_DEVICE();  // calls Shutdown
    KT_DEVICE(const KT_DEVICE&) = delete;
    KT_DEVICE& operator=(const KT_DEVICE&) = delete;

    // ---- Settings ----
    // Reads CONFIG.INI from the current directory, under that name in any letter case (config.ini,
    // Config.ini ...), and derives the frame values; sets VSyncEnabled.
    void ReadConfig();
    // The same from an already parsed file.
    void ReadConfig(const INI_READER& ini);

    // ---- Input (one call per game step) ----
    // Polls the platform input. Keyboard and mouse only while bInputEnabled; pads always. A key or mouse
    // button pressed since the previous poll counts as held even when it was let go again before this
    // one (a tap shorter than a frame), so its press and its release are both seen, one poll apart.
    void PollInput();
    // Forgets the presses latched for the next poll: the frame driver calls it on frames that run no
    // game step because the game is stopped, so a key pressed there does not reach a later step.
    void DropInputLatches();
    // Polls the given source with the given project values (MOUSEUSE, BTNNUM clamped to 0..16).
    void PollInput(const KT_INPUT_SOURCE& source, bool mouseUse, int32_t buttonCount);

    std::array<uint32_t, kPads> PadHold{};  // one mask per gamepad, rebuilt by every poll
    uint32_t Hold = 0;                      // this step's mask, all sources ORed
    uint32_t Trigger = 0;    // pressed this step (the game modes may clear it to swallow a press)
    uint32_t Release = 0;    // released this step
    uint32_t Repeat = 0;     // press, then 8 steps later, then every 4 steps
    int32_t RepeatWait = 0;  // auto-repeat countdown
    uint32_t PrevHold = 0;   // Hold of the previous step

    // ---- Drawing ----
    // Blend kind: 1 alpha, 2 additive, 3 darkening (destination times one minus source colour), any other
    // opaque.
    void SetBlendMode(int32_t kind);
    // Filter of texture slot 0: 1 linear, any other nearest.
    void SetFilter(int32_t filter);
    // Addressing of texture slot 0 (U and V): 1 repeat, 2 mirror, any other clamp.
    void SetAddress(int32_t address);
    // kind 0 triangle strip (count + 2 vertices), 1 triangle list (3 × count), 2 line list (2 × count).
    // Only vertices inside `vertices` are read: a count asking for more draws only the whole primitives
    // that are there.
    void DrawPrimitives(int32_t kind, int32_t count, std::span<const KT_VERTEX> vertices);
    // Draws a render texture as an opaque copy in the rectangle (x, y, w, h) when that rectangle is the
    // texture's own size at whole pixels and the current blend kind is opaque: the pixels a quad of white
    // vertices would give, by block copy. False (nothing drawn) otherwise: the caller draws the quad.
    bool CopyRenderTexture(const plat::RenderTexture& source, float x, float y, float w, float h);

    // Batch: the owner of a pass calls BeginBatch; the first batched quad finds BatchIsOpen() false, sets
    // the drawing state from its own look and calls OpenBatch; each quad appends its 6 vertices (two
    // triangles (0,1,2), (3,4,5)); 1,536 queued vertices are drawn at once and the batch closes; EndBatch
    // draws what is left (6 or more) and closes it.
    void BeginBatch() { nVertex = -1; }
    bool BatchIsOpen() const { return nVertex >= 0; }
    void OpenBatch() { nVertex = 0; }
    void AppendBatchQuad(std::span<const KT_VERTEX, 6> quad);
    void EndBatch();

    // Releases input, the render targets and the sound device; safe to call again.
    void Shutdown();

    // Where drawing goes; null uses the platform renderer. Tests install a recording backend.
    void SetDrawBackend(KT_DRAW_BACKEND* backend) { backend_ = backend; }
    KT_DRAW_BACKEND& DrawBackend();

    int32_t nVertex = -1;                                    // queued batch vertices; -1 = no batch open
    std::array<KT_VERTEX, kBatchSlots> Vertex{};             // the batch
    std::unique_ptr<plat::RenderTexture> pRenderTarget;      // play field (while a stage runs)
    std::unique_ptr<plat::RenderTexture> pRenderTargetPrev;  // previous frame's play field
    std::unique_ptr<plat::RenderTexture> pGameScreen;        // SCREENW x SCREENH
    std::unique_ptr<plat::AudioDevice> pDirectSound;         // the sound output (null: silent)
    KT_DEVICE_TEXTURE pTexture;                              // current texture (null = untextured)
    int32_t nFilter = 0;
    int32_t nBlend = 0;
    int32_t nAddress = 0;

    // Frame driver: fraction of a game step earned per displayed frame, and its accumulator.
    double FrameAdd = 0.0;
    double FrameAcc = 0.0;

private:
    KT_DRAW_BACKEND* backend_ = nullptr;
};

// The program's device.
extern KT_DEVICE Device;

// A new render texture of that size cleared to opaque black; null for a size outside 1..8192.
std::unique_ptr<plat::RenderTexture> CreateGameRenderTexture(int32_t width, int32_t height);
