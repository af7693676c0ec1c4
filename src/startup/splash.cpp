/*
 * Loads the splash by decoding the file, or else the fallback bytes, and keeps only a non-empty
 * image within kMaxSplashSide; ShowSplash then sizes the window to that image and draws it as one
 * textured quad.
 */
#include "startup/splash.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/window/system.h"

namespace {

bool Usable(const plat::Image& image) {
    return !image.IsEmpty() && image.Width() <= kMaxSplashSide && image.Height() <= kMaxSplashSide;
}

plat::Image DecodeFile(const std::string& path) {
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(path, ec);
    // A failed size query, an empty file or one over kMaxSplashFileBytes gives an empty image
    // before any bytes are read.
    if (ec || size == 0 || size > kMaxSplashFileBytes) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return {};
    return plat::Image::DecodeMemory(bytes.data(), bytes.size());
}

}  // namespace

plat::Image LoadSplashImage(const std::string& path, std::span<const uint8_t> fallback) {
    plat::Image image = DecodeFile(path);
    if (Usable(image)) return image;
    // The fallback gets the same byte limit and side check as the file; failing either returns an
    // empty image, which ShowSplash ignores.
    if (fallback.empty() || fallback.size() > kMaxSplashFileBytes) return {};
    image = plat::Image::DecodeMemory(fallback.data(), fallback.size());
    return Usable(image) ? std::move(image) : plat::Image{};
}

void ShowSplash(plat::System& system, const plat::Image& image) {
    if (image.IsEmpty()) return;
    plat::Texture texture(image);
    system.Resize(image.Width(), image.Height(), true);
    system.SetStyle(plat::WindowStyle::Frameless);
    const float w = static_cast<float>(image.Width());
    const float h = static_cast<float>(image.Height());
    const uint32_t white = 0xFFFFFFFFu;
    // Each vertex pairs a pixel position with a texture coordinate from 0 to 1, so the whole image
    // covers w by h pixels from the origin; indices 0-1-2 and 0-2-3 split the quad into two
    // triangles.
    const plat::Vertex2D quad[4] = {
        {0, 0, 0, 0, white, 0}, {w, 0, 1, 0, white, 0}, {w, h, 1, 1, white, 0}, {0, h, 0, 1, white, 0}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 2; ++i) {
        plat::Renderer& renderer = system.GetRenderer();
        renderer.SetBlend(plat::BlendState::Default2D());
        renderer.DrawTriangles(quad, 4, indices, 6, &texture);
        system.Update();
    }
    system.ShowFrame();  // on the display during the start-up that follows
}
