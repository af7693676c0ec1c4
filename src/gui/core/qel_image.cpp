/*
 * IMAGE turns an encoded source, either a file path or borrowed memory bytes, into a texture plus
 * a size. Load and LoadWithoutTexture follow the same steps: Release, clear LoadError, decode
 * through DecodeSource for kinds 1 and 2 only, and apply the colour key when it is nonzero. Load
 * then builds the texture and takes Width and Height from it, while LoadWithoutTexture takes them
 * from the decoded image. DrawCell divides cell rectangles by Width and Height, so it draws
 * correctly only after a Load.
 */
#include "gui/core/qel_image.h"

#include <cstring>

#include "platform/image/image.h"
#include "platform/render/mat3x2.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"
#include "platform/render/texture.h"

namespace qel {

IMAGE::IMAGE() {
    SetClassName("IMAGE");
}

IMAGE::~IMAGE() {
    Release();
}

void IMAGE::Release() {
    pTexture.reset();
}

void IMAGE::ExecColorKey(std::span<uint8_t> rgbaPixels) const {
    ExecColorKey(rgbaPixels, ColorKey);
}

void IMAGE::ExecColorKey(std::span<uint8_t> rgbaPixels, uint32_t colorKey) {
    // Integer division drops a trailing partial pixel, so a 10-byte span is treated as 2 pixels.
    const size_t pixels = rgbaPixels.size() / 4;
    uint8_t* p = rgbaPixels.data();
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        // The pixel as one little-endian 32-bit value: red in the low byte, whatever the host order.
        const uint32_t value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        // Bytes 00 FF 00 FF read as 0xFF00FF00, so that key clears opaque green and nothing else.
        if (value == colorKey) std::memset(p, 0, 4);
    }
}

namespace {

// Decodes the source of `image`; an empty image, and the reason in `error`, when decoding fails.
plat::Image DecodeSource(const IMAGE& image, std::string& error) {
    if (image.SourceKind == IMAGE::SOURCE_FILE) return plat::Image::Decode(image.Path, &error);
    return plat::Image::DecodeMemory(image.pMemory, image.MemorySize, &error);
}

bool IsLoadableKind(int32_t kind) {
    return kind == IMAGE::SOURCE_FILE || kind == IMAGE::SOURCE_MEMORY;
}

}  // namespace

void IMAGE::Load() {
    Release();
    LoadError.clear();
    if (!IsLoadableKind(SourceKind)) return;
    plat::Image image = DecodeSource(*this, LoadError);
    // A key of 0 means no key. The span is sized from the decoded pixel count, so it never runs
    // past the image.
    if (!image.IsEmpty() && ColorKey != 0)
        ExecColorKey(std::span<uint8_t>(image.Bytes(), image.PixelCount() * 4));
    pTexture = std::make_unique<plat::Texture>(image);
    Width = pTexture->Width();
    Height = pTexture->Height();
}

void IMAGE::LoadWithoutTexture() {
    Release();
    LoadError.clear();
    if (!IsLoadableKind(SourceKind)) return;
    plat::Image image = DecodeSource(*this, LoadError);
    if (!image.IsEmpty() && ColorKey != 0)
        ExecColorKey(std::span<uint8_t>(image.Bytes(), image.PixelCount() * 4));
    Width = image.Width();
    Height = image.Height();
}

void IMAGE::DrawCell(float x, float y, int32_t index, float size) const {
    if (!pTexture || index < 0 || static_cast<size_t>(index) >= Cells.size()) return;
    if (Width <= 0 || Height <= 0) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (renderer == nullptr) return;
    const IMAGE_CELL& c = Cells[static_cast<size_t>(index)];
    float sx = 1.0f, sy = 1.0f;
    if (size != 0.0f) {
        // A zero-sized cell cannot be scaled without dividing by zero, so it is skipped.
        if (c.w == 0.0f || c.h == 0.0f) return;
        sx = size / c.w;
        sy = size / c.h;
    }
    const plat::Mat3x2 saved = renderer->GetLocalTransform();
    // The scale is anchored at (x, y). A 32x16 cell drawn at size 64 gets sx 2 and sy 4. The saved
    // transform is restored afterwards, so later draws are unaffected.
    renderer->SetLocalTransform(saved * plat::Mat3x2::Scale(sx, sy, x, y));
    const float w = static_cast<float>(Width), h = static_cast<float>(Height);
    // UVs are normalised: a cell at x 32, w 32 on a 128-wide texture spans u 0.25 to 0.5.
    const plat::UVRect uv{c.x / w, c.y / h, (c.x + c.w) / w, (c.y + c.h) / h};
    plat::DrawTextureRegionAt(*renderer, *pTexture, plat::Vec2{x, y}, c.w, c.h, uv);
    renderer->SetLocalTransform(saved);
}

}  // namespace qel
