/*
 * Tests single sound instances on a manually driven engine, from the pan arithmetic through buffer
 * feeding to the release of the voice. Sounds over five seconds carry their own decoder and
 * stream, while shorter ones read a shared cache that the decode thread fills. Tests on cached
 * sounds therefore wait for decoding, or step it by hand, before they mix. play_manually then
 * feeds and mixes, and the tests compare the frames submitted and played with the sound's length.
 */
#include "audio/sound_voice.h"

#include <cmath>

#include "audio_test_util.h"

namespace {

class SoundVoiceTest : public AudioTest {};

// Level of one channel of interleaved samples, as the root of the mean square; an output without
// frames gives 0.
double rms(const std::vector<float>& out, int channel, int channels) {
    double sum = 0;
    size_t n = out.size() / size_t(channels);
    for (size_t i = 0; i < n; ++i) sum += double(out[i * channels + channel]) * out[i * channels + channel];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Panning folds the far side into the near one. At -0.8 the left output is 0.6 of left plus 0.4 of
// right, and the right output keeps 0.2 of right. Equal inputs thus give 1.0 and 0.2. A single
// output gets the plain average whatever the pan, and with six outputs only the first two carry
// sound.
TEST(PanMatrix, PlacesTheStereoPairAsTheTableSays) {
    struct Case {
        float pan;
        int outputs;
        std::vector<float> want;  // [out * 2 + in]
    } cases[] = {
        {0.0f, 2, {1, 0, 0, 1}},
        {-0.8f, 2, {0.6f, 0.4f, 0, 0.2f}},
        {0.5f, 2, {0.5f, 0, 0.25f, 0.75f}},
        {-0.8f, 1, {0.5f, 0.5f}},
        {0.8f, 1, {0.5f, 0.5f}},
        {0.0f, 6, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        float m[16];
        ASSERT_TRUE(pan_matrix(c.pan, c.outputs, m));
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR(m[i], c.want[i], 1e-6) << "pan " << c.pan << " outputs " << c.outputs << " entry " << i;
    }
    // Output counts of 0 and 9 are refused. The array would hold the 18 entries of nine outputs.
    float m[32];
    EXPECT_FALSE(pan_matrix(0.0f, 0, m));
    EXPECT_FALSE(pan_matrix(0.0f, 9, m));
}

TEST_F(SoundVoiceTest, MonoSoundComesOutOnBothSidesAndFollowsThePan) {
    manual_engine(8000);
    int32_t id = load_fixture("mono.ogg", 1, 8000, 4000, sine(300, 8000));
    struct Case {
        double pan, left, right;  // output level relative to the source
    } cases[] = {{0.0, 1.0, 1.0}, {-0.8, 1.0, 0.2}, {0.5, 0.5, 1.0}};
    // The root mean square of a sine with peak 0.5, about 0.354.
    double source = 0.5 / std::sqrt(2.0);
    for (const Case& c : cases) {
        auto instance = create_sound_instance(id, 0, false, 1.0, c.pan);
        ASSERT_TRUE(instance);
        ASSERT_TRUE(wait_decoded(id));
        auto out = play_manually(*instance, 40000);
        EXPECT_TRUE(sound_instance_finished(instance.get()));
        EXPECT_EQ(instance->frames_submitted, 4000u);
        // The output may run on in silence after the sound's 4000 frames, which lowers the
        // average. The square root undoes that: over 16000 frames the level is halved, and the
        // factor is 2.
        EXPECT_NEAR(rms(out, 0, 2) * std::sqrt(out.size() / 2 / 4000.0), c.left * source, 0.03) << c.pan;
        EXPECT_NEAR(rms(out, 1, 2) * std::sqrt(out.size() / 2 / 4000.0), c.right * source, 0.03) << c.pan;
        if (c.pan == 0.0) {
            // A centred mono sound must be equal on both sides to the last bit, not merely close.
            for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
        }
    }
}

TEST_F(SoundVoiceTest, StreamedSoundPlaysToItsEndOrLoops) {
    manual_engine(8000);
    // 48000 frames at 8000 Hz are 6 s, so the sound is streamed and each instance has its own
    // decoder.
    int32_t id = load_fixture("long.ogg", 2, 8000, 48000, sine(250, 8000));
    ASSERT_FALSE(sound_slots[id].use_shared_cache);

    auto once = create_sound_instance(id, 0, false, 1.0, 0.0);
    ASSERT_TRUE(once && once->decoder);
    EXPECT_TRUE(once->started);
    auto out = play_manually(*once, 100000);
    EXPECT_TRUE(sound_instance_finished(once.get()));
    EXPECT_TRUE(once->end_submitted);
    EXPECT_EQ(once->frames_submitted, 48000u);
    VoiceState st;
    ASSERT_TRUE(voice_get_state(once->voice, st));
    EXPECT_EQ(st.samples_played, 48000u);
    EXPECT_FALSE(decode_thread_running()) << "long sounds never use the decode thread";

    auto looped = create_sound_instance(id, 7, true, 1.0, 0.0);
    ASSERT_TRUE(looped);
    play_manually(*looped, 60000);
    EXPECT_FALSE(sound_instance_finished(looped.get()));
    // More frames were submitted than the 48000 the file holds, so the stream went back to its
    // start. A loop has no last buffer, so end_submitted stays false.
    EXPECT_GT(looped->frames_submitted, 60000u);
    EXPECT_FALSE(looped->end_submitted);
}

TEST_F(SoundVoiceTest, StreamThatEndsBeforeItsStatedLengthStillFinishes) {
    manual_engine(8000);
    int32_t id = load_fixture("short_data.ogg", 1, 8000, 44000, sine(250, 8000));
    ASSERT_FALSE(sound_slots[id].use_shared_cache);
    // Changed after loading but before the instance is made. The frame count can now never reach
    // the stated length, so the instance has to finish because its decoder runs dry, which
    // stream_ended records.
    sound_slots[id].length_frames = 60000;  // the header claims more than the data holds
    auto instance = create_sound_instance(id, 0, false, 1.0, 0.0);
    ASSERT_TRUE(instance);
    play_manually(*instance, 200000);
    EXPECT_TRUE(sound_instance_finished(instance.get()));
    EXPECT_TRUE(instance->stream_ended);
    EXPECT_FALSE(instance->end_submitted);
    EXPECT_EQ(instance->frames_submitted, 44000u);
}

TEST_F(SoundVoiceTest, LoopingCachedSoundWaitsForTheDecoderAndLoopsOnlyOnceComplete) {
    manual_engine(8000);
    int32_t id = load_fixture("loop.ogg", 1, 8000, 12000, sine(300, 8000));
    ASSERT_TRUE(sound_slots[id].use_shared_cache);
    DecodeStepper stepper;
    auto instance = create_sound_instance(id, 0, true, 1.0, 0.0);
    ASSERT_TRUE(instance);
    // The stepper holds the decode thread before each step. Waiting for the second hold guarantees
    // that the first step is done, so exactly 4096 of the 12000 frames are ready.
    ASSERT_EQ(stepper.next_step(), id);
    stepper.release();                   // one step: 4096 frames
    ASSERT_EQ(stepper.next_step(), id);  // held before the second step
    ASSERT_EQ(start_source_voice(*instance), start_voice_ok);

    auto out = play_manually(*instance, 10240);
    VoiceState st;
    ASSERT_TRUE(voice_get_state(instance->voice, st));
    EXPECT_EQ(instance->frames_submitted, 4096u);
    EXPECT_EQ(st.samples_played, 4096u) << "plays what is decoded, then waits";
    EXPECT_FALSE(sound_instance_finished(instance.get()));
    // Samples are interleaved in pairs, so 2 * n is the left sample of frame n. Frame 4000 lies
    // inside the decoded part and frame 5000 beyond it. A loop back to the start at frame 4096
    // would make the second one sound.
    EXPECT_NE(out[2 * 4000], 0.0f);
    EXPECT_EQ(out[2 * 5000], 0.0f);

    stepper.run_free();
    ASSERT_TRUE(wait_decoded(id));
    play_manually(*instance, 30720);
    ASSERT_TRUE(voice_get_state(instance->voice, st));
    EXPECT_GT(st.samples_played, 12000u + 8000u) << "went round the whole cache";
    EXPECT_FALSE(sound_instance_finished(instance.get()));
    // Looping replays the cache, so the decoded count stays at one full length.
    EXPECT_EQ(sound_slots[id].decoded_frames, 12000u);
}

// A failure to create or start the voice yields no instance at all. Later failures leave an
// instance marked with voice_error, which counts as finished at once and takes no more data, so
// its owner can drop it like any ended sound.
TEST_F(SoundVoiceTest, VoiceFailuresDiscardOrFinishTheInstance) {
    manual_engine(8000);
    int32_t id = load_fixture("long.ogg", 1, 8000, 48000, sine(250, 8000));
    struct Case {
        VoiceCall call;
        bool instance_made;
    } cases[] = {{VoiceCall::create, false},
                 {VoiceCall::start, false},
                 {VoiceCall::submit, true},
                 {VoiceCall::set_volume, true},
                 {VoiceCall::set_matrix, true}};
    for (const Case& c : cases) {
        set_voice_call_fault(c.call, true);
        auto instance = create_sound_instance(id, 0, false, 1.0, 0.0);
        set_voice_call_fault(c.call, false);
        ASSERT_EQ(bool(instance), c.instance_made) << int(c.call);
        if (instance) {
            EXPECT_TRUE(instance->voice_error);
            EXPECT_TRUE(sound_instance_finished(instance.get())) << int(c.call);
            EXPECT_FALSE(refill_sound_voice(instance.get()));
        }
    }
    EXPECT_TRUE(create_sound_instance(id, 0, false, 1.0, 0.0)) << "faults cleared";
}

TEST_F(SoundVoiceTest, NothingPlaysWithoutAPlayableSlotOrAnEngine) {
    manual_engine();
    int32_t good = load_fixture("ok.ogg", 1, 8000, 800, sine(250, 8000));
    int32_t bad = load_sound(temp_file_path("missing.ogg"));
    // The ids cover no sound, two out of range, a failed slot and a slot that was never filled.
    for (int32_t id : {0, -1, 1024, bad, 900}) EXPECT_FALSE(create_sound_instance(id, 0, false, 1, 0)) << id;
    destroy_audio_engine();
    EXPECT_FALSE(create_sound_instance(good, 0, false, 1, 0));
    EXPECT_TRUE(sound_instance_finished(nullptr));
}

TEST_F(SoundVoiceTest, DecodeThreadThatCannotStartDropsTheSoundAndALaterPlayRetries) {
    manual_engine(8000);
    // At 0.1 s the sound is cached, so it cannot play without the decode thread.
    int32_t id = load_fixture("short.ogg", 1, 8000, 800, sine(250, 8000));
    set_decode_thread_start_fault(true);
    EXPECT_FALSE(create_sound_instance(id, 0, false, 1, 0));
    EXPECT_FALSE(decode_thread_running());
    set_decode_thread_start_fault(false);
    auto instance = create_sound_instance(id, 0, false, 1, 0);
    ASSERT_TRUE(instance);
    ASSERT_TRUE(wait_decoded(id));
    play_manually(*instance, 40000);
    EXPECT_TRUE(sound_instance_finished(instance.get()));
    EXPECT_EQ(instance->frames_submitted, 800u);
}

TEST_F(SoundVoiceTest, DestroyStopsTheVoiceAndDropsEverything) {
    manual_engine(8000);
    int32_t id = load_fixture("long.ogg", 2, 8000, 48000, sine(250, 8000));
    auto instance = create_sound_instance(id, 0, false, 1, 0);
    ASSERT_TRUE(instance);
    play_manually(*instance, 3000);
    // The id is kept aside because destroying the voice sets the field to 0, and the old id is
    // needed to show that the voice is gone.
    VoiceId voice = instance->voice;
    uint64_t submitted = instance->frames_submitted;
    destroy_sound_voice(*instance);
    EXPECT_EQ(instance->voice, 0u);
    EXPECT_EQ(instance->decoder, nullptr);
    EXPECT_TRUE(instance->queued_buffers.empty());
    EXPECT_EQ(instance->frames_submitted, submitted) << "counters stay";
    VoiceState st;
    EXPECT_FALSE(voice_get_state(voice, st));
    destroy_sound_voice(*instance);  // twice is harmless
}

}  // namespace
