#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/av_tone_file.h"
#include "platform/audio/mp4_with_video.h"
#include "platform/audio/pcm_converter.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_test_util.h"
#include "sound_file_writer.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"
#include "support/ogg_encoder.h"
#include "support/temp_dir.h"

namespace {

using namespace wavetest;

TEST(AudioWave, Wav16BitStereoAtDeviceRateIsTakenAsIs) {
    const std::vector<int16_t> s = {1, -1, 1000, -1000, 32767, -32768};
    const Bytes file = MakeWav({}, Pcm16(s));
    const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size());
    ASSERT_EQ(w.SourceFormat(), plat::Wave::Format::Wav);
    ASSERT_EQ(w.Frames(), 3u);
    EXPECT_TRUE(std::equal(s.begin(), s.end(), w.Samples().begin()));
}

TEST(AudioWave, Wav8BitMonoIsWidenedToStereoAndResampled) {
    Bytes pcm(22050, 128 + 64);  // one second at 22.05 kHz, constant +0.5
    const Bytes file = MakeWav({.channels = 1, .rate = 22050, .bits = 8}, pcm);
    const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size());
    ASSERT_FALSE(w.IsEmpty()) << w.Error();
    EXPECT_NEAR(static_cast<double>(w.Frames()), 44100.0, 2.0);
    EXPECT_EQ(w.Samples()[0], 64 << 8);
    EXPECT_EQ(w.Samples()[1], 64 << 8);
    EXPECT_EQ(w.Samples()[w.Frames()], 64 << 8);
}

TEST(AudioWave, ResamplingKeepsTheToneFrequency) {
    // 1 kHz at 48 kHz: after conversion a period is 44.1 frames; count zero crossings over one second.
    std::vector<int16_t> s;
    for (int i = 0; i < 48000; ++i) {
        const auto v = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 1000.0 * i / 48000));
        s.push_back(v);
        s.push_back(v);
    }
    const Bytes file = MakeWav({.rate = 48000}, Pcm16(s));
    const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size());
    ASSERT_NEAR(static_cast<double>(w.Frames()), 44100.0, 2.0);
    int crossings = 0;
    for (size_t i = 1; i < w.Frames(); ++i)
        if ((w.Samples()[i * 2 - 2] < 0) != (w.Samples()[i * 2] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 2000, 3);
}

TEST(AudioWave, CorruptOrTruncatedWavGivesEmptyWave) {
    const Bytes good = MakeWav({}, Pcm16({1, 2, 3, 4}));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    for (size_t cut : {0u, 3u, 11u, 12u, 20u, 35u})
        cases.push_back({"cut header", Bytes(good.begin(), good.begin() + cut)});
    cases.push_back({"unknown format tag", MakeWav({.tag = 0x1234}, Pcm16({1, 2}))});
    cases.push_back({"no channels", MakeWav({.channels = 0}, Pcm16({1, 2}))});
    cases.push_back({"rate 0", MakeWav({.rate = 0}, Pcm16({1, 2}))});
    {
        Bytes b = good;
        const uint32_t huge = 0xFFFFFFF0u;
        std::memcpy(b.data() + 16, &huge, 4);  // fmt chunk claims 4 GB
        cases.push_back({"fmt size past end", b});
    }
    {
        Bytes b = good;
        std::memcpy(b.data() + 12, "junk", 4);  // no fmt chunk any more
        cases.push_back({"no fmt", b});
    }
    {
        Bytes b(good.begin(), good.begin() + 36 + 12);  // fmt and note, no data chunk
        cases.push_back({"no data", b});
    }
    // A RIFF size below 4 once made the chunk walk start past its own end and read beyond the buffer.
    cases.push_back(
        {"RIFF size 0, nothing after WAVE", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}});
    {
        // A data chunk shorter than one frame: nothing to play, and the wave says why.
        Bytes b = MakeWav({}, Bytes{1, 2, 3});
        cases.push_back({"data shorter than a frame", b});
    }
    for (const Case& c : cases) {
        const plat::Wave w = plat::Wave::FromMemory(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(w.IsEmpty()) << c.name;
        EXPECT_FALSE(w.Error().empty()) << c.name;
    }
}

TEST(AudioWave, RiffSizeBelowFourReadsTheBytesPresent) {
    Bytes file = MakeWav({}, Pcm16({1, 2, 3, 4}));
    std::memset(file.data() + 4, 0, 4);
    const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size());
    ASSERT_EQ(w.Frames(), 2u);
    EXPECT_EQ(w.Samples()[3], 4);
}

TEST(AudioWave, ShortDataChunkKeepsTheSamplesPresent) {
    Bytes file = MakeWav({}, Pcm16({1, 2, 3, 4, 5, 6}));
    file.erase(file.end() - 5, file.end());  // cuts into the second frame... and the third
    const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size());
    ASSERT_EQ(w.Frames(), 1u);
    EXPECT_EQ(w.Samples()[1], 2);
}

TEST(AudioWave, OggVorbisFromMemory) {
    testsupport::OggEncodeOptions stereo;
    const Bytes ogg = testsupport::EncodeSineOgg(44100, 440.0, stereo);
    const plat::Wave w = plat::Wave::FromMemory(ogg.data(), ogg.size());
    ASSERT_EQ(w.SourceFormat(), plat::Wave::Format::OggVorbis);
    // The decoder may leave out the first half block (a few milliseconds), never more.
    EXPECT_NEAR(static_cast<double>(w.Frames()), 44100.0, 600.0);
    int peak = 0;
    for (int16_t s : w.Samples()) peak = std::max(peak, std::abs(int(s)));
    EXPECT_NEAR(peak, 16384, 1500);  // amplitude 0.5

    testsupport::OggEncodeOptions mono;
    mono.channels = 1;
    mono.rate = 22050;
    const Bytes ogg2 = testsupport::EncodeSineOgg(22050, 440.0, mono);
    const plat::Wave w2 = plat::Wave::FromMemory(ogg2.data(), ogg2.size());
    EXPECT_NEAR(static_cast<double>(w2.Frames()), 44100.0, 600.0);
    EXPECT_EQ(w2.Samples()[2000], w2.Samples()[2001]);  // mono copied to both sides
}

TEST(AudioWave, DamagedOggNeverCrashes) {
    const Bytes ogg = testsupport::EncodeSineOgg(8000, 440.0, {});
    for (size_t cut = 0; cut < ogg.size(); cut += ogg.size() / 40 + 1) {
        const plat::Wave w = plat::Wave::FromMemory(ogg.data(), cut);
        EXPECT_LE(w.Frames(), 8000u);
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        Bytes b = ogg;
        for (int i = 0; i < 30; ++i) b[4 + rng() % (b.size() - 4)] = static_cast<unsigned char>(rng());
        const plat::Wave w = plat::Wave::FromMemory(b.data(), b.size());
        EXPECT_LE(w.Frames(), plat::Wave::kMaxFrames);
    }
}

TEST(AudioWave, Mp3FramesDecode) {
    // Twenty MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, joint stereo) with empty side information:
    // valid frames that decode to silence, 1,152 frames each.
    Bytes mp3;
    for (int f = 0; f < 20; ++f) {
        const Bytes header = {0xFF, 0xFB, 0x90, 0x64};
        mp3.insert(mp3.end(), header.begin(), header.end());
        mp3.resize(mp3.size() + 417 - 4, 0);
    }
    const plat::Wave w = plat::Wave::FromMemory(mp3.data(), mp3.size());
    EXPECT_EQ(w.SourceFormat(), plat::Wave::Format::Mp3);
    ASSERT_FALSE(w.IsEmpty()) << w.Error();
    EXPECT_GE(w.Frames(), 18u * 1152);
    EXPECT_LE(w.Frames(), 20u * 1152);
}

TEST(AudioWave, UndecodableDataIsLogged) {
    const testsupport::LogCapture log;
    const Bytes junk = {'J', 'U', 'N', 'K', 1, 2, 3, 4};
    EXPECT_TRUE(plat::Wave::FromMemory(junk.data(), junk.size()).IsEmpty());
    const std::vector<std::string>& lines = log.lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not a sound file"), std::string::npos);
}

// A WAVE file in an encoding the player does not decode is refused with a line that says which, so a game
// maker knows what to convert it from.
TEST(AudioWave, RefusedEncodingIsNamed) {
    const struct {
        const char* name;
        Bytes file;
        const char* encoding;
    } cases[] = {
        {"GSM", platformtest::EncodeToneFile({"libgsm_ms", "wav", 1, 8000, 0.2}), "gsm_ms"},
        {"64-bit PCM", platformtest::EncodeToneFile({"pcm_s64le", "wav", 2, 44100, 0.2}), "pcm_s64le"},
        {"a format tag FFmpeg does not know", MakeWav({.tag = 0x1234}, Pcm16({1, 2, 3, 4})),
         "unknown format tag 0x1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        const testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(c.file.data(), c.file.size(), "se/shot.wav");
        EXPECT_TRUE(w.IsEmpty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0],
                  std::string("audio: se/shot.wav: audio in an encoding this player does not decode (") +
                      c.encoding + "); it plays nothing");
    }
}

TEST(AudioWave, UnknownOrGarbageDataGivesEmptyWave) {
    std::mt19937 rng(11);
    Bytes noise(4096);
    for (auto& c : noise) c = static_cast<unsigned char>(rng());
    const Bytes mp3ish = [&] {
        Bytes b = noise;
        b[0] = 0xFF;
        b[1] = 0xFB;
        return b;
    }();
    const Bytes id3 = [&] {
        Bytes b = noise;
        std::memcpy(b.data(), "ID3", 3);
        return b;
    }();
    const std::string aac = "\xFF\xF1garbage-adts";
    for (const Bytes& b : {noise, Bytes{'O', 'g', 'g', 'S', 0, 0}, Bytes{}, Bytes(aac.begin(), aac.end())}) {
        EXPECT_TRUE(plat::Wave::FromMemory(b.data(), b.size()).IsEmpty());
    }
    EXPECT_TRUE(plat::Wave::FromMemory(nullptr, 100).IsEmpty());
    // Noise after an MP3 frame sync or an ID3 tag: whatever the decoder makes of it, no crash.
    for (const Bytes& b : {mp3ish, id3}) {
        const plat::Wave w = plat::Wave::FromMemory(b.data(), b.size());
        EXPECT_LE(w.Frames(), plat::Wave::kMaxFrames);
    }
}

TEST(AudioWave, StreamingConverterJoinsBlocksLikeOneCall) {
    std::vector<int16_t> in;
    for (int i = 0; i < 3000; ++i) in.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
    std::vector<int16_t> whole;
    plat::ConvertToDeviceFormat(in, 1, 32000, whole);
    plat::PcmConverter conv(1, 32000);
    std::vector<int16_t> pieces;
    for (size_t at = 0; at < in.size(); at += 333)
        conv.Convert(std::span<const int16_t>(in).subspan(at, std::min<size_t>(333, in.size() - at)), pieces);
    ASSERT_EQ(pieces.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(pieces[i], whole[i], 1) << i;
}

// ---------------------------------------------------------------------------------------------------------
TEST(AudioWave, EveryEncodingDecodesToTheTone) {
    for (const EncodingCase& c : kEncodings) {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodeTone(c);
        ASSERT_FALSE(file.empty());
        const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), c.name);
        ASSERT_FALSE(w.IsEmpty()) << w.Error();
        EXPECT_EQ(w.SourceFormat(), c.format);
        // The whole tone and not much more (lossy and block encoders add up to a tenth of a second of delay
        // and padding).
        EXPECT_GE(w.Frames(), static_cast<size_t>(kToneSeconds * 44100 * 0.95));
        EXPECT_LE(w.Frames(), static_cast<size_t>((kToneSeconds + 0.1) * 44100));
        for (int side = 0; side < 2; ++side) {
            const ToneFit fit = FitTone(w, side);
            EXPECT_GE(fit.frames, static_cast<size_t>(kToneSeconds * 44100 * 0.6)) << "side " << side;
            EXPECT_NEAR(fit.hz, kToneHz, kToneHz * 0.01) << "side " << side;
            EXPECT_NEAR(fit.rms, 0.5 / std::sqrt(2.0), 0.05) << "side " << side;
        }
    }
}

// An ID3 tag may head an ADTS stream as well as an MP3 one: the tag is skipped, whatever its size, and the
// AAC behind it plays.
TEST(AudioWave, AdtsAfterAnId3TagPlays) {
    const EncodingCase adts = {"AAC in ADTS", SoundFileKind::AacAdts, 2, 44100, plat::Wave::Format::Aac};
    const Bytes stream = EncodeTone(adts);
    ASSERT_FALSE(stream.empty());
    for (const size_t body : {size_t(0), size_t(300)}) {
        SCOPED_TRACE(body);
        // ID3v2.3, no flags, the body's size as four 7-bit bytes, then a body of padding.
        Bytes file = {'I', 'D', '3', 3, 0, 0};
        for (int shift = 21; shift >= 0; shift -= 7)
            file.push_back(static_cast<unsigned char>((body >> shift) & 0x7F));
        file.resize(file.size() + body, 0);
        file.insert(file.end(), stream.begin(), stream.end());
        const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), "se/tagged.aac");
        ASSERT_FALSE(w.IsEmpty()) << w.Error();
        EXPECT_EQ(w.SourceFormat(), plat::Wave::Format::Aac);
        EXPECT_NEAR(FitTone(w, 0).hz, kToneHz, kToneHz * 0.01);
    }
}

// Cut into its header, or with noise after its first bytes, a file of each kind gives a silent wave and a
// log line that names the file and says why; a file cut in half never grows.
TEST(AudioWave, TruncatedOrGarbageFilesOfEveryKindAreSilentAndLogged) {
    std::mt19937 rng(5);
    for (const EncodingCase& c : kEncodings) {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodeTone(c);
        ASSERT_GT(file.size(), 64u);
        const size_t fullFrames = plat::Wave::FromMemory(file.data(), file.size()).Frames();
        Bytes noise(file.size());
        for (auto& b : noise) b = static_cast<unsigned char>(rng());
        Bytes magicThenNoise = noise;
        std::copy_n(file.begin(), 4, magicThenNoise.begin());

        for (const Bytes& bad : {Bytes(file.begin(), file.begin() + 12), noise}) {
            const testsupport::LogCapture log;
            const plat::Wave w = plat::Wave::FromMemory(bad.data(), bad.size(), "se/bad.file");
            const std::vector<std::string>& lines = log.lines;
            EXPECT_TRUE(w.IsEmpty());
            EXPECT_FALSE(w.Error().empty());
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.back().find("se/bad.file"), std::string::npos) << lines.back();
            EXPECT_NE(lines.back().find(w.Error()), std::string::npos) << lines.back();
        }
        {
            // What noise after a valid start decodes to is up to the decoder; it stays bounded, says why
            // when it is empty, and the decoder's own messages do not flood the log.
            const testsupport::LogCapture log;
            const plat::Wave w = plat::Wave::FromMemory(magicThenNoise.data(), magicThenNoise.size(), "x");
            const std::vector<std::string>& lines = log.lines;
            EXPECT_LE(w.Frames(), (magicThenNoise.size() + 4096) * plat::Wave::kMaxFramesPerInputByte);
            if (w.IsEmpty()) {
                EXPECT_FALSE(w.Error().empty());
            }
            EXPECT_LE(
                std::count_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.find("decoder:") != std::string::npos; }),
                3);
        }
        const plat::Wave half = plat::Wave::FromMemory(file.data(), file.size() / 2);
        EXPECT_LE(half.Frames(), fullFrames);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Sample rates. Older sound sets were recorded at 5,512 or 6,000 Hz: from 4,000 Hz up a sound plays whole,
// below it the sound is refused whole, never cut short.

TEST(AudioWave, LowRateEffectsDecodeWhole) {
    constexpr double kHz = 440.0;
    constexpr double kSeconds = 3.0;
    const struct {
        const char* name;
        SoundFileKind kind;
    } kinds[] = {{"8-bit WAVE", SoundFileKind::WavU8},
                 {"16-bit WAVE", SoundFileKind::WavS16},
                 {"Ogg Vorbis", SoundFileKind::OggVorbis}};
    for (const int rate : {4000, 5512, 6000, 7000}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(rate) + " Hz");
            const auto frames = static_cast<size_t>(kSeconds * rate);
            std::vector<float> tone(frames);
            for (size_t i = 0; i < frames; ++i)
                tone[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * kHz * static_cast<double>(i) / rate));
            testsupport::OggEncodeOptions ogg;
            ogg.channels = 1;
            ogg.rate = rate;
            const Bytes file = kind.kind == SoundFileKind::OggVorbis
                                   ? testsupport::EncodeOggVorbis(tone, ogg)
                                   : EncodeSoundFile(kind.kind, tone, 1, rate);
            ASSERT_FALSE(file.empty());
            const testsupport::LogCapture log;
            const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), "se/old.wav");
            const std::vector<std::string>& lines = log.lines;
            ASSERT_FALSE(w.IsEmpty()) << w.Error();
            EXPECT_TRUE(lines.empty()) << lines.front();
            EXPECT_NEAR(static_cast<double>(w.Frames()), kSeconds * 44100, kSeconds * 44100 * 0.01);
            const ToneFit fit = FitTone(w, 0);
            EXPECT_GE(fit.frames, static_cast<size_t>(kSeconds * 44100 * 0.7));
            EXPECT_NEAR(fit.hz, kHz, kHz * 0.01);
        }
    }
}

TEST(AudioWave, RatesBelowTheFloorAreRefusedWhole) {
    for (const uint32_t rate : {1u, 3999u}) {
        for (const uint16_t bits : {uint16_t(8), uint16_t(16)}) {
            SCOPED_TRACE(std::to_string(bits) + "-bit at " + std::to_string(rate) + " Hz");
            const Bytes file = MakeWav({.channels = 1, .rate = rate, .bits = bits}, Bytes(4000, 0x40));
            const testsupport::LogCapture log;
            const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), "se/slow.wav");
            const std::vector<std::string>& lines = log.lines;
            EXPECT_TRUE(w.IsEmpty());
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(lines[0].starts_with("audio: se/slow.wav: ")) << lines[0];
            EXPECT_NE(lines[0].find(std::to_string(rate) + " Hz"), std::string::npos) << lines[0];
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// What FFmpeg sees of a file: only the demuxer its signature names, only the stream that plays, and never
// another file.

TEST(AudioWave, Mp4WithAVideoTrackPlaysItsAudioAndLeavesTheVideoAlone) {
    const std::vector<uint8_t> file = platformtest::Mp4WithVideoAndTone(kToneHz, 0.5);
    ASSERT_FALSE(file.empty());
    const testsupport::LogCapture log;
    const plat::Wave w = plat::Wave::FromMemory(file.data(), file.size(), "se/clip.m4a");
    const std::vector<std::string>& lines = log.lines;
    ASSERT_FALSE(w.IsEmpty()) << w.Error();
    EXPECT_EQ(w.SourceFormat(), plat::Wave::Format::Aac);
    EXPECT_GE(w.Frames(), static_cast<size_t>(0.5 * 44100 * 0.95));
    EXPECT_LE(w.Frames(), static_cast<size_t>((0.5 + 0.1) * 44100));
    EXPECT_NEAR(FitTone(w, 0).hz, kToneHz, kToneHz * 0.01);
    // Nothing reached a parser or a decoder of the video: FFmpeg had nothing to say.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST(AudioWave, PlaylistsScriptsAndPicturesAreRefusedWithoutOpeningAnything) {
    const testsupport::TempDir dir;
    const std::string segment = dir.File("segment.wav");
    testsupport::WriteBytes(segment, MakeWav({}, Pcm16(std::vector<int16_t>(8820, 1000))));
    // Any open of the folder's files, by FFmpeg or anyone, shows up here.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.Path.c_str(), IN_OPEN | IN_ACCESS), 0);

    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89",
                          33);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"se/list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + segment + "\n#EXT-X-ENDLIST\n"},
        {"se/list.ffconcat", "ffconcat version 1.0\nfile '" + segment + "'\n"},
        {"se/stream.sdp",
         "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=tone\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio 5004 RTP/AVP "
         "0\r\n"},
        {"se/picture.png", png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(c.text.data(), c.text.size(), c.name);
        const std::vector<std::string>& lines = log.lines;
        EXPECT_TRUE(w.IsEmpty());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(std::string("audio: ") + c.name + ": not a sound file")) << lines[0];
    }
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "a file of the folder was opened";
    close(watch);
}

}  // namespace
