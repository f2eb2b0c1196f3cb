// The decode thread: fills the shared decoded cache of short sounds.
//
// Jobs are sound ids in two FIFO queues under one lock. A sound stays in the
// priority queue until it has its first 2048 decoded frames (one full voice
// buffer), then takes turns in the normal queue; each step decodes at most two
// chunks of 2048 frames, so a newly played sound is served within a step or
// two however many others are being decoded. The stop flag is checked before
// every chunk, so shutdown waits for at most one chunk.
//
// Locks: decode_lock (queues and flags) and the slot locks are never held
// together, and a slot lock is never held while decoding.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct SoundSlot;
struct stb_vorbis;

struct DecoderState {
    stb_vorbis* decoder = nullptr;
    std::vector<char> decoder_memory;  // everything the decoder allocates lives here
    std::vector<float> scratch;  // channels * 2048 floats
    int32_t channels = 0;
    bool open = false;
};

// Starts the thread when it is not running. False when the thread cannot be
// created (reported in the log); the caller then drops the sound.
bool start_decode_thread();
bool decode_thread_running();
// Appends the id to a queue; the caller then calls wake_decode_thread.
void queue_decode_job(int32_t sound_id, bool priority);
void wake_decode_thread();

// One step for one sound: true when there is more to decode. Runs on the
// decode thread (tests may call it while the thread is not running).
bool decode_sound_chunks(int32_t sound_id);
// Makes sure `state` holds an open decoder on the slot's data; a stream that
// cannot be opened marks the slot complete and failed.
bool open_shared_decoder(SoundSlot& slot, DecoderState& state);

// Asks the thread to stop after its current chunk, without waiting.
void request_decode_stop();
// Stops and joins the thread, closes every decoder and empties the queues.
// Safe when the thread never started. Must not run on the decode thread.
void shutdown_decode_thread();

// Tests only: called on the decode thread before each chunk is decoded
// (chunk 0 starts a step). Set it only while the thread is not running.
using DecodeChunkHook = std::function<void(int32_t sound_id, int chunk)>;
void set_decode_chunk_hook(DecodeChunkHook hook);
// Tests only: the next start_decode_thread calls fail as if no thread could be made.
void set_decode_thread_start_fault(bool fail);
