// A headless window, GL context and renderer shared by every GL test of one
// test program. SDL allows one window system per process, so the System is
// made on first use and lives until the program ends; each test starts from
// default render state drawing into a cleared scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/image/image.h"
#include "platform/render/renderer.h"
#include "platform/window/system.h"

namespace tess::test {

// The shared headless System (640x480 scene), or null with the reason in
// GlSystemError() when it cannot be made.
plat::System* GlSystem();
const std::string& GlSystemError();
// Destroys the shared System and makes a fresh one (for tests that end its
// loop with the close button or Exit).
plat::System* RecreateGlSystem();

class GlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    plat::System& System() { return *system_; }
    plat::Renderer& Renderer() { return system_->GetRenderer(); }

    // The current render target's pixels (flushes first).
    plat::Image Read() { return Renderer().ReadPixels(); }

    plat::System* system_ = nullptr;
};

// Byte c of a packed colour (0 red ... 3 alpha).
inline int Channel(uint32_t rgba, int c) {
    return int((rgba >> (8 * c)) & 0xFFu);
}

// True when each channel of a and b differs by at most tolerance.
bool ColorNear(uint32_t a, uint32_t b, int tolerance = 1);

// Formats a packed colour as "(r,g,b,a)" for failure messages.
std::string ColorText(uint32_t rgba);

// Number of pixels in which two images differ, the first of them described in `where`; -1 (and "sizes
// differ") when their sizes differ.
int Differences(const plat::Image& a, const plat::Image& b, std::string* where);

// A rectangle of `color` (plus `add`) in the current render state, untextured or showing the whole of
// `tex`.
inline void FillRect(plat::Renderer& r, float x, float y, float w, float h, uint32_t color, uint32_t add = 0,
                     const plat::Texture* tex = nullptr) {
    const plat::Vertex2D v[4] = {{x, y, 0, 0, color, add},
                                 {x + w, y, 1, 0, color, add},
                                 {x + w, y + h, 1, 1, color, add},
                                 {x, y + h, 0, 1, color, add}};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    r.DrawTriangles(v, 4, idx, 6, tex);
}

}  // namespace tess::test
