// Shared pieces of the drawing-primitive tests: a device drawing into a recording backend on the headless
// GL context (so bank images are real textures and every call keeps its texture coordinates), and bank
// images of a given size.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/kt_node.h"
#include "device/kt_device.h"
#include "gui/core/qel_image.h"
#include "platform/image/image.h"
#include "project/kt_asset_factory.h"
#include "project/kt_font.h"
#include "project/kt_project.h"
#include "project/kt_sprite.h"
#include "project/kt_texture.h"
#include "support/embedded_bank.h"
#include "support/gl_fixture.h"
#include "support/recording_draw_backend.h"

namespace drawtest {

// Makes `texture` an embedded white w x h image and builds it into a GL texture.
inline void BuildBank(KT_TEXTURE& texture, int w, int h) {
    testsupport::BuildEmbeddedBank(texture, w, h);
}

// A new font of `project` over a new sprite of 100 glyph patterns, each 8 x 8 with its left texture edge
// at i / 128 (so a drawn glyph tells its pattern by its texture coordinate); its first glyph is pattern 1.
inline KT_FONT* NewGlyphFont(KT_PROJECT& project) {
    auto* glyphs = static_cast<KT_SPRITE*>(project.NewRecord(KT_KIND_SPRITE));
    for (int i = 0; i < 100; ++i) {
        KT_SPRITE_PTN p;
        p.RW = p.RH = 8;
        p.U = static_cast<float>(i) / 128.0f;
        p.UW = 1.0f / 128.0f;
        p.VH = 1.0f;
        glyphs->Patterns.push_back(p);
    }
    BuildBank(glyphs->Banks[0], 128, 16);
    auto* font = static_cast<KT_FONT*>(project.NewRecord(KT_KIND_FONT));
    font->SPRITEGUID.pRecord = glyphs;
    font->STARTPTN = 1;
    return font;
}

inline const plat::Texture* TextureOf(const KT_TEXTURE& t) {
    return t.Image() != nullptr ? t.Image()->Texture() : nullptr;
}

class DrawTest : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (HasFatalFailure()) return;
        dev = std::make_unique<KT_DEVICE>();
        dev->SetDrawBackend(&rec);
    }
    void TearDown() override {
        dev.reset();
        GlFixture::TearDown();
    }

    // Vertex k of call c as recorded (before indexing).
    const plat::Vertex2D& V(size_t c, size_t k) const { return rec.calls.at(c).vertices.at(k); }

    std::unique_ptr<KT_DEVICE> dev;
    RECORDING_DRAW_BACKEND rec;
};

}  // namespace drawtest
