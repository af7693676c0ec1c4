/*
 * Wraps one GL 2D texture name together with its size, the generation of the GL context that made
 * it, and whether every texel's alpha is 0 or 255. Create uploads RGBA8 pixels without mipmaps and
 * restores the caller's 2D binding afterwards. Update and Release touch GL only while that same
 * context is current, so a texture that outlives its context just forgets its name. Before pixels
 * are overwritten or deleted, both ask the current Renderer to flush queued draws that use the
 * texture. Moves hand every field over and leave the source empty.
 */
#include "platform/render/texture.h"

#include <epoxy/gl.h>

#include <utility>

#include "platform/render/gl_context.h"
#include "platform/render/renderer.h"

namespace plat {

Texture::Texture(const Image& image) {
    // An empty image leaves the texture empty without any GL call.
    if (!image.IsEmpty()) Create(image.Width(), image.Height(), image.Pixels());
}

Texture::Texture(int width, int height, const uint32_t* pixels) {
    Create(width, height, pixels);
}

Texture::~Texture() {
    Release();
}

// Each field is taken with exchange, so the source keeps id 0 and its destructor releases nothing.
Texture::Texture(Texture&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      context_(std::exchange(other.context_, 0)),
      binaryAlpha_(std::exchange(other.binaryAlpha_, false)) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        // Drops the texture this one held before taking the other's, so its GL name is deleted
        // rather than lost.
        Release();
        id_ = std::exchange(other.id_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        context_ = std::exchange(other.context_, 0);
        binaryAlpha_ = std::exchange(other.binaryAlpha_, false);
    }
    return *this;
}

namespace {

// Alpha is the top byte because red sits in the low byte: 0x80FF0000 has alpha 0x80 and gives
// false. A count of 0 gives true.
bool AlphaIsBinary(const uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t alpha = pixels[i] >> 24;
        if (alpha != 0 && alpha != 0xFFu) return false;
    }
    return true;
}

}  // namespace

bool Texture::Create(int width, int height, const uint32_t* pixels) {
    Release();
    // Sizes over 16384 are refused before any GL call.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    const uint64_t context = CurrentGlContext();
    // 0 means no GL context is current, so nothing can be made.
    if (context == 0) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) return false;

    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) return false;
    GLint previous = 0;
    // The previous binding is put back at the end, so creating a texture leaves the caller's 2D
    // binding as it was.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, id);
    // An RGBA8 row is a multiple of 4 bytes, so alignment 4 assumes no row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // No mipmaps: the sampler objects set filtering and addressing at draw time;
    // these are the fallbacks when a unit has no sampler bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    // Only an out-of-memory error discards the new name; the fields stay empty.
    if (glGetError() == GL_OUT_OF_MEMORY) {
        glDeleteTextures(1, &id);
        return false;
    }
    id_ = id;
    width_ = width;
    height_ = height;
    context_ = context;
    // A null upload leaves the content undefined and so counts as not binary.
    binaryAlpha_ = pixels != nullptr && AlphaIsBinary(pixels, size_t(width) * size_t(height));
    return true;
}

bool Texture::Update(const uint32_t* pixels, int width, int height) {
    // Only a whole-texture replacement of the same size is accepted.
    if (id_ == 0 || pixels == nullptr || width != width_ || height != height_) return false;
    // A texture made in another or a lost context is left alone.
    if (context_ != CurrentGlContext()) return false;
    if (Renderer* r = Renderer::Current()) r->FlushIfUsing(id_);  // queued draws see the old pixels
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    binaryAlpha_ = AlphaIsBinary(pixels, size_t(width) * size_t(height));
    return true;
}

// Example: for a 256x128 texture, UV(64, 32, 32, 32) gives u 0.25..0.375 and v 0.25..0.5. An empty
// texture gives the default 0..1.
UVRect Texture::UV(float x, float y, float w, float h) const {
    if (width_ <= 0 || height_ <= 0) return UVRect{};
    const float iw = 1.0f / float(width_), ih = 1.0f / float(height_);
    return UVRect{x * iw, y * ih, (x + w) * iw, (y + h) * ih};
}

void Texture::Release() {
    // Outside its own context only the fields are cleared; no GL call is made.
    if (id_ != 0 && context_ != 0 && context_ == CurrentGlContext()) {
        if (Renderer* r = Renderer::Current()) r->FlushIfUsing(id_);
        GLuint id = id_;
        glDeleteTextures(1, &id);
    }
    id_ = 0;
    width_ = 0;
    height_ = 0;
    context_ = 0;
}

}  // namespace plat
