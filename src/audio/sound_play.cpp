/*
 * Keeps the live sounds in two containers, one for fire-and-forget plays and one keyed by handle,
 * and applies limits, volume, pan and pause to both. A play passes admit_play, gets an instance
 * from create_sound_instance and is wrapped by playing_sound before it is stored. From then on
 * update_audio has to run regularly: it starts missing voices, refills the others, drops finished
 * fire-and-forget sounds and clears the start counters. Group volumes and pause flags are stored
 * apart from the sounds, so they also reach sounds started later.
 */
#include "audio/sound_play.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "audio/audio_engine.h"
#include "audio/decode_thread.h"
#include "platform/frame_driver.h"
#include "platform/log.h"
#include "platform/settings.h"

std::vector<PlayingSound> fire_and_forget_sounds;
std::unordered_map<int32_t, PlayingSound> handled_sounds;
int32_t next_sound_handle = first_sound_handle;
std::unordered_map<int32_t, double> group_volumes;
std::unordered_map<int32_t, bool> group_paused;
int32_t starts_this_update[sound_slot_count] = {};
double audio_clock = 0.0;
std::unordered_map<int32_t, double> throttle_stamps;
AmbientLoop ambient_loop;

namespace {

// A pan of 1.0 becomes 0.8 and -1.0 becomes -0.8.
double clamp_pan(double pan) { return std::clamp(pan, -max_sound_pan, max_sound_pan); }

// Fast simulation runs many updates per frame: sounds would only pile up.
bool fast_simulation() { return updates_per_frame != 0; }

// The checks every play passes before an instance is made. Passing spends
// one of the sound's starts in this update, even if the instance then fails.
bool admit_play(int32_t sound_id) {
    if (fast_simulation()) return false;
    if (!valid_sound_id(sound_id) || sound_slots[sound_id].state != sound_slot_loaded) return false;
    if (!sound_instance_limit_ok(sound_id)) return false;
    // Three starts of one id pass between two updates; the fourth is refused until update_audio
    // clears the counter.
    if (starts_this_update[sound_id] >= max_starts_per_sound_and_update) return false;
    starts_this_update[sound_id]++;
    return true;
}

// Queued buffers stay, so a resumed sound goes on where it stopped.
void pause_instance(SoundInstance& instance) {
    instance.paused = true;
    if (instance.voice && instance.started) {
        voice_stop(instance.voice);
        // Tells resume_instance that the existing voice has to be started again.
        instance.started = false;
    }
}

void resume_instance(SoundInstance& instance) {
    instance.paused = false;
    // A sound paused before it got a voice gets one here. A voice that is already started is left
    // alone, so resuming a group that was not paused changes nothing in it.
    if (!instance.voice) {
        start_source_voice(instance);
    } else if (!instance.started) {
        refill_sound_voice(&instance);
        if (voice_start(instance.voice))
            instance.started = true;
        else
            instance.voice_error = true;
    }
}

// The table entry of a new instance; a sound started in a paused group
// starts silent and plays when the group resumes.
PlayingSound playing_sound(std::unique_ptr<SoundInstance> instance, SoundGroup group, double volume, double pan) {
    if (sound_group_is_paused(group)) pause_instance(*instance);
    PlayingSound entry;
    entry.voice_sample_rate = instance->voice_sample_rate;
    entry.sound_id = instance->sound_id;
    // The move comes after the rate and id are copied, since `instance` is null from here on.
    entry.instance = std::move(instance);
    entry.group = group;
    entry.volume = volume;
    entry.pan = pan;
    return entry;
}

// `fn` must not start or stop sounds: that would change the containers while they are being
// walked.
template <class Fn>
void for_each_in_group(SoundGroup group, Fn fn) {
    for (auto& [handle, entry] : handled_sounds)
        if (entry.group == group && entry.instance) fn(entry);
    for (PlayingSound& entry : fire_and_forget_sounds)
        if (entry.group == group && entry.instance) fn(entry);
}

// Removes fire-and-forget entries matching `drop` by swapping the last entry
// into their place (and looking at that place again); order is not kept.
template <class Pred>
void remove_fire_and_forget(Pred drop) {
    for (size_t i = 0; i < fire_and_forget_sounds.size();) {
        if (!drop(fire_and_forget_sounds[i])) {
            ++i;
            continue;
        }
        if (fire_and_forget_sounds[i].instance) destroy_sound_voice(*fire_and_forget_sounds[i].instance);
        // The last entry is not moved onto itself; pop_back alone removes it. With A, B, C and A
        // dropped, C lands at index 0 and is tested next.
        if (i + 1 != fire_and_forget_sounds.size()) fire_and_forget_sounds[i] = std::move(fire_and_forget_sounds.back());
        fire_and_forget_sounds.pop_back();
    }
}

void keep_voice_fed(PlayingSound& entry) {
    SoundInstance* instance = entry.instance.get();
    if (!instance) return;
    // Tried again in each update for as long as the instance has no voice.
    if (!instance->voice) start_source_voice(*instance);
    // Copied after the start attempt, and a rate of 0 never replaces a known one, because
    // seconds_played divides by the entry's copy.
    if (instance->voice_sample_rate != 0) entry.voice_sample_rate = instance->voice_sample_rate;
    if (instance->voice) refill_sound_voice(instance);
}

// Samples played over the sample rate: 22050 samples at 44100 Hz are 0.5 seconds. Without a rate,
// a voice or a readable state it gives 0.0, which the ambient loop takes as a copy that has only
// just begun.
double seconds_played(const PlayingSound& entry) {
    if (entry.voice_sample_rate == 0 || !entry.instance || !entry.instance->voice) return 0.0;
    VoiceState state;
    if (!voice_get_state(entry.instance->voice, state)) return 0.0;
    return double(state.samples_played) / double(entry.voice_sample_rate);
}

void stop_ambient_loop() {
    for (int32_t& handle : ambient_loop.handles)
        if (handle != 0) handle = stop_sound_instance(handle);
    ambient_loop = AmbientLoop{};
}

// Two handle slots take turns. The copy at `current` plays until its remaining time falls to
// lead_time, then the other slot gets a new copy; once the current copy has ended, the other slot
// becomes current and the freed one waits for the next copy.
void update_ambient_loop() {
    AmbientLoop& loop = ambient_loop;
    if (!loop.active) return;
    if (loop.track_seconds <= 0.0 && valid_sound_id(loop.sound_id)) {
        SoundSlot& slot = sound_slots[loop.sound_id];
        // The length fields are read under the slot's lock. Once track_seconds is known, this
        // block is skipped.
        std::lock_guard lock(slot.lock);
        if (slot.sample_rate > 0 && slot.length_frames > 0)
            loop.track_seconds = double(slot.length_frames) / double(slot.sample_rate);
    }
    int32_t c = loop.current;
    int32_t o = 1 - c;
    PlayingSound* playing = find_handled_sound(loop.handles[c]);
    if (!playing || sound_instance_finished(playing->instance.get())) {
        loop.handles[c] = stop_sound_instance(loop.handles[c]);
        // With no second copy to take over, the bed ends and becomes inactive.
        if (loop.handles[o] == 0) {
            loop = AmbientLoop{};
            return;
        }
        loop.current = o;
        // Keeps the local indices in step with loop.current, since the code below still uses them.
        std::swap(c, o);
    }
    if (loop.handles[o] != 0 || loop.track_seconds <= 0.0) return;
    // With a 60 second track and a lead time of 2, the other copy starts once 58 seconds have been
    // played.
    double played = 0.0;
    if (PlayingSound* entry = find_handled_sound(loop.handles[c])) played = seconds_played(*entry);
    // When the next copy cannot start yet (limits), the next update tries again.
    if (loop.lead_time >= loop.track_seconds - played)
        loop.handles[o] = play_sound_instance(loop.sound_id, false, loop.group, loop.volume, 0.0);
}

}  // namespace

bool sound_instance_limit_ok(int32_t sound_id) {
    int32_t live = 0;
    for (const PlayingSound& entry : fire_and_forget_sounds) live += entry.sound_id == sound_id;
    for (const auto& [handle, entry] : handled_sounds) live += entry.sound_id == sound_id;
    // With four live copies a fifth may start; with five, the sixth is refused.
    return live < max_live_copies_per_sound;
}

// The pointer survives other sounds being added or removed, because unordered_map keeps its
// elements in place. It dangles once this handle is stopped.
PlayingSound* find_handled_sound(int32_t handle) {
    if (handle == 0) return nullptr;
    auto it = handled_sounds.find(handle);
    return it == handled_sounds.end() ? nullptr : &it->second;
}

bool handled_sound_finished(int32_t handle) {
    PlayingSound* entry = find_handled_sound(handle);
    return !entry || sound_instance_finished(entry->instance.get());
}

void play_sound(int32_t sound_id, SoundGroup group, double volume, double pan) {
    if (!admit_play(sound_id)) return;
    pan = clamp_pan(pan);
    // The instance gets the product, such as 0.5 * 0.8 = 0.4, while the entry keeps the caller's
    // 0.8 so that a later group change can be computed from it. Handle 0 is passed because nobody
    // can address this sound.
    auto instance = create_sound_instance(sound_id, 0, false, sound_group_volume(group) * volume, pan);
    if (instance) fire_and_forget_sounds.push_back(playing_sound(std::move(instance), group, volume, pan));
}

int32_t play_sound_instance(int32_t sound_id, bool looping, SoundGroup group, double volume, double pan) {
    if (!admit_play(sound_id)) return 0;
    pan = clamp_pan(pan);
    int32_t handle = next_sound_handle++;
    auto instance = create_sound_instance(sound_id, handle, looping, sound_group_volume(group) * volume, pan);
    if (!instance) {
        // Gives the number back, so the next successful play gets the same handle and the sequence
        // has no gap.
        next_sound_handle--;
        return 0;
    }
    // Replacing frees a previous entry of the handle.
    handled_sounds[handle] = playing_sound(std::move(instance), group, volume, pan);
    return handle;
}

int32_t stop_sound_instance(int32_t handle) {
    auto it = handle == 0 ? handled_sounds.end() : handled_sounds.find(handle);
    if (it == handled_sounds.end()) return 0;
    // The voice is destroyed first, because erasing the entry frees the instance that holds it.
    if (it->second.instance) destroy_sound_voice(*it->second.instance);
    handled_sounds.erase(it);
    return 0;
}

// Handles that callers still hold for this group become unknown, so later calls with them do
// nothing.
void stop_sound_group(SoundGroup group) {
    for (auto it = handled_sounds.begin(); it != handled_sounds.end();) {
        if (it->second.group != group) {
            ++it;
            continue;
        }
        if (it->second.instance) destroy_sound_voice(*it->second.instance);
        it = handled_sounds.erase(it);
    }
    remove_fire_and_forget([group](const PlayingSound& entry) { return entry.group == group; });
}

void play_sound_throttled(int32_t sound_id, int32_t key, SoundGroup group, double volume, double pan,
                          double min_interval) {
    if (fast_simulation()) return;
    pan = clamp_pan(pan);
    auto it = throttle_stamps.find(key);
    // Stamps belong to the key, so different sounds sharing a key hold each other back. With a
    // stamp of 2.0 and an interval of 0.1, a call at 2.05 returns here and leaves the stamp at
    // 2.0; a negative stamp never blocks.
    if (it != throttle_stamps.end() && it->second >= 0.0 && audio_clock - it->second < min_interval) return;
    play_sound(sound_id, group, volume, pan);
    throttle_stamps[key] = audio_clock;
}

void set_group_volume(SoundGroup group, double volume) {
    group_volumes[group] = volume;
    for_each_in_group(group, [volume](PlayingSound& entry) {
        SoundInstance& instance = *entry.instance;
        // Computed from the caller's volume rather than the instance's previous one, so repeated
        // group changes do not compound. Rounding to float makes the stored value equal to the one
        // the voice receives.
        instance.volume = double(float(volume * entry.volume));
        if (instance.voice && !voice_set_volume(instance.voice, float(instance.volume))) instance.voice_error = true;
    });
}

double sound_group_volume(SoundGroup group) {
    auto it = group_volumes.find(group);
    return it == group_volumes.end() ? 1.0 : it->second;
}

void pause_sound_group(SoundGroup group, bool paused) {
    // Stored even when the group has no sounds, since playing_sound reads it for each new one.
    group_paused[group] = paused;
    for_each_in_group(group, [paused](PlayingSound& entry) {
        if (paused)
            pause_instance(*entry.instance);
        else
            resume_instance(*entry.instance);
    });
}

bool sound_group_is_paused(SoundGroup group) {
    auto it = group_paused.find(group);
    return it != group_paused.end() && it->second;
}

void set_instance_pan(int32_t handle, double pan) {
    PlayingSound* entry = find_handled_sound(handle);
    if (!entry) return;
    entry->pan = clamp_pan(pan);
    if (entry->instance) set_voice_pan_matrix(*entry->instance, double(float(entry->pan)));
}

void set_instance_volume(int32_t handle, double volume) {
    PlayingSound* entry = find_handled_sound(handle);
    if (!entry) return;
    entry->volume = volume;
    if (!entry->instance) return;
    SoundInstance& instance = *entry->instance;
    instance.volume = double(float(sound_group_volume(entry->group) * volume));
    if (instance.voice && !voice_set_volume(instance.voice, float(instance.volume))) instance.voice_error = true;
}

void set_master_volume(double volume) {
    if (!audio_engine_exists()) return;
    if (!std::isfinite(volume) || volume < 0.0) {
        // A bad value would poison every mixed sample; the game carries on at
        // the volume it had.
        log_line("Audio: master volume " + std::to_string(volume) + " rejected");
        return;
    }
    set_audio_master_volume(float(volume));
}

void apply_audio_volume_settings() {
    const SettingsOptions& o = settings_options;
    set_master_volume(o.volume_master);
    set_group_volume(sound_group_battlefield, double(o.volume_sfx) * double(group1_volume_factor));
    set_group_volume(sound_group_camp, double(o.volume_sfx) * double(group2_volume_factor));
    set_group_volume(sound_group_interface, o.volume_sfx);
    set_group_volume(sound_group_music, o.volume_music);
    // sound_group_intro is not set here, so it keeps the volume it has.
    set_group_volume(sound_group_ambient, o.volume_ambient);
}

void play_ambient_loop(int32_t sound_id, double volume, double lead_time) {
    if (!valid_sound_id(sound_id)) return;
    // The old bed stops before the new slot is checked, so a valid id whose slot is not loaded
    // leaves no bed playing.
    if (ambient_loop.active) stop_ambient_loop();
    SoundSlot& slot = sound_slots[sound_id];
    if (slot.state != sound_slot_loaded || slot.encoded_data.empty()) return;
    AmbientLoop& loop = ambient_loop;
    loop.active = true;
    loop.sound_id = sound_id;
    loop.group = sound_group_ambient;
    loop.volume = volume;
    loop.lead_time = std::max(lead_time, 0.0);
    // Zero makes update_ambient_loop look up the length of the new sound.
    loop.track_seconds = 0.0;
    loop.handles[0] = play_sound_instance(sound_id, false, loop.group, volume, 0.0);
    loop.handles[1] = 0;
    loop.current = 0;
    // A refused first copy leaves the bed inactive, and the update does not retry it.
    if (loop.handles[0] == 0) loop = AmbientLoop{};
}

void update_audio(double dt) {
    audio_clock += dt;
    // Runs before the feeding loops because it may add or erase entries of handled_sounds, and so
    // that a copy it starts is fed in this same step.
    update_ambient_loop();
    for (auto& [handle, entry] : handled_sounds) keep_voice_fed(entry);
    for (PlayingSound& entry : fire_and_forget_sounds) keep_voice_fed(entry);
    remove_fire_and_forget(
        [](const PlayingSound& entry) { return sound_instance_finished(entry.instance.get()); });
    // Cleared last, so an ambient copy started above counts together with the plays made since the
    // previous update.
    std::fill(std::begin(starts_this_update), std::end(starts_this_update), 0);
}

void shutdown_audio() {
    if (ambient_loop.active) stop_ambient_loop();
    for (auto& [handle, entry] : handled_sounds)
        if (entry.instance) destroy_sound_voice(*entry.instance);
    handled_sounds.clear();
    for (PlayingSound& entry : fire_and_forget_sounds)
        if (entry.instance) destroy_sound_voice(*entry.instance);
    fire_and_forget_sounds.clear();
    shutdown_decode_thread();
    if (audio_engine_exists()) stop_audio_engine();
}

void reset_sound_play() {
    // Replaced without stopping its handles, as the next line drops those entries anyway.
    ambient_loop = AmbientLoop{};
    handled_sounds.clear();
    fire_and_forget_sounds.clear();
    next_sound_handle = first_sound_handle;
    group_volumes.clear();
    group_paused.clear();
    std::fill(std::begin(starts_this_update), std::end(starts_this_update), 0);
    audio_clock = 0.0;
    throttle_stamps.clear();
}
