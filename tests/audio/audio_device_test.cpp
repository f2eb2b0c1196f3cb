// The engine on real SDL drivers: "dummy" and "disk" run the mixer on SDL's
// own audio thread in real time; a driver that does not exist leaves the
// engine silent.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio_test_util.h"
#include "platform/clock.h"
#include "platform/files/files.h"
#include "platform/log.h"

namespace {

class AudioDeviceTest : public AudioTest {
protected:
    void TearDown() override {
        AudioTest::TearDown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // Refills every few milliseconds, as the audio update does, until the
    // instance reports finished. Returns the seconds it took.
    static double play_in_real_time(SoundInstance& instance) {
        uint64_t start = now_ns();
        while (!sound_instance_finished(&instance) && now_ns() - start < 5'000'000'000ull) {
            if (!instance.voice) start_source_voice(instance);
            refill_sound_voice(&instance);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return double(now_ns() - start) / 1e9;
    }
};

TEST_F(AudioDeviceTest, DummyDriverPlaysASoundToItsEndInRealTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(create_audio_engine(0.75f));
    EXPECT_EQ(audio_output_channels(), 2);
    int32_t id = load_fixture("blip.ogg", 1, 22050, 4410, sine(440, 22050));
    auto instance = create_sound_instance(id, 0, false, 1.0, 0.0);
    ASSERT_TRUE(instance);
    double seconds = play_in_real_time(*instance);
    EXPECT_TRUE(sound_instance_finished(instance.get()));
    EXPECT_EQ(instance->frames_submitted, 4410u);
    EXPECT_GE(seconds, 0.15) << "0.2 s of sound cannot end much sooner";
    EXPECT_LT(seconds, 4.0);
}

TEST_F(AudioDeviceTest, DriverThatCannotOpenLeavesTheGameSilent) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_FALSE(create_audio_engine(0.75f));
    EXPECT_TRUE(audio_engine_exists());
    EXPECT_FALSE(audio_engine_has_output());
    set_audio_master_volume(0.5f);
    EXPECT_EQ(audio_master_volume(), 0.5f);
    int32_t id = load_fixture("blip.ogg", 1, 22050, 4410, sine(440, 22050));
    int32_t long_id = load_fixture("long.ogg", 1, 8000, 48000, sine(440, 8000));
    for (int32_t sound : {id, long_id}) {
        auto instance = create_sound_instance(sound, 0, false, 1.0, 0.0);
        EXPECT_FALSE(instance);
        EXPECT_TRUE(sound_instance_finished(instance.get()));
    }
    EXPECT_EQ(create_voice(48000, nullptr, nullptr), 0u);
    std::vector<float> out(64);
    EXPECT_FALSE(mix_audio_frames(out.data(), 32));
    EXPECT_FALSE(decode_thread_running());
}

TEST_F(AudioDeviceTest, DiskDriverWritesTheSound) {
    std::string file = temp_file_path("out.raw");
    std::remove(file.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_TRUE(create_audio_engine(1.0f));
    int32_t rate = audio_output_sample_rate();
    int32_t channels = audio_output_channels();
    ASSERT_GT(rate, 0);
    int32_t id = load_fixture("blip.ogg", 2, 22050, 4410, [](long i, int c) {
        return (c ? 0.4f : 0.3f) * float(std::sin(2.0 * M_PI * 330.0 * double(i) / 22050.0));
    });
    auto instance = create_sound_instance(id, 0, false, 1.0, 0.0);
    ASSERT_TRUE(instance);
    play_in_real_time(*instance);
    EXPECT_TRUE(sound_instance_finished(instance.get()));
    instance.reset();
    destroy_audio_engine();  // closes and flushes the file

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t frames = bytes.size() / sizeof(float) / size_t(channels);
    const float* s = reinterpret_cast<const float*>(bytes.data());
    size_t first = frames, last = 0;
    float peak = 0;
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            float v = std::abs(s[f * channels + c]);
            peak = std::max(peak, v);
            if (v > 1e-4f) {
                first = std::min(first, f);
                last = f;
            }
        }
    }
    ASSERT_LT(first, frames) << "the file is silent";
    EXPECT_NEAR(peak, 0.4f, 0.05f);
    // 0.2 s of sound at the device rate (the ends of a sine are near zero).
    EXPECT_NEAR(double(last - first + 1) / rate, 0.2, 0.01);
}

// Under a file-size limit the sound server's client cannot size its shared
// memory and says so ("ftruncate() failed: File too large"), with or without
// a server to reach. What the back-ends print as they start goes to the log,
// not to the player's terminal. In a child, so the limit ends with it.
TEST_F(AudioDeviceTest, WhatTheBackEndPrintsAsItStartsGoesToTheLogOnly) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qm-audio-log-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string printed = (dir / "stderr.txt").string();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("APPDATA", dir.c_str(), 1);
        reset_log_for_tests();
        const int fd = open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(3);
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        ignore_file_size_limit_signal();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit low{1 << 20, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &low);
        create_audio_engine(0.75f);
        destroy_audio_engine();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    auto slurp = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string on_terminal = slurp(printed), log = slurp(dir / "Quillmarsh" / "log.txt");
    fs::remove_all(dir);
    if (on_terminal.find("ftruncate") == std::string::npos && log.find("ftruncate") == std::string::npos)
        GTEST_SKIP() << "the sound server's client is not installed here, or it printed nothing";
    EXPECT_EQ(on_terminal.find("ftruncate"), std::string::npos) << on_terminal;
    EXPECT_NE(log.find("Audio back-end: ftruncate() failed: File too large"), std::string::npos) << log;
}

}  // namespace
