// Shared by the audio tests: Ogg Vorbis fixtures made at test time
// (ogg_test_sounds.h), a clean engine and sound table per test, and captured
// message boxes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <filesystem>
#include <utility>
#include <vector>

#include "ogg_test_sounds.h"
#include "wait_until.h"
#include "audio/audio_engine.h"
#include "audio/decode_thread.h"
#include "audio/sound_play.h"
#include "audio/sound_table.h"
#include "audio/sound_voice.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "platform/message_box.h"

inline std::function<float(long, int)> sine(double hz, int rate, float amplitude = 0.5f) {
    return [=](long i, int) { return amplitude * float(std::sin(2.0 * M_PI * hz * double(i) / rate)); };
}

// Each process its own files: ctest runs a test case on its own while the
// whole program runs shuffled beside it, and the two must not write one file.
inline std::string temp_file_path(const std::string& name) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "qm_audio_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" +
           info->name() + "_" + name;
}

inline std::string write_temp_file(const std::string& name, const std::string& bytes) {
    std::string path = temp_file_path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Loads an encoded fixture through load_sound and returns its id.
inline int32_t load_fixture(const std::string& name, int channels, int rate, long frames,
                            const std::function<float(long, int)>& sample) {
    return load_sound(write_temp_file(name, encode_ogg(channels, rate, frames, sample)));
}

// Every audio test starts and ends with no engine, no decode thread, an empty
// table, no faults and captured message boxes.
class AudioTest : public testing::Test {
protected:
    std::vector<std::string> messages;
    std::vector<std::string> captions;

    void SetUp() override {
        clean();
        asset_source_mode = asset_source_loose;  // fixtures are loose files in the temp folder
        set_message_sink([this](const std::string& caption, const std::string& text) {
            captions.push_back(caption);
            messages.push_back(text);
        });
    }
    void TearDown() override {
        clean();
        asset_source_mode = asset_source_archive;
        set_message_sink({});
        // The test's own temporary files, named by temp_file_path.
        const std::string prefix = std::filesystem::path(temp_file_path("")).filename().string();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(testing::TempDir(), error))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove_all(entry.path(), error);
    }
    static void clean() {
        shutdown_decode_thread();
        set_decode_chunk_hook({});
        set_decode_thread_start_fault(false);
        destroy_audio_engine();
        for (VoiceCall c : {VoiceCall::create, VoiceCall::submit, VoiceCall::start, VoiceCall::set_volume,
                            VoiceCall::set_matrix})
            set_voice_call_fault(c, false);
        reset_sound_table();
    }

    static void manual_engine(int rate = 48000, int channels = 2) {
        AudioEngineOptions options;
        options.manual_mode = true;
        options.manual_sample_rate = rate;
        options.manual_channels = channels;
        ASSERT_TRUE(create_audio_engine(1.0f, options));
    }

    // Waits for the slot's shared decode to finish.
    static bool wait_decoded(int32_t id) {
        return wait_until([&] {
            std::lock_guard lock(sound_slots[id].lock);
            return sound_slots[id].decode_complete;
        });
    }

    // Drives an instance in manual mode: refill, mix a block, until it
    // reports finished or max_frames have been mixed. Returns the output.
    static std::vector<float> play_manually(SoundInstance& instance, uint32_t max_frames, uint32_t block = 1024) {
        int32_t n = audio_output_channels();
        std::vector<float> out;
        std::vector<float> chunk(size_t(block) * size_t(n));
        for (uint32_t mixed = 0; mixed < max_frames && !sound_instance_finished(&instance); mixed += block) {
            if (instance.voice == 0) start_source_voice(instance);
            refill_sound_voice(&instance);
            mix_audio_frames(chunk.data(), block);
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        return out;
    }
};

// The playing layer over a manual engine at 8 kHz, with the game's audio step
// and the mixer run side by side.
class SoundPlayTest : public AudioTest {
protected:
    static constexpr int rate = 8000;

    void SetUp() override {
        AudioTest::SetUp();
        reset_sound_play();
        updates_per_frame = 0;
        manual_engine(rate);
    }
    void TearDown() override {
        reset_sound_play();
        updates_per_frame = 0;
        AudioTest::TearDown();
    }

    // A quarter-second tone, short enough for the shared cache.
    static int32_t short_sound(const std::string& name) {
        return load_fixture(name, 1, rate, rate / 4, sine(300, rate));
    }

    // Runs the game's audio step and the mixer side by side, `seconds` long,
    // in updates of 1024 frames; returns the mixed output (stereo).
    static std::vector<float> run(double seconds) {
        const uint32_t block = 1024;
        std::vector<float> out, chunk(2 * block);
        for (double t = 0; t < seconds; t += double(block) / rate) {
            update_audio(double(block) / rate);
            mix_audio_frames(chunk.data(), block);
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        return out;
    }

    static double peak(const std::vector<float>& out) {
        double p = 0;
        for (float s : out) p = std::max(p, double(std::fabs(s)));
        return p;
    }

    static uint64_t samples_played(int32_t handle) {
        PlayingSound* entry = find_handled_sound(handle);
        VoiceState state;
        if (!entry || !entry->instance->voice || !voice_get_state(entry->instance->voice, state)) return 0;
        return state.samples_played;
    }
};

// Holds the decode thread at the start of every step until the test lets it
// go, and records which sound each step took. Lets go of everything when
// destroyed, so the thread can be joined.
class DecodeStepper {
public:
    DecodeStepper() {
        set_decode_chunk_hook([this](int32_t id, int chunk) {
            if (chunk != 0) return;
            std::unique_lock lock(mutex_);
            steps_.push_back(id);
            changed_.notify_all();
            changed_.wait(lock, [&] { return free_run_ || permits_ > 0; });
            if (!free_run_) permits_--;
        });
    }
    ~DecodeStepper() {
        run_free();
        shutdown_decode_thread();
        set_decode_chunk_hook({});
    }
    // The sound of the next step; the thread is held at its start.
    int32_t next_step() {
        std::unique_lock lock(mutex_);
        bool ok = changed_.wait_for(lock, std::chrono::seconds(10), [&] { return steps_.size() > taken_; });
        EXPECT_TRUE(ok) << "the decode thread took no step";
        return ok ? steps_[taken_++] : -1;
    }
    void release() {
        std::lock_guard lock(mutex_);
        permits_++;
        changed_.notify_all();
    }
    void run_free() {
        std::lock_guard lock(mutex_);
        free_run_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int32_t> steps_;
    size_t taken_ = 0;
    int permits_ = 0;
    bool free_run_ = false;
};
