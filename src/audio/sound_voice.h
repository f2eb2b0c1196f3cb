// Sound instances: one playing copy of a sound on its own engine voice.
//
// Short sounds (the slot's use_shared_cache) are fed from the slot's decoded
// cache, which the decode thread fills; long ones open their own Ogg decoder
// and are decoded in 2048-frame chunks on the main thread as the voice
// consumes them. At most 4 buffers of at most 2048 stereo frames are queued
// per voice; refill_sound_voice tops the queue up and is called once per
// audio update by the owner of the instance.
//
// All functions here run on the main thread. The voice's buffer-end callback
// (mixer thread) only sets the buffer's atomic `done` flag; voice_error is
// atomic too, so the owner may poll both.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "audio/audio_engine.h"

struct stb_vorbis;

constexpr uint32_t sound_chunk_frames = 2048;
constexpr size_t sound_max_queued_buffers = 4;

struct SampleBuffer {
    std::vector<float> samples;  // interleaved left/right
    std::atomic<bool> done{false};  // set by the mixer thread when the voice is done with it
    uint32_t frames = 0;
    bool end_of_stream = false;
};

struct SoundInstance {
    VoiceId voice = 0;  // 0 until created and after destruction
    std::deque<std::unique_ptr<SampleBuffer>> queued_buffers;  // oldest first
    stb_vorbis* decoder = nullptr;  // own decoder of a streamed sound
    std::vector<char> decoder_memory;  // everything the decoder allocates lives here
    std::vector<float> scratch;     // decoder_channels * 2048 floats
    int32_t sound_id = 0;
    int32_t handle = 0;             // 0 for a fire-and-forget sound
    int32_t voice_sample_rate = 0;  // 0 while there is no voice
    uint64_t frames_submitted = 0;  // also the read position in a shared cache
    int32_t decoder_channels = 0;
    double volume = 1.0;            // group volume x requested volume
    double pan = 0.0;               // -1 left .. 1 right
    bool looping = false;
    bool started = false;
    bool paused = false;
    bool end_submitted = false;
    bool stream_ended = false;
    bool stream_failed = false;
    std::atomic<bool> voice_error{false};

    SoundInstance() = default;
    SoundInstance(const SoundInstance&) = delete;
    SoundInstance& operator=(const SoundInstance&) = delete;
    // Destroys the voice first, so no callback can touch freed buffers.
    ~SoundInstance();
};

// Returns the instance with its voice started (or still waiting for the
// decode thread to learn the sample rate), or null: no engine output, an id
// outside 1..1023, a slot that is not loaded, a streamed sound whose decoder
// does not open, or a voice that cannot be made.
std::unique_ptr<SoundInstance> create_sound_instance(int32_t sound_id, int32_t handle, bool looping,
                                                     double volume, double pan);

enum StartVoiceResult : int32_t { start_voice_later = 0, start_voice_ok = 1, start_voice_failed = 2 };
// 1 the voice exists (now or already), 0 the slot has no sample rate yet (try
// again later), 2 failed (discard the instance).
int32_t start_source_voice(SoundInstance& instance);

// The 2 x N matrix for `output_channels` outputs (entry [out * 2 + in]) that
// places a stereo pair at `pan`. False for a channel count outside 1..8.
bool pan_matrix(float pan, int32_t output_channels, float* matrix);
// Stores the pan and writes the matrix to the voice when there is one.
void set_voice_pan_matrix(SoundInstance& instance, double pan);

// Releases finished buffers and submits new ones. False on a voice error or
// when nothing could be submitted for a reason other than data not being
// available yet.
bool refill_sound_voice(SoundInstance* instance);
// Frees the played buffers at the front of the queue, in submission order.
void release_finished_buffers(SoundInstance& instance);

// Chunk readers: fill `out` with up to 2048 stereo frames. False when nothing
// is available (not decoded yet, or over).
bool read_cached_chunk(SoundInstance& instance, std::vector<float>& out, uint32_t& out_frames, bool& out_end);
bool read_streamed_chunk(SoundInstance& instance, std::vector<float>& out, uint32_t& out_frames, bool& out_end);
// Mono is doubled; of more channels the first two are kept.
void convert_to_stereo(float* out, const float* in, int32_t channels, uint32_t frames);

// True when the instance will make no more sound. Null counts as finished.
bool sound_instance_finished(SoundInstance* instance);
// Stops and destroys the voice, closes the own decoder, drops all buffers.
// Flags and counters stay.
void destroy_sound_voice(SoundInstance& instance);
