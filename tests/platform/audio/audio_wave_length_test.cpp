// How long a decoded effect is: every chained Ogg part whole and nothing past its end, a sound of a few
// frames as long as its rate says, the cut line only when frames were dropped; and big-endian WAVE read in
// its own byte order.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/av_tone_file.h"
#include "platform/audio/effect_decoder.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_test_util.h"
#include "platform/system/clock.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/ogg_encoder.h"

namespace {

using namespace wavetest;

// The output frames `frames` input frames at `rate` make: the nearest whole frame, and at least one.
double ExpectedFrames(double frames, double rate) {
    return std::max(1.0, std::round(frames * 44100.0 / rate));
}

// Zero crossings of the left side over [from, to), as a frequency.
double HzBetween(const plat::Wave& w, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < w.Frames(); ++i)
        if ((w.Samples()[i * 2 - 2] < 0) != (w.Samples()[i * 2] < 0)) ++crossings;
    return crossings / 2.0 / (static_cast<double>(to - from) / 44100.0);
}

// Pages that carry audio (a granule position past the headers' 0).
int AudioPages(const Bytes& ogg) {
    int pages = 0;
    for (size_t at = 0; at + 27 <= ogg.size(); ++at) {
        if (std::memcmp(ogg.data() + at, "OggS", 4) != 0) continue;
        int64_t granule = 0;
        std::memcpy(&granule, ogg.data() + at + 6, 8);
        if (granule > 0) ++pages;
    }
    return pages;
}

// ---------------------------------------------------------------------------------------------------------
// Ogg Vorbis: the granule positions say how long each part of a file is, and that is what plays.

struct OggPart {
    long rate;
    int channels;
    double seconds;
    double hz;
};

TEST(AudioWaveLength, OggVorbisPlaysEveryPartToItsLastGranule) {
    const struct {
        const char* name;
        std::vector<OggPart> parts;
        bool onePage;            // the audio of each part fits one page
        bool oneSerial = false;  // the parts share a serial number (two files of one encoder, joined)
    } cases[] = {
        {"chained, short part first", {{44100, 1, 0.1, 440}, {44100, 1, 1.0, 880}}, false},
        {"chained, rate and channels change", {{44100, 1, 0.1, 440}, {22050, 2, 1.0, 880}}, false},
        {"chained, short part last", {{44100, 1, 1.0, 440}, {44100, 1, 0.05, 880}}, false},
        {"chained, one serial number", {{44100, 1, 0.05, 440}, {44100, 1, 0.05, 880}}, false, true},
        {"one page, 1 s", {{44100, 1, 1.0, 440}}, true},
        {"one page, 50 ms", {{44100, 1, 0.05, 440}}, true},
        {"one page, 1 s at 22,050 Hz", {{22050, 1, 1.0, 440}}, true},
        {"one page, 50 ms at 8,000 Hz", {{8000, 1, 0.05, 440}}, true},
        {"many pages, 3 s of 48 kHz stereo", {{48000, 2, 3.0, 440}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        double expected = 0;
        int serial = 100;
        for (const OggPart& p : c.parts) {
            testsupport::OggEncodeOptions options;
            options.rate = p.rate;
            options.channels = p.channels;
            options.serial = c.oneSerial ? serial : ++serial;
            const auto frames = static_cast<size_t>(std::lround(p.seconds * static_cast<double>(p.rate)));
            const Bytes part = testsupport::EncodeSineOgg(frames, p.hz, options);
            if (c.onePage) {
                ASSERT_EQ(AudioPages(part), 1);
            }
            file.insert(file.end(), part.begin(), part.end());
            expected += ExpectedFrames(static_cast<double>(frames), static_cast<double>(p.rate));
        }
        const testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), "se/chain.ogg");
        ASSERT_FALSE(w.IsEmpty()) << w.Error();
        EXPECT_EQ(w.SourceFormat(), plat::Wave::Format::OggVorbis);
        EXPECT_NEAR(static_cast<double>(w.Frames()), expected, 2.0 * static_cast<double>(c.parts.size()));
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        // The sound ends on the last part's tone.
        const auto last = static_cast<size_t>(c.parts.back().seconds * 44100);
        if (w.Frames() > last) {
            const size_t start = w.Frames() - last;
            EXPECT_NEAR(HzBetween(w, start + last / 10, w.Frames() - last / 10), c.parts.back().hz,
                        c.parts.back().hz * 0.03);
        }
    }
}

// Vorbis orders its channels its own way (7.1: FL C FR SL SR RL RR LFE): each goes to its own side. (7.1, not
// 5.1: this system's libvorbisenc leaks in its 5.1 set-up.)
TEST(AudioWaveLength, OggVorbisChannelsReachTheirSides) {
    const struct {
        int channel;
        bool left, right;
    } cases[] = {{0, true, false}, {1, true, true},  {2, false, true}, {3, true, false},
                 {4, false, true}, {5, true, false}, {6, false, true}, {7, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Vorbis channel " + std::to_string(c.channel) + " of 8");
        const std::vector<float> tone = testsupport::SineSamples(4800, 1, 48000, 1000.0);
        std::vector<float> samples(tone.size() * 8, 0.0f);
        for (size_t i = 0; i < tone.size(); ++i) samples[i * 8 + static_cast<size_t>(c.channel)] = tone[i];
        testsupport::OggEncodeOptions options;
        options.channels = 8;
        options.rate = 48000;
        const Bytes file = testsupport::EncodeOggVorbis(samples, options);
        const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size());
        ASSERT_FALSE(w.IsEmpty()) << w.Error();
        for (int side = 0; side < 2; ++side) {
            double sum = 0;
            for (size_t i = 0; i < w.Frames(); ++i)
                sum += std::pow(w.Samples()[i * 2 + static_cast<size_t>(side)], 2);
            const double rms = std::sqrt(sum / static_cast<double>(w.Frames())) / 32768.0;
            if (side == 0 ? c.left : c.right) {
                EXPECT_GT(rms, 0.04) << "side " << side;
            } else {
                EXPECT_LT(rms, 0.01) << "side " << side;
            }
        }
    }
}

// An Ogg file of another codec, or Ogg that never gets to audio, is refused with one line naming it.
Bytes OggWithFirstPacket(const std::string& packet) {
    ogg_stream_state os;
    ogg_stream_init(&os, 7);
    ogg_packet op{};
    std::vector<unsigned char> body(packet.begin(), packet.end());
    op.packet = body.data();
    op.bytes = static_cast<long>(body.size());
    op.b_o_s = 1;
    ogg_stream_packetin(&os, &op);
    Bytes out;
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&os);
    return out;
}

// The line names the codec, so a game maker knows what to convert from.
TEST(AudioWaveLength, OggOfAnotherCodecIsRefusedWithOneLine) {
    const Bytes vorbis = testsupport::EncodeSineOgg(4000, 440, {});
    const struct {
        const char* name;
        Bytes file;
        const char* why;
    } cases[] = {
        {"Opus", OggWithFirstPacket(std::string("OpusHead\x01\x01\x38\x01\x80\xbb\0\0\0\0\0", 19)),
         "encoding this player does not decode (opus); it plays nothing"},
        {"FLAC",
         OggWithFirstPacket(std::string("\x7f"
                                        "FLAC\x01\x00\x00\x01"
                                        "fLaC",
                                        13)),
         "encoding this player does not decode (flac); it plays nothing"},
        {"Vorbis headers only", Bytes(vorbis.begin(), vorbis.begin() + 58), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(c.file.data(), c.file.size(), "se/other.ogg");
        EXPECT_TRUE(w.IsEmpty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].starts_with("audio: se/other.ogg: ")) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.why), std::string::npos) << log.lines[0];
    }
}

// ---------------------------------------------------------------------------------------------------------
// MP3 and ADTS files joined end to end: each part in its own format is converted on its own, and the whole
// lasts as long as FFmpeg decodes it.

TEST(AudioWaveLength, JoinedMp3AndAdtsPlayEveryPart) {
    using platformtest::ToneFileSpec;
    const struct {
        const char* name;
        ToneFileSpec first, second;
        const char* demuxer;
    } cases[] = {
        {"MP3 at 44.1 kHz, then 22.05 kHz",
         {"libmp3lame", "mp3", 2, 44100, 0.5, 440},
         {"libmp3lame", "mp3", 2, 22050, 0.5, 880},
         "mp3"},
        {"stereo MP3, then mono",
         {"libmp3lame", "mp3", 2, 44100, 0.5, 440},
         {"libmp3lame", "mp3", 1, 44100, 0.5, 880},
         "mp3"},
        {"ADTS at 44.1 kHz stereo, then 8 kHz mono",
         {"aac", "adts", 2, 44100, 0.5, 440},
         {"aac", "adts", 1, 8000, 0.5, 880},
         "aac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = platformtest::EncodeToneFile(c.first);
        const Bytes second = platformtest::EncodeToneFile(c.second);
        ASSERT_FALSE(file.empty() || second.empty());
        file.insert(file.end(), second.begin(), second.end());
        const size_t ffmpeg = platformtest::FfmpegFrames(file, c.demuxer);
        ASSERT_GT(ffmpeg, size_t(44100 * 0.95));
        const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), "se/joined");
        ASSERT_FALSE(w.IsEmpty()) << w.Error();
        EXPECT_NEAR(static_cast<double>(w.Frames()), static_cast<double>(ffmpeg), 4.0);
        // It ends on the second part's tone.
        EXPECT_NEAR(HzBetween(w, w.Frames() - 44100 * 4 / 10, w.Frames() - 44100 / 10), 880, 880 * 0.03);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Short sounds: a click of a few frames lasts as long at 44.1 kHz as it did at its own rate.

TEST(AudioWaveLength, SoundsOfAFewFramesKeepTheirLength) {
    const struct {
        uint32_t rate;
        size_t frames;
    } cases[] = {
        {8000, 8},  {11025, 11}, {22050, 22}, {44100, 44},  // a millisecond
        {4000, 4},  {7350, 7},   {96000, 96},               // a millisecond at odd rates
        {44100, 1}, {8000, 1},   {22050, 2},  {4000, 3},   {96000, 1}, {96000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.rate) + " Hz");
        const Bytes file =
            MakeWav({.channels = 1, .rate = c.rate}, Pcm16(std::vector<int16_t>(c.frames, 16000)));
        const testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), "se/click.wav");
        ASSERT_FALSE(w.IsEmpty()) << w.Error();
        EXPECT_NEAR(static_cast<double>(w.Frames()),
                    ExpectedFrames(static_cast<double>(c.frames), static_cast<double>(c.rate)), 2.0);
        int peak = 0;
        for (int16_t s : w.Samples()) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 4000) << "the click is there, not only its frames";
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

// The longest kept sound is ten minutes: a sound of exactly that plays whole without a word, a longer one is
// cut there with one line.
TEST(AudioWaveLength, TheCutLineMeansFramesWereDropped) {
    for (const size_t frames : {plat::Wave::kMaxFrames, plat::Wave::kMaxFrames + 441}) {
        SCOPED_TRACE(frames);
        const Bytes file = MakeWav({.channels = 1, .bits = 8}, Bytes(frames, 128 + 32));
        const testsupport::LogCapture log;
        const plat::Wave w = DecodeUnhurried(file, "se/long.wav");
        EXPECT_EQ(w.Frames(), plat::Wave::kMaxFrames);
        if (frames == plat::Wave::kMaxFrames) {
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        } else {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0], "audio: se/long.wav: longer than the longest kept sound, cut");
        }
    }
}

// A decode still going at its deadline keeps what it has, cut with one line: through FFmpeg (WAVE) and
// through libvorbisfile (Ogg) alike. The decoder itself, on a clock the test moves.
TEST(AudioWaveLength, ADecodePastItsDeadlineIsCutWithOneLine) {
    constexpr size_t kFrames = 44100 * 5;
    testsupport::OggEncodeOptions mono;
    mono.channels = 1;
    const struct {
        const char* name;
        Bytes file;
        double slack;  // frames an encoder adds (whole AAC frames, its priming)
    } cases[] = {
        {"se/slow.wav", MakeWav({.channels = 1, .bits = 8}, Bytes(kFrames, 128 + 32)), 0},
        {"se/slow.ogg", testsupport::EncodeSineOgg(kFrames, 440.0, mono), 0},
        // A raw stream of frames, read without a container.
        {"se/slow.aac", EncodeSoundFile(SoundFileKind::AacAdts, std::vector<float>(kFrames, 0.25f), 1, 44100),
         3 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        // A twentieth of the time allowed a look: the deadline passes on the twenty-first, long before the
        // last of the file's hundreds of packets.
        const tess::test::SteppingClock clock(plat::Wave::kMaxDecodeMicros / 20);
        const testsupport::LogCapture log;
        const plat::Wave w =
            plat::DecodeEffectHere(c.file.data(), c.file.size(), c.name, clock, plat::Wave::kMaxDecodeMicros);
        EXPECT_GT(w.Frames(), 0u);
        EXPECT_LT(w.Frames(), kFrames - static_cast<size_t>(c.slack));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], std::string("audio: ") + c.name + ": decoding took too long, cut");
        // With time to spare the same file plays whole.
        EXPECT_NEAR(static_cast<double>(DecodeUnhurried(c.file, c.name).Frames()), kFrames, c.slack);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Big-endian WAVE (RIFX): its samples are read most significant byte first, or the file is refused with a
// line; read the other way round they would be full-scale noise.

void PutBe(Bytes& b, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A 0.2 s 440 Hz tone at half scale, mono at 44.1 kHz, as RIFX with format `tag` and `bits` per sample, in a
// format chunk of `formatBytes`: 16 (plain), 18 (with an empty extension, as sox writes float) or 40 (the
// extensible format sox writes for 24 and 32 bits, the tag in its sub-format).
Bytes MakeRifxTone(uint16_t tag, uint16_t bits, uint32_t formatBytes = 16) {
    constexpr uint32_t kRate = 44100;
    Bytes pcm;
    for (uint32_t i = 0; i < kRate / 5; ++i) {
        const double v = 0.5 * std::sin(2 * M_PI * 440.0 * i / kRate);
        if (tag == 3 && bits == 32) {
            const auto f = static_cast<float>(v);
            uint32_t u;
            std::memcpy(&u, &f, 4);
            PutBe(pcm, u, 4);
        } else if (tag == 3) {
            uint64_t u;
            std::memcpy(&u, &v, 8);
            PutBe(pcm, u, 8);
        } else if (bits == 8) {
            pcm.push_back(static_cast<unsigned char>(128 + std::lround(127 * v)));
        } else if (tag == 1) {
            const double scale = std::ldexp(1.0, bits - 1) - 1;
            PutBe(pcm, static_cast<uint64_t>(std::llround(scale * v)), bits / 8);
        } else {
            pcm.push_back(static_cast<unsigned char>(i * 37));  // stands for coded data
        }
    }
    const uint16_t align = static_cast<uint16_t>(tag == 1 || tag == 3 ? bits / 8 : 256);
    Bytes b = {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutBe(b, formatBytes, 4);
    PutBe(b, formatBytes == 40 ? 0xFFFE : tag, 2);
    PutBe(b, 1, 2);
    PutBe(b, kRate, 4);
    PutBe(b, kRate * align, 4);
    PutBe(b, align, 2);
    PutBe(b, bits, 2);
    if (formatBytes >= 18) PutBe(b, formatBytes - 18, 2);
    if (formatBytes == 40) {
        PutBe(b, bits, 2);  // valid bits
        PutBe(b, 4, 4);     // front centre
        // The sub-format GUID as sox writes it: the tag, then the fixed rest.
        PutBe(b, tag, 2);
        b.insert(b.end(), {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
    }
    // A chunk after the format, which must come through the format chunk's rewriting unchanged.
    b.insert(b.end(), {'f', 'a', 'c', 't'});
    PutBe(b, 4, 4);
    PutBe(b, kRate / 5, 4);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutBe(b, pcm.size(), 4);
    b.insert(b.end(), pcm.begin(), pcm.end());
    const Bytes riffSize = [&] {
        Bytes s;
        PutBe(s, b.size() - 8, 4);
        return s;
    }();
    std::copy(riffSize.begin(), riffSize.end(), b.begin() + 4);
    return b;
}

TEST(AudioWaveLength, BigEndianWavePlaysTheToneOrIsRefused) {
    const struct {
        const char* name;
        uint16_t tag;
        uint16_t bits;
        bool plays;  // false: refused
        uint32_t formatBytes = 16;
    } cases[] = {
        {"8-bit PCM", 1, 8, true},
        {"16-bit PCM", 1, 16, true},
        {"24-bit PCM", 1, 24, true},
        {"32-bit PCM", 1, 32, true},
        {"32-bit float", 3, 32, true},
        {"64-bit float", 3, 64, true},
        {"IMA ADPCM", 0x11, 4, false},
        {"32-bit float, 18-byte format", 3, 32, true, 18},
        {"24-bit PCM, extensible format", 1, 24, true, 40},
        {"32-bit PCM, extensible format", 1, 32, true, 40},
        {"32-bit float, extensible format", 3, 32, true, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = MakeRifxTone(c.tag, c.bits, c.formatBytes);
        const testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), "se/mac.wav");
        if (!c.plays) {
            EXPECT_TRUE(w.IsEmpty());
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(log.lines[0].starts_with("audio: se/mac.wav: ")) << log.lines[0];
            continue;
        }
        ASSERT_FALSE(w.IsEmpty()) << w.Error();
        EXPECT_NEAR(static_cast<double>(w.Frames()), 44100 / 5, 2);
        const ToneFit fit = FitTone(w, 0);
        EXPECT_NEAR(fit.hz, 440, 440 * 0.01);
        EXPECT_NEAR(fit.rms, 0.5 / std::sqrt(2.0), 0.02);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

}  // namespace
