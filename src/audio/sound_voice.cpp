/*
 * Feeds decoded audio to engine voices a few buffers ahead of playback. create_sound_instance
 * readies the source, either the slot's shared cache or a private decoder; start_source_voice
 * makes the voice once the sample rate is known, queues the first buffers and starts it. After
 * that refill_sound_voice frees played buffers and submits new chunks from one of the two readers,
 * while sound_instance_finished judges from the queue and the source whether anything is left to
 * hear. The mixer thread uses the buffers too, so each stays allocated until its done flag is set
 * or the voice is destroyed.
 */
#include "audio/sound_voice.h"

#include <algorithm>
#include <climits>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "audio/decode_thread.h"
#include "audio/sound_table.h"
#include "audio/vorbis_memory.h"

namespace {

// Mixer thread: the voice is done with this buffer.
void on_buffer_end(void*, void* context) {
    // The release store pairs with the acquire load in release_finished_buffers, so the main
    // thread frees the buffer only after the mixer's earlier accesses to it.
    if (context) static_cast<SampleBuffer*>(context)->done.store(true, std::memory_order_release);
}

bool slot_playable(int32_t id) {
    return valid_sound_id(id) && sound_slots[id].state == sound_slot_loaded && !sound_slots[id].encoded_data.empty();
}

// Drops the voice and its buffers but keeps the decoder: used when a start
// fails after the voice was made.
void drop_voice(SoundInstance& instance) {
    // The voice goes before the buffers: until it is destroyed it may still read their samples,
    // and its callback may still write their done flags.
    if (instance.voice) {
        voice_stop(instance.voice);
        voice_flush(instance.voice);
        destroy_voice(instance.voice);
        instance.voice = 0;
    }
    instance.queued_buffers.clear();
    instance.voice_sample_rate = 0;
}

}  // namespace

SoundInstance::~SoundInstance() { destroy_sound_voice(*this); }

void convert_to_stereo(float* out, const float* in, int32_t channels, uint32_t frames) {
    if (channels == 1) {
        for (uint32_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = in[i];
    } else if (channels == 2) {
        std::memcpy(out, in, sizeof(float) * 2 * size_t(frames));
    } else if (channels > 2) {
        // With 6 channels, frame 1 takes in[6] and in[7] and skips the other four.
        for (uint32_t i = 0; i < frames; ++i) {
            out[2 * i] = in[size_t(i) * channels];
            out[2 * i + 1] = in[size_t(i) * channels + 1];
        }
    }
}

std::unique_ptr<SoundInstance> create_sound_instance(int32_t sound_id, int32_t handle, bool looping, double volume,
                                                     double pan) {
    // An engine without an output is as good as none: nothing can play.
    if (!audio_engine_has_output() || !slot_playable(sound_id)) return nullptr;
    SoundSlot& slot = sound_slots[sound_id];
    bool shared = false;
    bool queue_job = false;
    {
        std::lock_guard lock(slot.lock);
        shared = slot.use_shared_cache;
        // Checked and set under one lock, so later plays of the same sound do not queue the job
        // again while it is pending.
        if (shared && !slot.decode_started && !slot.decode_complete && !slot.decode_failed) {
            slot.decode_started = true;
            queue_job = true;
        }
    }

    auto instance = std::make_unique<SoundInstance>();
    instance->sound_id = sound_id;
    instance->handle = handle;
    instance->looping = looping;
    instance->volume = volume;
    instance->pan = pan;

    if (queue_job) {
        if (!start_decode_thread()) {
            // Let a later play try again rather than wait for a job that was
            // never queued.
            std::lock_guard lock(slot.lock);
            slot.decode_started = false;
            return nullptr;
        }
        queue_decode_job(sound_id, true);
        wake_decode_thread();
    }

    if (!shared) {
        const std::vector<uint8_t>& data = slot.encoded_data;
        instance->decoder = open_vorbis_in_memory(data.data(), data.size(), instance->decoder_memory);
        stb_vorbis_info info{};
        if (instance->decoder) info = stb_vorbis_get_info(instance->decoder);
        if (!instance->decoder || info.channels <= 0 || info.sample_rate == 0) {
            instance->stream_failed = true;
            destroy_sound_voice(*instance);
            return nullptr;
        }
        instance->decoder_channels = info.channels;
        instance->scratch.assign(size_t(info.channels) * sound_chunk_frames, 0.0f);
    }

    // Waiting for the sample rate is no failure: the instance is returned without a voice, and
    // start_source_voice has to be called again later.
    if (start_source_voice(*instance) == start_voice_failed) return nullptr;
    return instance;
}

int32_t start_source_voice(SoundInstance& instance) {
    if (instance.voice_error) return start_voice_failed;
    if (instance.voice) return start_voice_ok;
    if (!audio_engine_has_output() || !slot_playable(instance.sound_id)) return start_voice_failed;
    SoundSlot& slot = sound_slots[instance.sound_id];
    int32_t rate = 0;
    bool failed = false;
    {
        std::lock_guard lock(slot.lock);
        rate = slot.sample_rate;
        failed = slot.decode_failed;
    }
    if (rate < 1) return failed ? start_voice_failed : start_voice_later;

    instance.voice = create_voice(rate, on_buffer_end, nullptr);
    if (!instance.voice) {
        instance.voice_error = true;
        return start_voice_failed;
    }
    instance.voice_sample_rate = rate;
    // A refused volume only marks the instance: the refill below then queues nothing, and
    // sound_instance_finished reports it as over.
    if (!voice_set_volume(instance.voice, float(instance.volume))) instance.voice_error = true;
    set_voice_pan_matrix(instance, instance.pan);
    refill_sound_voice(&instance);
    if (instance.paused) return start_voice_ok;
    if (voice_start(instance.voice)) {
        instance.started = true;
        return start_voice_ok;
    }
    drop_voice(instance);
    // With voice_error set, a further call fails at its first check instead of making another
    // voice.
    instance.voice_error = true;
    return start_voice_failed;
}

// Panning folds the far channel into the near side rather than just muting it. At p = -1 the left
// output gets half of each input and the right gets nothing; at 0 each input goes straight to its
// own output; at 0.5 the first four entries are 0.5, 0, 0.25 and 0.75. Outputs past the second
// stay silent from the fill. p is not clamped here.
bool pan_matrix(float p, int32_t output_channels, float* m) {
    if (output_channels < 1 || output_channels > audio_max_output_channels) return false;
    std::fill(m, m + 2 * output_channels, 0.0f);
    if (output_channels == 1) {
        m[0] = m[1] = 0.5f;
    } else if (p <= 0.0f) {
        m[0] = 1.0f + p / 2.0f;  // left in -> left out
        m[1] = -p / 2.0f;        // right in -> left out
        m[2] = 0.0f;             // left in -> right out
        m[3] = 1.0f + p;         // right in -> right out
    } else {
        m[0] = 1.0f - p;
        m[1] = 0.0f;
        m[2] = p / 2.0f;
        m[3] = 1.0f - p / 2.0f;
    }
    return true;
}

void set_voice_pan_matrix(SoundInstance& instance, double pan) {
    // Stored even without a voice, since start_source_voice applies it from here once the voice
    // exists.
    instance.pan = pan;
    if (!instance.voice) return;
    int32_t n = audio_output_channels();
    float matrix[2 * audio_max_output_channels];
    if (!pan_matrix(float(pan), n, matrix)) return;
    if (!voice_set_output_matrix(instance.voice, n, matrix)) instance.voice_error = true;
}

void release_finished_buffers(SoundInstance& instance) {
    while (!instance.queued_buffers.empty() &&
           instance.queued_buffers.front()->done.load(std::memory_order_acquire))
        instance.queued_buffers.pop_front();
}

bool refill_sound_voice(SoundInstance* instance) {
    if (!instance || !instance->voice) return false;
    release_finished_buffers(*instance);
    if (instance->voice_error) return false;
    // Four full chunks are 8192 frames, about 0.19 seconds at 44100 Hz, which is how late the next
    // call may come before the voice runs dry.
    while (!instance->end_submitted && instance->queued_buffers.size() < sound_max_queued_buffers) {
        auto buffer = std::make_unique<SampleBuffer>();
        uint32_t frames = 0;
        bool end = false;
        bool available = instance->decoder ? read_streamed_chunk(*instance, buffer->samples, frames, end)
                                           : read_cached_chunk(*instance, buffer->samples, frames, end);
        if (!available) return true;  // the voice waits for data
        if (!instance->voice || buffer->samples.empty() || frames == 0) return false;
        buffer->frames = frames;
        buffer->end_of_stream = end;
        // The raw pointer passed as context survives the move below, because moving the unique_ptr
        // leaves the buffer itself in place.
        if (!voice_submit_buffer(instance->voice, buffer->samples.data(), frames, buffer.get(), end)) {
            instance->voice_error = true;
            return false;
        }
        instance->queued_buffers.push_back(std::move(buffer));
        instance->frames_submitted += frames;
        if (end) {
            instance->end_submitted = true;
            return true;
        }
    }
    return true;
}

bool read_cached_chunk(SoundInstance& instance, std::vector<float>& out, uint32_t& out_frames, bool& out_end) {
    if (!valid_sound_id(instance.sound_id)) return false;
    SoundSlot& slot = sound_slots[instance.sound_id];
    std::lock_guard lock(slot.lock);
    bool ended = slot.decode_complete || slot.decode_failed;
    uint64_t d = slot.decoded_frames;
    // Wraps only after decoding has ended; before that, d is just how far the decode thread has
    // got.
    if (instance.looping && ended && !slot.decode_failed && d > 0 && instance.frames_submitted >= d)
        instance.frames_submitted = 0;
    if (instance.frames_submitted >= d) return false;
    // With 5000 frames decoded the chunks are 2048, 2048 and 904. A loop never joins tail and
    // start in one buffer: the next chunk begins at frame 0.
    uint32_t n = uint32_t(std::min<uint64_t>(d - instance.frames_submitted, sound_chunk_frames));
    const float* from = slot.pcm_cache.data() + 2 * instance.frames_submitted;
    out.assign(from, from + 2 * size_t(n));
    out_frames = n;
    // While decoding still runs, the last frames so far are not marked as the end. If it then
    // completes without adding more, no end buffer follows, and sound_instance_finished goes by
    // the counters.
    out_end = !instance.looping && ended && instance.frames_submitted + n >= d;
    return true;
}

bool read_streamed_chunk(SoundInstance& instance, std::vector<float>& out, uint32_t& out_frames, bool& out_end) {
    if (!instance.decoder || instance.decoder_channels <= 0 || instance.stream_ended || instance.stream_failed)
        return false;
    int32_t channels = instance.decoder_channels;
    int n = stb_vorbis_get_samples_float_interleaved(instance.decoder, channels, instance.scratch.data(),
                                                     int(instance.scratch.size()));
    if (n < 1) {
        // One rewind and one retry: a stream that yields nothing even from its start is marked
        // ended.
        if (instance.looping && stb_vorbis_seek_start(instance.decoder))
            n = stb_vorbis_get_samples_float_interleaved(instance.decoder, channels, instance.scratch.data(),
                                                         int(instance.scratch.size()));
        if (n < 1) {
            instance.stream_ended = true;
            return false;
        }
    }
    out.resize(2 * size_t(n));
    convert_to_stereo(out.data(), instance.scratch.data(), channels, uint32_t(n));
    out_frames = uint32_t(n);
    out_end = false;
    if (!instance.looping && valid_sound_id(instance.sound_id)) {
        SoundSlot& slot = sound_slots[instance.sound_id];
        int64_t length = 0;
        {
            std::lock_guard lock(slot.lock);
            length = slot.length_frames;
        }
        // The known length lets the last chunk carry the end mark. For 5000 frames the third read
        // gives 4096 + 904 >= 5000. A stream that stops short of its length is ended by the empty
        // read above.
        if (int64_t(instance.frames_submitted + uint64_t(n)) >= length) {
            instance.stream_ended = true;
            out_end = true;
        }
    }
    return true;
}

bool sound_instance_finished(SoundInstance* instance) {
    if (!instance) return true;
    SoundInstance& in = *instance;
    if (!in.voice) {
        if (in.voice_error || in.stream_failed || !valid_sound_id(in.sound_id)) return true;
        SoundSlot& slot = sound_slots[in.sound_id];
        std::lock_guard lock(slot.lock);
        return slot.decode_failed;
    }
    release_finished_buffers(in);
    if (in.voice_error) return true;
    VoiceState state;
    if (!voice_get_state(in.voice, state)) return true;
    if (state.buffers_queued > 0) return false;
    if (!valid_sound_id(in.sound_id)) return true;
    if (in.decoder) {
        if (in.looping && !in.stream_failed) return false;
        // An empty queue alone is not the end, since the decoder may merely have fallen behind.
        return in.stream_ended || in.stream_failed || in.end_submitted;
    }
    SoundSlot& slot = sound_slots[in.sound_id];
    std::lock_guard lock(slot.lock);
    if (!slot.decode_complete && !slot.decode_failed) return false;
    if (in.looping && !slot.decode_failed && slot.decoded_frames > 0) return false;
    // Frames decoded but not yet submitted keep the sound alive, even after a failed decode. With
    // nothing decoded, 0 >= 0 ends it.
    return in.frames_submitted >= slot.decoded_frames;
}

// The decoder is closed before its memory goes, since it lives inside that block. Handles are
// reset, so the destructor can run this again after create_sound_instance has.
void destroy_sound_voice(SoundInstance& instance) {
    drop_voice(instance);
    if (instance.decoder) stb_vorbis_close(instance.decoder);
    instance.decoder = nullptr;
    std::vector<char>().swap(instance.decoder_memory);
    instance.scratch.clear();
}
