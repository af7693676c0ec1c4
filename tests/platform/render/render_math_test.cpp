/*
 * Checks the 2D transform and colour helpers without a GL fixture: Mat3x2 applied to points, the
 * order in which products apply, the identity test, RGBA packing and float colour conversion, and
 * the factors of the preset blend states.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/render/color.h"
#include "platform/render/mat3x2.h"
#include "platform/render/renderer.h"

namespace {

using plat::Mat3x2;

// The tolerance of 1e-4 absorbs float error from the rotations.
void ExpectPoint(const Mat3x2& m, float x, float y, float ex, float ey) {
    float ox = 0, oy = 0;
    m.Apply(x, y, ox, oy);
    EXPECT_NEAR(ox, ex, 1e-4f);
    EXPECT_NEAR(oy, ey, 1e-4f);
}

TEST(RenderMathTest, TransformsComposeLeftFirst) {
    ExpectPoint(Mat3x2::Translate(3, 4), 1, 1, 4, 5);
    // 11 → 10 + 2 × 1 = 12 and 12 → 10 + 3 × 2 = 16.
    ExpectPoint(Mat3x2::Scale(2, 3, 10, 10), 11, 12, 12, 16);  // about (10, 10)
    ExpectPoint(Mat3x2::Rotate(float(std::numbers::pi / 2), 5, 5), 5, 5, 5, 5);
    // A quarter turn on screen (y down) takes right to down.
    ExpectPoint(Mat3x2::Rotate(float(std::numbers::pi / 2)), 1, 0, 0, 1);
    // A * B: A first. Translate then scale differs from scale then translate.
    ExpectPoint(Mat3x2::Translate(1, 0) * Mat3x2::Scale(2, 2), 0, 0, 2, 0);
    // Here the scale leaves (0,0) fixed and the translation then moves it to (1,0); above, (0,0)
    // moves to (1,0) first and is then scaled to (2,0).
    ExpectPoint(Mat3x2::Scale(2, 2) * Mat3x2::Translate(1, 0), 0, 0, 1, 0);
    EXPECT_TRUE((Mat3x2::Identity() * Mat3x2::Identity()).IsIdentity());
    EXPECT_FALSE(Mat3x2::Translate(0, 1).IsIdentity());
}

TEST(RenderMathTest, ColourPackingHasRedInTheLowByte) {
    EXPECT_EQ(plat::PackRGBA(1, 2, 3, 4), 0x04030201u);
    EXPECT_EQ(plat::ColorF(1, 0, 0, 1).ToRGBA8(), 0xFF0000FFu);
    // 0.5 × 255 = 127.5 rounds to 128; 2.0 and −1.0 clamp to 255 and 0.
    EXPECT_EQ(plat::ColorF(0.5f, 2.0f, -1.0f, 1).ToRGBA8(), plat::PackRGBA(128, 255, 0, 255));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN maps to 0 in every channel.
    EXPECT_EQ(plat::ColorF(nan, nan, nan, nan).ToRGBA8(), 0u);
    const plat::ColorF back = plat::ColorF::FromRGBA8(plat::PackRGBA(255, 0, 51, 102));
    // 255/255 = 1, 51/255 = 0.2 and 102/255 = 0.4.
    EXPECT_FLOAT_EQ(back.r, 1.0f);
    EXPECT_FLOAT_EQ(back.b, 0.2f);
    EXPECT_FLOAT_EQ(back.a, 0.4f);
}

TEST(RenderMathTest, DeviceBlendKindsKeepTheDefaultAlphaFactors) {
    using plat::BlendFactor;
    for (const plat::BlendState& s : {plat::BlendState::Alpha(), plat::BlendState::Additive(),
                                      plat::BlendState::Darken(), plat::BlendState::Opaque()}) {
        // Source alpha Zero and destination alpha One: each preset leaves the target's alpha as it
        // was.
        EXPECT_EQ(s.srcAlpha, BlendFactor::Zero);
        EXPECT_EQ(s.dstAlpha, BlendFactor::One);
    }
    EXPECT_EQ(plat::BlendState::Darken().srcColor, BlendFactor::Zero);
    EXPECT_EQ(plat::BlendState::Darken().dstColor, BlendFactor::InvSrcColor);
    EXPECT_FALSE(plat::BlendState::Opaque().enable);
    EXPECT_EQ(plat::BlendState::Alpha(), plat::BlendState::Default2D());
}

}  // namespace
