#include "audio/sound_table.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "audio_test_util.h"

namespace {

class SoundTableTest : public AudioTest {};

TEST_F(SoundTableTest, LoadsAFileOnceAndKeepsItsShape) {
    std::string path = write_temp_file("a.ogg", encode_ogg(2, 22050, 3000, sine(440, 22050)));
    int32_t id = load_sound(path);
    ASSERT_EQ(id, 1);
    // The file is gone, but a second load of the same path reads nothing.
    std::remove(path.c_str());
    EXPECT_EQ(load_sound(path), id);
    EXPECT_EQ(next_sound_id, 2);
    const SoundSlot& slot = sound_slots[id];
    EXPECT_EQ(slot.state, sound_slot_loaded);
    EXPECT_EQ(slot.channels, 2);
    EXPECT_EQ(slot.sample_rate, 22050);
    EXPECT_EQ(slot.length_frames, 3000);
    EXPECT_FALSE(slot.encoded_data.empty());
    EXPECT_TRUE(slot.pcm_cache.empty()) << "nothing is decoded at load";
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(load_sound(path + "x"), 2) << "another path is another sound";
}

TEST_F(SoundTableTest, ReadsFromTheAssetArchiveByTheSourceMode) {
    std::string ogg = encode_ogg(1, 8000, 900, sine(200, 8000));
    std::string pak = write_temp_file("test.pak", build_pak_image({{"sounds/beep.ogg", ogg}}));
    ASSERT_TRUE(open_asset_pak(pak));
    asset_source_mode = asset_source_archive;
    int32_t id = load_sound("sounds/beep.ogg");
    close_asset_paks();
    EXPECT_EQ(sound_slots[id].state, sound_slot_loaded);
    EXPECT_EQ(sound_slots[id].length_frames, 900);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SoundTableTest, SharedCacheHoldsSoundsOfAtMostFiveSeconds) {
    struct Case {
        int rate;
        long frames;
        bool shared;
    } cases[] = {{8000, 40000, true}, {8000, 40001, false}, {8000, 100, true}, {48000, 240000, true}};
    for (const Case& c : cases) {
        int32_t id = load_fixture("s" + std::to_string(c.rate) + "_" + std::to_string(c.frames) + ".ogg", 1,
                                  c.rate, c.frames, sine(200, c.rate));
        ASSERT_NE(id, 0);
        EXPECT_EQ(sound_slots[id].length_frames, c.frames);
        EXPECT_EQ(sound_slots[id].use_shared_cache, c.shared) << c.frames << " frames at " << c.rate;
    }
    // Without a usable rate or length the sound is treated as short.
    EXPECT_TRUE(sound_uses_shared_cache(0, 1000000));
    EXPECT_TRUE(sound_uses_shared_cache(8000, 0));
}

TEST_F(SoundTableTest, UnusableFilesGetAnIdAFailedSlotAndTheExactMessage) {
    std::string missing = temp_file_path("missing.ogg");
    std::string empty = write_temp_file("empty.ogg", "");
    std::string junk = write_temp_file("junk.ogg", std::string(4096, 'x'));
    std::string ogg = encode_ogg(1, 8000, 8000, sine(100, 8000));
    std::string cut = write_temp_file("cut.ogg", ogg.substr(0, 40));
    const std::string paths[] = {missing, empty, junk, cut, ""};
    for (const std::string& path : paths) {
        messages.clear();
        captions.clear();
        int32_t id = load_sound(path);
        ASSERT_NE(id, 0) << path;
        EXPECT_EQ(sound_slots[id].state, sound_slot_failed) << path;
        ASSERT_EQ(messages.size(), 1u) << path;
        EXPECT_EQ(messages[0], "Error loading file (ogg_1): " + path);
        EXPECT_EQ(captions[0], "");
        // Known now: no second read and no second message.
        EXPECT_EQ(load_sound(path), id);
        EXPECT_EQ(messages.size(), 1u);
    }
}

// Generated sounds damaged by the fuzzer: one made the decoder lose 128 KiB
// (the sanitizer run catches that), one claims more comments than its file
// could hold, which made the decoder's clean-up read through a null list
// after growing its memory for seconds.
TEST_F(SoundTableTest, DamagedHeadersFailCleanly) {
    for (const char* name : {"damaged_codebooks.ogg", "huge_comment_count.ogg"}) {
        const std::string path = std::string(QM_SOURCE_DIR) + "/fuzz/seeds/ogg/" + name;
        messages.clear();
        int32_t id = load_sound(path);
        ASSERT_NE(id, 0) << name;
        EXPECT_EQ(sound_slots[id].state, sound_slot_failed) << name;
        EXPECT_EQ(messages.size(), 1u) << name;
    }
}

TEST_F(SoundTableTest, TableHoldsIds1To1023ThenGivesZero) {
    for (int i = 1; i <= max_sound_id; ++i) ASSERT_EQ(load_sound("no/such/file" + std::to_string(i)), i);
    EXPECT_EQ(messages.size(), size_t(max_sound_id));
    messages.clear();
    EXPECT_EQ(load_sound("one/more"), 0);
    EXPECT_EQ(load_sound("and/another"), 0);
    EXPECT_EQ(load_sound("one/more"), 0) << "a refused path is not remembered";
    EXPECT_TRUE(messages.empty()) << "a full table is silent";
    EXPECT_EQ(load_sound("no/such/file7"), 7);
    EXPECT_EQ(sound_slots[0].state, sound_slot_empty) << "slot 0 is never used";
}

// The start-up's batch load: the same ids, slots and messages, in the same
// order, as one load_sound per path; also when the files were read and probed
// ahead on a worker, and when an early probe of other paths is dropped.
TEST_F(SoundTableTest, BatchLoadMatchesOneLoadPerPath) {
    const std::string good = write_temp_file("good.ogg", encode_ogg(2, 22050, 3000, sine(440, 22050)));
    const std::string other = write_temp_file("other.ogg", encode_ogg(1, 8000, 900, sine(200, 8000)));
    const std::string junk = write_temp_file("junk.ogg", std::string(4096, 'x'));
    const std::string missing = temp_file_path("missing.ogg");
    const std::string known_ogg = encode_ogg(1, 8000, 500, sine(300, 8000));
    enum Early { none, same_paths, other_paths };
    for (Early early : {none, same_paths, other_paths}) {
        SCOPED_TRACE(early);
        reset_sound_table();
        const std::string known = write_temp_file("known.ogg", known_ogg);
        const int32_t known_id = load_sound(known);
        std::remove(known.c_str());  // already loaded: the batch must not need it again
        messages.clear();
        const std::string_view paths[] = {good, junk, other, known, missing, good, ""};
        const std::string_view others[] = {other, junk};
        if (early == same_paths) start_sound_probe(paths);
        if (early == other_paths) start_sound_probe(others);
        const std::vector<int32_t> ids = load_sounds(paths);
        const std::vector<int32_t> expected = {2, 3, 4, known_id, 5, 2, 6};
        EXPECT_EQ(ids, expected);
        const std::vector<std::string> expected_messages = {"Error loading file (ogg_1): " + junk,
                                                            "Error loading file (ogg_1): " + missing,
                                                            "Error loading file (ogg_1): "};
        EXPECT_EQ(messages, expected_messages);
        EXPECT_EQ(sound_slots[2].state, sound_slot_loaded);
        EXPECT_EQ(sound_slots[2].length_frames, 3000);
        EXPECT_EQ(sound_slots[4].sample_rate, 8000);
        EXPECT_EQ(sound_slots[4].length_frames, 900);
        EXPECT_EQ(sound_slots[known_id].state, sound_slot_loaded);
        for (int32_t id : {3, 5, 6}) EXPECT_EQ(sound_slots[id].state, sound_slot_failed) << id;
    }

    // A full table gives 0 to new paths, silently, and still knows the old ones.
    while (next_sound_id <= max_sound_id) load_sound("filler" + std::to_string(next_sound_id));
    messages.clear();
    const std::string_view late[] = {other, "no/room"};
    EXPECT_EQ(load_sounds(late), (std::vector<int32_t>{4, 0}));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
