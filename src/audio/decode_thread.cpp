/*
 * Decodes queued sounds on one background thread, a little at a time, and appends the stereo
 * result to each sound's slot. The thread takes an id from the two queues, decodes at most two
 * chunks and requeues the id while more remains, so long sounds take turns with others. Decoders
 * stay open between jobs in a map that needs no lock because one thread at a time touches it. One
 * lock guards the queues and thread flags, and each slot's own lock guards what is published
 * there.
 */
#include "audio/decode_thread.h"

#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "audio/sound_table.h"
#include "audio/sound_voice.h"
#include "audio/vorbis_memory.h"
#include "platform/log.h"
#include "platform/program_threads.h"

namespace {

std::mutex decode_lock;
std::condition_variable decode_wake;
std::deque<int32_t> priority_decode_queue;
std::deque<int32_t> normal_decode_queue;
bool decode_stop_requested = false;
bool decode_thread_started = false;
std::thread decode_thread;
bool start_fault = false;  // guarded by decode_lock
DecodeChunkHook chunk_hook;  // set only while the thread is not running

// Touched only by the decode thread, or by shutdown after the join.
std::unordered_map<int32_t, DecoderState> decoder_states;

bool stop_requested() {
    std::lock_guard lock(decode_lock);
    return decode_stop_requested;
}

void close_decoder_state(DecoderState& state) {
    if (state.decoder) stb_vorbis_close(state.decoder);
    state.decoder = nullptr;
    // Swapping with an empty vector gives the memory back, where clear() would keep its capacity.
    // The decoder was opened with this memory, so it is closed first.
    std::vector<char>().swap(state.decoder_memory);
    state.channels = 0;
    state.open = false;
}

// Priority until the sound has one full buffer's worth of frames.
bool wants_priority(int32_t id) {
    if (!valid_sound_id(id)) return false;
    SoundSlot& slot = sound_slots[id];
    std::lock_guard lock(slot.lock);
    return slot.use_shared_cache && (slot.sample_rate <= 0 || slot.decoded_frames < sound_chunk_frames);
}

void audio_decode_thread() {
    std::unique_lock lock(decode_lock);
    for (;;) {
        decode_wake.wait(lock, [] {
            return decode_stop_requested || !priority_decode_queue.empty() || !normal_decode_queue.empty();
        });
        // Stop is tested before the queues, so jobs still waiting are left for shutdown to clear.
        if (decode_stop_requested) return;
        // Normal jobs run only while the priority queue is empty.
        std::deque<int32_t>& queue = priority_decode_queue.empty() ? normal_decode_queue : priority_decode_queue;
        int32_t id = queue.front();
        queue.pop_front();
        // Decoding must run unlocked: it calls stop_requested, which takes this same non-recursive
        // mutex, and other threads need it to queue jobs.
        lock.unlock();

        bool more = decode_sound_chunks(id);
        if (more && !stop_requested()) {
            // Priority is worked out afresh after each job, so a sound drops to the normal queue
            // once its first sound_chunk_frames frames are decoded.
            queue_decode_job(id, wants_priority(id));
            decode_wake.notify_one();
        }
        lock.lock();
    }
}

}  // namespace

bool start_decode_thread() {
    std::lock_guard lock(decode_lock);
    if (decode_thread_started) return true;
    if (start_fault) {
        log_line("Audio: cannot start the decode thread (test fault); the sound is dropped");
        return false;
    }
    decode_stop_requested = false;
    try {
        // The new thread first takes decode_lock, still held here, so it sees no queue or flag
        // until the start is recorded. If starting throws, decode_thread_started stays false and a
        // later call may try again.
        decode_thread = start_thread(audio_decode_thread);
    } catch (const std::system_error& e) {
        log_line(std::string("Audio: cannot start the decode thread; the sound is dropped: ") + e.what());
        return false;
    }
    decode_thread_started = true;
    return true;
}

bool decode_thread_running() {
    std::lock_guard lock(decode_lock);
    return decode_thread_started;
}

// Only adds the job; a sleeping thread notices it after wake_decode_thread.
void queue_decode_job(int32_t sound_id, bool priority) {
    std::lock_guard lock(decode_lock);
    (priority ? priority_decode_queue : normal_decode_queue).push_back(sound_id);
}

void wake_decode_thread() { decode_wake.notify_one(); }

bool open_shared_decoder(SoundSlot& slot, DecoderState& state) {
    if (state.open && state.decoder) return true;
    bool usable = false;
    int32_t sample_rate = 0;
    if (slot.state == sound_slot_loaded) {
        state.decoder = open_vorbis_in_memory(slot.encoded_data.data(), slot.encoded_data.size(), state.decoder_memory);
        if (state.decoder) {
            stb_vorbis_info info = stb_vorbis_get_info(state.decoder);
            state.channels = info.channels;
            sample_rate = info.sample_rate > unsigned(INT_MAX) ? INT_MAX : int32_t(info.sample_rate);
            usable = state.channels > 0 && sample_rate != 0;
        }
    }
    // Both flags are set, so a failed sound also counts as finished. The caller closes any decoder
    // that did open.
    if (!usable) {
        std::lock_guard lock(slot.lock);
        slot.decode_complete = true;
        slot.decode_failed = true;
        return false;
    }
    unsigned int length = stb_vorbis_stream_length_in_samples(state.decoder);
    {
        std::lock_guard lock(slot.lock);
        slot.channels = state.channels;
        slot.sample_rate = sample_rate;
        // A length of 0 means the decoder could not tell, so length_frames keeps its earlier
        // value.
        if (length != 0) slot.length_frames = length > unsigned(INT_MAX) ? INT_MAX : int32_t(length);
    }
    state.scratch.assign(size_t(state.channels) * sound_chunk_frames, 0.0f);
    state.open = true;
    return true;
}

// Returns true only when the sound should be queued again; the end of the stream, a failed open
// and a stop request all give false.
bool decode_sound_chunks(int32_t id) {
    if (!valid_sound_id(id)) return false;
    SoundSlot& slot = sound_slots[id];
    DecoderState& state = decoder_states[id];
    if (!open_shared_decoder(slot, state)) {
        close_decoder_state(state);
        decoder_states.erase(id);
        return false;
    }
    for (int chunk = 0; chunk < 2; ++chunk) {
        if (stop_requested()) return false;  // the state is left for shutdown
        if (chunk_hook) chunk_hook(id, chunk);
        int n = stb_vorbis_get_samples_float_interleaved(state.decoder, state.channels, state.scratch.data(),
                                                         int(state.scratch.size()));
        if (n <= 0) {
            // End of stream, or a decoding error treated as the end: what was
            // decoded stays playable.
            close_decoder_state(state);
            // This destroys what `state` refers to, so nothing below may use it.
            decoder_states.erase(id);
            std::lock_guard lock(slot.lock);
            if (!slot.decode_failed) slot.decode_complete = true;
            return false;
        }
        std::lock_guard lock(slot.lock);
        size_t old_size = slot.pcm_cache.size();
        // Two floats per frame whatever the source has: with 2000 floats cached and n = 500, the
        // cache grows to 3000 and writing starts at 2000. Growing may move the samples, hence the
        // slot lock.
        slot.pcm_cache.resize(old_size + 2 * size_t(n));
        convert_to_stereo(slot.pcm_cache.data() + old_size, state.scratch.data(), state.channels, uint32_t(n));
        slot.decoded_frames += uint64_t(n);
    }
    return true;
}

void request_decode_stop() {
    {
        std::lock_guard lock(decode_lock);
        if (decode_thread_started) decode_stop_requested = true;
    }
    decode_wake.notify_all();
}

void shutdown_decode_thread() {
    request_decode_stop();
    if (decode_thread.joinable()) {
        if (decode_thread.get_id() == std::this_thread::get_id()) {
            log_line("Audio: the decode thread cannot join itself");
            return;
        }
        // decode_lock is not held here, since the thread needs it to see the stop flag. Only after
        // the join may the decoder states be touched.
        decode_thread.join();
    }
    for (auto& [id, state] : decoder_states) close_decoder_state(state);
    decoder_states.clear();
    std::lock_guard lock(decode_lock);
    priority_decode_queue.clear();
    normal_decode_queue.clear();
    decode_thread_started = false;
    // With both flags reset, start_decode_thread can start a new thread.
    decode_stop_requested = false;
}

void set_decode_chunk_hook(DecodeChunkHook hook) { chunk_hook = std::move(hook); }

// Has no effect on a running thread, because start_decode_thread returns true before it looks at
// the fault.
void set_decode_thread_start_fault(bool fail) {
    std::lock_guard lock(decode_lock);
    start_fault = fail;
}
