// An asset factory for tests without a graphics context: images are decoded and colour-keyed but get no
// texture; sound players are real KT_SE voices (they need no audio device). Counts what it made.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "project/kt_asset_factory.h"

namespace testsupport {

class HeadlessAssetFactory : public KT_ASSET_FACTORY {
public:
    std::unique_ptr<qel::IMAGE> MakeImage(const uint8_t* bytes, int32_t size, int32_t format,
                                          uint32_t colorKey) override;
    std::shared_ptr<const plat::Wave> DecodeSe(const uint8_t* bytes, int32_t size,
                                               std::string_view name) override;
    std::unique_ptr<KT_SE> MakeSe(std::shared_ptr<const plat::Wave> wave) override;

    int32_t ImagesMade = 0;
    int32_t SoundsMade = 0;   // sounds decoded
    int32_t PlayersMade = 0;  // sound players made (sharing the decoded sounds)
    // The colour key (pixel byte order) of every image asked for, in order.
    std::vector<uint32_t> ColorKeys;
};

}  // namespace testsupport
