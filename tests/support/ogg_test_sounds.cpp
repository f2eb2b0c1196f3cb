#include "ogg_test_sounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../tools/assetgen/ogg_vorbis_encode.h"

std::string encode_ogg(int channels, int rate, long frames, const std::function<float(long, int)>& sample) {
    std::vector<float> interleaved;
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) interleaved.push_back(sample(i, c));
    // A low quality and a fixed serial: small files, the same bytes every run.
    std::string ogg = encode_ogg_vorbis(interleaved, channels, rate, 0.1f, 1234);
    if (ogg.empty()) ADD_FAILURE() << "vorbisenc rejected " << channels << " ch at " << rate;
    return ogg;
}
