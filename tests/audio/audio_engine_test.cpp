/*
 * Checks the mixer's voices: queue order, end callbacks, gain, resampling and the life of a voice
 * id. The engine runs in manual mode, so the tests pull the sound themselves and can state results
 * to the exact frame. A test creates a voice, submits interleaved stereo buffers, starts the voice
 * and mixes, then compares the output, the voice's state and the logged callbacks. The last test
 * moves the mixing to a second thread to race it against voice destruction.
 */
#include "audio/audio_engine.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "audio_test_util.h"

namespace {

struct CallbackLog {
    std::vector<void*> contexts;
};

// The user pointer comes from create_voice and the context from voice_submit_buffer, so the log
// shows which buffers ended and in what order.
void record_end(void* user, void* context) { static_cast<CallbackLog*>(user)->contexts.push_back(context); }

// Lengths are in frames, not floats: 100 frames make 200 interleaved values.
std::vector<float> constant_stereo(uint32_t frames, float left, float right) {
    std::vector<float> s(2 * size_t(frames));
    for (uint32_t i = 0; i < frames; ++i) {
        s[2 * i] = left;
        s[2 * i + 1] = right;
    }
    return s;
}

// The output is sized from the engine's channel count, so a mono engine yields one float per
// frame. Each call also moves started voices forward, which is why some tests call it and drop the
// result.
std::vector<float> mix(uint32_t frames) {
    std::vector<float> out(size_t(frames) * size_t(audio_output_channels()));
    EXPECT_TRUE(mix_audio_frames(out.data(), frames));
    return out;
}

class MixerTest : public AudioTest {};

TEST_F(MixerTest, BuffersPlayInOrderWithOneCallbackEachAndStopKeepsTheQueue) {
    manual_engine();
    CallbackLog log;
    VoiceId v = create_voice(48000, record_end, &log);
    ASSERT_NE(v, 0u);
    auto a = constant_stereo(100, 0.1f, -0.1f);
    auto b = constant_stereo(50, 0.2f, -0.2f);
    auto c = constant_stereo(30, 0.3f, -0.3f);
    // Never given values: only the three distinct addresses matter, as tags for the buffers.
    int ctx[3];
    ASSERT_TRUE(voice_submit_buffer(v, a.data(), 100, &ctx[0], false));
    ASSERT_TRUE(voice_submit_buffer(v, b.data(), 50, &ctx[1], false));
    ASSERT_TRUE(voice_submit_buffer(v, c.data(), 30, &ctx[2], true));

    // Created stopped: nothing plays, nothing advances.
    auto silent = mix(40);
    for (float s : silent) EXPECT_EQ(s, 0.0f);

    ASSERT_TRUE(voice_start(v));
    // 120 frames use up a (100) and reach 20 frames into b. So one callback has come, and the
    // half-played b still counts as queued beside c.
    auto first = mix(120);
    VoiceState st;
    ASSERT_TRUE(voice_get_state(v, st));
    EXPECT_EQ(st.buffers_queued, 2u);
    EXPECT_EQ(st.samples_played, 120u);
    ASSERT_EQ(log.contexts, std::vector<void*>{&ctx[0]});

    ASSERT_TRUE(voice_stop(v));
    // A stopped voice gives silence and holds its place; the 20 frames already taken from b must
    // not be played again or skipped after the restart.
    auto stopped = mix(64);
    for (float s : stopped) EXPECT_EQ(s, 0.0f);
    ASSERT_TRUE(voice_get_state(v, st));
    EXPECT_EQ(st.buffers_queued, 2u);
    EXPECT_EQ(st.samples_played, 120u);

    ASSERT_TRUE(voice_start(v));
    auto rest = mix(100);
    // The silent and stopped mixes are left out, so index f counts frames mixed while the voice
    // ran: 120 + 100 = 220, of which 180 carry sound.
    first.insert(first.end(), rest.begin(), rest.end());
    // 100 frames of a, 50 of b, 30 of c, then silence: in order, none lost.
    for (size_t f = 0; f < 220; ++f) {
        float want = f < 100 ? 0.1f : f < 150 ? 0.2f : f < 180 ? 0.3f : 0.0f;
        ASSERT_FLOAT_EQ(first[2 * f], want) << "frame " << f;
        ASSERT_FLOAT_EQ(first[2 * f + 1], -want) << "frame " << f;
    }
    EXPECT_EQ(log.contexts, (std::vector<void*>{&ctx[0], &ctx[1], &ctx[2]}));
    ASSERT_TRUE(voice_get_state(v, st));
    EXPECT_EQ(st.buffers_queued, 0u);
    EXPECT_EQ(st.samples_played, 180u);
}

TEST_F(MixerTest, FlushEndsEveryBufferAndDestroyEndsTheVoice) {
    manual_engine();
    CallbackLog log;
    VoiceId v = create_voice(44100, record_end, &log);
    auto a = constant_stereo(100, 0.5f, 0.5f);
    int ctx[2];
    ASSERT_TRUE(voice_submit_buffer(v, a.data(), 100, &ctx[0], false));
    ASSERT_TRUE(voice_submit_buffer(v, a.data(), 100, &ctx[1], false));
    voice_start(v);
    mix(10);
    // Only ten frames were mixed, so one buffer is partly played and the other untouched. Both
    // callbacks must have come by the time the flush returns, as nothing is mixed before the
    // check.
    ASSERT_TRUE(voice_flush(v));
    EXPECT_EQ(log.contexts, (std::vector<void*>{&ctx[0], &ctx[1]}));
    VoiceState st;
    ASSERT_TRUE(voice_get_state(v, st));
    EXPECT_EQ(st.buffers_queued, 0u);

    // Unlike a flush, destroying a voice drops its queued buffer without a callback, so the log
    // stays at the two entries from before.
    ASSERT_TRUE(voice_submit_buffer(v, a.data(), 100, &ctx[0], false));
    destroy_voice(v);
    mix(200);
    EXPECT_EQ(log.contexts.size(), 2u) << "no callback after destroy";
    EXPECT_FALSE(voice_submit_buffer(v, a.data(), 100, nullptr, false));
    EXPECT_FALSE(voice_get_state(v, st));
    // A new voice in the same place does not answer to the old id.
    VoiceId w = create_voice(44100, nullptr, nullptr);
    EXPECT_NE(w, v);
    EXPECT_FALSE(voice_start(v));
    // Nor does a voice of the next engine.
    manual_engine();
    // Gives the new engine a live voice that a stale id could wrongly reach.
    VoiceId x = create_voice(44100, nullptr, nullptr);
    ASSERT_NE(x, 0u);
    EXPECT_FALSE(voice_start(v));
    EXPECT_FALSE(voice_start(w));
}

TEST_F(MixerTest, QueueAndInputLimitsAreRefused) {
    manual_engine();
    VoiceId v = create_voice(48000, nullptr, nullptr);
    auto a = constant_stereo(4, 0.0f, 0.0f);
    // Refused buffers take no place in the queue: the loop below still fits the full
    // voice_max_queued_buffers.
    EXPECT_FALSE(voice_submit_buffer(v, a.data(), 0, nullptr, false));
    EXPECT_FALSE(voice_submit_buffer(v, nullptr, 4, nullptr, false));
    for (uint32_t i = 0; i < voice_max_queued_buffers; ++i) ASSERT_TRUE(voice_submit_buffer(v, a.data(), 4, nullptr, false));
    EXPECT_FALSE(voice_submit_buffer(v, a.data(), 4, nullptr, false));
    // Both rate limits are inclusive: one step outside yields id 0, while the maximum itself is
    // accepted.
    EXPECT_EQ(create_voice(voice_min_sample_rate - 1, nullptr, nullptr), 0u);
    EXPECT_EQ(create_voice(voice_max_sample_rate + 1, nullptr, nullptr), 0u);
    EXPECT_NE(create_voice(voice_max_sample_rate, nullptr, nullptr), 0u);
    float m[2] = {1, 1};
    EXPECT_FALSE(voice_set_output_matrix(v, 1, m)) << "matrix width must match the device";
}

TEST_F(MixerTest, VolumeMatrixAndMasterVolumeScaleTheMix) {
    manual_engine();
    set_audio_master_volume(0.5f);
    VoiceId v = create_voice(48000, nullptr, nullptr);
    auto a = constant_stereo(8, 1.0f, 0.5f);
    voice_submit_buffer(v, a.data(), 8, nullptr, false);
    voice_set_volume(v, 0.5f);
    float m[4] = {0.25f, 0.5f, 1.0f, 0.0f};  // L = .25 l + .5 r, R = l
    ASSERT_TRUE(voice_set_output_matrix(v, 2, m));
    voice_start(v);
    auto out = mix(4);
    // The voice volume turns the input 1.0, 0.5 into 0.5, 0.25. Left is 0.25 * 0.5 + 0.5 * 0.25 =
    // 0.25, halved by the master volume to 0.125; right is 0.5, halved to 0.25.
    EXPECT_FLOAT_EQ(out[0], (0.25f * 0.5f + 0.5f * 0.25f) * 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.5f * 0.5f);
}

TEST_F(MixerTest, MonoDeviceTakesHalfOfEachInputByDefault) {
    manual_engine(48000, 1);
    EXPECT_EQ(audio_output_channels(), 1);
    VoiceId v = create_voice(48000, nullptr, nullptr);
    auto a = constant_stereo(8, 0.8f, 0.2f);
    voice_submit_buffer(v, a.data(), 8, nullptr, false);
    voice_start(v);
    auto out = mix(8);
    ASSERT_EQ(out.size(), 8u);
    // 0.5 * 0.8 + 0.5 * 0.2 = 0.5.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST_F(MixerTest, ResamplingKeepsPitchAndDuration) {
    manual_engine(48000);
    const int rate = 22050;
    const uint32_t total = rate;  // one second
    std::vector<float> tone(2 * size_t(total));
    // The phase of 0.3 makes the first sample about 0.148 instead of zero, so the check of out[0]
    // below cannot pass on silence.
    for (uint32_t i = 0; i < total; ++i)
        tone[2 * i] = tone[2 * i + 1] = 0.5f * float(std::sin(2.0 * M_PI * 441.0 * i / rate + 0.3));
    CallbackLog log;
    VoiceId v = create_voice(rate, record_end, &log);
    // Buffers of odd sizes so the interpolation crosses buffer ends.
    uint32_t sizes[] = {2048, 1000, 7, 1, 3000};
    uint32_t at = 0;
    // The five sizes add up to 6056 frames. Three rounds give 18168, and the fourth ends with its
    // last buffer cut from 3000 to 826: 20 buffers, which must all fit the queue at once.
    for (int i = 0; at < total; i = (i + 1) % 5) {
        uint32_t n = std::min(sizes[i], total - at);
        ASSERT_TRUE(voice_submit_buffer(v, tone.data() + 2 * size_t(at), n, nullptr, false));
        at += n;
    }
    ASSERT_EQ(at, total) << "fixture must fit the queue";
    voice_start(v);
    // 2000 frames more than the tone needs, so that its end falls inside the output.
    auto out = mix(50000);
    size_t last = 0;
    int crossings = 0;
    for (size_t f = 1; f < 50000; ++f) {
        if (out[2 * f] != 0.0f) last = f;
        // Silence counts as not negative, so without the zero test a tone ending below zero would
        // add a false crossing.
        if ((out[2 * (f - 1)] < 0) != (out[2 * f] < 0) && out[2 * f] != 0.0f) ++crossings;
    }
    // One second of source is one second of output (48,000 frames) ...
    EXPECT_NEAR(double(last + 1), 48000.0, 3.0);
    // ... and 441 Hz stays 441 Hz: two sign changes per period.
    EXPECT_NEAR(crossings, 882, 2);
    EXPECT_FLOAT_EQ(out[0], tone[0]);
    VoiceState st;
    voice_get_state(v, st);
    // Counted in source frames at the voice's rate: 22050, not the 48000 that came out.
    EXPECT_EQ(st.samples_played, total);
    EXPECT_EQ(st.buffers_queued, 0u);
}

// The contract a sound instance relies on: once destroy_voice returns, no
// callback of that voice runs, even with the mixer running on another thread.
TEST_F(MixerTest, NoCallbackAfterDestroyWhileMixingOnAnotherThread) {
    manual_engine();
    std::atomic<bool> run{true};
    std::thread mixer([&] {
        std::vector<float> out(2 * 64);
        while (run.load()) mix_audio_frames(out.data(), 64);
    });
    // A fresh one each round. Once alive is cleared, after destroy_voice has returned, a callback
    // that still arrives counts as late.
    struct Guard {
        std::atomic<bool> alive{true};
        std::atomic<int> late{0};
    };
    auto on_end = [](void* user, void*) {
        auto* g = static_cast<Guard*>(user);
        if (!g->alive.load()) g->late++;
    };
    auto a = constant_stereo(16, 0.1f, 0.1f);
    int total_late = 0;
    for (int round = 0; round < 300; ++round) {
        Guard g;
        VoiceId v = create_voice(48000, on_end, &g);
        ASSERT_NE(v, 0u);
        // 8 * 16 = 128 frames are two of the mixer's blocks, so the destroy can land before,
        // between or after the buffer ends.
        for (int i = 0; i < 8; ++i) voice_submit_buffer(v, a.data(), 16, nullptr, false);
        voice_start(v);
        std::this_thread::yield();
        destroy_voice(v);
        g.alive = false;
        std::this_thread::yield();
        total_late += g.late;
    }
    // The thread uses run by reference and mixes on the engine, so it must be joined before the
    // test returns and TearDown destroys both.
    run = false;
    mixer.join();
    EXPECT_EQ(total_late, 0);
}

}  // namespace
