// Mixing cost: 64 playing voices at mixed sample rates (so most resample),
// each with its own stereo matrix, for one second of 48 kHz stereo output,
// pulled in device-sized blocks of 1024 frames. Target: under 10 ms.
// The first case streams half-second buffers (every source frame is new
// memory); the second keeps four 2048-frame buffers per voice going round,
// as sound instances do, re-queueing them between blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound_voice.h"

// Plays 64 voices through an engine in manual mode, where the benchmark itself pulls each block
// with mix_audio_frames. Both cases create the engine first, give the voices their matrices and
// start them, then keep four buffers queued per voice while pulling 48,000 frames per iteration.
// The sample vectors outlive the engine, so the raw pointers handed to the voices stay valid until
// it is destroyed. Topping up is untimed in the first case and part of the measured time in the
// second.
static void BM_MixSixtyFourVoicesForOneSecond(benchmark::State& state) {
    AudioEngineOptions options;
    options.manual_mode = true;
    options.manual_sample_rate = 48000;
    options.manual_channels = 2;
    create_audio_engine(0.75f, options);

    const int rates[] = {22050, 44100, 48000, 32000, 11025, 24000, 16000, 96000};
    std::vector<std::vector<float>> tones;
    std::vector<VoiceId> voices;
    for (int i = 0; i < 64; ++i) {
        int rate = rates[i % 8];
        // The size counts floats, two per frame: 22050 Hz gives 22050 floats, or 11025 frames. At
        // 11025 Hz the count is odd, so 5512 whole frames are filled and submitted.
        std::vector<float> tone(2 * size_t(rate) / 2);  // half a second
        for (size_t f = 0; f < tone.size() / 2; ++f)
            tone[2 * f] = tone[2 * f + 1] = 0.1f * float(std::sin(0.05 * double(f) * (i + 1)));
        tones.push_back(std::move(tone));
        VoiceId v = create_voice(rate, nullptr, nullptr);
        float m[4];
        // Pans run evenly from -0.8 for voice 0 to 0.8 for voice 63.
        pan_matrix(-0.8f + 1.6f * float(i) / 63.0f, 2, m);
        voice_set_output_matrix(v, 2, m);
        voice_set_volume(v, 0.5f);
        voice_start(v);
        voices.push_back(v);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 64; ++i) {
            VoiceState vs;
            voice_get_state(voices[i], vs);
            // Four half-second buffers hold two seconds, twice what an iteration plays, so no
            // voice runs dry while the timer is on.
            for (uint32_t q = vs.buffers_queued; q < 4; ++q)
                voice_submit_buffer(voices[i], tones[i].data(), uint32_t(tones[i].size() / 2), nullptr, false);
        }
        state.ResumeTiming();
        // 48,000 is not a multiple of 1024: 46 full blocks make 47,104 frames and the 47th asks
        // for the remaining 896.
        for (uint32_t done = 0; done < 48000; done += 1024) {
            mix_audio_frames(out.data(), std::min<uint32_t>(1024, 48000 - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    destroy_audio_engine();
}
BENCHMARK(BM_MixSixtyFourVoicesForOneSecond)->Unit(benchmark::kMillisecond);

static void BM_MixSixtyFourVoicesWithChunkBuffers(benchmark::State& state) {
    AudioEngineOptions options;
    options.manual_mode = true;
    create_audio_engine(0.75f, options);
    const int rates[] = {22050, 44100, 48000, 32000, 11025, 24000, 16000, 96000};
    const uint32_t chunk = 2048;
    // Voice i owns the four buffers from i * 4 on, so voice 5 uses 20 to 23.
    std::vector<std::vector<float>> buffers(64 * 4, std::vector<float>(2 * chunk));
    for (size_t b = 0; b < buffers.size(); ++b)
        for (uint32_t f = 0; f < chunk; ++f)
            buffers[b][2 * f] = buffers[b][2 * f + 1] = 0.1f * float(std::sin(0.03 * double(f) * double(b % 7 + 1)));
    std::vector<VoiceId> voices;
    std::vector<uint32_t> next(64, 0);
    for (int i = 0; i < 64; ++i) {
        VoiceId v = create_voice(rates[i % 8], nullptr, nullptr);
        float m[4];
        pan_matrix(-0.8f + 1.6f * float(i) / 63.0f, 2, m);
        voice_set_output_matrix(v, 2, m);
        voice_start(v);
        voices.push_back(v);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        for (uint32_t done = 0; done < 48000; done += 1024) {
            for (int i = 0; i < 64; ++i) {
                VoiceState vs;
                voice_get_state(voices[i], vs);
                // At 48 kHz output a 96 kHz voice uses up a whole 2048-frame buffer per block, so
                // the queue has to be refilled before each one.
                for (uint32_t q = vs.buffers_queued; q < 4; ++q) {
                    voice_submit_buffer(voices[i], buffers[size_t(i) * 4 + next[i]].data(), chunk, nullptr, false);
                    // Going round in order makes next[i] the oldest of the voice's buffers. With
                    // at most four queued, it has left the queue before it is submitted again.
                    next[i] = (next[i] + 1) % 4;
                }
            }
            mix_audio_frames(out.data(), std::min<uint32_t>(1024, 48000 - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    destroy_audio_engine();
}
BENCHMARK(BM_MixSixtyFourVoicesWithChunkBuffers)->Unit(benchmark::kMillisecond);
