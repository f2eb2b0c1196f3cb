/*
 * Exercises the layer that starts, limits, groups and stops sounds. Fire-and-forget plays land in
 * one list and handled plays in another, and both draw on the same limits per sound. update_audio
 * opens a new round of starts and moves the audio clock, while run also produces output that tests
 * can measure. Many tests therefore call update_audio(0.0) between steps, so that the start limit
 * does not hide the rule being checked.
 */
#include "audio/sound_play.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "audio_test_util.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace {

TEST_F(SoundPlayTest, StartsPerUpdateAndLiveCopiesAreLimited) {
    int32_t id = short_sound("limit.ogg");
    for (int i = 0; i < 4; ++i) play_sound(id, sound_group_interface, 1.0, 0.0);
    EXPECT_EQ(fire_and_forget_sounds.size(), 3u) << "the fourth start in one update is refused";
    // Three copies are live now. The new update allows a and b, which brings the sound to its
    // limit of five, so the next start is refused although its update is fresh.
    update_audio(0.0);
    int32_t a = play_sound_instance(id, false, sound_group_interface, 1.0, 0.0);
    int32_t b = play_sound_instance(id, false, sound_group_interface, 1.0, 0.0);
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 1001);
    update_audio(0.0);
    EXPECT_EQ(play_sound_instance(id, false, sound_group_interface, 1.0, 0.0), 0) << "a sixth live copy";
    play_sound(id, sound_group_interface, 1.0, 0.0);
    EXPECT_EQ(fire_and_forget_sounds.size(), 3u);

    // Another sound is not held back by this one's copies.
    int32_t other = short_sound("other.ogg");
    EXPECT_NE(play_sound_instance(other, false, sound_group_interface, 1.0, 0.0), 0);

    // A stopped handle frees its place at once; finished handled copies keep
    // theirs until stopped, finished fire-and-forget copies are removed.
    EXPECT_EQ(stop_sound_instance(a), 0);
    EXPECT_EQ(stop_sound_instance(a), 0) << "a second stop does nothing";
    EXPECT_EQ(stop_sound_instance(0), 0);
    int32_t c = play_sound_instance(id, false, sound_group_interface, 1.0, 0.0);
    // The handles so far are a = 1000, b = 1001 and the other sound = 1002. The refused sixth copy
    // used none, so c is 1003.
    EXPECT_EQ(c, 1003) << "handles are never reused";
    ASSERT_TRUE(wait_decoded(id));
    run(0.6);
    EXPECT_TRUE(fire_and_forget_sounds.empty());
    EXPECT_TRUE(handled_sound_finished(b));
    EXPECT_NE(find_handled_sound(b), nullptr);
    // b and c have played out but were not stopped, so they hold two of the five places and leave
    // room for three.
    for (int i = 0; i < 4; ++i) play_sound(id, sound_group_interface, 1.0, 0.0);
    EXPECT_EQ(fire_and_forget_sounds.size(), 3u) << "two finished handled copies still count";
}

TEST_F(SoundPlayTest, FailedHandledPlayKeepsItsHandleAndSpendsItsStart) {
    int32_t id = short_sound("fail.ogg");
    set_voice_call_fault(VoiceCall::create, true);
    EXPECT_EQ(play_sound_instance(id, false, sound_group_battlefield, 1.0, 0.0), 0);
    EXPECT_EQ(play_sound_instance(id, false, sound_group_battlefield, 1.0, 0.0), 0);
    set_voice_call_fault(VoiceCall::create, false);
    // The two failed starts did not use up a handle, so the first success still gets 1000. They
    // did use two of the update's three starts, so this is the last one allowed.
    EXPECT_EQ(play_sound_instance(id, false, sound_group_battlefield, 1.0, 0.0), 1000);
    EXPECT_EQ(play_sound_instance(id, false, sound_group_battlefield, 1.0, 0.0), 0) << "two failed starts counted";
    update_audio(0.0);
    EXPECT_EQ(play_sound_instance(id, false, sound_group_battlefield, 1.0, 0.0), 1001);

    // Nothing that cannot play makes a handle: no sound, a failed slot, an id
    // out of range, no engine output.
    int32_t broken = load_sound(write_temp_file("broken.ogg", "not ogg"));
    // The broken file has a non-zero id with a failed slot, and 1024 is one past the last valid
    // id.
    for (int32_t bad : {0, broken, 1024, -1})
        EXPECT_EQ(play_sound_instance(bad, false, sound_group_interface, 1.0, 0.0), 0) << bad;
    destroy_audio_engine();
    EXPECT_EQ(play_sound_instance(id, false, sound_group_battlefield, 1.0, 0.0), 0);
    // Only 1000 and 1001 were given out, so none of the refusals above moved the counter.
    EXPECT_EQ(next_sound_handle, 1002);
}

TEST_F(SoundPlayTest, FastSimulationPlaysNothing) {
    int32_t id = short_sound("fast.ogg");
    updates_per_frame = 8;
    play_sound(id, sound_group_interface, 1.0, 0.0);
    play_sound_throttled(id, 5, sound_group_interface, 1.0, 0.0, 0.0);
    EXPECT_EQ(play_sound_instance(id, false, sound_group_interface, 1.0, 0.0), 0);
    EXPECT_TRUE(fire_and_forget_sounds.empty());
    // A play dropped for speed leaves no stamp, so its key is not held back once normal speed
    // returns.
    EXPECT_TRUE(throttle_stamps.empty());
    updates_per_frame = 0;
    EXPECT_EQ(play_sound_instance(id, false, sound_group_interface, 1.0, 0.0), 1000);
}

TEST_F(SoundPlayTest, PanIsClampedEverywhere) {
    int32_t id = short_sound("pan.ogg");
    struct Case {
        double asked, stored;
    } cases[] = {{1.0, 0.8}, {-3.0, -0.8}, {0.3, 0.3}, {-0.8, -0.8}};
    // Each pass starts two copies of the same sound. The update at its top and the two stops keep
    // all four passes within the start and copy limits.
    for (const Case& c : cases) {
        update_audio(0.0);
        play_sound(id, sound_group_interface, 1.0, c.asked);
        EXPECT_DOUBLE_EQ(fire_and_forget_sounds.back().pan, c.stored) << c.asked;
        EXPECT_DOUBLE_EQ(fire_and_forget_sounds.back().instance->pan, c.stored) << c.asked;
        stop_sound_group(sound_group_interface);

        int32_t h = play_sound_instance(id, true, sound_group_interface, 1.0, c.asked);
        ASSERT_NE(h, 0);
        EXPECT_DOUBLE_EQ(find_handled_sound(h)->pan, c.stored);
        // The opposite pan checks the clamp on a sound that is already playing: a case that asked
        // for -3.0 now asks for 3.0 and must hold 0.8.
        set_instance_pan(h, -c.asked);
        EXPECT_DOUBLE_EQ(find_handled_sound(h)->pan, -c.stored);
        EXPECT_NEAR(find_handled_sound(h)->instance->pan, -c.stored, 1e-7);
        stop_sound_instance(h);
    }
    // Neither handle names a sound, so both calls must simply return.
    set_instance_pan(0, 0.5);
    set_instance_pan(4242, 0.5);
}

TEST_F(SoundPlayTest, ThrottleKeysHoldRepeatsForTheirInterval) {
    int32_t id = short_sound("throttle.ogg");
    play_sound_throttled(id, 1, sound_group_battlefield, 1.0, 0.0, 0.09);
    play_sound_throttled(id, 1, sound_group_battlefield, 1.0, 0.0, 0.09);
    EXPECT_EQ(fire_and_forget_sounds.size(), 1u) << "same key, same update";
    update_audio(0.05);
    play_sound_throttled(id, 1, sound_group_battlefield, 1.0, 0.0, 0.09);
    EXPECT_EQ(fire_and_forget_sounds.size(), 1u) << "0.05 s later";
    // The key was stamped at 0 s and refused at 0.05 s. At 0.1 s it passes the 0.09 s interval
    // only because the refused repeat did not renew the stamp; a stamp from 0.05 s would still
    // hold it back.
    update_audio(0.05);
    play_sound_throttled(id, 1, sound_group_battlefield, 1.0, 0.0, 0.09);
    EXPECT_EQ(fire_and_forget_sounds.size(), 2u) << "0.1 s later";

    // Interval 0 never holds a key back; the per-update limit still applies.
    stop_sound_group(sound_group_battlefield);
    update_audio(0.0);
    for (int i = 0; i < 4; ++i) play_sound_throttled(id, 2, sound_group_battlefield, 1.0, 0.0, 0.0);
    EXPECT_EQ(fire_and_forget_sounds.size(), 3u);

    // A refused play still stamps its key.
    play_sound_throttled(0, 3, sound_group_battlefield, 1.0, 0.0, 1.5);
    EXPECT_DOUBLE_EQ(throttle_stamps.at(3), audio_clock);
    stop_sound_group(sound_group_battlefield);
    // A new update clears the start count but leaves the clock where it is, so the stamp on key 3
    // is the only thing that can refuse the next play.
    update_audio(0.0);
    play_sound_throttled(id, 3, sound_group_battlefield, 1.0, 0.0, 1.5);
    EXPECT_TRUE(fire_and_forget_sounds.empty());
}

TEST_F(SoundPlayTest, PausedGroupHoldsItsSoundsWhereTheyAreAndOthersPlayOn) {
    // Eight seconds is over the five-second limit of the shared cache, so this sound is streamed
    // while the click is cached. The pause is thus tested on both kinds.
    int32_t tone = load_fixture("bed.ogg", 1, rate, rate * 8, sine(200, rate));  // streamed
    int32_t click = short_sound("click.ogg");
    ASSERT_FALSE(sound_slots[tone].use_shared_cache);
    int32_t bed = play_sound_instance(tone, false, sound_group_ambient, 1.0, 0.0);
    ASSERT_NE(bed, 0);
    run(0.5);
    uint64_t before = samples_played(bed);
    EXPECT_GT(before, 0u);

    pause_sound_group(sound_group_ambient, true);
    EXPECT_TRUE(sound_group_is_paused(sound_group_ambient));
    EXPECT_FALSE(sound_group_is_paused(sound_group_music));
    play_sound(click, sound_group_ambient, 1.0, 0.0);  // starts silent
    // The click must be decoded before the silence is measured, or it could be quiet merely for
    // lack of data.
    ASSERT_TRUE(wait_decoded(click));
    EXPECT_EQ(peak(run(0.5)), 0.0);
    EXPECT_EQ(samples_played(bed), before);
    ASSERT_EQ(fire_and_forget_sounds.size(), 1u);
    EXPECT_TRUE(fire_and_forget_sounds[0].instance->paused);

    pause_sound_group(sound_group_ambient, false);
    EXPECT_GT(peak(run(0.5)), 0.2);
    EXPECT_GT(samples_played(bed), before);
    // Half a second was played since the resume, and the bound allows three quarters. Had the
    // sound also moved on during the half-second pause, it would be a full second ahead and fail.
    EXPECT_LE(samples_played(bed), before + uint64_t(rate) * 3 / 4);
    EXPECT_TRUE(fire_and_forget_sounds.empty()) << "the click played out once resumed";

    // Stopping a group stops only its own sounds.
    int32_t music = play_sound_instance(tone, false, sound_group_music, 1.0, 0.0);
    play_sound(click, sound_group_ambient, 1.0, 0.0);
    stop_sound_group(sound_group_ambient);
    EXPECT_EQ(find_handled_sound(bed), nullptr);
    EXPECT_TRUE(fire_and_forget_sounds.empty());
    EXPECT_NE(find_handled_sound(music), nullptr);
}

TEST_F(SoundPlayTest, GroupVolumeScalesPlayingAndLaterSounds) {
    int32_t tone = load_fixture("music.ogg", 1, rate, rate * 8, sine(200, rate));
    int32_t music = play_sound_instance(tone, false, sound_group_music, 0.8, 0.0);
    // The first half second is left out of the measurement, so the reference peak comes from a
    // sound that is already under way.
    run(0.5);
    double loud = peak(run(0.5));
    set_group_volume(sound_group_music, 0.5);
    EXPECT_DOUBLE_EQ(sound_group_volume(sound_group_music), 0.5);
    EXPECT_DOUBLE_EQ(sound_group_volume(sound_group_interface), 1.0);
    // The instance gets the asked volume times the group volume, 0.8 * 0.5 = 0.4. The asked value
    // is stored apart so that later group changes scale from it and do not pile up.
    EXPECT_NEAR(find_handled_sound(music)->instance->volume, 0.4, 1e-7);
    EXPECT_DOUBLE_EQ(find_handled_sound(music)->volume, 0.8) << "the asked volume is kept";
    run(0.15);  // buffers queued before the change are mixed at the new volume too
    EXPECT_NEAR(peak(run(0.5)), loud / 2, loud * 0.05);

    update_audio(0.0);
    int32_t later = play_sound_instance(tone, false, sound_group_music, 1.0, 0.0);
    EXPECT_NEAR(find_handled_sound(later)->instance->volume, 0.5, 1e-7);

    // A voice that rejects the volume marks its sound failed, which then ends.
    set_voice_call_fault(VoiceCall::set_volume, true);
    set_group_volume(sound_group_music, 0.25);
    set_voice_call_fault(VoiceCall::set_volume, false);
    EXPECT_TRUE(find_handled_sound(music)->instance->voice_error);
    EXPECT_TRUE(handled_sound_finished(music));
}

// The bed overlaps two copies of one sound and switches between two handle slots; current says
// which slot is the leading copy. With 60 s of sound and a 10 s lead, the second copy is due at 50
// s.
TEST_F(SoundPlayTest, AmbientBedStartsItsNextCopyOneLeadBeforeTheEnd) {
    // 60 s of quiet at 8 kHz (silence encodes fast); the lead is 10 s.
    int32_t id = load_fixture("ambient.ogg", 1, rate, rate * 60, [](long, int) { return 0.0f; });
    play_ambient_loop(id, 0.24, 10.0);
    ASSERT_TRUE(ambient_loop.active);
    EXPECT_EQ(ambient_loop.group, sound_group_ambient);
    int32_t first = ambient_loop.handles[0];
    ASSERT_NE(first, 0);
    EXPECT_NEAR(find_handled_sound(first)->instance->volume, 0.24, 1e-9);

    double played_at_start = -1;
    // The position is read before each 0.1 s step, so the value kept is the one just before the
    // second copy appeared. The count caps the loop at 800 s of sound if that copy never starts.
    for (int i = 0; i < 8000 && ambient_loop.handles[1] == 0; ++i) {
        played_at_start = double(samples_played(first)) / rate;
        run(0.1);
    }
    EXPECT_DOUBLE_EQ(ambient_loop.track_seconds, 60.0);
    ASSERT_NE(ambient_loop.handles[1], 0);
    EXPECT_GE(played_at_start, 49.8);
    EXPECT_LE(played_at_start, 50.3);
    EXPECT_EQ(ambient_loop.current, 0);

    // When the first copy ends it is released and the second becomes current.
    int32_t second = ambient_loop.handles[1];
    // The first copy has about 10 s left, so 10.5 s takes it past its end and lets an update
    // release it.
    run(10.5);
    EXPECT_EQ(find_handled_sound(first), nullptr);
    EXPECT_EQ(ambient_loop.current, 1);
    EXPECT_EQ(ambient_loop.handles[1], second);
    EXPECT_EQ(ambient_loop.handles[0], 0);
    EXPECT_TRUE(ambient_loop.active);

    // A bad id keeps the bed; another sound replaces it.
    play_ambient_loop(0, 1.0, 10.0);
    EXPECT_EQ(ambient_loop.handles[1], second);
    int32_t other = short_sound("winter.ogg");
    // A negative lead is stored as 0. The old copy is stopped at once and does not play out.
    play_ambient_loop(other, 0.15, -4.0);
    EXPECT_EQ(find_handled_sound(second), nullptr);
    EXPECT_EQ(ambient_loop.sound_id, other);
    EXPECT_EQ(ambient_loop.lead_time, 0.0);
}

TEST_F(SoundPlayTest, ShutdownReleasesEverythingThenJoinsTheDecoderAndStopsTheEngine) {
    int32_t id = short_sound("shutdown.ogg");
    play_ambient_loop(id, 1.0, 10.0);
    play_sound_instance(id, true, sound_group_music, 1.0, 0.0);
    play_sound(id, sound_group_interface, 1.0, 0.0);
    // The short sound is cached, so playing it started the decode thread. Without this check the
    // later one could pass with no thread to join.
    ASSERT_TRUE(decode_thread_running());
    shutdown_audio();
    EXPECT_FALSE(ambient_loop.active);
    EXPECT_TRUE(handled_sounds.empty());
    EXPECT_TRUE(fire_and_forget_sounds.empty());
    EXPECT_FALSE(decode_thread_running());
    EXPECT_TRUE(audio_engine_exists()) << "stopped, not destroyed";

    // The stopped engine mixes silence even for a voice with data queued.
    std::vector<float> data(2 * 256, 0.5f);
    VoiceId v = create_voice(rate, nullptr, nullptr);
    ASSERT_NE(v, 0u);
    ASSERT_TRUE(voice_submit_buffer(v, data.data(), 256, nullptr, true));
    ASSERT_TRUE(voice_start(v));
    // The output is filled with 1.0 first, so the zero peak proves that the mixer writes silence
    // and does not just leave the buffer alone.
    std::vector<float> out(2 * 256, 1.0f);
    mix_audio_frames(out.data(), 256);
    EXPECT_EQ(peak(out), 0.0);
    destroy_voice(v);
}

TEST_F(SoundPlayTest, VolumeSettingsSetTheMasterAndTheGroups) {
    reset_settings_for_tests();
    settings_options.volume_master = 0.1f;
    settings_options.volume_sfx = 0.5f;
    settings_options.volume_music = 0.25f;
    settings_options.volume_ambient = 0.75f;
    // A zero factor silences the battlefield group alone: camp and interface still get the effects
    // volume of 0.5. The intro group follows none of the sliders and stays at 1.0.
    group1_volume_factor = 0.0f;
    apply_audio_volume_settings();
    EXPECT_FLOAT_EQ(audio_master_volume(), 0.1f);
    struct Case {
        SoundGroup group;
        double volume;
    } cases[] = {{sound_group_battlefield, 0.0}, {sound_group_camp, 0.5}, {sound_group_interface, 0.5},
                 {sound_group_ambient, 0.75}, {sound_group_music, 0.25}, {sound_group_intro, 1.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(sound_group_volume(c.group), c.volume) << c.group;
    reset_settings_for_tests();
}

TEST_F(SoundPlayTest, MasterVolumeThatTheEngineCannotTakeIsLoggedAndIgnored) {
    // The process id in the name keeps test runs that happen at the same time out of each other's
    // logs.
    std::string dir = testing::TempDir() + "qm_master_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const char* old = std::getenv("APPDATA");
    // The value is copied because the pointer from getenv may not survive the setenv below.
    // Afterwards the pointer only tells whether the variable was set, so that an unset one is
    // unset again and not left empty.
    std::string old_appdata = old ? old : "";
    setenv("APPDATA", dir.c_str(), 1);
    // The log is reset after the variable changes, so that the messages below go to the temporary
    // directory.
    reset_log_for_tests();

    set_master_volume(0.3);
    EXPECT_FLOAT_EQ(audio_master_volume(), 0.3f);
    set_master_volume(std::nan(""));
    set_master_volume(-1.0);
    // Both rejected values must leave the last accepted volume in force.
    EXPECT_FLOAT_EQ(audio_master_volume(), 0.3f);
    destroy_audio_engine();
    set_master_volume(0.9);  // no engine: nothing
    EXPECT_FALSE(audio_engine_exists());

    reset_log_for_tests();
    std::ifstream in(dir + "/Quillmarsh/log.txt");
    std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("master volume nan rejected"), std::string::npos) << log;
    EXPECT_NE(log.find("master volume -1.000000 rejected"), std::string::npos) << log;
    if (old) setenv("APPDATA", old_appdata.c_str(), 1); else unsetenv("APPDATA");
    std::filesystem::remove_all(dir);
}

}  // namespace
