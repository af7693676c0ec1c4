// Shows the platform layer at work: a window (or the offscreen one with
// --headless) with textured and untextured shapes and text, and a generated
// tone on the audio device.
//
//   tess_platform_demo [--headless] [--frames N] [--shot FILE]
//
// Runs until the window is closed, or for N frames; --shot saves the last
// frame as a PNG.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "demo_window.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/sound_voice.h"
#include "platform/audio/wave.h"
#include "platform/render/color.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"
#include "platform/render/texture.h"
#include "platform/window/system.h"

namespace {

// One second of a 440 Hz tone that fades in and out, stereo 16-bit at 44,100 Hz.
plat::Wave MakeTone() {
    constexpr int kRate = 44100;
    std::vector<int16_t> samples(size_t(kRate) * 2);
    for (int i = 0; i < kRate; ++i) {
        const double t = double(i) / kRate;
        const double envelope = std::sin(3.14159265358979 * t);
        const auto s = int16_t(std::lround(8000.0 * envelope * std::sin(2.0 * 3.14159265358979 * 440.0 * t)));
        samples[size_t(i) * 2] = s;
        samples[size_t(i) * 2 + 1] = s;
    }
    return plat::Wave::FromStereoSamples(std::move(samples));
}

plat::Texture MakeChecker() {
    std::vector<uint32_t> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            px[size_t(y * 64 + x)] =
                ((x / 8 + y / 8) % 2) ? plat::PackRGBA(240, 200, 60, 255) : plat::PackRGBA(40, 90, 200, 255);
    return plat::Texture(64, 64, px.data());
}

void DrawFrame(plat::Renderer& r, const plat::Texture& checker, const plat::Font& font, long frame) {
    const float t = float(frame) / 60.0f;
    r.SetBlend(plat::BlendState::Default2D());

    plat::DrawRectShadow(r, plat::RectF(40, 40, 240, 160), plat::Vec2(4, 4), 12, 2,
                         plat::ColorF(0, 0, 0, 0.6f));
    plat::DrawRect(r, plat::RectF(40, 40, 240, 160), plat::ColorF(0.9f, 0.2f, 0.2f),
                   plat::ColorF(0.2f, 0.9f, 0.2f), plat::ColorF(0.2f, 0.2f, 0.9f),
                   plat::ColorF(0.9f, 0.9f, 0.2f));
    plat::DrawRoundRect(r, plat::RoundRect(320, 40, 260, 160, 24), plat::ColorF(0.25f, 0.3f, 0.4f));
    plat::DrawRoundRectFrame(r, plat::RoundRect(320, 40, 260, 160, 24), 2.5f, 0, plat::ColorF(1, 1, 1));

    // A textured square spinning about its centre (local transform).
    r.SetLocalTransform(plat::Mat3x2::Rotate(t, 160, 330));
    plat::DrawTextureRegion(r, checker, plat::RectF(100, 270, 120, 120), plat::UVRect{0, 0, 2, 2});
    r.SetLocalTransform(plat::Mat3x2::Identity());

    const std::vector<plat::Vec2> star = {{450, 250}, {475, 310}, {540, 315}, {490, 355}, {505, 420},
                                          {450, 385}, {395, 420}, {410, 355}, {360, 315}, {425, 310}};
    plat::DrawPolygon(r, plat::Polygon(star), plat::Vec2(0, 0), plat::ColorF(1, 0.8f, 0.1f));
    plat::DrawPolygonFrame(r, plat::Polygon(star), plat::Vec2(0, 0), 2, plat::ColorF(0.4f, 0.2f, 0));
    plat::DrawLine(r, plat::Line(40, 230, 600, 230), 3, plat::ColorF(0.3f, 0.7f, 1.0f),
                   plat::LineStyle::SquareDot(t * 4));

    font.Draw(r, U"Tessaroon platform demo \u30C6\u30B9\u30C8", plat::Vec2(320, 450),
              plat::TextAnchor::Center, plat::ColorF(1, 1, 1));
}

}  // namespace

int main(int argc, char** argv) {
    plat::SystemOptions window;
    window.title = "Tessaroon platform demo";
    DemoWindow demo = OpenDemoWindow(argc, argv, window, plat::ColorF(0.08f, 0.08f, 0.12f));
    if (!demo.system) return demo.exitCode;
    plat::System& system = *demo.system;

    std::unique_ptr<plat::AudioDevice> audio = plat::OpenAudioDevice();  // null: silent
    plat::SoundVoice tone(MakeTone());
    tone.SetVolume(0.5);
    tone.Play();

    const plat::Texture checker = MakeChecker();
    const plat::Font font(24);
    plat::Renderer& r = system.GetRenderer();
    r.SetSampler(0, plat::SamplerState{plat::TextureFilter::Linear, plat::TextureAddress::Repeat,
                                       plat::TextureAddress::Repeat});

    const long frames = RunDemoLoop(system, demo.options, [&](long frame) {
        DrawFrame(r, checker, font, frame);
        return true;
    });
    std::printf("%ld frames, audio %s\n", frames, audio ? audio->DriverName().c_str() : "off");
    return 0;
}
