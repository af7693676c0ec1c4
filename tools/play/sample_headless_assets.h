// An asset factory for playing the sample game without a graphics context: images are decoded and
// colour-keyed (their sizes are what the runtime needs) but get no texture; sound players are made as
// usual (they need no audio device).
#pragma once

#include "project/kt_asset_factory.h"

class SampleHeadlessAssets : public KT_ASSET_FACTORY {
public:
    std::unique_ptr<qel::IMAGE> MakeImage(const uint8_t* bytes, int32_t size, int32_t format,
                                          uint32_t colorKey) override;
};
