/*
 * Builds an image from bytes the caller owns, decoding it with no texture.
 */
#include "sample_headless_assets.h"

std::unique_ptr<qel::IMAGE> SampleHeadlessAssets::MakeImage(const uint8_t* bytes, int32_t size,
                                                            int32_t format, uint32_t colorKey) {
    auto image = std::make_unique<qel::IMAGE>();
    image->SourceKind = qel::IMAGE::SOURCE_MEMORY;
    image->pMemory = bytes;  // borrowed for the call only
    image->MemorySize = size > 0 ? static_cast<uint32_t>(size) : 0u;
    image->Format = format;
    image->ColorKey = colorKey;
    image->LoadWithoutTexture();
    // Cleared after loading so the image keeps no pointer to the caller's buffer; a negative size
    // was loaded as 0.
    image->pMemory = nullptr;
    image->MemorySize = 0;
    return image;
}
