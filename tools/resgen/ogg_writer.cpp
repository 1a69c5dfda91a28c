// Ogg Vorbis output with libvorbis: variable bit rate at a chosen quality, one
// logical stream whose serial number the caller fixes, so the bytes never change.
#include <vorbis/vorbisenc.h>

#include <cstdio>

#include "resgen.h"

// Encodes a whole buffer of float samples into a file in one pass. Ogg_write feeds the encoder in
// chunks, drains the finished blocks and packets after each chunk and puts the packets into the
// stream state; writePages moves completed pages from there to the file. The three header packets
// have to enter the stream before any audio, and an empty write has to close the input so that the
// encoder gives up its last packets.
static bool writePages(FILE* f, ogg_stream_state* os, bool flush)
{
    ogg_page page;
    // Flushing forces out even a part-filled page, while pageout waits until enough data has
    // gathered. Both return 0 when no page is ready.
    while (flush ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page)) {
        if (fwrite(page.header, 1, (size_t)page.header_len, f) != (size_t)page.header_len) return false;
        if (fwrite(page.body, 1, (size_t)page.body_len, f) != (size_t)page.body_len) return false;
    }
    return true;
}

bool Ogg_write(const std::string& path, const std::vector<float>& samples, int channels, int rate, float quality,
               int serial)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "stonewick-resgen: cannot write %s\n", path.c_str());
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality)) {
        fprintf(stderr, "stonewick-resgen: vorbis encoder refused the settings for %s\n", path.c_str());
        vorbis_info_clear(&vi);
        fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "stonewick-resgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushed here so that audio starts on a fresh page, as Vorbis in Ogg requires.
    bool ok = writePages(f, &os, true);

    long frames = (long)(samples.size() / (size_t)channels);
    const long chunk = 4096;
    for (long pos = 0; ok;) {
        // 10000 frames go in as 4096, 4096 and 1808; the fourth pass has n = 0 and ends the
        // stream.
        long n = frames - pos < chunk ? frames - pos : chunk;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, (int)n);
            for (long i = 0; i < n; i++)
                for (int c = 0; c < channels; c++) buf[c][i] = samples[(size_t)(pos + i) * channels + c];
        }
        vorbis_analysis_wrote(&vd, (int)(n > 0 ? n : 0));  // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                ok = ok && writePages(f, &os, false);
            }
        }
        if (n <= 0) break;
        pos += n;
    }
    ok = ok && writePages(f, &os, true);

    // Released in reverse order of setup, since the encoder state refers to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    if (fclose(f) != 0) ok = false;
    if (!ok) fprintf(stderr, "stonewick-resgen: failed writing %s\n", path.c_str());
    return ok;
}
