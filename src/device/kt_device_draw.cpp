#include <algorithm>
#include <cmath>
#include <vector>

#include "device/kt_device.h"
#include "gui/core/qel_image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace {

// Index lists are 16-bit, so one call to the backend carries at most this many vertices.
constexpr int64_t kMaxCallVertices = 65535;

// Vertex colours are ARGB with alpha in the top byte; the renderer's are RGBA with red in the low byte.
uint32_t ArgbToRgba(uint32_t c) {
    return plat::PackRGBA(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                          static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24));
}

plat::Vertex2D ToVertex(const KT_VERTEX& v, uint32_t add) {
    return plat::Vertex2D{v.x, v.y, v.u, v.v, ArgbToRgba(v.diffuse), add};
}

plat::Vertex2D FlatVertex(float x, float y, uint32_t color, uint32_t add) {
    return plat::Vertex2D{x, y, 0.0f, 0.0f, color, add};
}

class PlatformBackend final : public KT_DRAW_BACKEND {
public:
    plat::BlendState GetBlend() const override {
        plat::Renderer* r = plat::Renderer::Current();
        return r != nullptr ? r->GetBlend() : plat::BlendState::Default2D();
    }
    void SetBlend(const plat::BlendState& blend) override {
        if (plat::Renderer* r = plat::Renderer::Current()) r->SetBlend(blend);
    }
    plat::SamplerState GetSampler0() const override {
        plat::Renderer* r = plat::Renderer::Current();
        return r != nullptr ? r->GetSampler(0) : plat::SamplerState{};
    }
    void SetSampler0(const plat::SamplerState& sampler) override {
        if (plat::Renderer* r = plat::Renderer::Current()) r->SetSampler(0, sampler);
    }
    void DrawTriangles(std::span<const plat::Vertex2D> vertices, std::span<const uint16_t> indices,
                       const plat::Texture* texture) override {
        if (plat::Renderer* r = plat::Renderer::Current()) {
            r->DrawTriangles(vertices.data(), vertices.size(), indices.data(), indices.size(), texture);
        }
    }
    bool CopyRenderTexture(const plat::RenderTexture& source, int x, int y) override {
        plat::Renderer* r = plat::Renderer::Current();
        return r != nullptr && r->CopyRenderTexture(source, x, y);
    }
};

// Collects triangles for one backend call and sends them when the 16-bit index range would overflow.
// The scratch lists are kept per thread and only grow, so drawing neither allocates nor clears memory
// once they have reached the size of the largest call; the sink writes into them through plain pointers
// (a sprite quad is drawn many thousand times a frame).
class TriangleSink {
public:
    TriangleSink(KT_DRAW_BACKEND& backend, const plat::Texture* texture)
        : backend_(backend), texture_(texture), scratch_(ThreadScratch()) {}
    ~TriangleSink() { Send(); }

    // Makes room for `count` more vertices and `triangles` more triangles, sending what is queued when the
    // vertices would not fit in one call. Returns the index of the first new vertex.
    uint16_t Reserve(int64_t count, int64_t triangles) {
        if (static_cast<int64_t>(vertexCount_) + count > kMaxCallVertices) Send();
        scratch_.Fit(vertexCount_ + static_cast<size_t>(count),
                     indexCount_ + 3 * static_cast<size_t>(triangles));
        return static_cast<uint16_t>(vertexCount_);
    }
    // Only after Reserve made room.
    void Vertex(const plat::Vertex2D& v) { scratch_.vertices[vertexCount_++] = v; }
    void Triangle(uint16_t a, uint16_t b, uint16_t c) {
        uint16_t* out = scratch_.indices.data() + indexCount_;
        out[0] = a;
        out[1] = b;
        out[2] = c;
        indexCount_ += 3;
    }
    void Send() {
        if (indexCount_ != 0) {
            backend_.DrawTriangles(std::span<const plat::Vertex2D>(scratch_.vertices.data(), vertexCount_),
                                   std::span<const uint16_t>(scratch_.indices.data(), indexCount_), texture_);
        }
        vertexCount_ = 0;
        indexCount_ = 0;
    }

private:
    struct Scratch {
        std::vector<plat::Vertex2D> vertices;
        std::vector<uint16_t> indices;
        void Fit(size_t vertexCount, size_t indexCount) {
            if (vertices.size() < vertexCount) vertices.resize(std::max(vertexCount, vertices.size() * 2));
            if (indices.size() < indexCount) indices.resize(std::max(indexCount, indices.size() * 2));
        }
    };
    static Scratch& ThreadScratch() {
        thread_local Scratch scratch;
        return scratch;
    }

    KT_DRAW_BACKEND& backend_;
    const plat::Texture* texture_;
    Scratch& scratch_;
    size_t vertexCount_ = 0;
    size_t indexCount_ = 0;
};

// A flat quad with its four corners in order around the quad.
void FlatQuad(TriangleSink& sink, const KT_VERTEX& a, const KT_VERTEX& b, const KT_VERTEX& c,
              const KT_VERTEX& d, uint32_t add) {
    // The whole quad takes the colour of its first corner, and is not drawn when that is fully transparent.
    if ((a.diffuse >> 24) == 0) return;
    uint32_t color = ArgbToRgba(a.diffuse);
    uint16_t base = sink.Reserve(4, 2);
    sink.Vertex(FlatVertex(a.x, a.y, color, add));
    sink.Vertex(FlatVertex(b.x, b.y, color, add));
    sink.Vertex(FlatVertex(c.x, c.y, color, add));
    sink.Vertex(FlatVertex(d.x, d.y, color, add));
    sink.Triangle(base, base + 1, base + 2);
    sink.Triangle(base, base + 2, base + 3);
}

// A line one pixel thick, as a thin quad around the segment.
void FlatLine(TriangleSink& sink, const KT_VERTEX& a, const KT_VERTEX& b, uint32_t add) {
    double dx = static_cast<double>(b.x) - a.x;
    double dy = static_cast<double>(b.y) - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0) || !std::isfinite(len)) return;
    float nx = static_cast<float>(-dy / len * 0.5);
    float ny = static_cast<float>(dx / len * 0.5);
    uint32_t color = ArgbToRgba(a.diffuse);
    uint16_t base = sink.Reserve(4, 2);
    sink.Vertex(FlatVertex(a.x + nx, a.y + ny, color, add));
    sink.Vertex(FlatVertex(b.x + nx, b.y + ny, color, add));
    sink.Vertex(FlatVertex(b.x - nx, b.y - ny, color, add));
    sink.Vertex(FlatVertex(a.x - nx, a.y - ny, color, add));
    sink.Triangle(base, base + 1, base + 2);
    sink.Triangle(base, base + 2, base + 3);
}

}  // namespace

KT_DRAW_BACKEND& PlatformDrawBackend() {
    static PlatformBackend backend;
    return backend;
}

KT_DRAW_BACKEND& KT_DEVICE::DrawBackend() {
    return backend_ != nullptr ? *backend_ : PlatformDrawBackend();
}

void KT_DEVICE::SetBlendMode(int32_t kind) {
    nBlend = kind;
    plat::BlendState state = DrawBackend().GetBlend();
    plat::BlendState colour;
    switch (kind) {
        case 1:
            colour = plat::BlendState::Alpha();
            break;
        case 2:
            colour = plat::BlendState::Additive();
            break;
        case 3:
            colour = plat::BlendState::Darken();
            break;
        default:
            colour = plat::BlendState::Opaque();
            break;
    }
    state.enable = colour.enable;
    state.srcColor = colour.srcColor;
    state.dstColor = colour.dstColor;
    DrawBackend().SetBlend(state);
}

void KT_DEVICE::SetFilter(int32_t filter) {
    nFilter = filter;
    plat::SamplerState s = DrawBackend().GetSampler0();
    s.filter = filter == 1 ? plat::TextureFilter::Linear : plat::TextureFilter::Nearest;
    DrawBackend().SetSampler0(s);
}

void KT_DEVICE::SetAddress(int32_t address) {
    nAddress = address;
    plat::SamplerState s = DrawBackend().GetSampler0();
    plat::TextureAddress a = address == 1   ? plat::TextureAddress::Repeat
                             : address == 2 ? plat::TextureAddress::Mirror
                                            : plat::TextureAddress::Clamp;
    s.addressU = a;
    s.addressV = a;
    DrawBackend().SetSampler0(s);
}

bool KT_DEVICE::CopyRenderTexture(const plat::RenderTexture& source, float x, float y, float w, float h) {
    // Outside this range a float no longer holds every whole number, and no target is that large.
    constexpr float kLimit = 1 << 24;
    if (BatchIsOpen() || nBlend == 1 || nBlend == 2 || nBlend == 3) return false;
    if (!(std::fabs(x) <= kLimit && std::fabs(y) <= kLimit)) return false;  // also NaN
    if (x != std::floor(x) || y != std::floor(y)) return false;
    if (w != static_cast<float>(source.Width()) || h != static_cast<float>(source.Height())) return false;
    return DrawBackend().CopyRenderTexture(source, static_cast<int>(x), static_cast<int>(y));
}

void KT_DEVICE::DrawPrimitives(int32_t kind, int32_t count, std::span<const KT_VERTEX> vertices) {
    if (count <= 0 || vertices.empty()) return;
    const int64_t available = static_cast<int64_t>(vertices.size());
    // Only whole primitives that lie inside the given vertices are drawn.
    int64_t n = count;
    if (kind == 0) n = std::min<int64_t>(n, available - 2);
    if (kind == 1) n = std::min<int64_t>(n, available / 3);
    if (kind == 2) n = std::min<int64_t>(n, available / 2);
    if (n <= 0) return;

    // The typed reference says which kind of texture it is; an image that has no texture yet draws flat.
    const plat::Texture* texture = pTexture.texture;
    if (texture == nullptr && pTexture.image != nullptr) texture = pTexture.image->Texture();

    // The first vertex's specular is added to everything this call draws.
    const uint32_t add = ArgbToRgba(vertices[0].specular);
    TriangleSink sink(DrawBackend(), texture);

    if (texture != nullptr) {
        if (kind == 1) {
            // As many whole triangles as one call holds at a time.
            constexpr int64_t kCallTriangles = kMaxCallVertices / 3;
            for (int64_t first = 0; first < n; first += kCallTriangles) {
                const int64_t triangles = std::min(n - first, kCallTriangles);
                uint16_t base = sink.Reserve(3 * triangles, triangles);
                for (int64_t t = first; t < first + triangles; ++t, base += 3) {
                    for (int k = 0; k < 3; ++k) sink.Vertex(ToVertex(vertices[t * 3 + k], add));
                    sink.Triangle(base, base + 1, base + 2);
                }
            }
        } else if (kind == 0) {
            // Triangle i is (i, i + 1, i + 2); the winding is not alternated (nothing is culled).
            int64_t first = 0;  // first strip vertex held by the current call
            const int64_t held = std::min<int64_t>(n + 2, kMaxCallVertices);
            uint16_t base = sink.Reserve(held, held - 2);
            for (int64_t v = 0; v < 2; ++v) sink.Vertex(ToVertex(vertices[v], add));
            for (int64_t i = 0; i < n; ++i) {
                if (i + 2 - first >= kMaxCallVertices) {
                    sink.Send();
                    first = i;
                    const int64_t rest = std::min<int64_t>(n - i + 2, kMaxCallVertices);
                    base = sink.Reserve(rest, rest - 2);
                    sink.Vertex(ToVertex(vertices[i], add));
                    sink.Vertex(ToVertex(vertices[i + 1], add));
                }
                sink.Vertex(ToVertex(vertices[i + 2], add));
                uint16_t a = static_cast<uint16_t>(base + (i - first));
                sink.Triangle(a, a + 1, a + 2);
            }
        }
        return;
    }

    if (kind == 0) {
        for (int64_t k = 0; k < n / 2; ++k) {
            FlatQuad(sink, vertices[2 * k], vertices[2 * k + 2], vertices[2 * k + 3], vertices[2 * k + 1],
                     add);
        }
    } else if (kind == 1) {
        for (int64_t k = 0; k < n / 2; ++k) {
            FlatQuad(sink, vertices[6 * k], vertices[6 * k + 2], vertices[6 * k + 5], vertices[6 * k + 1],
                     add);
        }
    } else if (kind == 2) {
        for (int64_t i = 0; i < n; ++i) FlatLine(sink, vertices[2 * i], vertices[2 * i + 1], add);
    }
}

// The batch is drawn once it holds kBatchFlush vertices, so it never holds more.
static_assert(KT_DEVICE::kBatchFlush % 6 == 0 && KT_DEVICE::kBatchFlush <= KT_DEVICE::kBatchSlots);

void KT_DEVICE::AppendBatchQuad(std::span<const KT_VERTEX, 6> quad) {
    if (nVertex < 0) nVertex = 0;
    std::copy(quad.begin(), quad.end(), Vertex.begin() + nVertex);
    nVertex += 6;
    if (nVertex >= kBatchFlush) {
        DrawPrimitives(1, nVertex / 3,
                       std::span<const KT_VERTEX>(Vertex.data(), static_cast<size_t>(nVertex)));
        nVertex = -1;
    }
}

void KT_DEVICE::EndBatch() {
    if (nVertex >= 6) {
        DrawPrimitives(1, nVertex / 3,
                       std::span<const KT_VERTEX>(Vertex.data(), static_cast<size_t>(nVertex)));
    }
    nVertex = -1;
}
