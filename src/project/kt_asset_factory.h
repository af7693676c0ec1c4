// Where records turn loaded bytes into runtime objects: images (KT_TEXTURE::Build) and sound-effect players
// (KT_SOUND::Build). The default makes GPU textures and mixer voices; tests and tools without a graphics
// context put their own in (KT_PROJECT::SetAssets), so the project model runs without a window.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/kt_se.h"
#include "gui/core/qel_image.h"

class KT_ASSET_FACTORY {
public:
    virtual ~KT_ASSET_FACTORY() = default;

    // An image made from `size` encoded bytes (borrowed for the call) with the colour key in pixel byte
    // order (red in the low byte; 0 none). Never null: bytes that do not decode give an image whose Width
    // and Height the record then takes (0 for an empty image).
    virtual std::unique_ptr<qel::IMAGE> MakeImage(const uint8_t* bytes, int32_t size, int32_t format,
                                                  uint32_t colorKey);
    // A sound-effect player loaded from `size` bytes (borrowed for the call). Never null.
    virtual std::unique_ptr<KT_SE> MakeSe(const uint8_t* bytes, int32_t size);
};

// The process default: qel::IMAGE::Load (a texture; needs the graphics context) and KT_SE on the main mixer.
KT_ASSET_FACTORY& DefaultAssetFactory();
