#include "platform/audio/sound_signature.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/audio/audio_frame_checks.h"
#include "platform/system/byte_fields.h"

namespace plat {

namespace {

bool SignatureAt(std::span<const uint8_t> data, size_t at, std::string_view magic) {
    return at <= data.size() && data.size() - at >= magic.size() &&
           std::memcmp(data.data() + at, magic.data(), magic.size()) == 0;
}

// An ISO base media or QuickTime file: a box type every such file may start with, and a first box that
// fits in the data (0 runs to the end, 1 gives a 64-bit size after the type).
bool IsIsoBoxAt(std::span<const uint8_t> data, size_t at) {
    static constexpr std::string_view kFirstBoxes[] = {"ftyp", "free", "skip", "wide",
                                                       "mdat", "moov", "pnot"};
    if (data.size() - at < 8) return false;
    if (std::none_of(std::begin(kFirstBoxes), std::end(kFirstBoxes),
                     [&](std::string_view type) { return SignatureAt(data, at + 4, type); }))
        return false;
    const uint64_t left = data.size() - at;
    const uint64_t size = LoadBe(data, at, 4);
    if (size == 1) return left >= 16 && LoadBe(data, at + 8, 8) >= 16 && LoadBe(data, at + 8, 8) <= left;
    return size == 0 || (size >= 8 && size <= left);
}

struct FrameHead {
    uint32_t length = 0;  // bytes, header included
    uint32_t stream = 0;  // header fields every frame of one stream shares
    uint32_t mode = 0;    // header fields the frames of one stream share, but for an encoder's info frame
    bool info = false;  // the Xing, Info or VBRI frame an encoder puts first, written with a mode of its own
    MpegFrameLayout layout;  // MPEG audio; layer 0 for ADTS
};

// kbit/s by [MPEG-1][layer I, II, III][bitrate index]; index 0 is free format, 15 is forbidden.
constexpr uint16_t kMpegKbps[2][3][15] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
};
constexpr uint32_t kMpeg1Rates[3] = {44100, 48000, 32000};  // halved for MPEG-2, quartered for MPEG-2.5

// A Layer I frame starts with a 4-bit allocation for each of its 32 subbands, one for each channel below
// the joint-stereo bound and one shared above it; 15 is forbidden. Bytes that are no sound pass this for
// 16 to 32 bytes in a row only rarely, code included, whose "ff ff" makes a Layer I header most often.
bool LayerOneAllocationsValid(std::span<const uint8_t> data, size_t at, uint8_t modeByte) {
    const int mode = modeByte >> 6;  // 0 stereo, 1 joint stereo, 2 two channels, 3 one channel
    const int bound = mode == 1 ? 4 + 4 * ((modeByte >> 4) & 3) : mode == 3 ? 0 : 32;
    const size_t bytes = static_cast<size_t>(mode == 3 ? 32 : 32 + bound) / 2;  // always whole bytes
    const size_t end = at < data.size() ? at + std::min(bytes, data.size() - at) : at;
    for (size_t i = at; i < end; ++i)
        if ((data[i] & 0xF0) == 0xF0 || (data[i] & 0x0F) == 0x0F) return false;
    return true;
}

// An MPEG audio frame header: an 11-bit sync, a version, a layer, a bitrate and a sample rate that exist.
// A free-format frame (bitrate index 0) does not say its length, so a run of them cannot be followed. A
// stream keeps its version, layer, rate, channel mode and copyright, original and emphasis bits (the fields
// FFmpeg's own probe compares): code whose 16-byte entries repeat a jump opcode every fourth entry makes
// 64-byte "frames" of a valid Layer I header, but its changing addresses fall into the mode bits.
std::optional<FrameHead> MpegFrameAt(std::span<const uint8_t> data, size_t at) {
    if (data.size() - at < 4) return std::nullopt;
    const uint8_t* h = data.data() + at;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (h[1] >> 3) & 3;    // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const int layerBits = (h[1] >> 1) & 3;  // 1: Layer III, 2: Layer II, 3: Layer I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    const int layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    const uint32_t rate = kMpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const uint32_t bitrate = uint32_t(kMpegKbps[mpeg1 ? 1 : 0][layer - 1][bitrateIndex]) * 1000;
    const uint32_t padding = (h[2] >> 1) & 1;
    FrameHead frame;
    if (layer == 1)
        frame.length = (12 * bitrate / rate + padding) * 4;
    else
        frame.length = (layer == 3 && !mpeg1 ? 72 : 144) * bitrate / rate + padding;
    frame.stream = uint32_t(h[1] & 0xFE) << 8 | (h[2] & 0x0C);
    frame.mode = h[3] & 0xCF;
    frame.layout = {.layer = layer,
                    .mpeg1 = mpeg1,
                    .crc = (h[1] & 1) == 0,
                    .mode = h[3] >> 6,
                    .modeExtension = (h[3] >> 4) & 3,
                    .rate = rate,
                    .bitrate = bitrate,
                    .length = frame.length};
    if (layer == 3) {
        // The info tag follows the side information (CRC or not), or stands 32 bytes in for VBRI.
        const bool mono = (h[3] >> 6) == 3;
        const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        for (const size_t tagAt : {at + 4 + sideInfo, at + 6 + sideInfo})
            frame.info = frame.info || SignatureAt(data, tagAt, "Xing") || SignatureAt(data, tagAt, "Info");
        frame.info = frame.info || SignatureAt(data, at + 36, "VBRI");
    }
    if (layer == 1 && !LayerOneAllocationsValid(data, at + 4 + ((h[1] & 1) == 0 ? 2 : 0), h[3]))
        return std::nullopt;
    return frame;
}

// An ADTS header: a 12-bit sync, the layer bits 00, a sample rate index that exists and a frame length
// that holds at least the header (9 bytes with a CRC). A stream keeps its MPEG version, CRC use, profile,
// rate, channel configuration and original and home bits.
std::optional<FrameHead> AdtsFrameAt(std::span<const uint8_t> data, size_t at) {
    if (data.size() - at < 7) return std::nullopt;
    const uint8_t* h = data.data() + at;
    if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) return std::nullopt;
    if (((h[2] >> 2) & 0x0F) >= 13) return std::nullopt;
    const uint32_t header = (h[1] & 1) != 0 ? 7 : 9;
    FrameHead frame;
    frame.length = uint32_t(h[3] & 3) << 11 | uint32_t(h[4]) << 3 | uint32_t(h[5]) >> 5;
    if (frame.length < header) return std::nullopt;
    frame.stream = uint32_t(h[1]) << 16 | uint32_t(h[2] & 0xFD) << 8 | (h[3] & 0xF0);
    return frame;
}

using FrameReader = std::optional<FrameHead> (*)(std::span<const uint8_t>, size_t);

// Bytes from a frame's start (its header, side information or allocations, and the start of its data)
// that real audio frames practically never share with the frame before them, except in digital silence.
constexpr size_t kRepeatBytes = 32;

struct FrameRun {
    int frames = 0;
    bool pastTheEnd = false;  // the last frame ends at or runs past the end of the data
    bool repeats = false;     // some frame starts with the same kRepeatBytes as the one before it
    bool encoded = true;      // every frame holds what an encoder writes (audio_frame_checks.h)
    bool crcsMatch = true;    // every MPEG audio frame that carries a CRC matches it
    bool layerOne = false;    // MPEG audio Layer I
    size_t next = 0;          // where the run broke off
};

// Up to kSoundFrameRun frames of one stream from `at`, each where the previous one's length puts it.
FrameRun FollowFrames(std::span<const uint8_t> data, size_t at, FrameReader read) {
    FrameRun run;
    run.next = at;
    std::optional<uint32_t> stream, mode;
    size_t previous = 0;
    MpegFrameCheck mpegCheck;
    AdtsFrameCheck adtsCheck;
    while (run.frames < kSoundFrameRun) {
        const std::optional<FrameHead> frame = read(data, run.next);
        if (!frame || (stream && frame->stream != *stream)) return run;
        if (!frame->info) {
            if (mode && frame->mode != *mode) return run;
            mode = frame->mode;
        }
        stream = frame->stream;
        run.layerOne = frame->layout.layer == 1;
        ++run.frames;
        const std::span<const uint8_t> bytes =
            data.subspan(run.next, std::min<size_t>(frame->length, data.size() - run.next));
        // An encoder's info frame is a tag, not audio (the demuxer reads it as such); lame writes its side
        // information as if there were no CRC, so neither its content nor its CRC is checked.
        if (!frame->info) {
            run.encoded = run.encoded && (frame->layout.layer == 0 ? adtsCheck.Next(bytes)
                                                                   : mpegCheck.Next(bytes, frame->layout));
            run.crcsMatch =
                run.crcsMatch && (frame->layout.layer == 0 || MpegFrameCrcMatches(bytes, frame->layout));
        }
        if (frame->length >= data.size() - run.next) {
            run.pastTheEnd = true;
            return run;
        }
        const size_t length = frame->length;
        // Both stay inside the data: `previous` is before this frame, which ends before the data does.
        const size_t compared = std::min(length, kRepeatBytes);
        if (run.frames > 1 && std::memcmp(data.data() + previous, data.data() + run.next, compared) == 0)
            run.repeats = true;
        previous = run.next;
        run.next += length;
    }
    return run;
}

// What may follow the last frame of a file: nothing, a trailing tag (ID3v1, APE, Lyrics3, an appended
// ID3v2) or zero padding.
bool OnlyTagsOrPaddingFrom(std::span<const uint8_t> data, size_t at) {
    if (data.size() - at < 4) return true;
    for (const std::string_view tag : {"TAG", "APETAGEX", "LYRICSBEGIN", "ID3"})
        if (SignatureAt(data, at, tag)) return true;
    return std::all_of(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(),
                       [](uint8_t b) { return b == 0; });
}

// The first run of MPEG audio or ADTS frames within kMaxSoundJunkBytes of `audio`. Where nothing but zero
// bytes (padding, which holds no false sync) stands before it, a shorter run counts too when its frames (at
// least two) fill the data to its end or its trailing tags and hold what an encoder writes, with a CRC that
// matches where a frame carries one: a tiny effect may hold only a few frames, and a few hundred bytes of a
// program behind zeros may look like them (a linker's table of addresses passes for Layer II frames whose
// allocations fit, but not for their CRCs). A whole run is not held to its CRCs: a player decodes a long
// sound whose encoder got them wrong, and FFmpeg does not check them either. Layer I,
// which no encoder in use writes and whose header is code's "ff ff", takes a whole run, and one FFmpeg finds
// no damage in: a table of pointers, mostly zero, passes for Layer I frames whose bits fit. Past
// junk, a run with a frame that starts like the one before it is left alone: that is what repeated code and
// picture rows give, whose period may equal a frame's length; real audio repeats itself so only in digital
// silence, and then its sound is found where it starts.
SoundSignature FindFrameRun(std::span<const uint8_t> data, size_t audio) {
    static constexpr struct {
        FrameReader read;
        SoundContainer container;
    } kStreams[] = {{&MpegFrameAt, SoundContainer::MpegAudio}, {&AdtsFrameAt, SoundContainer::Adts}};
    const size_t end = audio + std::min(kMaxSoundJunkBytes, data.size() - audio);
    bool onlyPadding = true;  // every byte from `audio` to `at` is zero
    for (size_t at = audio; at < end; ++at) {
        if (data[at] != 0xFF) {
            onlyPadding = onlyPadding && data[at] == 0;
            continue;
        }
        for (const auto& stream : kStreams) {
            const FrameRun run = FollowFrames(data, at, stream.read);
            if (run.frames >= kSoundFrameRun && (onlyPadding || !run.repeats))
                return {stream.container, at, run.encoded && !run.layerOne};
            if (onlyPadding && run.frames >= 2 && run.encoded && run.crcsMatch && !run.layerOne &&
                (run.pastTheEnd || OnlyTagsOrPaddingFrom(data, run.next)))
                return {stream.container, at, true};
        }
        onlyPadding = false;
    }
    return {};
}

}  // namespace

uint64_t Id3v2TagBytes(std::span<const uint8_t, kId3v2HeaderBytes> h) {
    if (std::memcmp(h.data(), "ID3", 3) != 0) return 0;
    if (h[3] == 0xFF || h[4] == 0xFF || ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0) return 0;
    uint64_t body = 0;
    for (size_t i = 6; i < 10; ++i) body = (body << 7) | h[i];
    return kId3v2HeaderBytes + body + ((h[5] & 0x10) != 0 ? 10 : 0);
}

SoundSignature FindSoundSignature(std::span<const uint8_t> data) {
    static constexpr uint8_t kW64Riff[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                             0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    static constexpr uint8_t kW64Wave[16] = {'w',  'a',  'v',  'e',  0xF3, 0xAC, 0xD3, 0x11,
                                             0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    const std::string_view w64Riff(reinterpret_cast<const char*>(kW64Riff), sizeof kW64Riff);
    const std::string_view w64Wave(reinterpret_cast<const char*>(kW64Wave), sizeof kW64Wave);
    // FFmpeg skips ID3v2 tags before every demuxer; files found in the wild have them. A tag that claims
    // more bytes than follow is no tag to trust: the frame search looks through it as junk.
    LeadingId3v2Tags tags;
    size_t at = 0;
    while (data.size() - at >= kId3v2HeaderBytes) {
        const uint64_t size = tags.Next(data.subspan(at).first<kId3v2HeaderBytes>());
        if (size == 0 || size > data.size() - at) break;
        at += static_cast<size_t>(size);
    }
    // RIFX is the big-endian WAVE of older Macintosh tools, read by the same demuxer.
    if ((SignatureAt(data, at, "RIFF") || SignatureAt(data, at, "RF64") || SignatureAt(data, at, "RIFX")) &&
        SignatureAt(data, at + 8, "WAVE"))
        return {SoundContainer::Wave, at};
    if (SignatureAt(data, at, w64Riff) && SignatureAt(data, at + 24, w64Wave))
        return {SoundContainer::Wave64, at};
    if (SignatureAt(data, at, "OggS")) return {SoundContainer::Ogg, at};
    if (IsIsoBoxAt(data, at)) return {SoundContainer::IsoMedia, at};
    return FindFrameRun(data, at);
}

const char* DemuxerOf(SoundContainer container) {
    switch (container) {
        case SoundContainer::Wave:
            return "wav";
        case SoundContainer::Wave64:
            return "w64";
        case SoundContainer::Ogg:
            return "ogg";
        case SoundContainer::IsoMedia:
            return "mov";
        case SoundContainer::MpegAudio:
            return "mp3";
        case SoundContainer::Adts:
            return "aac";
        case SoundContainer::None:
            break;
    }
    return nullptr;
}

}  // namespace plat
