// The sounds the asset generator packs: every file of the sound bank loads
// from the archive, music and ambient beds are long enough to stream, and
// the sound families (and the variants of one sound) are measurably apart.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdlib>

#include "audio/sound_bank.h"
#include "audio_test_util.h"

namespace {

class GeneratedSoundsTest : public AudioTest {
protected:
    // The base SetUp selects loose files, so the switch to the archive has to come after it. If
    // the pak does not open, the fatal assert keeps the test body from running.
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        asset_source_mode = asset_source_archive;
    }
    void TearDown() override {
        close_asset_paks();
        AudioTest::TearDown();
    }
};

// Only names starting with music_ count within the music folder; another file there is expected in
// the shared cache.
bool is_streamed_loop(std::string_view path) {
    return path.starts_with("sounds/ambient/") || path.starts_with("sounds/music/music_");
}

struct Decoded {
    int rate = 0;
    std::vector<short> samples;  // first channel only
    double seconds() const { return rate ? double(samples.size()) / rate : 0; }
    // Sign changes a second: low for voices and tones, high for noise and pings.
    double crossings_per_second() const {
        // Zero counts as positive, so silence gives no crossings. A pure 300 Hz tone gives about
        // 600 a second.
        int n = 0;
        for (size_t i = 1; i < samples.size(); ++i) n += (samples[i - 1] < 0) != (samples[i] < 0);
        return seconds() > 0 ? n / seconds() : 0;
    }
};

Decoded decode_packed(std::string_view path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(read_pak_file(path, bytes)) << path;
    Decoded d;
    int channels = 0;
    short* out = nullptr;
    // Returns frames per channel, or a negative number on failure; then the loop is skipped and
    // the result stays empty. The interleaved output is allocated by the decoder and has to be
    // freed here.
    int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &d.rate, &out);
    EXPECT_GT(frames, 0) << path;
    for (int i = 0; i < frames; ++i) d.samples.push_back(out[size_t(i) * size_t(channels)]);
    std::free(out);
    return d;
}

TEST_F(GeneratedSoundsTest, EveryBankFileLoadsAndOnlyMusicAndAmbientStream) {
    int streamed = 0;
    for (std::string_view path : sound_bank_paths()) {
        int32_t id = load_sound(std::string(path));
        ASSERT_NE(id, 0);
        const SoundSlot& slot = sound_slots[id];
        ASSERT_EQ(slot.state, sound_slot_loaded) << path;
        // Checked both ways: a bed short enough to be cached fails, and so does an effect long
        // enough to stream.
        EXPECT_EQ(slot.use_shared_cache, !is_streamed_loop(path)) << path << ": " << slot.length_frames << " frames";
        streamed += !slot.use_shared_cache;
    }
    EXPECT_EQ(streamed, 16);  // 14 music tracks and 2 ambient beds
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(GeneratedSoundsTest, FamiliesDifferInLengthAndBrightness) {
    struct Case {
        const char* entry;
        double min_seconds, max_seconds;
        // 0 and 1e9 leave a side open. A click is judged by length alone, while human_death must
        // stay at or below 1500 and stone_impact at or above it.
        double min_crossings, max_crossings;  // a second
    } cases[] = {
        {"click", 0.02, 0.1, 0, 1e9},
        {"fireball_hit", 0.1, 0.5, 1500, 1e9},
        {"stone_impact", 0.1, 0.5, 1500, 1e9},
        {"coins_collect", 0.3, 0.6, 3000, 1e9},
        {"human_death", 0.5, 1.0, 0, 1500},
        {"orc_death", 0.5, 1.0, 0, 1500},
        {"arcane_cast", 0.4, 1.0, 0, 3000},
        {"throw_whoosh", 0.25, 0.7, 1000, 1e9},
        {"victory_stinger", 1.0, 3.0, 0, 3000},
        {"music", 6.0, 8.0, 0, 3000},
        {"ambient_winter", 5.5, 10.0, 0, 1e9},
    };
    for (const Case& c : cases) {
        const SoundBankEntry* e = find_sound_bank_entry(c.entry);
        ASSERT_NE(e, nullptr) << c.entry;
        // Starts empty for each entry, so the first variant only has to contain samples. Later
        // ones are compared with their direct neighbour, not with every earlier variant.
        std::vector<short> previous;
        for (int v = 0; v < e->count; ++v) {
            // The variants of an entry lie side by side in the path list, starting at first.
            std::string_view path = sound_bank_paths()[size_t(e->first + v)];
            Decoded d = decode_packed(path);
            EXPECT_NE(d.samples, previous) << path << " sounds like the variant before it";
            previous = d.samples;
            EXPECT_GE(d.seconds(), c.min_seconds) << path;
            EXPECT_LE(d.seconds(), c.max_seconds) << path;
            EXPECT_GE(d.crossings_per_second(), c.min_crossings) << path;
            EXPECT_LE(d.crossings_per_second(), c.max_crossings) << path;
        }
    }
}

}  // namespace
