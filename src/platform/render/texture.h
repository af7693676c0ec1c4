#pragma once

#include <cstdint>

#include "platform/image/image.h"

namespace plat {

// Texture coordinates of a region of a texture (0..1 across it).
struct UVRect {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// A GPU texture of RGBA8 pixels without mipmaps. Made on the program thread
// while a System (and so a GL context) exists; a texture that outlives the
// context is released without touching GL. Move-only.
// An empty texture (from an empty image or a failed upload) draws nothing.
class Texture {
public:
    Texture() = default;
    explicit Texture(const Image& image);
    // pixels: width * height RGBA8 values, top row first, red in the low byte.
    Texture(int width, int height, const uint32_t* pixels);
    virtual ~Texture();

    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    bool IsEmpty() const { return id_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // UV of a pixel rectangle of this texture (0 size texture gives 0..1).
    UVRect UV(float x, float y, float w, float h) const;

    // Replaces the pixels of a whole texture of the same size; false otherwise.
    bool Update(const uint32_t* pixels, int width, int height);

    // Internal to the platform layer: the GL texture name.
    uint32_t GLName() const { return id_; }
    // Every texel fully opaque or fully transparent, as uploaded (false for render textures, whose
    // pixels are drawn).
    bool HasBinaryAlpha() const { return binaryAlpha_; }

protected:
    void Release();
    bool Create(int width, int height, const uint32_t* pixels);

    uint32_t id_ = 0;
    int width_ = 0;
    int height_ = 0;
    uint64_t context_ = 0;  // generation of the GL context that made it
    bool binaryAlpha_ = false;
};

}  // namespace plat
