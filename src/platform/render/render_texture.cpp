/*
 * Makes a texture drawable by attaching it to a GL framebuffer whose life follows the texture and
 * the current GL context. The constructor creates the texture, attaches it and clears it. Clearing
 * and reading back go through the current Renderer when there is one, so queued draws reach GL
 * first. Moves and destruction tell the Renderer first that the target is leaving.
 */
#include "platform/render/render_texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

#include "platform/render/gl_context.h"
#include "platform/render/renderer.h"

namespace plat {
namespace {

// Clears through the renderer when there is one, so that drawing it has queued goes to GL first.
void ClearFramebuffer(GLuint fbo, int width, int height, const ColorF& c) {
    if (Renderer* r = Renderer::Current()) {
        r->FillFramebuffer(fbo, width, height, c);
        return;
    }
    // Without a renderer, the previous draw binding is saved and restored, and the scissor and
    // colour mask are reset so the clear reaches every pixel and channel.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, const ColorF& clear) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    // If the texture cannot be made, no framebuffer is created and fbo_ stays 0.
    if (!Create(width, height, nullptr)) return;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id_, 0);
    // Completeness is read before the old binding comes back. An incomplete framebuffer is deleted
    // and the texture is released, leaving fbo_ 0, so Clear and ReadPixels do nothing.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete) {
        glDeleteFramebuffers(1, &fbo);
        Release();
        return;
    }
    fbo_ = fbo;
    ClearFramebuffer(fbo_, width_, height_, clear);
}

RenderTexture::~RenderTexture() {
    ReleaseFramebuffer();
}

// Drawing queued for a render texture goes out before its framebuffer changes hands.
static RenderTexture&& Detached(RenderTexture& t) {
    if (Renderer* r = Renderer::Current()) r->OnTargetDestroyed(&t);
    return std::move(t);
}

RenderTexture::RenderTexture(RenderTexture&& other) noexcept
    : Texture(Detached(other)), fbo_(std::exchange(other.fbo_, 0)) {}

RenderTexture& RenderTexture::operator=(RenderTexture&& other) noexcept {
    if (this != &other) {
        // This object's own framebuffer and texture are released before it takes over the other's.
        ReleaseFramebuffer();
        Texture::operator=(Detached(other));
        fbo_ = std::exchange(other.fbo_, 0);
    }
    return *this;
}

void RenderTexture::ReleaseFramebuffer() {
    if (Renderer* r = Renderer::Current()) r->OnTargetDestroyed(this);
    // The framebuffer is deleted only while the context that made it is current; otherwise the
    // name is simply dropped.
    if (fbo_ != 0 && context_ != 0 && context_ == CurrentGlContext()) {
        GLuint fbo = fbo_;
        glDeleteFramebuffers(1, &fbo);
    }
    fbo_ = 0;
    Release();
}

void RenderTexture::Clear(const ColorF& color) {
    // Nothing happens without a framebuffer, or when the texture belongs to another context
    // generation.
    if (fbo_ == 0 || context_ != CurrentGlContext()) return;
    if (Renderer* r = Renderer::Current()) r->TouchTexture(id_);
    ClearFramebuffer(fbo_, width_, height_, color);
}

Image RenderTexture::ReadPixels() const {
    if (fbo_ == 0 || context_ != CurrentGlContext()) return Image();
    if (Renderer* r = Renderer::Current()) {
        r->TouchTexture(id_);
        // Queued drawing is flushed so the read-back sees it.
        r->Flush();
    }
    Image image(width_, height_);
    if (image.IsEmpty()) return image;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // Rows are width times 4 bytes, so 4-byte alignment leaves no gap between rows in the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.Pixels());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    return image;
}

}  // namespace plat
