// Encodes float samples as an Ogg Vorbis file with libvorbisenc. Shared by the
// asset generator and the audio tests' fixtures, the only users of the encoder
// (the game itself only decodes). Header-only so neither needs another library
// target.
#pragma once
#include <vorbis/vorbisenc.h>

#include <string>
#include <vector>

// `interleaved` holds frames of `channels` samples in -1..1; `quality` is the
// VBR quality (-0.1 to 1). The stream gets the fixed `serial`, so the same
// samples always give the same bytes, and its last page carries the exact
// frame count, so decoders report the exact length. Empty when the encoder
// rejects the channel count, rate or quality.
inline std::string encode_ogg_vorbis(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                     int serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (channels <= 0 || vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    std::string out;
    ogg_page page;
    auto take = [&] {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &page)) take();

    // Every frame at once, then the end of the stream.
    int frames = int(interleaved.size() / size_t(channels));
    if (frames > 0) {
        float** buffer = vorbis_analysis_buffer(&vd, frames);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[size_t(i) * size_t(channels) + size_t(c)];
        vorbis_analysis_wrote(&vd, frames);
    }
    vorbis_analysis_wrote(&vd, 0);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&vd, &packet)) {
            ogg_stream_packetin(&os, &packet);
            while (ogg_stream_pageout(&os, &page)) take();
        }
    }
    while (ogg_stream_flush(&os, &page)) take();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
