/*
 * Encodes a synthesized stereo tune to Ogg Vorbis in memory. It sets up a VBR encoder, writes the
 * loop points as comment tags and emits the three header packets on pages of their own. It then
 * feeds samples from TuneSample in chunks and drains each finished block into packets and pages. A
 * zero-length write marks the end of input, and a final flush catches any pages still held back.
 * Every sample depends only on its index and the tune, so the same tune always gives the same
 * bytes. It returns an empty vector only when encoder setup fails.
 */
#include "sample_ogg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The encoder is set up with this rate, and TuneSample uses it for note length and time.
constexpr long kRate = 22050;
constexpr int kChannels = 2;

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// One sample of the tune: eight notes per second from a fixed scale, with a soft attack and decay.
float TuneSample(const SampleTune& tune, long i, int channel) {
    // The table repeats every eight notes, through note % 8.
    static const double kScale[8] = {1.0, 1.125, 1.25, 1.5, 1.6667, 1.5, 1.25, 1.125};
    // 22050 / 8 = 2756 samples per note; t restarts at 0 at each note.
    const long noteLength = kRate / 8;
    const long note = i / noteLength;
    const double t = double(i % noteLength) / kRate;
    // The second channel plays 1.003 times the pitch, so the two channels differ slightly.
    const double hz = tune.RootHz * kScale[note % 8] * (channel == 0 ? 1.0 : 1.003);
    // The attack reaches full level after 5 ms (t * 200 = 1), then decays, to exp(-0.75), about
    // 0.47, by the end of a note; the peak amplitude is 0.3.
    const double envelope = std::min(1.0, t * 200.0) * std::exp(-t * 6.0);
    return static_cast<float>(0.3 * envelope * std::sin(2.0 * M_PI * hz * t));
}

}  // namespace

std::vector<uint8_t> MakeSampleOgg(const SampleTune& tune) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality 0.3; on failure only info was set up, so only info is cleared.
    if (vorbis_encode_init_vbr(&info, kChannels, kRate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Tessaroon sample tune");
    // LOOPSTART is always written, and LOOPLENGTH only when positive.
    vorbis_comment_add_tag(&comment, "LOOPSTART", std::to_string(tune.LoopStart).c_str());
    if (tune.LoopLength > 0)
        vorbis_comment_add_tag(&comment, "LOOPLENGTH", std::to_string(tune.LoopLength).c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7E55A400);  // a fixed serial keeps the file deterministic

    ogg_packet header, headerComment, headerCode;
    // The three header packets must enter the stream before any audio; flushing puts them on pages
    // ahead of it.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // Two seconds gives 44100 samples; Seconds of 0 or less makes the first n non-positive, so
    // only the end of stream is sent.
    const long total = kRate * tune.Seconds;
    const long chunk = 1024;
    bool ended = false;
    for (long at = 0; !ended;) {
        // Chunks are at most 1024 samples; for 44100 samples the last is 44100 - 43 * 1024 = 68.
        const long n = std::min(chunk, total - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < kChannels; ++c) buffer[c][i] = TuneSample(tune, at + i, c);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        } else {
            // A zero-length write tells the encoder that input has ended, so it emits its last
            // blocks and the end-of-stream packet.
            vorbis_analysis_wrote(&dsp, 0);
        }
        // Every block ready so far is analysed and turned into packets, and each full page is
        // appended.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    // The loop stops once the end-of-stream page has been written.
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // If the end-of-stream page is still held back after the final write, flushing forces it
        // out.
        if (n <= 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
            ended = true;
        }
    }

    // The states are cleared in reverse order of their setup.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
