// The sound table: every Ogg Vorbis file the game plays, read whole at
// start-up and kept encoded. Everything else names a sound by its id, the
// index of its slot (1 to 1023; 0 means no sound).
//
// Locking: `encoded_data` and `state` are written only by load_sound(s), before
// any sound plays or the decode thread exists, and are read without a lock
// afterwards. Every other field is read and written under the slot's `lock`,
// held only for short field accesses and copies, never across a decoder or
// audio-engine call and never together with another lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t sound_slot_count = 1024;  // slot 0 is never used
constexpr int32_t max_sound_id = sound_slot_count - 1;
// Sounds this long or shorter are decoded once into the shared cache.
constexpr double shared_cache_max_seconds = 5.0;

enum SoundSlotState : int32_t { sound_slot_empty = 0, sound_slot_loaded = 1, sound_slot_failed = 2 };

struct SoundSlot {
    std::vector<uint8_t> encoded_data;
    int32_t channels = 0;
    int32_t sample_rate = 0;
    int32_t length_frames = 0;      // capped at INT32_MAX
    std::vector<float> pcm_cache;   // interleaved stereo, filled by the decode thread
    uint64_t decoded_frames = 0;
    bool use_shared_cache = false;
    bool decode_started = false;
    bool decode_complete = false;
    bool decode_failed = false;     // implies decode_complete
    std::mutex lock;
    std::atomic<int32_t> state{sound_slot_empty};
};

extern SoundSlot sound_slots[sound_slot_count];
// Paths as passed (byte-wise order) to their ids; failed loads stay here too.
extern std::map<std::string, int32_t> sound_ids_by_path;
extern int32_t next_sound_id;

inline bool valid_sound_id(int32_t id) { return id >= 1 && id <= max_sound_id; }

// Main thread, start-up only. Returns the slot id for the path (the same id
// for a path seen before, without reading it again) or 0 when the table is
// full. A file that cannot be read or is not a usable Ogg Vorbis stream still
// gets an id; its slot is failed and the player is told
// "Error loading file (ogg_1): " + path.
int32_t load_sound(const std::string& path);

// load_sound for each path in order, with the same ids, slots and messages;
// the files are probed on a few worker threads first.
std::vector<int32_t> load_sounds(std::span<const std::string_view> paths);
// Reads and probes these files on a worker now; the next load_sounds of
// exactly these paths takes them instead of reading them itself (any other
// call drops them).
void start_sound_probe(std::span<const std::string_view> paths);

// True when a stream of this length goes into the shared cache.
bool sound_uses_shared_cache(int32_t sample_rate, int32_t length_frames);

// Tests only: empty every slot and the path map, counter back to 1. No sound
// may be playing and the decode thread must be shut down.
void reset_sound_table();
