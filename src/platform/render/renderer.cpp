#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/render_texture.h"
#include "platform/render/texture.h"

namespace plat {
namespace {

Renderer* g_currentRenderer = nullptr;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aAdd;
uniform vec2 uScale;
uniform vec2 uOffset;
out vec2 vUV;
out vec4 vColor;
out vec4 vAdd;
void main() {
    gl_Position = vec4(aPos * uScale + uOffset, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
    vAdd = aAdd;
}
)";

// Every target is 8-bit normalized: GL clamps the colour to 0..1 before it blends and stores it, so the
// shaders leave that to it.
const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
in vec4 vAdd;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV) * vColor + vAdd;
}
)";

// For batches that add no colour (most of them): one varying less to interpolate per pixel, and the
// same result, since adding zero changes nothing.
const char* kPlainVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
uniform vec2 uOffset;
out vec2 vUV;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPos * uScale + uOffset, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";

const char* kPlainFragmentShader = R"(#version 330 core
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV) * vColor;
}
)";

// Alpha blending of a texture whose texels are fully opaque or fully transparent, through vertices of
// full alpha and nearest sampling, either replaces a pixel's colour or leaves it: the same pixels come
// from skipping the transparent fragments with blending off and destination alpha write-protected,
// which a software rasterizer shades markedly faster.
const char* kCutoutFragmentShader = R"(#version 330 core
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    if (c.a < 0.5) discard;
    fragColor = c;
}
)";

GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("2D shader does not compile: ") + log);
    }
    return shader;
}

struct Program {
    GLuint id = 0;
    GLint uScale = -1, uOffset = -1, uTex = -1;

    // Uses the program and sets where clip space maps to.
    void Use(float scaleX, float scaleY, float offsetX, float offsetY) const {
        glUseProgram(id);
        glUniform2f(uScale, scaleX, scaleY);
        glUniform2f(uOffset, offsetX, offsetY);
        glUniform1i(uTex, 0);
    }
};

Program Link(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    Program p;
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p.id);
        throw std::runtime_error("2D shader does not link");
    }
    p.uScale = glGetUniformLocation(p.id, "uScale");
    p.uOffset = glGetUniformLocation(p.id, "uOffset");
    p.uTex = glGetUniformLocation(p.id, "uTex");
    return p;
}

GLenum ToGl(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::InvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::InvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DestColor:
            return GL_DST_COLOR;
        case BlendFactor::InvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DestAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::InvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

GLenum ToGl(BlendOp op) {
    switch (op) {
        case BlendOp::Add:
            return GL_FUNC_ADD;
        case BlendOp::Subtract:
            return GL_FUNC_SUBTRACT;
        case BlendOp::RevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min:
            return GL_MIN;
        case BlendOp::Max:
            return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLenum ToGl(TextureAddress a) {
    switch (a) {
        case TextureAddress::Repeat:
            return GL_REPEAT;
        case TextureAddress::Mirror:
            return GL_MIRRORED_REPEAT;
        case TextureAddress::Clamp:
            return GL_CLAMP_TO_EDGE;
    }
    return GL_CLAMP_TO_EDGE;
}

// A plain triangle list (vertex i is corner i) of quads written out as six corners each, the second
// triangle starting with the first one's last two corners: (a, b, c), (b, c, d), as batches of quads
// are built.
bool StripQuadsInSixes(const Vertex2D* v, size_t n, const uint16_t* idx, size_t m) {
    if (n != m || m % 6 != 0) return false;
    for (size_t i = 0; i < m; ++i)
        if (size_t(idx[i]) != i) return false;
    for (size_t q = 0; q < m; q += 6)
        if (std::memcmp(&v[q + 3], &v[q + 1], 2 * sizeof(Vertex2D)) != 0) return false;
    return true;
}

// Per-channel saturating add of two packed colours.
uint32_t AddSaturate(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu);
        out |= std::min(sum, 0xFFu) << shift;
    }
    return out;
}

// Vertex2D's fields as the shaders' inputs, for the bound vertex array and buffer.
void SetVertexLayout() {
    const GLsizei stride = sizeof(Vertex2D);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex2D, addColor)));
}

}  // namespace

struct Renderer::Gl {
    Program adding, plain, cutout;
    GLuint vao = 0, vbo = 0, ibo = 0;
    // The unit square in white, as a strip, for presenting a texture.
    GLuint quadVao = 0, quadVbo = 0;
    std::array<GLuint, 18> samplers{};  // filter x addressU x addressV
    Texture white;
    // The queued batch. A batch of four-vertex quads that share one index pattern (sprites, the common
    // case) holds four vertices a quad and is drawn through a fixed index list (quads = true); any other
    // batch is a plain triangle list, each queued triangle's three corners in its index order, which
    // llvmpipe runs through its vertex stage faster than an indexed list of as many corners. Either way
    // every triangle reaches the rasterizer with the same three vertices in the same order. Only the
    // first vertexCount entries are queued; the list only grows, so queueing a draw neither allocates
    // nor clears memory once it has reached the size of a frame's batch.
    std::vector<Vertex2D> vertices;
    size_t vertexCount = 0;
    // Vertices the queued draws were given (before the corners were written out): the batch holds at
    // most kMaxBatchVertices of them, as an indexed batch would.
    size_t sourceVertices = 0;
    // Whether a queued vertex adds a colour; whether every queued vertex has full alpha.
    bool batchAdds = false;
    bool batchOpaqueVertices = true;
    bool batchTexBinaryAlpha = false;
    bool quads = false;
    std::array<uint16_t, 6> quadPattern{};
    // The pattern the index buffer holds for every quad a batch can hold (none before its first use).
    std::optional<std::array<uint16_t, 6>> indexedPattern;

    // Room for m more vertices; returns where they go.
    Vertex2D* Grow(size_t m) {
        if (vertexCount + m > vertices.size())
            vertices.resize(std::max(vertexCount + m, vertices.size() * 2));
        Vertex2D* out = vertices.data() + vertexCount;
        vertexCount += m;
        return out;
    }

    // Writes the queued quads out as corners, to go on as a plain triangle list.
    void ExpandQuads() {
        const size_t count = vertexCount / 4;
        vertexCount = 0;
        Grow(count * 6);
        // From the last quad back: a quad's corners land at or after where its own vertices were read.
        for (size_t q = count; q-- > 0;) {
            const std::array<Vertex2D, 4> quad = {vertices[q * 4], vertices[q * 4 + 1], vertices[q * 4 + 2],
                                                  vertices[q * 4 + 3]};
            for (size_t k = 0; k < 6; ++k) vertices[q * 6 + k] = quad[quadPattern[k]];
        }
        quads = false;
    }

    // Fills the bound index buffer with quadPattern for the largest quad batch.
    void FillQuadIndices() {
        if (indexedPattern == quadPattern) return;
        std::vector<uint16_t> indices(kMaxBatchVertices / 4 * 6);
        for (size_t q = 0; q < kMaxBatchVertices / 4; ++q)
            for (size_t k = 0; k < 6; ++k) indices[q * 6 + k] = uint16_t(q * 4 + quadPattern[k]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        indexedPattern = quadPattern;
    }

    GLuint Sampler(const SamplerState& s) {
        const size_t key = size_t(s.filter) * 9 + size_t(s.addressU) * 3 + size_t(s.addressV);
        GLuint& id = samplers[key % samplers.size()];
        if (id == 0) {
            glGenSamplers(1, &id);
            const GLint f = s.filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
            glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, f);
            glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, f);
            glSamplerParameteri(id, GL_TEXTURE_WRAP_S, GLint(ToGl(s.addressU)));
            glSamplerParameteri(id, GL_TEXTURE_WRAP_T, GLint(ToGl(s.addressV)));
        }
        return id;
    }
};

Renderer::Renderer() : gl_(std::make_unique<Gl>()) {
    gl_->adding = Link(kVertexShader, kFragmentShader);
    try {
        gl_->plain = Link(kPlainVertexShader, kPlainFragmentShader);
        gl_->cutout = Link(kPlainVertexShader, kCutoutFragmentShader);
    } catch (...) {
        glDeleteProgram(gl_->adding.id);
        if (gl_->plain.id != 0) glDeleteProgram(gl_->plain.id);
        throw;
    }

    glGenVertexArrays(1, &gl_->vao);
    glGenBuffers(1, &gl_->vbo);
    glGenBuffers(1, &gl_->ibo);
    glBindVertexArray(gl_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ibo);
    SetVertexLayout();

    const Vertex2D square[4] = {{0, 0, 0, 0, 0xFFFFFFFFu, 0},
                                {1, 0, 1, 0, 0xFFFFFFFFu, 0},
                                {0, 1, 0, 1, 0xFFFFFFFFu, 0},
                                {1, 1, 1, 1, 0xFFFFFFFFu, 0}};
    glGenVertexArrays(1, &gl_->quadVao);
    glGenBuffers(1, &gl_->quadVbo);
    glBindVertexArray(gl_->quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof square, square, GL_STATIC_DRAW);
    SetVertexLayout();
    glBindVertexArray(0);

    const uint32_t white = 0xFFFFFFFFu;
    gl_->white = Texture(1, 1, &white);
    gl_->vertices.resize(8192);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    g_currentRenderer = this;
}

Renderer::~Renderer() {
    if (g_currentRenderer == this) g_currentRenderer = nullptr;
    gl_->white = Texture();
    for (GLuint& s : gl_->samplers)
        if (s != 0) glDeleteSamplers(1, &s);
    glDeleteBuffers(1, &gl_->vbo);
    glDeleteBuffers(1, &gl_->ibo);
    glDeleteVertexArrays(1, &gl_->vao);
    glDeleteBuffers(1, &gl_->quadVbo);
    glDeleteVertexArrays(1, &gl_->quadVao);
    glDeleteProgram(gl_->adding.id);
    glDeleteProgram(gl_->plain.id);
    glDeleteProgram(gl_->cutout.id);
}

Renderer* Renderer::Current() {
    return g_currentRenderer;
}

void Renderer::DrawTriangles(const Vertex2D* v, size_t n, const uint16_t* idx, size_t m, const Texture* tex) {
    if (n == 0 || m == 0 || v == nullptr || idx == nullptr) return;
    if (m % 3 != 0 || n > kMaxBatchVertices) return;
    TouchDrawnWith(tex != nullptr ? tex->GLName() : 0);
    uint16_t highest = 0;
    for (size_t i = 0; i < m; ++i) highest = std::max(highest, idx[i]);
    if (highest >= n) return;
    const Texture& texture = tex != nullptr ? *tex : gl_->white;
    if (texture.IsEmpty()) return;
    if (StripQuadsInSixes(v, n, idx, m)) {
        // The same two triangles a quad's four vertices give: queued as such, they join the quad batch.
        static constexpr uint16_t kStripQuad[6] = {0, 1, 2, 1, 2, 3};
        for (size_t q = 0; q < m; q += 6) {
            const Vertex2D quad[4] = {v[q], v[q + 1], v[q + 2], v[q + 5]};
            DrawTriangles(quad, 4, kStripQuad, 6, tex);
        }
        return;
    }
    const GLuint name = texture.GLName();
    Gl& g = *gl_;
    if (g.vertexCount != 0 && (name != batchTex_ || g.sourceVertices + n > kMaxBatchVertices)) Flush();
    batchTex_ = name;
    g.batchTexBinaryAlpha = texture.HasBinaryAlpha();
    g.sourceVertices += n;

    const bool quad = n == 4 && m == 6;
    if (g.vertexCount == 0) {
        g.quads = quad;
        if (quad) std::copy(idx, idx + 6, g.quadPattern.begin());
    } else if (g.quads && !(quad && std::equal(idx, idx + 6, g.quadPattern.begin()))) {
        g.ExpandQuads();
    }
    // A quad of the batch's pattern keeps its four vertices as they are.
    static constexpr uint16_t kAsGiven[4] = {0, 1, 2, 3};
    if (g.quads) {
        idx = kAsGiven;
        m = 4;
    }

    Vertex2D* out = g.Grow(m);
    uint32_t adds = addColor_;
    uint32_t alphas = 0xFF000000u;
    if (identity_ && addColor_ == 0) {
        for (size_t i = 0; i < m; ++i) {
            out[i] = v[idx[i]];
            adds |= out[i].addColor;
            alphas &= out[i].color;
        }
    } else {
        for (size_t i = 0; i < m; ++i) {
            const Vertex2D& in = v[idx[i]];
            out[i] = in;
            if (!identity_) combined_.Apply(in.x, in.y, out[i].x, out[i].y);
            if (addColor_ != 0) out[i].addColor = AddSaturate(in.addColor, addColor_);
            adds |= out[i].addColor;
            alphas &= out[i].color;
        }
    }
    if (adds != 0) g.batchAdds = true;
    if (alphas != 0xFF000000u) g.batchOpaqueVertices = false;
}

void Renderer::SetBlend(const BlendState& state) {
    if (state == blend_) return;
    Flush();
    blend_ = state;
}

void Renderer::SetSampler(int slot, const SamplerState& state) {
    if (slot < 0 || slot >= kSamplerSlots || samplers_[slot] == state) return;
    if (slot == 0) Flush();
    samplers_[slot] = state;
}

SamplerState Renderer::GetSampler(int slot) const {
    if (slot < 0 || slot >= kSamplerSlots) return SamplerState{};
    return samplers_[slot];
}

void Renderer::SetScissor(const ScissorRect& rect) {
    ScissorRect r = rect;
    r.w = std::max(r.w, 0);
    r.h = std::max(r.h, 0);
    if (scissor_ && *scissor_ == r) return;
    Flush();
    scissor_ = r;
}

void Renderer::ClearScissor() {
    if (!scissor_) return;
    Flush();
    scissor_.reset();
}

void Renderer::SetTransform(const Mat3x2& local, const Mat3x2& camera) {
    local_ = local;
    camera_ = camera;
    combined_ = local_ * camera_;
    identity_ = combined_.IsIdentity();
}

void Renderer::SetLocalTransform(const Mat3x2& local) {
    SetTransform(local, camera_);
}
void Renderer::SetCameraTransform(const Mat3x2& camera) {
    SetTransform(local_, camera);
}

void Renderer::SetAddColor(uint32_t rgba) {
    addColor_ = rgba;
}

void Renderer::SetRenderTarget(RenderTexture* target) {
    if (target == target_) return;
    Flush();
    target_ = target;
}

int Renderer::TargetWidth() const {
    const RenderTexture* t = target_ ? target_ : scene_;
    return t ? t->Width() : 0;
}

int Renderer::TargetHeight() const {
    const RenderTexture* t = target_ ? target_ : scene_;
    return t ? t->Height() : 0;
}

void Renderer::Clear(const ColorF& color) {
    TouchTexture(TargetName());
    Flush();
    if (RenderTexture* t = target_ ? target_ : scene_) t->Clear(color);
}

Image Renderer::ReadPixels() {
    TouchTexture(TargetName());
    Flush();
    const RenderTexture* t = target_ ? target_ : scene_;
    return t ? t->ReadPixels() : Image();
}

void Renderer::ResetState() {
    Flush();
    blend_ = BlendState::Default2D();
    for (SamplerState& s : samplers_) s = SamplerState{};
    scissor_.reset();
    SetTransform(Mat3x2::Identity(), Mat3x2::Identity());
    addColor_ = 0;
    target_ = nullptr;
}

void Renderer::SetSceneTarget(RenderTexture* scene) {
    if (scene == scene_) return;
    Flush();
    scene_ = scene;
}

void Renderer::OnTargetDestroyed(const RenderTexture* target) {
    if (target == nullptr) return;
    TouchTexture(target->GLName());
    if (target == target_ || target == scene_) Flush();
    if (target == target_) target_ = nullptr;
    if (target == scene_) scene_ = nullptr;
}

void Renderer::FillFramebuffer(uint32_t fbo, int width, int height, const ColorF& color) {
    // Queued draws may sample this framebuffer's texture or draw into it: they reach GL first, or the
    // clear would overtake them.
    Flush();
    if (fbo == 0 || width <= 0 || height <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // A clear is cut by the scissor and the colour mask; every flush sets the scissor again.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool Renderer::CopyRenderTexture(const RenderTexture& source, int x, int y) {
    RenderTexture* t = target_ ? target_ : scene_;
    if (t == nullptr || t == &source || t->GLFramebuffer() == 0 || source.GLFramebuffer() == 0) return false;
    if (blend_.enable || !identity_ || addColor_ != 0) return false;
    TouchDrawnWith(source.GLName());
    Flush();
    // In 64 bits: the corner comes from game data, and the far edge must not wrap.
    const int64_t x1 = std::clamp<int64_t>(int64_t(x) + source.Width(), INT32_MIN, INT32_MAX);
    const int64_t y1 = std::clamp<int64_t>(int64_t(y) + source.Height(), INT32_MIN, INT32_MAX);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.GLFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->GLFramebuffer());
    ApplyScissor();
    // Both hold their top row first, so the copy needs no flip.
    glBlitFramebuffer(0, 0, source.Width(), source.Height(), x, y, GLint(x1), GLint(y1), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, t->GLFramebuffer());
    ++drawCalls_;
    return true;
}

void Renderer::FlushIfUsing(uint32_t glName) {
    TouchTexture(glName);
    if (glName != 0 && glName == batchTex_ && gl_->vertexCount != 0) Flush();
}

void Renderer::Flush() {
    Gl& g = *gl_;
    if (g.vertexCount == 0) return;
    RenderTexture* t = target_ ? target_ : scene_;
    if (t != nullptr && t->GLFramebuffer() != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, t->GLFramebuffer());
        const int w = t->Width(), h = t->Height();
        glViewport(0, 0, w, h);
        const bool cutout = !g.batchAdds && g.batchOpaqueVertices && g.batchTexBinaryAlpha &&
                            blend_ == BlendState::Alpha() && samplers_[0].filter == TextureFilter::Nearest;
        // Render textures hold the top row first: y grows towards +1 in clip space.
        (cutout        ? g.cutout
         : g.batchAdds ? g.adding
                       : g.plain)
            .Use(2.0f / float(w), 2.0f / float(h), -1.0f, -1.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batchTex_);
        glBindSampler(0, g.Sampler(samplers_[0]));
        if (cutout) {
            glDisable(GL_BLEND);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        } else {
            ApplyBlend();
        }
        ApplyScissor();
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertexCount * sizeof(Vertex2D)), g.vertices.data(),
                     GL_STREAM_DRAW);
        if (g.quads) {
            g.FillQuadIndices();
            glDrawElements(GL_TRIANGLES, GLsizei(g.vertexCount / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(g.vertexCount));
        }
        glBindVertexArray(0);
        if (cutout) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A texture left bound for sampling can hide later clears of the same
        // texture as a render target from read-back (seen on llvmpipe).
        glBindTexture(GL_TEXTURE_2D, 0);
        ++drawCalls_;
    }
    g.vertexCount = 0;
    g.sourceVertices = 0;
    g.batchAdds = false;
    g.batchOpaqueVertices = true;
    g.quads = false;
}

std::string Renderer::DeviceName() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
}

void Renderer::Finish() {
    Flush();
    glFinish();
}

void Renderer::WatchTextures(uint32_t a, uint32_t b, std::function<void(uint32_t)> use) {
    watchA_ = a;
    watchB_ = b;
    watch_ = std::move(use);
}

void Renderer::RunWatch(uint32_t glName) {
    // Dropped before it runs: what `use` draws touches the same textures.
    std::function<void(uint32_t)> use = std::move(watch_);
    watch_ = nullptr;
    watchA_ = watchB_ = 0;
    if (use) use(glName);
}

void Renderer::TouchDrawnWith(uint32_t sampled) {
    if (watchA_ == 0 && watchB_ == 0) return;  // the common case, checked without a call
    TouchTexture(TargetName());
    TouchTexture(sampled);
}

uint32_t Renderer::TargetName() const {
    const RenderTexture* t = target_ ? target_ : scene_;
    return t != nullptr ? t->GLName() : 0;
}

void Renderer::ApplyBlend() {
    if (!blend_.enable) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(ToGl(blend_.srcColor), ToGl(blend_.dstColor), ToGl(blend_.srcAlpha),
                        ToGl(blend_.dstAlpha));
    glBlendEquationSeparate(ToGl(blend_.opColor), ToGl(blend_.opAlpha));
}

void Renderer::ApplyScissor() {
    if (!scissor_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // Rows of a render texture run top first, so the rectangle needs no flip.
    glScissor(scissor_->x, scissor_->y, scissor_->w, scissor_->h);
}

void Renderer::BlitToBoundFramebuffer(const Texture& tex, int vpX, int vpY, int vpW, int vpH, bool linear,
                                      bool flipY) {
    Flush();
    Gl& g = *gl_;
    if (tex.IsEmpty() || vpW <= 0 || vpH <= 0) return;
    glViewport(vpX, vpY, vpW, vpH);
    glDisable(GL_BLEND);
    g.plain.Use(2.0f, flipY ? -2.0f : 2.0f, -1.0f, flipY ? 1.0f : -1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex.GLName());
    SamplerState s;
    s.filter = linear ? TextureFilter::Linear : TextureFilter::Nearest;
    glBindSampler(0, g.Sampler(s));
    glBindVertexArray(g.quadVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace plat
