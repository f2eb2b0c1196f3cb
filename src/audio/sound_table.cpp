#include "audio/sound_table.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <thread>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "audio/vorbis_memory.h"
#include "platform/asset_pak.h"
#include "platform/message_box.h"
#include "platform/program_threads.h"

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
    std::vector<char> memory;
    stb_vorbis* v = open_vorbis_in_memory(bytes.data(), bytes.size(), memory);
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

namespace {

struct ProbedFile {
    std::vector<uint8_t> bytes;
    StreamInfo info;
    bool ok = false;
};

ProbedFile read_and_probe(const std::string& path) {
    ProbedFile file;
    if (!path.empty()) read_asset(path, file.bytes);  // by asset_source_mode
    file.ok = probe_ogg(file.bytes, file.info);
    return file;
}

// load_sound's bookkeeping; `get_file` reads and probes the file, and runs
// only for a path that gets a new slot.
template <class GetFile>
int32_t place_sound(const std::string& path, GetFile get_file) {
    if (auto it = sound_ids_by_path.find(path); it != sound_ids_by_path.end()) return it->second;
    int32_t id = next_sound_id++;
    if (id > max_sound_id) {
        next_sound_id = max_sound_id + 1;  // stays past the table, never wraps
        return 0;
    }
    sound_ids_by_path[path] = id;

    ProbedFile file = get_file();
    SoundSlot& slot = sound_slots[id];
    if (file.ok) {
        slot.encoded_data = std::move(file.bytes);
        {
            std::lock_guard lock(slot.lock);
            slot.channels = file.info.channels;
            slot.sample_rate = file.info.sample_rate;
            slot.length_frames = file.info.length_frames;
            slot.use_shared_cache = sound_uses_shared_cache(file.info.sample_rate, file.info.length_frames);
        }
        slot.state = sound_slot_loaded;
    } else {
        slot.state = sound_slot_failed;
        show_message_box("", "Error loading file (ogg_1): " + path);
    }
    return id;
}

}  // namespace

int32_t load_sound(const std::string& path) {
    return place_sound(path, [&] { return read_and_probe(path); });
}

namespace {

// Reads the files in order, each path once (with `skip_known`, none the table
// holds already), then probes them on a few threads.
std::vector<ProbedFile> read_and_probe_all(std::span<const std::string_view> paths, bool skip_known) {
    std::vector<ProbedFile> files(paths.size());
    std::set<std::string_view> seen;
    for (size_t i = 0; i < paths.size(); ++i)
        if (!paths[i].empty() && seen.insert(paths[i]).second &&
            !(skip_known && sound_ids_by_path.count(std::string(paths[i]))))
            read_asset(std::string(paths[i]), files[i].bytes);
    std::atomic<size_t> next{0};
    auto probe_some = [&] {
        for (size_t i; (i = next++) < files.size();) files[i].ok = probe_ogg(files[i].bytes, files[i].info);
    };
    std::vector<std::thread> workers;
    const unsigned worker_count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u) - 1;
    for (unsigned k = 0; k < worker_count; ++k) workers.push_back(start_thread(probe_some));
    probe_some();
    for (std::thread& w : workers) w.join();
    return files;
}

// Files read and probed ahead on a worker, which writes nothing but this
// record (it reads the archive). Taken by load_sounds, or joined at exit.
struct EarlyProbe {
    std::thread worker;
    std::vector<std::string> paths;
    std::vector<ProbedFile> files;
};
EarlyProbe early_probe;

void join_probe_worker() {
    if (early_probe.worker.joinable()) early_probe.worker.join();
}

// True, with the files, when the pending early probe was of exactly these paths.
bool take_early_probe(std::span<const std::string_view> paths, std::vector<ProbedFile>& files) {
    if (!early_probe.worker.joinable()) return false;
    join_probe_worker();
    if (!std::equal(paths.begin(), paths.end(), early_probe.paths.begin(), early_probe.paths.end())) return false;
    files = std::move(early_probe.files);
    return true;
}

}  // namespace

void start_sound_probe(std::span<const std::string_view> paths) {
    // Registered after the archive's records exist, so at exit it runs before
    // they are destroyed.
    static const bool joins_at_exit = std::atexit(join_probe_worker) == 0;
    (void)joins_at_exit;
    join_probe_worker();
    early_probe.paths.assign(paths.begin(), paths.end());
    early_probe.files.clear();
    early_probe.worker = start_thread([owned = early_probe.paths] {
        const std::vector<std::string_view> views(owned.begin(), owned.end());
        early_probe.files = read_and_probe_all(views, false);
    });
}

std::vector<int32_t> load_sounds(std::span<const std::string_view> paths) {
    std::vector<ProbedFile> files;
    if (!take_early_probe(paths, files)) files = read_and_probe_all(paths, true);
    std::vector<int32_t> ids;
    for (size_t i = 0; i < paths.size(); ++i)
        ids.push_back(place_sound(std::string(paths[i]), [&] { return std::move(files[i]); }));
    return ids;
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
