#include "audio/sound_table.h"

#include <climits>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/asset_pak.h"
#include "platform/message_box.h"

SoundSlot sound_slots[sound_slot_count];
std::map<std::string, int32_t> sound_ids_by_path;
int32_t next_sound_id = 1;

namespace {

struct StreamInfo {
    int32_t channels = 0;
    int32_t sample_rate = 0;
    int32_t length_frames = 0;
};

// Opens a decoder only to read the stream's shape, then closes it: start-up
// keeps just the encoded bytes.
bool probe_ogg(const std::vector<uint8_t>& bytes, StreamInfo& info) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return false;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &error, nullptr);
    if (!v) return false;
    stb_vorbis_info vi = stb_vorbis_get_info(v);
    unsigned int length = stb_vorbis_stream_length_in_samples(v);
    stb_vorbis_close(v);
    info.channels = vi.channels;
    info.sample_rate = vi.sample_rate > unsigned(INT_MAX) ? INT_MAX : int32_t(vi.sample_rate);
    info.length_frames = length > unsigned(INT_MAX) ? INT_MAX : int32_t(length);
    return info.channels > 0 && info.sample_rate != 0 && info.length_frames != 0;
}

}  // namespace

bool sound_uses_shared_cache(int32_t sample_rate, int32_t length_frames) {
    if (sample_rate > 0 && length_frames > 0)
        return double(length_frames) / double(sample_rate) <= shared_cache_max_seconds;
    return true;
}

int32_t load_sound(const std::string& path) {
    if (auto it = sound_ids_by_path.find(path); it != sound_ids_by_path.end()) return it->second;
    int32_t id = next_sound_id++;
    if (id > max_sound_id) {
        next_sound_id = max_sound_id + 1;  // stays past the table, never wraps
        return 0;
    }
    sound_ids_by_path[path] = id;

    std::vector<uint8_t> bytes;
    if (!path.empty()) read_asset(path, bytes);  // by asset_source_mode
    StreamInfo info;
    SoundSlot& slot = sound_slots[id];
    if (probe_ogg(bytes, info)) {
        slot.encoded_data = std::move(bytes);
        {
            std::lock_guard lock(slot.lock);
            slot.channels = info.channels;
            slot.sample_rate = info.sample_rate;
            slot.length_frames = info.length_frames;
            slot.use_shared_cache = sound_uses_shared_cache(info.sample_rate, info.length_frames);
        }
        slot.state = sound_slot_loaded;
    } else {
        slot.state = sound_slot_failed;
        show_message_box("", "Error loading file (ogg_1): " + path);
    }
    return id;
}

void reset_sound_table() {
    for (SoundSlot& slot : sound_slots) {
        std::lock_guard lock(slot.lock);
        slot.encoded_data = {};
        slot.channels = slot.sample_rate = slot.length_frames = 0;
        slot.pcm_cache = {};
        slot.decoded_frames = 0;
        slot.use_shared_cache = slot.decode_started = slot.decode_complete = slot.decode_failed = false;
        slot.state = sound_slot_empty;
    }
    sound_ids_by_path.clear();
    next_sound_id = 1;
}
