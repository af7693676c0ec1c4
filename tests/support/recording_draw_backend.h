// A KT_DRAW_BACKEND that records every state change and draw call instead of drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "device/kt_draw_backend.h"

class RECORDING_DRAW_BACKEND final : public KT_DRAW_BACKEND {
public:
    // One draw as it was made: its geometry is copied, along with the blend and sampler in force
    // at that moment. Later Set calls therefore leave earlier records unchanged.
    struct Call {
        std::vector<plat::Vertex2D> vertices;
        std::vector<uint16_t> indices;
        const plat::Texture* texture = nullptr;
        plat::BlendState blend;
        plat::SamplerState sampler;
    };

    plat::BlendState GetBlend() const override { return blend; }
    void SetBlend(const plat::BlendState& b) override {
        blend = b;
        // Counts every SetBlend call, including one that sets the same state again.
        ++blendSets;
    }
    plat::SamplerState GetSampler0() const override { return sampler; }
    void SetSampler0(const plat::SamplerState& s) override { sampler = s; }
    void DrawTriangles(std::span<const plat::Vertex2D> vertices, std::span<const uint16_t> indices,
                       const plat::Texture* texture) override {
        calls.push_back(Call{
            {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}, texture, blend, sampler});
    }

    // The vertices of call c in index order (one per index).
    std::vector<plat::Vertex2D> Corners(size_t c) const {
        std::vector<plat::Vertex2D> out;
        // calls.at and vertices.at throw std::out_of_range for a bad call number or for an index
        // past the call's vertices.
        for (uint16_t i : calls.at(c).indices) out.push_back(calls.at(c).vertices.at(i));
        return out;
    }

    // GetBlend reports Default2D until the first SetBlend.
    plat::BlendState blend = plat::BlendState::Default2D();
    plat::SamplerState sampler;
    int blendSets = 0;
    std::vector<Call> calls;
};
