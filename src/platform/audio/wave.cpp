/*
 * Makes waves either by handing encoded bytes to the shared decode worker or by trimming ready
 * stereo samples to whole frames within kMaxFrames.
 */
#include "platform/audio/wave.h"

#include <utility>

#include "platform/audio/worker/decode_worker.h"

namespace plat {

Wave Wave::FromMemory(const void* data, size_t size, std::string_view name) {
    return SharedDecodeWorker().Decode(data, size, name);
}

Wave Wave::FromStereoSamples(std::vector<int16_t> samples) {
    Wave w;
    // A trailing lone sample would be half a frame; dropping it keeps L, R pairs whole.
    if (samples.size() % 2 != 0) samples.pop_back();
    if (samples.size() > kMaxFrames * 2) samples.resize(kMaxFrames * 2);
    w.samples_ = std::move(samples);
    return w;
}

}  // namespace plat
