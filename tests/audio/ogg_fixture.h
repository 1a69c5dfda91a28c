// Small Ogg Vorbis files made by the tests themselves: synthesized samples
// encoded with libvorbisenc, optionally repeated as a chain of links (a long
// file for the price of one short encode).
#pragma once
#include <vorbis/vorbisenc.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

struct OggPacketCopy {
    std::vector<unsigned char> data;
    ogg_int64_t granulepos;
    ogg_int64_t packetno;
    long eos;
};

// Encodes interleaved samples in [-1, 1] and writes them `links` times, each
// link a complete stream with its own serial number (from `serial` up). False
// on any failure.
inline bool OggFixture_write(const std::string& path, const std::vector<float>& samples, int channels, int rate,
                             int links = 1, int serial = 1000)
{
#if defined(__SANITIZE_ADDRESS__)
    // The encoder keeps a setup table it never frees for more than two
    // channels; that is the encoder's, not the game's.
    __lsan_disable();
    struct Enable {
        ~Enable() { __lsan_enable(); }
    } enableAgain;
#endif
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);

    std::vector<OggPacketCopy> packets;
    auto keep = [&](const ogg_packet& p) {
        packets.push_back({std::vector<unsigned char>(p.packet, p.packet + p.bytes), p.granulepos, p.packetno, p.e_o_s});
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    keep(header);
    keep(comments);
    keep(codebooks);
    size_t frames = samples.size() / (size_t)channels;
    const size_t chunk = 4096;
    for (size_t pos = 0;;) {
        size_t n = frames - pos < chunk ? frames - pos : chunk;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, (int)n);
            for (size_t i = 0; i < n; i++)
                for (int c = 0; c < channels; c++) buf[c][i] = samples[(pos + i) * (size_t)channels + (size_t)c];
        }
        vorbis_analysis_wrote(&vd, (int)n);
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) keep(op);
        }
        if (n == 0) break;
        pos += n;
    }
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (int link = 0; link < links && ok; link++) {
        ogg_stream_state os;
        ogg_stream_init(&os, serial + link);
        for (size_t i = 0; i < packets.size() && ok; i++) {
            ogg_packet p{};
            p.packet = packets[i].data.data();
            p.bytes = (long)packets[i].data.size();
            p.b_o_s = i == 0;
            p.e_o_s = packets[i].eos;
            p.granulepos = packets[i].granulepos;
            p.packetno = packets[i].packetno;
            ogg_stream_packetin(&os, &p);
            ogg_page page;
            // The three headers end on a page of their own, as decoders expect.
            bool flush = i == 2 || i + 1 == packets.size();
            while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
                ok = ok && fwrite(page.header, 1, (size_t)page.header_len, f) == (size_t)page.header_len;
                ok = ok && fwrite(page.body, 1, (size_t)page.body_len, f) == (size_t)page.body_len;
            }
        }
        ogg_stream_clear(&os);
    }
    if (fclose(f) != 0) ok = false;
    return ok;
}

// A sine tone per channel, amplitude amps[c], interleaved.
inline std::vector<float> OggFixture_tone(size_t frames, int rate, double hz, const std::vector<float>& amps)
{
    std::vector<float> out(frames * amps.size());
    for (size_t i = 0; i < frames; i++)
        for (size_t c = 0; c < amps.size(); c++)
            out[i * amps.size() + c] = amps[c] * (float)std::sin(2.0 * M_PI * hz * (double)i / rate);
    return out;
}
