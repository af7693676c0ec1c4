/*
 * Asset factory for tests without GL: it counts images, sound decodes and sound players, records
 * each colour key, and builds images without a texture; sounds go through the base factory.
 */
#include "support/headless_assets.h"

#include <utility>

namespace testsupport {

std::unique_ptr<qel::IMAGE> HeadlessAssetFactory::MakeImage(const uint8_t* bytes, int32_t size,
                                                            int32_t format, uint32_t colorKey) {
    ++ImagesMade;
    ColorKeys.push_back(colorKey);
    auto image = std::make_unique<qel::IMAGE>();
    image->SourceKind = qel::IMAGE::SOURCE_MEMORY;
    // The caller's bytes are borrowed only for the load, then the pointer is cleared so the image
    // keeps no reference to them.
    image->pMemory = bytes;
    // A zero or negative size becomes 0.
    image->MemorySize = size > 0 ? static_cast<uint32_t>(size) : 0u;
    image->Format = format;
    image->ColorKey = colorKey;
    image->LoadWithoutTexture();
    image->pMemory = nullptr;
    image->MemorySize = 0;
    return image;
}

std::shared_ptr<const plat::Wave> HeadlessAssetFactory::DecodeSe(const uint8_t* bytes, int32_t size,
                                                                 std::string_view name) {
    ++SoundsMade;
    return KT_ASSET_FACTORY::DecodeSe(bytes, size, name);
}

std::unique_ptr<KT_SE> HeadlessAssetFactory::MakeSe(std::shared_ptr<const plat::Wave> wave) {
    ++PlayersMade;
    return KT_ASSET_FACTORY::MakeSe(std::move(wave));
}

}  // namespace testsupport
