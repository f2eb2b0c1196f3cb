// Ogg Vorbis files made at test time, for tests that load, decode or play
// sounds of a known length and shape. The bytes come from the asset
// generator's encoder; this header keeps the generator's code out of the tests.
#pragma once
#include <functional>
#include <string>

// Encodes `frames` frames of `channels` channels at `rate`; sample(frame,
// channel) gives each value in -1..1. Decoders report the exact frame count.
// Empty, and a failure of the running test, when the encoder refuses the
// channel count or rate.
std::string encode_ogg(int channels, int rate, long frames, const std::function<float(long, int)>& sample);
