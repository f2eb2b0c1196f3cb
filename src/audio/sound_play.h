// Playing sounds: what the rest of the game calls to make a noise. A sound is
// played either fire-and-forget (freed by update_audio when it ends) or under
// a handle the caller keeps (freed only when the caller stops it). Every
// playing sound belongs to one of six groups whose volume and pause state
// apply to all of its sounds; the ambient bed loops by starting its next copy
// a little before the current one ends.
//
// Audio never fails loudly: a sound that cannot play plays nothing, a handled
// play then returns 0, and every call that takes a handle ignores 0 and
// handles it does not know. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "audio/sound_table.h"
#include "audio/sound_voice.h"

enum SoundGroup : int32_t {
    sound_group_none = 0,         // a loop not yet started
    sound_group_battlefield = 1,  // units, spells, hits: heard in the vendor views
    sound_group_camp = 2,         // the base camp: heard in the cards view
    sound_group_interface = 3,    // clicks, coins, banners
    sound_group_ambient = 4,
    sound_group_music = 5,
    sound_group_intro = 6,        // the intro and new-save track
};

// Limits that keep the number of voices bounded however busy a battle gets.
constexpr int32_t max_live_copies_per_sound = 5;
constexpr int32_t max_starts_per_sound_and_update = 3;
constexpr double max_sound_pan = 0.8;
constexpr int32_t first_sound_handle = 1000;

struct PlayingSound {
    int32_t voice_sample_rate = 0;  // copied from the instance; turns samples played into seconds
    std::unique_ptr<SoundInstance> instance;
    int32_t sound_id = 0;
    SoundGroup group = sound_group_none;
    double volume = 1.0;  // as the caller asked, before the group volume
    double pan = 0.0;     // already clamped
};

struct AmbientLoop {
    bool active = false;
    int32_t sound_id = 0;
    SoundGroup group = sound_group_none;
    double volume = 1.0;
    double lead_time = 0.0;      // seconds the next copy overlaps the current one
    double track_seconds = 0.0;  // 0 until the slot knows its length
    int32_t handles[2] = {0, 0};
    int32_t current = 0;         // index of the copy that has played longest
};

extern std::vector<PlayingSound> fire_and_forget_sounds;  // unordered: removal swaps in the last
extern std::unordered_map<int32_t, PlayingSound> handled_sounds;  // kept until stopped, finished or not
extern int32_t next_sound_handle;  // never reused
extern std::unordered_map<int32_t, double> group_volumes;  // missing: 1.0
extern std::unordered_map<int32_t, bool> group_paused;     // missing: not paused
extern int32_t starts_this_update[sound_slot_count];
extern double audio_clock;  // seconds: the sum of update_audio steps
extern std::unordered_map<int32_t, double> throttle_stamps;  // key -> audio_clock of its last play
extern AmbientLoop ambient_loop;

void play_sound(int32_t sound_id, SoundGroup group, double volume, double pan);
// Returns the new handle (from 1000), or 0 when nothing plays; a failed play
// does not use up a handle.
int32_t play_sound_instance(int32_t sound_id, bool looping, SoundGroup group, double volume, double pan);
// Always returns 0, for the caller to store back into its handle.
int32_t stop_sound_instance(int32_t handle);
void stop_sound_group(SoundGroup group);
// Plays unless the same key played less than min_interval seconds of
// audio_clock ago; the key's stamp is set even when the play is refused.
void play_sound_throttled(int32_t sound_id, int32_t key, SoundGroup group, double volume, double pan,
                          double min_interval);

void set_group_volume(SoundGroup group, double volume);
double sound_group_volume(SoundGroup group);
void pause_sound_group(SoundGroup group, bool paused);
bool sound_group_is_paused(SoundGroup group);
void set_instance_pan(int32_t handle, double pan);
// The caller's volume of a handled sound (the group volume still applies).
void set_instance_volume(int32_t handle, double volume);
// Sets the engine's master volume; nothing without an engine. A value the
// engine cannot take (not a finite number, or negative) is logged and
// ignored: the volume stays as it was.
void set_master_volume(double volume);

// Below the limit of live copies (fire-and-forget and handled, finished but
// unstopped handled copies included).
bool sound_instance_limit_ok(int32_t sound_id);
// The handled sound, or null for 0 and unknown handles.
PlayingSound* find_handled_sound(int32_t handle);
// True when the handle is not in the table or its sound has ended.
bool handled_sound_finished(int32_t handle);

// The volume options of "Settings.txt": the master volume, then groups 1, 2
// (each times its battle-view factor), 3, 5 and 4. Installed as the settings'
// audio step, so it runs when the settings are applied at start-up.
void apply_audio_volume_settings();

// Replaces the ambient bed; an id outside 1..1023 keeps the current one.
void play_ambient_loop(int32_t sound_id, double volume, double lead_time);

// One audio step: the clock, the ambient bed, voices started and refilled,
// finished fire-and-forget sounds freed, the per-update start counters reset.
void update_audio(double dt);
// Exit handler: the ambient bed, handled sounds, fire-and-forget sounds, the
// decode thread (joined), then the engine's processing, in that order.
void shutdown_audio();

// Tests only: empty tables, no groups, no stamps, clock 0, handles from 1000.
void reset_sound_play();
