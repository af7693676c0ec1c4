// What the effect decoder takes for sound: a container known by its signature behind any ID3v2 tags, or a
// run of MPEG audio or ADTS frames; everything else is refused whole, never played as noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/av_tone_file.h"
#include "platform/audio/sound_signature.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_test_util.h"
#include "sound_file_writer.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"
#include "support/ogg_encoder.h"

// A named namespace of its own: the test program is built in batches, and these helpers must not meet
// another file's of the same name.
namespace wave_signature_test {

using namespace wavetest;
using plat::SoundContainer;
using namespace std::literals;

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

// An ID3v2.4 tag with `body` bytes of padding, and a footer when asked.
Bytes Id3Tag(size_t body, bool footer = false) {
    Bytes tag = {'I', 'D', '3', 4, 0, static_cast<unsigned char>(footer ? 0x10 : 0)};
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<unsigned char>((body >> shift) & 0x7F));
    tag.resize(tag.size() + body, 0);
    if (footer) {
        tag.insert(tag.end(), {'3', 'D', 'I'});
        tag.insert(tag.end(), tag.begin() + 3, tag.begin() + 10);
    }
    return tag;
}

Bytes Repeated(const Bytes& b, size_t times) {
    Bytes all;
    for (size_t i = 0; i < times; ++i) all.insert(all.end(), b.begin(), b.end());
    return all;
}

// `count` frames of `length` bytes behind `header`; unless `alike`, each holds its index in its side
// information, so that no frame starts like the one before it (as in real audio).
Bytes Frames(int count, Bytes header, size_t length, unsigned char fill = 0, bool alike = false) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
        Bytes frame = header;
        frame.resize(length, fill);
        if (!alike) frame[8] = static_cast<unsigned char>(i + 1);
        b.insert(b.end(), frame.begin(), frame.end());
    }
    return b;
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, joint stereo: 417 bytes a frame.
Bytes Mp3Frames(int count) {
    return Frames(count, {0xFF, 0xFB, 0x90, 0x64}, 417);
}

// AAC-LC in ADTS, 44.1 kHz, two channels, no CRC, 200 bytes a frame.
Bytes AdtsFrames(int count) {
    constexpr unsigned kLength = 200;
    return Frames(count,
                  {0xFF, 0xF1, 0x50, static_cast<unsigned char>(0x80 | (kLength >> 11)),
                   static_cast<unsigned char>(kLength >> 3),
                   static_cast<unsigned char>((kLength & 7) << 5 | 0x1F), 0xFC},
                  kLength);
}

TEST(AudioWaveSignature, FindsTheContainerAndWhereItStarts) {
    const Bytes junk = RandomBytes(3000, 3);
    const Bytes zeros(700, 0);
    Bytes rateChange = Mp3Frames(3);
    const Bytes at48k = Frames(3, {0xFF, 0xFB, 0x94, 0x64}, 384);  // same stream fields, 48 kHz
    rateChange.insert(rateChange.end(), at48k.begin(), at48k.end());
    // The Xing/Info frame an encoder puts first says "stereo" where the frames of sound say "joint stereo".
    Bytes infoFrame = {0xFF, 0xFB, 0x90, 0x00};
    infoFrame.resize(417, 0);
    std::memcpy(infoFrame.data() + 36, "Info", 4);
    // MPEG-1 Layer I, 32 kbit/s, 48 kHz, one channel: 32 bytes a frame, 16 of them subband allocations.
    const Bytes layerOneHeader = {0xFF, 0xFF, 0x14, 0xC0};
    const struct {
        const char* name;
        Bytes bytes;
        SoundContainer container;
        size_t start;
    } cases[] = {
        {"WAVE", MakeWav({}, Pcm16({1, 2})), SoundContainer::Wave, 0},
        {"WAVE behind two tags, one with a footer",
         Join({Id3Tag(20, true), Id3Tag(0), MakeWav({}, Pcm16({1}))}), SoundContainer::Wave, 50},
        {"Ogg behind a tag", Join({Id3Tag(100), Text("OggS rest")}), SoundContainer::Ogg, 110},
        // Past the 16 leading tags effects and music skip alike, a tag is no longer taken for one.
        {"WAVE behind 16 tags", Join({Repeated(Id3Tag(0), 16), MakeWav({}, Pcm16({1}))}),
         SoundContainer::Wave, 160},
        {"WAVE behind 17 tags", Join({Repeated(Id3Tag(0), 17), MakeWav({}, Pcm16({1}))}),
         SoundContainer::None, 0},
        {"ISO file starting with free", Join({{0, 0, 0, 8}, Text("free"), {0, 0, 0, 8}, Text("mdat")}),
         SoundContainer::IsoMedia, 0},
        {"a first box larger than the file", Text("For free, any text you like"), SoundContainer::None, 0},
        {"WAVE with a damaged tag", Join({Text("RIFF\x10\0\0\0WAVX"sv), RandomBytes(4000, 4)}),
         SoundContainer::None, 0},
        {"MP3 after junk", Join({junk, Mp3Frames(plat::kSoundFrameRun)}), SoundContainer::MpegAudio, 3000},
        {"ADTS after zero bytes", Join({zeros, AdtsFrames(8)}), SoundContainer::Adts, 700},
        {"ADTS after a tag and zero bytes", Join({Id3Tag(30), zeros, AdtsFrames(8)}), SoundContainer::Adts,
         740},
        {"MP3 after junk, from its info frame", Join({junk, infoFrame, Mp3Frames(plat::kSoundFrameRun)}),
         SoundContainer::MpegAudio, 3000},
        {"a short run after junk", Join({junk, Mp3Frames(plat::kSoundFrameRun - 1)}), SoundContainer::None,
         0},
        {"a two-frame file", Mp3Frames(2), SoundContainer::MpegAudio, 0},
        {"a two-frame file with a trailing tag", Join({Mp3Frames(2), Text("TAG"), Bytes(125, ' ')}),
         SoundContainer::MpegAudio, 0},
        {"a two-frame file behind zero padding", Join({zeros, Mp3Frames(2)}), SoundContainer::MpegAudio, 700},
        {"two frames, then junk", Join({Mp3Frames(2), junk}), SoundContainer::None, 0},
        {"one frame", Mp3Frames(1), SoundContainer::None, 0},
        {"the rate changes within the run", Join({junk, rateChange}), SoundContainer::None, 0},
        {"free-format frames", Join({junk, Frames(20, {0xFF, 0xFB, 0x04, 0x64}, 417)}), SoundContainer::None,
         0},
        {"frames that repeat each other after junk",
         Join({junk, Frames(8, {0xFF, 0xFB, 0x90, 0x64}, 417, 0, true)}), SoundContainer::None, 0},
        {"frames that repeat each other from the first byte",
         Frames(8, {0xFF, 0xFB, 0x90, 0x64}, 417, 0, true), SoundContainer::MpegAudio, 0},
        {"Layer I frames", Join({junk, Frames(8, layerOneHeader, 32)}), SoundContainer::MpegAudio, 3000},
        {"Layer I frames with a forbidden allocation", Join({junk, Frames(8, layerOneHeader, 32, 0xFF)}),
         SoundContainer::None, 0},
        {"a run just inside the junk bound", Join({Bytes(plat::kMaxSoundJunkBytes - 1, 0), AdtsFrames(8)}),
         SoundContainer::Adts, plat::kMaxSoundJunkBytes - 1},
        {"a run past the junk bound", Join({Bytes(plat::kMaxSoundJunkBytes, 0), AdtsFrames(8)}),
         SoundContainer::None, 0},
        {"only a tag", Id3Tag(50), SoundContainer::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::SoundSignature s = plat::FindSoundSignature(c.bytes);
        EXPECT_EQ(s.container, c.container);
        if (c.container != SoundContainer::None) {
            EXPECT_EQ(s.start, c.start);
        }
    }
}

// Bytes that a decoder forcing MPEG audio onto anything without a signature played as full-scale noise: a
// damaged WAVE file, a program, a text. Each is refused whole, with one line that names it.
TEST(AudioWaveSignature, DataThatIsNoSoundIsRefusedWithOneLine) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> quiet(-155, 155);
    std::vector<int16_t> noise(88200);  // two seconds of quiet noise, one channel
    for (auto& v : noise) v = static_cast<int16_t>(quiet(rng));
    Bytes damagedRiff = MakeWav({.channels = 1}, Pcm16(noise));
    damagedRiff[0] = 0;
    Bytes damagedWave = MakeWav({.channels = 1}, Pcm16(noise));
    damagedWave[11] = 'X';
    // The head of this test program: only the first 64 KiB past any tags are searched for frames.
    Bytes program(size_t(1) << 20);
    std::ifstream self("/proc/self/exe", std::ios::binary);
    self.read(reinterpret_cast<char*>(program.data()), static_cast<std::streamsize>(program.size()));
    program.resize(static_cast<size_t>(self.gcount()));
    ASSERT_GT(program.size(), 4096u);
    std::string text;
    while (text.size() < 20000) text += "Stage 3: the boss fires a ring of 24 shots every 90 steps.\n";
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"se/damaged-riff.wav", damagedRiff},
        {"se/program", program},
        {"se/notes.txt", Text(text)},
        {"se/damaged-wave.wav", damagedWave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(c.bytes.data(), c.bytes.size(), c.name);
        const std::vector<std::string>& lines = log.lines;
        EXPECT_TRUE(w.IsEmpty()) << w.Frames() << " frames";
        EXPECT_EQ(lines.size(), 1u);
        for (const std::string& line : lines)
            EXPECT_TRUE(line.starts_with(std::string("audio: ") + c.name + ": not a sound file")) << line;
    }
}

// One second of 440 Hz at half scale, in `kind`.
Bytes Tone440(SoundFileKind kind, int channels, int rate) {
    std::vector<float> s(static_cast<size_t>(rate * channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] =
            static_cast<float>(0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i / channels) / rate));
    return EncodeSoundFile(kind, s, channels, rate);
}

// Sounds that other tools and players read: ID3 tags in front of any container, padding or junk in front of
// ADTS and MP3, and MP4 files whose first box is not ftyp. Each plays its tone and nothing of what is in
// front.
TEST(AudioWaveSignature, SoundsBehindTagsJunkOrOtherFirstBoxesPlayTheirTone) {
    const Bytes ogg = Tone440(SoundFileKind::OggVorbis, 2, 44100);
    const Bytes wav = Tone440(SoundFileKind::WavS16, 1, 22050);
    const Bytes adts = Tone440(SoundFileKind::AacAdts, 2, 44100);
    const Bytes m4a = Tone440(SoundFileKind::AacM4a, 1, 48000);
    const Bytes mp3 = Tone440(SoundFileKind::Mp3, 2, 44100);
    ASSERT_TRUE(!ogg.empty() && !wav.empty() && !adts.empty() && !m4a.empty() && !mp3.empty());
    ASSERT_EQ(std::string(m4a.begin() + 4, m4a.begin() + 8), "ftyp");
    const auto firstBox = [&](const char* type) {
        Bytes b = m4a;  // the ftyp box, renamed: every offset in the file stays true
        std::memcpy(b.data() + 4, type, 4);
        return b;
    };
    // The encoder's first frame holds the Xing/Info header; the next sync starts the frames of sound.
    const Bytes mp3Bare = [&] {
        const std::string_view all(reinterpret_cast<const char*>(mp3.data()), mp3.size());
        size_t at = std::min(all.find("Xing"), all.find("Info"));
        while (at + 1 < mp3.size() && !(mp3[at] == 0xFF && (mp3[at + 1] & 0xE0) == 0xE0)) ++at;
        return Bytes(mp3.begin() + static_cast<std::ptrdiff_t>(std::min(at, mp3.size())), mp3.end());
    }();
    ASSERT_GT(mp3Bare.size(), mp3.size() / 2);
    const struct {
        const char* name;
        Bytes bytes;
        const Bytes& plain;  // the same sound as its encoder wrote it
        plat::Wave::Format format;
    } cases[] = {
        {"Ogg Vorbis behind a tag", Join({Id3Tag(200), ogg}), ogg, plat::Wave::Format::OggVorbis},
        {"WAVE behind a tag", Join({Id3Tag(200), wav}), wav, plat::Wave::Format::Wav},
        {"ADTS behind two tags", Join({Id3Tag(100, true), Id3Tag(50), adts}), adts, plat::Wave::Format::Aac},
        {"ADTS behind a tag and zero bytes", Join({Id3Tag(100), Bytes(1000, 0), adts}), adts,
         plat::Wave::Format::Aac},
        {"ADTS behind zero bytes", Join({Bytes(1000, 0), adts}), adts, plat::Wave::Format::Aac},
        {"M4A starting with free", firstBox("free"), m4a, plat::Wave::Format::Aac},
        {"M4A starting with skip", firstBox("skip"), m4a, plat::Wave::Format::Aac},
        {"M4A starting with wide", firstBox("wide"), m4a, plat::Wave::Format::Aac},
        {"M4A starting with mdat", firstBox("mdat"), m4a, plat::Wave::Format::Aac},
        // Handed over from its info frame, whose encoder delay and padding are trimmed: exactly one second.
        {"MP3 behind junk", Join({RandomBytes(5000, 9), mp3}), mp3, plat::Wave::Format::Mp3},
        {"MP3 without tag or Xing header behind junk", Join({RandomBytes(5000, 10), mp3Bare}), mp3Bare,
         plat::Wave::Format::Mp3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::Wave plain = plat::Wave::FromMemory(c.plain.data(), c.plain.size());
        ASSERT_GE(plain.Frames(), size_t(44100 * 0.9)) << plain.Error();
        ASSERT_NEAR(FitTone(plain, 0).hz, 440.0, 4.4);
        const plat::Wave w = plat::Wave::FromMemory(c.bytes.data(), c.bytes.size(), c.name);
        EXPECT_EQ(w.SourceFormat(), c.format) << w.Error();
        // Exactly the plain file's sound: nothing decoded from what is in front, nothing of the tone lost.
        EXPECT_EQ(w.Frames(), plain.Frames());
        EXPECT_TRUE(std::ranges::equal(w.Samples(), plain.Samples()));
        if (&c.plain == &mp3) {
            EXPECT_EQ(w.Frames(), 44100u);
        }
    }
}

// A seed of the sound fuzz target (fuzz/corpus/sound); empty when missing.
Bytes SoundCorpusFile(const char* name) {
    return testsupport::ReadBytes(
        (std::filesystem::path(TESS_TEST_DATA_DIR) / ".." / "fuzz" / "corpus" / "sound" / name).string());
}

// Bytes as machine code has them: about a third zero, the rest anything.
Bytes CodeLikeBytes(size_t n, std::mt19937& rng) {
    Bytes b(n);
    for (auto& c : b) c = rng() % 3 == 0 ? 0 : static_cast<unsigned char>(rng());
    return b;
}

// `count` frames of `length` bytes behind `header`, their bodies code-like; a Layer I frame's allocations are
// kept off the forbidden 15, so that the frame headers make a run.
Bytes CodeFrames(int count, Bytes header, size_t length, std::mt19937& rng) {
    const bool layerOne = header[0] == 0xFF && (header[1] & 0x06) == 0x06;
    Bytes b;
    for (int i = 0; i < count; ++i) {
        Bytes frame = Join({header, CodeLikeBytes(length - header.size(), rng)});
        for (size_t at = 4; layerOne && at < 20; ++at) {
            if ((frame[at] & 0xF0) == 0xF0) frame[at] &= 0x7F;
            if ((frame[at] & 0x0F) == 0x0F) frame[at] &= 0xF7;
        }
        b.insert(b.end(), frame.begin(), frame.end());
    }
    return b;
}

// Two frames' worth of a linker's table of 8-byte entries (ld.gold holds one): "ff", a rising 16-bit address,
// "04 00", a rising 16-bit offset, "f9". Addresses f4 b9 and f4 cb make MPEG-2 Layer II headers with the CRC
// bit set, 112 and 128 kbit/s at 16 kHz (1008 and 1152 bytes), whose allocations fit their frames.
Bytes LinkerTableFrames() {
    Bytes b;
    for (const auto& [address, offset, length] :
         {std::array{0xB9F4u, 0x0E88u, 1008u}, std::array{0xCBF4u, 0x5278u, 1152u}})
        for (unsigned k = 0; k < length / 8; ++k) {
            const unsigned a = address + 0x14 * k, o = offset + 0x20 * k;
            const Bytes entry = {
                0xFF, static_cast<unsigned char>(a & 0xFF), static_cast<unsigned char>(a >> 8), 0x04,
                0x00, static_cast<unsigned char>(o & 0xFF), static_cast<unsigned char>(o >> 8), 0xF9};
            b.insert(b.end(), entry.begin(), entry.end());
        }
    return b;
}

// Two shapes of program bytes that held frame headers enough to pass for sound: a few hundred bytes behind
// zero bytes (2 to 4 frames filling them to their end), and a program cut short, whose first run of frames is
// followed by false frames FFmpeg finds damaged. Frames of sound hold what an encoder writes past their
// headers; these do not, and each is refused whole with one line.
TEST(AudioWaveSignature, ProgramBytesWithFrameHeadersAreNoSound) {
    std::mt19937 rng(7);
    const Bytes zeros(4096, 0);
    const Bytes layerOne = {0xFF, 0xFF, 0x84, 0xC0};    // MPEG-1 Layer I, 256 kbit/s, 48 kHz: 256 bytes
    const Bytes layerTwo = {0xFF, 0xE5, 0x14, 0xFD};    // MPEG-2.5 Layer II, 8 kbit/s, 12 kHz: 96 bytes
    const Bytes layerThree = {0xFF, 0xFB, 0x90, 0x64};  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 417 bytes
    const Bytes adts = {0xFF, 0xF1, 0x50, 0x80, 200 >> 3, (200 & 7) << 5 | 0x1F, 0xFC};  // 200 bytes
    Bytes cutProgram = Join({CodeLikeBytes(3000, rng), CodeFrames(6, layerOne, 256, rng)});
    Bytes rest = CodeLikeBytes(8800, rng);
    for (size_t at = 0; at + 4 <= rest.size(); at += 700) {
        // False frame headers of other rates and layouts, as code holds them.
        const unsigned char rate[] = {0x14, 0x24, 0x84, 0x98, 0x58};
        const unsigned char mode[] = {0xC0, 0x00, 0x40};
        const Bytes header = {0xFF, 0xFF, rate[rng() % 5], mode[rng() % 3]};
        std::copy(header.begin(), header.end(), rest.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // A table of pointers, mostly zero bytes, makes Layer I frames whose few bits fit.
    Bytes pointerTable;
    for (int i = 0; i < 6; ++i) {
        Bytes frame = {0xFF, 0xFF, 0x70, 0xC0};  // MPEG-1 Layer I, 224 kbit/s, 44.1 kHz: 240 bytes
        while (frame.size() < 240) {
            const Bytes entry = {
                static_cast<unsigned char>((rng() % 5) << 4 | rng() % 5), 0, 0x5B, 0, 0, 0, 0, 0};
            frame.insert(frame.end(), entry.begin(), entry.end());
        }
        frame.resize(240);
        pointerTable.insert(pointerTable.end(), frame.begin(), frame.end());
    }
    pointerTable = Join({CodeLikeBytes(3000, rng), pointerTable, rest});
    cutProgram = Join({cutProgram, rest});
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"se/zeros-and-2-layer-1-frames", Join({zeros, CodeFrames(2, layerOne, 256, rng)})},
        {"se/zeros-and-4-layer-1-frames", Join({zeros, CodeFrames(4, layerOne, 256, rng)})},
        {"se/zeros-and-3-layer-2-frames", Join({zeros, CodeFrames(3, layerTwo, 96, rng)})},
        {"se/zeros-and-2-layer-3-frames", Join({zeros, CodeFrames(2, layerThree, 417, rng)})},
        {"se/zeros-and-3-adts-frames", Join({zeros, CodeFrames(3, adts, 200, rng)})},
        // Their CRCs do not match the bits they guard.
        {"se/zeros-and-a-linker-table", Join({zeros, LinkerTableFrames()})},
        {"se/cut-program", cutProgram},
        {"se/cut-program-at-a-pointer-table", pointerTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(c.bytes.data(), c.bytes.size(), c.name);
        EXPECT_TRUE(w.IsEmpty()) << w.Frames() << " frames";
        EXPECT_EQ(log.lines.size(), 1u);
        for (const std::string& line : log.lines)
            EXPECT_TRUE(line.starts_with(std::string("audio: ") + c.name + ": not a sound file")) << line;
    }
}

// Real short effects of a few frames, as encoders write them (with and without an info frame, with a CRC,
// Layer II, ADTS with the encoder's fill element first), play whole, also behind zero bytes.
TEST(AudioWaveSignature, ShortRealEffectsStillPlay) {
    constexpr const char* kBare = "write_xing=0:id3v2_version=0";
    constexpr const char* kNoTag = "id3v2_version=0";  // zero bytes in front of a tag would make it junk
    const struct {
        const char* name;
        Bytes bytes;
        double seconds;
    } cases[] = {
        {"lame, 10 ms", platformtest::EncodeToneFile({"libmp3lame", "mp3", 2, 44100, 0.01, 440, kNoTag}),
         0.01},
        {"lame, 50 ms, mono",
         platformtest::EncodeToneFile({"libmp3lame", "mp3", 1, 44100, 0.05, 440, kNoTag}), 0.05},
        {"lame, 20 ms at 22.05 kHz",
         platformtest::EncodeToneFile({"libmp3lame", "mp3", 1, 22050, 0.02, 440, kNoTag}), 0.02},
        {"lame, 100 ms at 8 kHz",
         platformtest::EncodeToneFile({"libmp3lame", "mp3", 2, 8000, 0.1, 440, kNoTag}), 0.1},
        {"lame without info frame, 10 ms",
         platformtest::EncodeToneFile({"libmp3lame", "mp3", 2, 44100, 0.01, 440, kBare}), 0.01},
        {"lame without info frame, 50 ms at 24 kHz",
         platformtest::EncodeToneFile({"libmp3lame", "mp3", 1, 24000, 0.05, 440, kBare}), 0.05},
        {"shine, 50 ms", platformtest::EncodeToneFile({"libshine", "mp3", 1, 44100, 0.05, 440, kBare}), 0.05},
        {"Layer II, 100 ms", platformtest::EncodeToneFile({"mp2", "mp2", 2, 44100, 0.1, 440, kNoTag}), 0.1},
        {"ADTS, 10 ms", platformtest::EncodeToneFile({"aac", "adts", 2, 44100, 0.01}), 0.01},
        {"ADTS, 50 ms, mono at 22.05 kHz", platformtest::EncodeToneFile({"aac", "adts", 1, 22050, 0.05}),
         0.05},
        {"lame -p (CRC), 20 ms at 22.05 kHz", SoundCorpusFile("lame-crc-20ms-22k-stereo.mp3"), 0.02},
        {"lame -p -t (CRC, no tag), 50 ms", SoundCorpusFile("lame-crc-notag-50ms-44k-mono.mp3"), 0.05},
        // At 44.1 kHz, 10-20 ms of lame with a CRC is two audio frames: the fewest the short-file rule takes.
        {"lame -p (CRC), 10 ms", SoundCorpusFile("lame-crc-10ms-44k-stereo.mp3"), 0.01},
        {"lame -p -t (CRC, no tag), 20 ms, mono", SoundCorpusFile("lame-crc-notag-20ms-44k-mono.mp3"), 0.02},
        {"lame -p (CRC) with an ID3v1 tag, 10 ms, mono", SoundCorpusFile("lame-crc-id3v1-10ms-44k-mono.mp3"),
         0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 100u);
        const Bytes padded = Join({Bytes(4096, 0), c.bytes});
        const plat::Wave plain = plat::Wave::FromMemory(c.bytes.data(), c.bytes.size());
        ASSERT_FALSE(plain.IsEmpty()) << plain.Error();
        EXPECT_GE(static_cast<double>(plain.Frames()), c.seconds * 44100 * 0.95);
        const testsupport::LogCapture log;
        const plat::Wave behindZeros = plat::Wave::FromMemory(padded.data(), padded.size(), "se/short");
        EXPECT_EQ(behindZeros.Frames(), plain.Frames()) << behindZeros.Error();
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

}  // namespace wave_signature_test
