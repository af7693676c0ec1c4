/*
 * Turns loaded bytes into images and sound-effect players, decoding the bytes of a package source
 * once while anyone still holds the result. Image and Se look up a weak_ptr in a map keyed by the
 * source (images also by format and colour key) and lock it. Only on a miss do they call
 * MakeLoggedImage or DecodeSe, store the new shared_ptr and sweep the table. Bytes not from a
 * package skip the tables and are made each time. Se always returns a fresh player, possibly over
 * a shared wave.
 */
#include "project/kt_asset_factory.h"

#include <string>
#include <utility>

#include "platform/system/log.h"
#include "project/kt_texture.h"

std::unique_ptr<qel::IMAGE> KT_ASSET_FACTORY::MakeImage(const uint8_t* bytes, int32_t size, int32_t format,
                                                        uint32_t colorKey) {
    auto image = std::make_unique<qel::IMAGE>();
    image->SourceKind = qel::IMAGE::SOURCE_MEMORY;
    image->pMemory = bytes;
    // A negative size becomes 0 bytes; a plain cast of -1 would give 4294967295.
    image->MemorySize = size > 0 ? static_cast<uint32_t>(size) : 0u;
    image->Format = format;
    image->ColorKey = colorKey;
    image->Load();
    // The bytes are borrowed for the call only, so the image must not keep pointing at them after
    // Load.
    image->pMemory = nullptr;  // borrowed only for the load
    image->MemorySize = 0;
    return image;
}

std::shared_ptr<const plat::Wave> KT_ASSET_FACTORY::DecodeSe(const uint8_t* bytes, int32_t size,
                                                             std::string_view name) {
    return KT_SE::Decode(bytes, size > 0 ? static_cast<size_t>(size) : 0u, name);
}

std::unique_ptr<KT_SE> KT_ASSET_FACTORY::MakeSe(std::shared_ptr<const plat::Wave> wave) {
    auto se = std::make_unique<KT_SE>();
    se->LoadDecoded(std::move(wave));
    return se;
}

template <typename Table>
void KT_ASSET_FACTORY::Sweep(Table& table, size_t& swept) {
    // The sweep waits until the table reaches twice its size after the last sweep plus 64, so its
    // cost is spread over many inserts. For example, after a sweep that leaves 10 entries, the
    // next one runs at 84.
    if (table.size() < 2 * swept + 64) return;
    std::erase_if(table, [](const auto& item) { return item.second.expired(); });
    swept = table.size();
}

std::unique_ptr<qel::IMAGE> KT_ASSET_FACTORY::MakeLoggedImage(const KT_PACK_BUFFER& bytes, int32_t format,
                                                              uint32_t colorKey, std::string_view name) {
    std::unique_ptr<qel::IMAGE> image =
        MakeImage(bytes.Bytes.data(), static_cast<int32_t>(bytes.Bytes.size()), format, colorKey);
    // Only a load that reports a reason is logged. Shared images reach this line once per decode,
    // not once per record.
    if (image && !image->LoadError.empty()) {
        std::string line = "image: " + std::string(name) + ": " + image->LoadError;
        // A name that promises a format no decoder reads gets said so, or the decoder's "unknown format"
        // looks like damage.
        if (!KT_TEXTURE::IsDecodableFormat(format)) line += "; this player decodes no DDS or TIFF pictures";
        plat::LogLine(line + "; it draws nothing");
    }
    return image;
}

std::shared_ptr<qel::IMAGE> KT_ASSET_FACTORY::Image(const KT_PACK_BUFFER& bytes, int32_t format,
                                                    uint32_t colorKey, std::string_view name) {
    if (!bytes.Source.FromPackage()) return MakeLoggedImage(bytes, format, colorKey, name);
    // operator[] inserts an empty weak_ptr for a new key, and lock turns that into null, so a
    // first request takes the miss path.
    std::weak_ptr<qel::IMAGE>& cached = images_[ImageKey{bytes.Source, format, colorKey}];
    std::shared_ptr<qel::IMAGE> image = cached.lock();
    if (!image) {
        image = MakeLoggedImage(bytes, format, colorKey, name);
        cached = image;
        // The sweep runs after the new entry is stored, while it is held, so it is never erased.
        Sweep(images_, imagesSwept_);
    }
    return image;
}

std::unique_ptr<KT_SE> KT_ASSET_FACTORY::Se(const KT_PACK_BUFFER& bytes, std::string_view name) {
    const auto size = static_cast<int32_t>(bytes.Bytes.size());
    if (!bytes.Source.FromPackage()) return MakeSe(DecodeSe(bytes.Bytes.data(), size, name));
    std::weak_ptr<const plat::Wave>& cached = waves_[bytes.Source];
    std::shared_ptr<const plat::Wave> wave = cached.lock();
    if (!wave) {
        wave = DecodeSe(bytes.Bytes.data(), size, name);
        cached = wave;
        // The new wave is already held by `wave`, so this sweep keeps its entry.
        Sweep(waves_, wavesSwept_);
    }
    return MakeSe(std::move(wave));
}

KT_ASSET_FACTORY& DefaultAssetFactory() {
    // Made on the first call and shared by every caller after that.
    static KT_ASSET_FACTORY factory;
    return factory;
}
