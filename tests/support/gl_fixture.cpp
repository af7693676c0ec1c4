/*
 * Makes one headless 640x480 GL System on first request and keeps it in function-local statics for
 * the rest of the test program, along with the failure text when it cannot be made.
 * RecreateGlSystem drops that System and allows exactly one fresh attempt. Each GlFixture test
 * takes the shared System in SetUp and resets its scale mode, black background, 640x480 size and
 * render state, then clears the scene. The colour helpers compare and print packed RGBA pixels for
 * failure messages.
 */
#include "support/gl_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/color.h"

namespace tess::test {
namespace {

// Function-local statics are built on first call, so the System never depends on the order in
// which other files' globals are initialised.
std::unique_ptr<plat::System>& Holder() {
    static std::unique_ptr<plat::System> system;
    return system;
}

std::string& ErrorText() {
    static std::string error;
    return error;
}

bool& Tried() {
    static bool tried = false;
    return tried;
}

}  // namespace

plat::System* GlSystem() {
    // Tried stays true after a failed Create, so later tests get null and the same ErrorText
    // straight away instead of retrying for every test.
    if (!Tried()) {
        Tried() = true;
        plat::SystemOptions options;
        options.headless = true;
        options.width = 640;
        options.height = 480;
        Holder() = plat::System::Create(options, &ErrorText());
        // With vsync off, presenting a frame does not wait for the display's refresh.
        if (Holder()) Holder()->SetVSync(false);
    }
    return Holder().get();
}

const std::string& GlSystemError() {
    return ErrorText();
}

plat::System* RecreateGlSystem() {
    // The old System is destroyed before Create runs, because only one window system may exist per
    // process.
    Holder().reset();
    Tried() = false;
    return GlSystem();
}

void GlFixture::SetUp() {
    system_ = GlSystem();
    ASSERT_NE(system_, nullptr) << "headless GL system: " << GlSystemError();
    system_->GetScene().SetScaleMode(plat::ScaleMode::AspectFit);
    system_->GetScene().SetBackground(plat::ColorF(0, 0, 0, 1));
    // Resizes only when an earlier test left the scene at another size.
    if (system_->GetScene().Width() != 640 || system_->GetScene().Height() != 480)
        system_->Resize(640, 480, false);
    Renderer().ResetState();
    Renderer().Clear(plat::ColorF(0, 0, 0, 1));
}

void GlFixture::TearDown() {
    // system_ is null when SetUp's assertion failed, and then there is no renderer to reset.
    if (system_) Renderer().ResetState();
}

bool ColorNear(uint32_t a, uint32_t b, int tolerance) {
    // Channel 0 is the low byte. For example, 0xFF0000FF against 0xFF0000FD differs by 2 in red,
    // which is more than the default tolerance of 1, so the result is false.
    for (int c = 0; c < 4; ++c)
        if (std::abs(Channel(a, c) - Channel(b, c)) > tolerance) return false;
    return true;
}

std::string ColorText(uint32_t rgba) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", Channel(rgba, 0), Channel(rgba, 1), Channel(rgba, 2),
                  Channel(rgba, 3));
    return buf;
}

int Differences(const plat::Image& a, const plat::Image& b, std::string* where) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        *where = "sizes differ";
        return -1;
    }
    int n = 0;
    // Pixels are scanned row by row, and n++ == 0 is true only for the first difference, so
    // `where` describes that pixel while n keeps counting. When the images match, `where` is left
    // untouched.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y) && n++ == 0)
                *where = "(" + std::to_string(x) + "," + std::to_string(y) + ") " +
                         ColorText(a.GetPixel(x, y)) + " vs " + ColorText(b.GetPixel(x, y));
    return n;
}

}  // namespace tess::test
