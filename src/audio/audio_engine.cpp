#include "audio/audio_engine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/stderr_to_log.h"

namespace {

struct QueuedBuffer {
    const float* samples = nullptr;
    uint32_t frames = 0;
    void* context = nullptr;
    bool end_of_stream = false;
};

struct MixVoice {
    bool in_use = false;
    bool running = false;
    uint16_t generation = 0;
    int32_t sample_rate = 0;
    uint64_t step = 0;  // source frames per output frame, 32.32 fixed point
    uint64_t frac = 0;  // fraction of a source frame past `index`, 0.32 fixed point
    uint32_t index = 0; // frame of the front buffer being played
    float volume = 1.0f;
    std::array<float, 2 * audio_max_output_channels> matrix{};
    VoiceBufferEndFn on_buffer_end = nullptr;
    void* user = nullptr;
    uint64_t samples_played = 0;
    // A fixed ring keeps allocation off the mixer thread.
    std::array<QueuedBuffer, voice_max_queued_buffers> queue{};
    uint32_t head = 0;
    uint32_t count = 0;
};

// The one engine. Every field is guarded by `lock`; the SDL callback takes it
// too, so the mixer and the API never see each other's half-done changes.
struct AudioEngine {
    bool exists = false;
    bool manual = false;
    bool running = false;
    bool sdl_audio_started = false;
    SDL_AudioDeviceID device = 0;
    int32_t channels = 0;
    int32_t sample_rate = 0;
    float master_volume = 1.0f;
    std::vector<MixVoice> voices;
    std::array<bool, 5> faults{};
};

std::mutex engine_lock;
AudioEngine engine;

constexpr uint32_t max_voices = 4096;

bool fault(VoiceCall call) { return engine.faults[size_t(call)]; }

MixVoice* find_voice(VoiceId id) {
    uint32_t index = (id & 0xFFFFu);
    uint16_t generation = uint16_t(id >> 16);
    if (index == 0 || index > engine.voices.size()) return nullptr;
    MixVoice& v = engine.voices[index - 1];
    if (!v.in_use || v.generation != generation) return nullptr;
    return &v;
}

void default_matrix(MixVoice& v, int32_t channels) {
    v.matrix.fill(0.0f);
    if (channels == 1) {
        v.matrix[0] = 0.5f;
        v.matrix[1] = 0.5f;
    } else {
        v.matrix[0] = 1.0f;  // left in -> left out
        v.matrix[3] = 1.0f;  // right in -> right out
    }
}

uint64_t resample_step(int32_t source_rate, int32_t output_rate) {
    return (uint64_t(source_rate) << 32) / uint64_t(output_rate);
}

void pop_front_buffer(MixVoice& v) {
    QueuedBuffer done = v.queue[v.head];
    v.head = (v.head + 1) % voice_max_queued_buffers;
    v.count--;
    if (v.on_buffer_end) v.on_buffer_end(v.user, done.context);
}

// Adds one voice into `out` (N interleaved channels). Linear interpolation
// between frame `index` and the next one, which may sit in the next queued
// buffer; with no next buffer the last frame is held. A starved voice plays
// silence and keeps its place.
template <int N>
void mix_voice(MixVoice& v, float* out, uint32_t frames, int32_t channels) {
    const int32_t n = N > 0 ? N : channels;
    // The voice volume folded into the matrix: two multiplies fewer a frame.
    float g[2 * audio_max_output_channels];
    for (int32_t i = 0; i < 2 * n; ++i) g[i] = v.matrix[size_t(i)] * v.volume;
    // 24 bits of the fraction convert to float exactly and cheaply.
    const float to_unit = 1.0f / 16777216.0f;
    uint32_t k = 0;
    while (k < frames && v.count > 0) {
        const QueuedBuffer& b = v.queue[v.head];
        // Fast run: both interpolation frames inside this buffer. The
        // position is one 32.32 number; the run's length is worked out first
        // so the loop has a single counter.
        {
            const float* samples = b.samples;
            const uint64_t step = v.step;  // > 0: rates are bounded
            const uint64_t end = uint64_t(b.frames - 1) << 32;
            uint64_t pos = (uint64_t(v.index) << 32) | (v.frac & 0xFFFFFFFFu);
            if (pos < end) {
                uint64_t count = std::min<uint64_t>((end - pos + step - 1) / step, frames - k);
                float* o = out + size_t(k) * n;
                for (uint64_t c = 0; c < count; ++c, o += n) {
                    const float* a = samples + 2 * size_t(pos >> 32);
                    float f = float(int32_t(uint32_t(pos) >> 8)) * to_unit;
                    float l = a[0] + (a[2] - a[0]) * f;
                    float r = a[1] + (a[3] - a[1]) * f;
                    if constexpr (N == 2) {
                        o[0] += g[0] * l + g[1] * r;
                        o[1] += g[2] * l + g[3] * r;
                    } else {
                        for (int32_t ch = 0; ch < n; ++ch) o[ch] += g[2 * ch] * l + g[2 * ch + 1] * r;
                    }
                    pos += step;
                }
                k += uint32_t(count);
                uint32_t index = uint32_t(pos >> 32);
                v.samples_played += index - v.index;
                v.index = index;
                v.frac = uint32_t(pos);
            }
        }
        if (k >= frames) break;
        if (v.index + 1 == b.frames) {
            // The last frame of the buffer: interpolate towards the next one.
            const float* a = b.samples + 2 * size_t(v.index);
            const float* next = a;
            if (v.count > 1) next = v.queue[(v.head + 1) % voice_max_queued_buffers].samples;
            float f = float(int32_t(uint32_t(v.frac) >> 8)) * to_unit;
            float l = a[0] + (next[0] - a[0]) * f;
            float r = a[1] + (next[1] - a[1]) * f;
            float* o = out + size_t(k) * n;
            for (int32_t c = 0; c < n; ++c) o[c] += g[2 * c] * l + g[2 * c + 1] * r;
            uint64_t pos = v.frac + v.step;
            uint32_t advance = uint32_t(pos >> 32);
            v.frac = pos & 0xFFFFFFFFu;
            v.index += advance;
            v.samples_played += advance;
            ++k;
        }
        // Finish every buffer the position has run past (a high source rate
        // can step over several short buffers at once).
        while (v.count > 0 && v.index >= v.queue[v.head].frames) {
            v.index -= v.queue[v.head].frames;
            pop_front_buffer(v);
        }
        if (v.count == 0) {
            v.index = 0;
            v.frac = 0;
        }
    }
}

void mix_locked(float* out, uint32_t frames) {
    const int32_t n = engine.channels;
    std::memset(out, 0, sizeof(float) * size_t(frames) * size_t(n));
    if (!engine.running) return;
    for (MixVoice& v : engine.voices) {
        if (!v.in_use || !v.running || v.count == 0) continue;
        if (n == 2)
            mix_voice<2>(v, out, frames, n);
        else
            mix_voice<0>(v, out, frames, n);
    }
    const float master = engine.master_volume;
    const size_t total = size_t(frames) * size_t(n);
    for (size_t i = 0; i < total; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
}

void sdl_audio_callback(void*, Uint8* stream, int len) {
    std::lock_guard lock(engine_lock);
    if (engine.channels <= 0) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    uint32_t frames = uint32_t(len) / uint32_t(sizeof(float) * size_t(engine.channels));
    mix_locked(reinterpret_cast<float*>(stream), frames);
}

void close_device_locked_out() {
    // Closing waits for a running SDL callback, which takes engine_lock:
    // call without holding it.
    SDL_AudioDeviceID device;
    bool started;
    {
        std::lock_guard lock(engine_lock);
        device = engine.device;
        started = engine.sdl_audio_started;
        engine.device = 0;
        engine.sdl_audio_started = false;
    }
    if (device) SDL_CloseAudioDevice(device);
    if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Replaces the engine record but keeps the voice places (with their
// generations) and the test faults of the one before.
void install_engine(AudioEngine fresh) {
    fresh.voices = std::move(engine.voices);
    fresh.faults = engine.faults;
    engine = std::move(fresh);
}

}  // namespace

bool create_audio_engine(float master_volume, const AudioEngineOptions& options) {
    destroy_audio_engine();
    AudioEngine fresh;
    fresh.exists = true;
    fresh.running = true;
    fresh.master_volume = master_volume;
    if (options.manual_mode) {
        fresh.manual = true;
        fresh.channels = std::clamp(options.manual_channels, 1, audio_max_output_channels);
        fresh.sample_rate = std::clamp(options.manual_sample_rate, 8000, 384000);
        std::lock_guard lock(engine_lock);
        install_engine(std::move(fresh));
        return true;
    }

    // The back-ends print what goes wrong as they start (a sound server's
    // shared memory refused under a file-size limit, no sound card): the log
    // keeps it, the player's terminal does not.
    int started = -1;
    run_with_stderr_logged("Audio back-end", [&] { started = SDL_InitSubSystem(SDL_INIT_AUDIO); });
    if (started != 0) {
        log_line(std::string("Audio: no audio driver, running silent: ") + SDL_GetError());
        std::lock_guard lock(engine_lock);
        install_engine(std::move(fresh));
        return false;
    }
    fresh.sdl_audio_started = true;
    {
        std::lock_guard lock(engine_lock);
        install_engine(std::move(fresh));
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdl_audio_callback;
    SDL_AudioDeviceID device = 0;
    run_with_stderr_logged("Audio back-end", [&] {
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device != 0 && (have.channels < 1 || have.channels > audio_max_output_channels ||
                            have.format != AUDIO_F32SYS || have.freq < 8000)) {
            SDL_CloseAudioDevice(device);
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
    });
    if (device == 0) {
        log_line(std::string("Audio: cannot open an audio device, running silent: ") + SDL_GetError());
        return false;
    }
    {
        std::lock_guard lock(engine_lock);
        engine.device = device;
        engine.channels = have.channels;
        engine.sample_rate = have.freq;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void destroy_audio_engine() {
    close_device_locked_out();
    std::lock_guard lock(engine_lock);
    auto faults = engine.faults;
    // Keep each place's generation: an id from before must not name a voice
    // of the next engine.
    std::vector<uint16_t> generations;
    for (const MixVoice& v : engine.voices) generations.push_back(v.generation);
    engine = AudioEngine{};
    engine.faults = faults;
    engine.voices.resize(generations.size());
    for (size_t i = 0; i < generations.size(); ++i) engine.voices[i].generation = generations[i];
}

bool audio_engine_exists() {
    std::lock_guard lock(engine_lock);
    return engine.exists;
}

bool audio_engine_has_output() {
    std::lock_guard lock(engine_lock);
    return engine.exists && engine.channels > 0;
}

int32_t audio_output_channels() {
    std::lock_guard lock(engine_lock);
    return engine.channels;
}

int32_t audio_output_sample_rate() {
    std::lock_guard lock(engine_lock);
    return engine.sample_rate;
}

void set_audio_master_volume(float volume) {
    std::lock_guard lock(engine_lock);
    engine.master_volume = volume;
}

float audio_master_volume() {
    std::lock_guard lock(engine_lock);
    return engine.master_volume;
}

void stop_audio_engine() {
    std::lock_guard lock(engine_lock);
    engine.running = false;
}

void start_audio_engine() {
    std::lock_guard lock(engine_lock);
    if (engine.exists) engine.running = true;
}

bool mix_audio_frames(float* out, uint32_t frames) {
    std::lock_guard lock(engine_lock);
    if (!engine.manual || engine.channels <= 0) {
        if (engine.channels > 0) std::memset(out, 0, sizeof(float) * size_t(frames) * size_t(engine.channels));
        return false;
    }
    mix_locked(out, frames);
    return true;
}

VoiceId create_voice(int32_t sample_rate, VoiceBufferEndFn on_buffer_end, void* user) {
    std::lock_guard lock(engine_lock);
    if (!engine.exists || engine.channels <= 0 || fault(VoiceCall::create)) return 0;
    if (sample_rate < voice_min_sample_rate || sample_rate > voice_max_sample_rate) return 0;
    size_t index = 0;
    while (index < engine.voices.size() && engine.voices[index].in_use) ++index;
    if (index == engine.voices.size()) {
        if (engine.voices.size() >= max_voices) return 0;
        engine.voices.emplace_back();
    }
    MixVoice& v = engine.voices[index];
    uint16_t generation = uint16_t(v.generation + 1);
    if (generation == 0) generation = 1;
    v = MixVoice{};
    v.in_use = true;
    v.generation = generation;
    v.sample_rate = sample_rate;
    v.step = resample_step(sample_rate, engine.sample_rate);
    v.on_buffer_end = on_buffer_end;
    v.user = user;
    default_matrix(v, engine.channels);
    return (VoiceId(generation) << 16) | VoiceId(index + 1);
}

void destroy_voice(VoiceId id) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    if (!v) return;
    uint16_t generation = v->generation;
    *v = MixVoice{};
    v->generation = generation;
}

bool voice_submit_buffer(VoiceId id, const float* samples, uint32_t frames, void* context, bool end_of_stream) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    if (!v || !samples || frames == 0 || fault(VoiceCall::submit)) return false;
    if (v->count >= voice_max_queued_buffers) return false;
    v->queue[(v->head + v->count) % voice_max_queued_buffers] = {samples, frames, context, end_of_stream};
    v->count++;
    return true;
}

bool voice_start(VoiceId id) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    if (!v || fault(VoiceCall::start)) return false;
    v->running = true;
    return true;
}

bool voice_stop(VoiceId id) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    if (!v) return false;
    v->running = false;
    return true;
}

bool voice_flush(VoiceId id) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    if (!v) return false;
    while (v->count > 0) pop_front_buffer(*v);
    v->index = 0;
    v->frac = 0;
    return true;
}

bool voice_set_volume(VoiceId id, float volume) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    if (!v || fault(VoiceCall::set_volume)) return false;
    v->volume = volume;
    return true;
}

bool voice_set_output_matrix(VoiceId id, int32_t output_channels, const float* matrix) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    if (!v || !matrix || output_channels != engine.channels || fault(VoiceCall::set_matrix)) return false;
    v->matrix.fill(0.0f);
    std::copy(matrix, matrix + 2 * output_channels, v->matrix.begin());
    return true;
}

bool voice_get_state(VoiceId id, VoiceState& out) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    if (!v) return false;
    out.buffers_queued = v->count;
    out.samples_played = v->samples_played;
    return true;
}

bool voice_is_running(VoiceId id) {
    std::lock_guard lock(engine_lock);
    MixVoice* v = find_voice(id);
    return v && v->running;
}

void set_voice_call_fault(VoiceCall call, bool fail) {
    std::lock_guard lock(engine_lock);
    engine.faults[size_t(call)] = fail;
}
