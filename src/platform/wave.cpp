#include "platform/wave.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/audio_mixer.h"
#include "platform/log.h"

namespace plat {

namespace {

constexpr long kMaxRate = 768000;
constexpr int kMaxChannels = 8;
// No real sound effect is recorded below this rate; a lower rate in a header would let a few bytes stand
// for minutes of audio, so the decoded length is bounded as if the input had been recorded at this rate.
constexpr uint64_t kMinPlausibleRate = 8000;

// Longest output (in 44.1 kHz frames) that `inputFrames` frames may turn into.
uint64_t MaxOutputFrames(uint64_t inputFrames) {
    return inputFrames * kAudioRate / kMinPlausibleRate + 1;
}

uint32_t ReadU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

int16_t Sat16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

// Left/right weights (in 1/256) of each channel when folding 3..8 Vorbis-ordered channels down to stereo.
// Vorbis order: 3 L C R; 4 FL FR RL RR; 5 FL C FR RL RR; 6 + LFE; 7 FL C FR SL SR RC LFE; 8 FL C FR SL SR
// RL RR LFE. Centre and rear centre go half to each side; LFE is dropped.
struct Fold {
    int left[kMaxChannels];
    int right[kMaxChannels];
};
const Fold& FoldFor(int channels) {
    static const Fold folds[] = {
        {{256, 181, 0}, {0, 181, 256}},
        {{256, 0, 181, 0}, {0, 256, 0, 181}},
        {{256, 181, 0, 181, 0}, {0, 181, 256, 0, 181}},
        {{256, 181, 0, 181, 0, 0}, {0, 181, 256, 0, 181, 0}},
        {{256, 181, 0, 181, 0, 128, 0}, {0, 181, 256, 0, 181, 128, 0}},
        {{256, 181, 0, 181, 0, 181, 0, 0}, {0, 181, 256, 0, 181, 0, 181, 0}},
    };
    return folds[channels - 3];
}

void StereoFrame(const int16_t* frame, int channels, int16_t& l, int16_t& r) {
    if (channels == 1) {
        l = r = frame[0];
    } else if (channels == 2) {
        l = frame[0];
        r = frame[1];
    } else {
        const Fold& fold = FoldFor(channels);
        int32_t sl = 0, sr = 0;
        for (int c = 0; c < channels; ++c) {
            sl += frame[c] * fold.left[c];
            sr += frame[c] * fold.right[c];
        }
        // Normalise so a full-scale signal on every channel stays in range.
        int32_t wl = 0, wr = 0;
        for (int c = 0; c < channels; ++c) {
            wl += fold.left[c];
            wr += fold.right[c];
        }
        l = Sat16(sl / std::max(wl, 256));
        r = Sat16(sr / std::max(wr, 256));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Format conversion

PcmConverter::PcmConverter(int channels, long rate)
    : channels_(channels),
      rate_(rate),
      valid_(channels >= 1 && channels <= kMaxChannels && rate >= 1 && rate <= kMaxRate) {}

void PcmConverter::Reset() {
    phase_ = 0.0;
    havePrev_ = false;
    prevL_ = prevR_ = 0;
}

void PcmConverter::Convert(std::span<const int16_t> in, std::vector<int16_t>& out, size_t maxOutSamples) {
    if (!valid_ || out.size() >= maxOutSamples) return;
    const size_t n = in.size() / static_cast<size_t>(channels_);
    if (n == 0) return;
    auto frameAt = [&](size_t i, int16_t& l, int16_t& r) {
        StereoFrame(in.data() + i * static_cast<size_t>(channels_), channels_, l, r);
    };
    if (rate_ == kAudioRate) {
        out.reserve(std::min(out.size() + n * 2, maxOutSamples));
        for (size_t i = 0; i < n && out.size() + 2 <= maxOutSamples; ++i) {
            int16_t l, r;
            frameAt(i, l, r);
            out.push_back(l);
            out.push_back(r);
        }
        return;
    }
    // Linear interpolation. phase_ is the position of the next output frame measured from the first frame
    // of this block; -1 <= phase_ < 0 lies between the previous block's last frame and this block's first.
    const double step = static_cast<double>(rate_) / kAudioRate;
    double pos = havePrev_ ? phase_ : std::max(phase_, 0.0);
    while (pos <= static_cast<double>(n - 1) && out.size() + 2 <= maxOutSamples) {
        const double fl = std::floor(pos);
        const long i = static_cast<long>(fl);
        const double frac = pos - fl;
        int16_t al, ar, bl, br;
        if (i < 0) {
            al = prevL_;
            ar = prevR_;
        } else {
            frameAt(static_cast<size_t>(i), al, ar);
        }
        frameAt(static_cast<size_t>(i + 1 < 0 ? 0 : i + 1 > long(n - 1) ? long(n - 1) : i + 1), bl, br);
        out.push_back(Sat16(static_cast<int32_t>(std::lround(al + (bl - al) * frac))));
        out.push_back(Sat16(static_cast<int32_t>(std::lround(ar + (br - ar) * frac))));
        pos += step;
    }
    phase_ = pos - static_cast<double>(n);
    frameAt(n - 1, prevL_, prevR_);
    havePrev_ = true;
}

void ConvertToDeviceFormat(std::span<const int16_t> in, int channels, long rate, std::vector<int16_t>& out) {
    PcmConverter converter(channels, rate);
    converter.Convert(in, out);
}

// ---------------------------------------------------------------------------------------------------------
// Wave

Wave Wave::Failed(Format format, std::string why) {
    LogLine("audio: " + why);
    Wave w;
    w.format_ = format;
    w.error_ = std::move(why);
    return w;
}

Wave Wave::FromStereoSamples(std::vector<int16_t> samples) {
    Wave w;
    if (samples.size() % 2 != 0) samples.pop_back();
    if (samples.size() > kMaxFrames * 2) samples.resize(kMaxFrames * 2);
    w.samples_ = std::move(samples);
    return w;
}

Wave Wave::FromMemory(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (p == nullptr || size < 4) return Failed(Format::None, "sound data too short to recognise");
    if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0)
        return FromWav(data, size);
    if (std::memcmp(p, "OggS", 4) == 0) return FromOggVorbis(data, size);
    const bool id3 = std::memcmp(p, "ID3", 3) == 0;
    const bool frameSync = p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && (p[1] & 0x06) != 0;  // layer I-III
    if (id3 || frameSync) return FromMp3(data, size);
    return Failed(Format::None, "sound data of an unknown format (not WAVE, Ogg Vorbis or MP3)");
}

Wave Wave::FromWav(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (p == nullptr || size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return Failed(Format::Wav, "WAVE: no RIFF/WAVE header");
    // The RIFF size may lie (some writers leave it 0 or too large): stay within the bytes we have. A size
    // that does not even cover the "WAVE" tag means the writer left it unset: use the bytes present.
    const uint32_t riffSize = ReadU32(p + 4);
    const size_t riffEnd = riffSize < 4 ? size : std::min<uint64_t>(size, uint64_t(riffSize) + 8);
    size_t at = 12;
    bool haveFmt = false;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    while (at <= riffEnd && riffEnd - at >= 8) {  // a whole chunk header fits
        const unsigned char* chunk = p + at;
        const uint64_t chunkSize = ReadU32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = riffEnd - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available)
                return Failed(Format::Wav, "WAVE: truncated fmt chunk");
            uint16_t tag = ReadU16(p + body);
            channels = ReadU16(p + body + 2);
            rate = ReadU32(p + body + 4);
            const uint16_t align = ReadU16(p + body + 12);
            bits = ReadU16(p + body + 14);
            if (tag == 0xFFFE && chunkSize >= 40) tag = ReadU16(p + body + 24);  // extensible: sub-format
            if (tag != 1)
                return Failed(Format::Wav, "WAVE: not PCM (format tag " + std::to_string(tag) + ")");
            if (channels < 1 || channels > 2) return Failed(Format::Wav, "WAVE: unsupported channel count");
            if (bits != 8 && bits != 16) return Failed(Format::Wav, "WAVE: unsupported sample size");
            if (rate < 1 || rate > kMaxRate) return Failed(Format::Wav, "WAVE: unsupported sample rate");
            if (align != channels * bits / 8)
                return Failed(Format::Wav, "WAVE: inconsistent block alignment");
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt) return Failed(Format::Wav, "WAVE: data chunk before fmt chunk");
            // A data chunk cut short keeps the samples that are there.
            pcm = p + body;
            pcmBytes = static_cast<size_t>(std::min<uint64_t>(chunkSize, available));
            break;
        }
        const uint64_t next = uint64_t(body) + chunkSize + (chunkSize & 1);
        if (next > riffEnd) break;
        at = static_cast<size_t>(next);
    }
    if (!haveFmt) return Failed(Format::Wav, "WAVE: no fmt chunk");
    if (pcm == nullptr) return Failed(Format::Wav, "WAVE: no data chunk");

    const size_t frameBytes = static_cast<size_t>(channels * bits / 8);
    size_t frames = pcmBytes / frameBytes;
    if (frames == 0) return Failed(Format::Wav, "WAVE: data chunk holds no whole frame");
    const uint64_t maxIn = uint64_t(kMaxFrames) * rate / kAudioRate + 1;
    if (frames > maxIn) {
        LogLine("audio: WAVE longer than the longest kept sound, cut");
        frames = static_cast<size_t>(maxIn);
    }
    const uint64_t maxOut = std::min<uint64_t>(kMaxFrames, MaxOutputFrames(frames));
    std::vector<int16_t> in(frames * static_cast<size_t>(channels));
    if (bits == 16) {
        for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(ReadU16(pcm + i * 2));
    } else {
        for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>((int(pcm[i]) - 128) << 8);
    }
    Wave w;
    w.format_ = Format::Wav;
    PcmConverter converter(channels, static_cast<long>(rate));
    converter.Convert(in, w.samples_, static_cast<size_t>(maxOut) * 2);
    if (rate < kMinPlausibleRate && w.samples_.size() >= maxOut * 2)
        LogLine("audio: WAVE sample rate too low for its length, cut");
    return w;
}

namespace {

struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

size_t MemRead(void* ptr, size_t size, size_t nmemb, void* source) {
    auto* m = static_cast<MemoryReader*>(source);
    if (size == 0 || nmemb == 0) return 0;
    const size_t left = m->size - m->pos;
    const size_t items = std::min(nmemb, left / size);
    std::memcpy(ptr, m->data + m->pos, items * size);
    m->pos += items * size;
    return items;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemoryReader*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<int64_t>(m->pos);
    else if (whence == SEEK_END)
        base = static_cast<int64_t>(m->size);
    else if (whence != SEEK_SET)
        return -1;
    if (offset > INT64_MAX - base) return -1;
    const int64_t target = base + offset;
    if (target < 0 || static_cast<uint64_t>(target) > m->size) return -1;
    m->pos = static_cast<size_t>(target);
    return 0;
}

long MemTell(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->pos);
}

}  // namespace

Wave Wave::FromOggVorbis(const void* data, size_t size) {
    if (data == nullptr || size == 0) return Failed(Format::OggVorbis, "Ogg Vorbis: no data");
    MemoryReader reader{static_cast<const unsigned char*>(data), size, 0};
    const ov_callbacks callbacks{&MemRead, &MemSeek, nullptr, &MemTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0)
        return Failed(Format::OggVorbis, "Ogg Vorbis: not a Vorbis stream");
    const vorbis_info* info = ov_info(&vf, -1);
    if (info == nullptr || info->channels < 1 || info->channels > kMaxChannels || info->rate < 1 ||
        info->rate > kMaxRate) {
        ov_clear(&vf);
        return Failed(Format::OggVorbis, "Ogg Vorbis: unsupported channels or rate");
    }
    PcmConverter converter(info->channels, info->rate);
    Wave w;
    w.format_ = Format::OggVorbis;
    std::vector<int16_t> block(8192);
    int section = 0;
    int lastChannels = info->channels;
    uint64_t inputFrames = 0;
    for (;;) {
        const long got = ov_read(&vf, reinterpret_cast<char*>(block.data()),
                                 static_cast<int>(block.size() * sizeof(int16_t)), 0, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: go on with what follows
        if (got < 0) {
            LogLine("audio: Ogg Vorbis: read error, sound cut short");
            break;
        }
        if (got == 0) break;
        // A chained stream may change its layout between sections.
        const vorbis_info* now = ov_info(&vf, -1);
        if (now != nullptr && (now->channels != lastChannels)) {
            LogLine("audio: Ogg Vorbis: channel count changes inside the stream, rest ignored");
            break;
        }
        inputFrames += static_cast<uint64_t>(got) / 2 / static_cast<uint64_t>(lastChannels);
        const uint64_t maxOut = std::min<uint64_t>(kMaxFrames, MaxOutputFrames(inputFrames));
        converter.Convert(std::span<const int16_t>(block.data(), static_cast<size_t>(got) / 2), w.samples_,
                          static_cast<size_t>(maxOut) * 2);
        if (w.samples_.size() >= maxOut * 2) {
            LogLine(maxOut == kMaxFrames ? "audio: Ogg Vorbis longer than the longest kept sound, cut"
                                         : "audio: Ogg Vorbis sample rate too low for its length, cut");
            w.samples_.resize(static_cast<size_t>(maxOut) * 2);
            break;
        }
    }
    ov_clear(&vf);
    if (w.samples_.empty()) return Failed(Format::OggVorbis, "Ogg Vorbis: no samples decoded");
    return w;
}

Wave Wave::FromMp3(const void* data, size_t size) {
    if (data == nullptr || size == 0) return Failed(Format::Mp3, "MP3: no data");
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { mpg123_init(); });  // required by old libmpg123, harmless on new ones
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (mh == nullptr) return Failed(Format::Mp3, "MP3: decoder unavailable");
    struct Closer {
        mpg123_handle* h;
        ~Closer() {
            mpg123_close(h);
            mpg123_delete(h);
        }
    } closer{mh};
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    static const long rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (long r : rates) mpg123_format(mh, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) != MPG123_OK) return Failed(Format::Mp3, "MP3: decoder unavailable");

    Wave w;
    w.format_ = Format::Mp3;
    long rate = 0;
    int channels = 0;
    PcmConverter converter(1, 1);
    bool haveFormat = false;
    std::vector<unsigned char> out(32768);
    // Feed in pieces: mpg123_feed takes a size_t but some versions handle huge feeds poorly.
    const auto* in = static_cast<const unsigned char*>(data);
    size_t fed = 0;
    bool done = false;
    while (!done) {
        size_t got = 0;
        const int rc = mpg123_read(mh, out.data(), out.size(), &got);
        if (rc == MPG123_NEW_FORMAT) {
            int enc = 0;
            mpg123_getformat(mh, &rate, &channels, &enc);
            if (haveFormat) {
                LogLine("audio: MP3: format changes inside the stream, rest ignored");
                break;
            }
            converter = PcmConverter(channels, rate);
            haveFormat = converter.IsValid() && enc == MPG123_ENC_SIGNED_16;
            if (!haveFormat) return Failed(Format::Mp3, "MP3: unsupported output format");
            continue;
        }
        if (got > 0 && haveFormat) {
            converter.Convert(std::span<const int16_t>(reinterpret_cast<const int16_t*>(out.data()), got / 2),
                              w.samples_);
            if (w.samples_.size() >= kMaxFrames * 2) {
                LogLine("audio: MP3 longer than the longest kept sound, cut");
                w.samples_.resize(kMaxFrames * 2);
                break;
            }
        }
        if (rc == MPG123_NEED_MORE) {
            if (fed >= size) break;
            const size_t piece = std::min<size_t>(size - fed, 65536);
            if (mpg123_feed(mh, in + fed, piece) != MPG123_OK) break;
            fed += piece;
        } else if (rc == MPG123_DONE) {
            done = true;
        } else if (rc != MPG123_OK) {
            if (w.samples_.empty()) return Failed(Format::Mp3, "MP3: undecodable data");
            LogLine("audio: MP3: decode error, sound cut short");
            break;
        }
    }
    if (w.samples_.empty()) return Failed(Format::Mp3, "MP3: no samples decoded");
    return w;
}

}  // namespace plat
