/*
 * Builds and takes apart Ogg Vorbis data for tests. EncodeOggVorbis runs libvorbisenc over
 * interleaved floats: it puts the three header packets on pages of their own, then feeds audio in
 * chunks of up to 1,024 frames. EncodeSineOgg feeds it the tone that SineSamples makes. OggPackets
 * goes the other way and collects each packet's bytes through libogg. OggPage and OggCaptureBait
 * write raw page bytes by hand, with no stream state, so tests can shape pages an encoder would
 * not.
 */
#include "support/ogg_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace testsupport {

namespace {

void Append(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<unsigned char> EncodeOggVorbis(std::span<const float> interleaved,
                                           const OggEncodeOptions& options) {
    const int ch = options.channels;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, ch, options.rate, options.quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    }
    // The comments as libvorbis reads them, over the options' own strings: vorbis_comment_add grows its
    // arrays by one at every comment (a reallocation, which a sanitizer's allocator always copies), so tens
    // of thousands of comments cost the square of their count.
    std::vector<char*> texts;
    std::vector<int> lengths;
    for (const std::string& c : options.comments) {
        texts.push_back(const_cast<char*>(c.c_str()));
        lengths.push_back(static_cast<int>(c.size()));
    }
    // The vector keeps a null after the last pointer. vc is never passed to vorbis_comment_clear,
    // since its arrays belong to these vectors and not to libvorbis.
    texts.push_back(nullptr);
    vorbis_comment vc{};
    vc.user_comments = texts.data();
    vc.comment_lengths = lengths.data();
    vc.comments = static_cast<int>(options.comments.size());

    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, options.serial);

    std::vector<unsigned char> out;
    ogg_packet header, headerComm, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComm);
    ogg_stream_packetin(&os, &headerCode);
    // Flushing rather than paging out forces the header pages out now, so the first audio packet
    // starts a page of its own.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

    // Only whole frames are encoded, so a trailing partial frame is dropped. 2,500 frames go in as
    // 1,024, 1,024 and 452, then one pass with n of 0.
    const size_t frames = interleaved.size() / static_cast<size_t>(ch);
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, frames - at);
        if (n == 0) {
            // Writing zero frames tells libvorbis the input has ended, so it releases its last
            // blocks and ends the stream. An empty input takes this branch on the first pass.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // Frame at + i, channel c, sits at (at + i) * ch + c of the input and goes to row c of
            // libvorbis's per-channel buffer.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) buffer[c][i] = interleaved[(at + i) * ch + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        // Each ready block is analysed and passed through the bitrate manager, and every packet
        // released goes into the stream. Pages leave as they fill, and the page flagged end of
        // stream stops the outer loop.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Once input has ended, whatever is still buffered is flushed. eos is then set regardless,
        // so the loop ends even if no page carried the flag.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page) != 0) {
                Append(out, page);
                if (ogg_page_eos(&page)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<float> SineSamples(size_t frames, int channels, long rate, double frequency, double amplitude) {
    std::vector<float> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        // v = amplitude * sin(2π · frequency · i / rate). At 44,100 Hz a 441 Hz tone repeats every
        // 100 frames and peaks at frame 25.
        const float v =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency *
                                                    static_cast<double>(i) / static_cast<double>(rate)));
        for (int c = 0; c < channels; ++c) s[i * channels + c] = v;
    }
    return s;
}

std::vector<unsigned char> EncodeSineOgg(size_t frames, double frequency, const OggEncodeOptions& options) {
    const auto samples = SineSamples(frames, options.channels, options.rate, frequency);
    return EncodeOggVorbis(samples, options);
}

std::vector<std::vector<unsigned char>> OggPackets(std::span<const unsigned char> ogg) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    std::copy(ogg.begin(), ogg.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0);
    std::vector<std::vector<unsigned char>> packets;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // A page that begins a stream rebinds the stream state to its serial and resets it, so
        // each link of a chained file is read in turn.
        if (ogg_page_bos(&page) != 0) ogg_stream_reset_serialno(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        // Packets are copied out because their bytes live in the stream state, which
        // ogg_stream_clear frees below.
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.emplace_back(packet.packet, packet.packet + packet.bytes);
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

std::vector<unsigned char> OggPage(uint32_t serial, uint32_t sequence, uint8_t flags, int64_t granule,
                                   const std::vector<std::vector<unsigned char>>& packets, bool lastEnds,
                                   std::vector<unsigned char>* carried) {
    std::vector<unsigned char> lacing, body;
    for (size_t i = 0; i < packets.size(); ++i) {
        std::vector<unsigned char> part = packets[i];
        const bool ends = lastEnds || i + 1 < packets.size();
        if (!ends) {
            *carried = std::vector<unsigned char>(part.begin() + 255, part.end());
            part.resize(255);
        }
        // Each full 255 bytes adds a lacing value of 255, and a packet that ends adds its
        // remainder: 600 bytes give 255, 255, 90, and 510 bytes give 255, 255, 0. A cut packet
        // gets only 255, so readers know it goes on.
        for (size_t n = part.size(); n >= 255; n -= 255) lacing.push_back(255);
        if (ends) lacing.push_back(static_cast<unsigned char>(part.size() % 255));
        body.insert(body.end(), part.begin(), part.end());
    }
    // These are the capture pattern, version 0 and the flags. resize zero-fills the rest of the 27
    // bytes, including the checksum field at bytes 22 to 25, which must be zero while the CRC is
    // computed.
    std::vector<unsigned char> out = {'O', 'g', 'g', 'S', 0, flags};
    out.resize(27);
    auto put = [&](size_t at, uint64_t value, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(6, static_cast<uint64_t>(granule), 8);
    put(14, serial, 4);
    put(18, sequence, 4);
    out[26] = static_cast<unsigned char>(lacing.size());
    out.insert(out.end(), lacing.begin(), lacing.end());
    const size_t header = out.size();
    out.insert(out.end(), body.begin(), body.end());
    ogg_page page{out.data(), static_cast<long>(header), out.data() + header, static_cast<long>(body.size())};
    // Computes the CRC over header and body and stores it in out, which page points into.
    ogg_page_checksum_set(&page);
    return out;
}

std::vector<unsigned char> OggCaptureBait(size_t bytes) {
    static constexpr unsigned char kUnit[] = {'O', 'g', 'g', 'S', 0xff, 0xff, 0xff};
    std::vector<unsigned char> out(bytes);
    // Byte i is byte i % 7 of the unit, so 10 bytes give the unit and then 'O', 'g', 'g'.
    for (size_t i = 0; i < bytes; ++i) out[i] = kUnit[i % sizeof kUnit];
    return out;
}

}  // namespace testsupport
