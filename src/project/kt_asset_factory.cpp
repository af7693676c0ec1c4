#include "project/kt_asset_factory.h"

std::unique_ptr<qel::IMAGE> KT_ASSET_FACTORY::MakeImage(const uint8_t* bytes, int32_t size, int32_t format,
                                                        uint32_t colorKey) {
    auto image = std::make_unique<qel::IMAGE>();
    image->SourceKind = qel::IMAGE::SOURCE_MEMORY;
    image->pMemory = bytes;
    image->MemorySize = size > 0 ? static_cast<uint32_t>(size) : 0u;
    image->Format = format;
    image->ColorKey = colorKey;
    image->Load();
    image->pMemory = nullptr;  // borrowed only for the load
    image->MemorySize = 0;
    return image;
}

std::unique_ptr<KT_SE> KT_ASSET_FACTORY::MakeSe(const uint8_t* bytes, int32_t size) {
    auto se = std::make_unique<KT_SE>();
    se->LoadFromMemory(bytes, size > 0 ? static_cast<size_t>(size) : 0u);
    return se;
}

KT_ASSET_FACTORY& DefaultAssetFactory() {
    static KT_ASSET_FACTORY factory;
    return factory;
}
