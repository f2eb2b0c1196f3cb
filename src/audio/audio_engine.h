// The audio engine: one SDL2 output device (32-bit float) and a mixer of
// source voices. There is one engine per process, held in a global record
// inside audio_engine.cpp; everything here is a free function on it.
//
// A voice takes interleaved stereo float frames at its own sample rate and
// plays a FIFO of caller-owned buffers. The mixer resamples each voice
// linearly to the device rate, scales it by the voice volume, spreads its two
// inputs over the device's N outputs through a 2 x N matrix, sums the voices
// and scales the sum by the master volume.
//
// Threads: the public functions may be called from any thread (one mixer lock
// guards all engine state). The mixer runs on SDL's audio thread, or on the
// caller of mix_audio_frames in manual mode. Buffer-end callbacks run on the
// mixer thread with the mixer lock held, so a callback must only store flags:
// calling back into this API from a callback deadlocks.
//
// Failure: nothing here throws or ends the program. Without an output device
// the engine still exists (so master volume and queries work) but voices
// cannot be created and the game runs silent.
#pragma once
#include <cstdint>

struct AudioEngineOptions {
    // Manual mode opens no device: the mixer runs only when the caller pulls
    // frames with mix_audio_frames. Used by tests and benchmarks.
    bool manual_mode = false;
    int32_t manual_sample_rate = 48000;
    int32_t manual_channels = 2;  // 1 to 8
};

// Creates the engine (replacing any previous one) and, unless in manual mode,
// opens the default SDL audio device as float stereo at 48 kHz (the device may
// pick another rate or channel count; the mixer follows it). Returns true
// when the engine has an output (a device, or manual mode); false means the
// engine exists but is silent.
bool create_audio_engine(float master_volume, const AudioEngineOptions& options = {});
// Closes the device and drops every voice without callbacks. Safe to call
// when there is no engine.
void destroy_audio_engine();

bool audio_engine_exists();
// True when voices can be made: a device is open or the engine is manual.
bool audio_engine_has_output();
int32_t audio_output_channels();     // 0 without an output
int32_t audio_output_sample_rate();  // 0 without an output

void set_audio_master_volume(float volume);
float audio_master_volume();

// Stops and restarts all processing: while stopped the device plays silence
// and no voice advances. A new engine starts running.
void stop_audio_engine();
void start_audio_engine();

// Manual mode only: mixes `frames` frames of audio_output_channels()
// interleaved floats into out (overwriting it) on the calling thread. In
// device mode it writes silence and returns false.
bool mix_audio_frames(float* out, uint32_t frames);

// ---- Voices ----

// A voice id is never 0; ids of destroyed voices are not reused soon
// (a generation count is part of the id) and are rejected.
using VoiceId = uint32_t;

// Called on the mixer thread when a buffer has been played to its end or
// flushed; `context` is the buffer's context pointer.
using VoiceBufferEndFn = void (*)(void* user, void* context);

struct VoiceState {
    uint32_t buffers_queued = 0;  // submitted and not yet ended, the playing one included
    uint64_t samples_played = 0;  // source frames consumed since the voice was created
};

constexpr int32_t voice_min_sample_rate = 1000;
constexpr int32_t voice_max_sample_rate = 200000;
constexpr uint32_t voice_max_queued_buffers = 64;
constexpr int32_t audio_max_output_channels = 8;

// A stopped voice of interleaved stereo floats at `sample_rate` (1,000 to
// 200,000). Volume 1; output matrix: identity on the first two outputs, or
// 0.5 + 0.5 into a mono output. Returns 0 without an output or for a bad rate.
VoiceId create_voice(int32_t sample_rate, VoiceBufferEndFn on_buffer_end, void* user);
// Stops the voice and frees it; when it returns no callback of the voice is
// running or will run. Queued buffers are dropped without callbacks.
void destroy_voice(VoiceId voice);

// Queues `frames` stereo frames (2 * frames floats). The memory stays the
// caller's and must live until the buffer's end callback. Fails for an
// unknown voice, no samples, zero frames or a full queue.
bool voice_submit_buffer(VoiceId voice, const float* samples, uint32_t frames, void* context,
                         bool end_of_stream);
bool voice_start(VoiceId voice);
// Stops the voice where it is; the queue and position stay for the next start.
bool voice_stop(VoiceId voice);
// Removes every queued buffer, the playing one too, calling the end callback
// for each (on the calling thread, before this returns).
bool voice_flush(VoiceId voice);
bool voice_set_volume(VoiceId voice, float volume);
// `matrix` holds 2 * output_channels gains: entry [out * 2 + in] takes input
// `in` (0 left, 1 right) to output `out`. output_channels must equal the
// engine's.
bool voice_set_output_matrix(VoiceId voice, int32_t output_channels, const float* matrix);
bool voice_get_state(VoiceId voice, VoiceState& out);
bool voice_is_running(VoiceId voice);

// Tests only: make the named voice operation fail while set.
enum class VoiceCall { create, submit, start, set_volume, set_matrix };
void set_voice_call_fault(VoiceCall call, bool fail);
