#include "audio/decode_thread.h"

#include "audio_test_util.h"

namespace {

class DecodeThreadTest : public AudioTest {};

TEST_F(DecodeThreadTest, NewlyPlayedSoundJumpsTheQueueUntilItHasOneBuffer) {
    manual_engine(8000);
    int32_t a = load_fixture("a.ogg", 1, 8000, 30000, sine(200, 8000));
    int32_t b = load_fixture("b.ogg", 1, 8000, 30000, sine(300, 8000));
    int32_t d = load_fixture("d.ogg", 1, 8000, 30000, sine(400, 8000));
    DecodeStepper stepper;
    queue_decode_job(a, false);
    queue_decode_job(b, false);
    ASSERT_TRUE(start_decode_thread());
    wake_decode_thread();
    EXPECT_EQ(stepper.next_step(), a);
    stepper.release();
    EXPECT_EQ(stepper.next_step(), b);
    stepper.release();
    EXPECT_EQ(stepper.next_step(), a);  // both now take turns in the normal queue
    auto instance = create_sound_instance(d, 0, false, 1, 0);  // queued with priority
    ASSERT_TRUE(instance);
    stepper.release();
    EXPECT_EQ(stepper.next_step(), d) << "served before b, which was waiting first";
    stepper.release();
    EXPECT_EQ(stepper.next_step(), b) << "one step gave d its first buffer: back to the normal queue";
    stepper.release();
    EXPECT_EQ(stepper.next_step(), a);
    stepper.release();
    EXPECT_EQ(stepper.next_step(), d);
}

TEST_F(DecodeThreadTest, SoundShorterThanAChunkCompletesInItsFirstStep) {
    std::vector<float> want;
    int32_t id = load_fixture("tiny.ogg", 2, 22050, 1500, [](long i, int c) { return c ? 0.25f : -0.25f + 0 * i; });
    EXPECT_FALSE(decode_sound_chunks(id));
    std::lock_guard lock(sound_slots[id].lock);
    EXPECT_TRUE(sound_slots[id].decode_complete);
    EXPECT_FALSE(sound_slots[id].decode_failed);
    EXPECT_EQ(sound_slots[id].decoded_frames, 1500u);
    ASSERT_EQ(sound_slots[id].pcm_cache.size(), 3000u);
    EXPECT_NEAR(sound_slots[id].pcm_cache[2000], -0.25f, 0.02f);
    EXPECT_NEAR(sound_slots[id].pcm_cache[2001], 0.25f, 0.02f);
}

TEST_F(DecodeThreadTest, UndecodableSoundIsMarkedFailedAndItsInstanceFinishes) {
    manual_engine();
    // A slot whose bytes passed loading once but no longer open.
    const int32_t id = 5;
    SoundSlot& slot = sound_slots[id];
    slot.encoded_data.assign(200, 0x4f);
    slot.use_shared_cache = true;
    slot.state = sound_slot_loaded;
    // Normally the instance waits for the decoder to learn the rate; on a busy
    // machine the decode thread can fail the slot before the play looks at it,
    // and then nothing is made at all. Both are right.
    auto instance = create_sound_instance(id, 0, false, 1, 0);
    if (instance) {
        EXPECT_EQ(instance->voice, 0u);
    }
    ASSERT_TRUE(wait_decoded(id));
    {
        std::lock_guard lock(slot.lock);
        EXPECT_TRUE(slot.decode_failed);
        EXPECT_EQ(slot.decoded_frames, 0u);
    }
    if (instance) {
        EXPECT_TRUE(sound_instance_finished(instance.get()));
        EXPECT_EQ(start_source_voice(*instance), start_voice_failed);
    }
    // A second play queues no second job and fails at once.
    EXPECT_FALSE(create_sound_instance(id, 0, false, 1, 0));
}

TEST_F(DecodeThreadTest, ShutdownDuringDecodingWaitsForOneChunkAtMost) {
    int32_t id = load_fixture("five.ogg", 2, 48000, 240000, sine(440, 48000));
    std::mutex m;
    std::condition_variable cv;
    int chunks = 0;
    bool released = false;
    set_decode_chunk_hook([&](int32_t, int) {
        std::unique_lock lock(m);
        if (++chunks == 4) {
            cv.notify_all();
            cv.wait(lock, [&] { return released; });
        }
    });
    queue_decode_job(id, true);
    ASSERT_TRUE(start_decode_thread());
    wake_decode_thread();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return chunks == 4; }));
    }
    // The thread is about to decode its fourth chunk when the stop comes.
    request_decode_stop();
    {
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
    shutdown_decode_thread();
    EXPECT_FALSE(decode_thread_running());
    EXPECT_EQ(chunks, 4);
    std::lock_guard lock(sound_slots[id].lock);
    EXPECT_EQ(sound_slots[id].decoded_frames, 4u * 2048u);
    EXPECT_FALSE(sound_slots[id].decode_complete);
}

}  // namespace
