// Where records turn loaded bytes into runtime objects: images (KT_TEXTURE::Build) and sound-effect players
// (KT_SOUND::Build). The default makes GPU textures and mixer voices; tests and tools without a graphics
// context put their own in (KT_PROJECT::SetAssets), so the project model runs without a window.
//
// Records ask through Image and Se, which decode the bytes of one package entry once: every record that
// names the same stored bytes (a package may store one file under several names) shares the decoded image
// or sound while any of them holds it, so what decoded assets take stays in proportion to the package.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

#include "audio/kt_se.h"
#include "data/kt_pack.h"
#include "gui/core/qel_image.h"

class KT_ASSET_FACTORY {
public:
    virtual ~KT_ASSET_FACTORY() = default;

    // An image made from `size` encoded bytes (borrowed for the call) with the colour key in pixel byte
    // order (red in the low byte; 0 none). Never null: bytes that do not decode give an image whose Width
    // and Height the record then takes (0 for an empty image), with the reason in its LoadError.
    virtual std::unique_ptr<qel::IMAGE> MakeImage(const uint8_t* bytes, int32_t size, int32_t format,
                                                  uint32_t colorKey);
    // The sound `size` bytes (borrowed for the call) decode to. Never null (empty when they do not decode,
    // with a log line naming `name`, the file's name in the package).
    virtual std::shared_ptr<const plat::Wave> DecodeSe(const uint8_t* bytes, int32_t size,
                                                       std::string_view name);
    // A sound-effect player of `wave` (shared, not copied). Never null.
    virtual std::unique_ptr<KT_SE> MakeSe(std::shared_ptr<const plat::Wave> wave);

    // The image of loaded bytes: MakeImage once per package source, format and colour key while the image
    // lives; bytes not from a package are made each time. `name` is the picture's name as the game gives
    // it: an image made empty logs "image: NAME: reason" (once for all the records that share it; where
    // several names share one source, the first to be made names it). Never null.
    std::shared_ptr<qel::IMAGE> Image(const KT_PACK_BUFFER& bytes, int32_t format, uint32_t colorKey,
                                      std::string_view name);
    // A new player of loaded bytes, whose sound DecodeSe makes once per package source while any player of
    // it lives. `name` is the file's name as the game gives it, for the log; where several names share one
    // source, the first to be decoded names it. Never null.
    std::unique_ptr<KT_SE> Se(const KT_PACK_BUFFER& bytes, std::string_view name);

private:
    // MakeImage, and the log line of an image made empty.
    std::unique_ptr<qel::IMAGE> MakeLoggedImage(const KT_PACK_BUFFER& bytes, int32_t format,
                                                uint32_t colorKey, std::string_view name);

    using ImageKey = std::tuple<KT_PACK_SOURCE, int32_t, uint32_t>;
    // Drops the keys of assets nobody holds any more once a table has doubled since its last sweep.
    template <typename Table>
    static void Sweep(Table& table, size_t& swept);

    std::map<ImageKey, std::weak_ptr<qel::IMAGE>> images_;
    std::map<KT_PACK_SOURCE, std::weak_ptr<const plat::Wave>> waves_;
    size_t imagesSwept_ = 0;
    size_t wavesSwept_ = 0;
};

// The process default: qel::IMAGE::Load (a texture; needs the graphics context) and KT_SE on the main mixer.
KT_ASSET_FACTORY& DefaultAssetFactory();
