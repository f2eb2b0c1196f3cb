/*
 * Loads the whole sound bank from a generated archive that lacks one file, and checks the ids,
 * slot states and messages that result. The archive is written to a temporary file, opened, and
 * made the asset source before load_sound_bank runs. Tear-down closes the archive before erasing
 * its file and clears the global id table.
 */
#include "audio/sound_bank.h"

#include <unistd.h>

#include <set>

#include "audio_test_util.h"
#include "platform/files/files.h"

namespace {

class SoundBankTest : public AudioTest {
protected:
    std::string pak_path;

    void TearDown() override {
        close_asset_paks();
        if (!pak_path.empty()) erase_file(pak_path);
        *sound_tables.sound_ids = {};
        AudioTest::TearDown();
    }

    // An archive holding one small sound at every path of the bank but `missing`.
    void open_bank_archive(std::string_view missing) {
        std::string tone = encode_ogg(1, 8000, 400, sine(300, 8000));
        std::vector<PakFile> files;
        for (std::string_view path : sound_bank_paths())
            if (path != missing) files.push_back({std::string(path), tone});
        pak_path = temp_file_path("bank.pak");
        ASSERT_TRUE(write_whole_file(pak_path, build_pak_image(files)));
        ASSERT_TRUE(open_asset_pak(pak_path));
        asset_source_mode = asset_source_archive;
    }
};

TEST_F(SoundBankTest, EveryFileGetsItsOwnSlotAndOneMissingFileCostsOneMessage) {
    const std::string_view missing = "sounds/sfx/weapons/throw/air whoosh tiny g.ogg";
    open_bank_archive(missing);
    load_sound_bank();

    // A set drops duplicates, so a full-sized set proves that no two files share an id. The
    // absence of 0 shows that the missing file got an id too.
    std::set<int32_t> ids(std::begin(sound_tables.sound_ids->ids), std::end(sound_tables.sound_ids->ids));
    EXPECT_EQ(ids.size(), size_t(sound_id_count));
    EXPECT_EQ(ids.count(0), 0u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error loading file (ogg_1): " + std::string(missing));

    const SoundBankEntry* whoosh = find_sound_bank_entry("throw_whoosh");
    ASSERT_NE(whoosh, nullptr);
    // The missing path is the second file of throw_whoosh, so it sits at first + 1, and its
    // neighbour at first must still load.
    int32_t failed = sound_tables.sound_ids->ids[whoosh->first + 1];
    int32_t kept = sound_tables.sound_ids->ids[whoosh->first];
    EXPECT_EQ(sound_slots[failed].state, sound_slot_failed);
    EXPECT_EQ(sound_slots[kept].state, sound_slot_loaded);
    for (int32_t id : ids)
        EXPECT_EQ(sound_slots[id].state, id == failed ? sound_slot_failed : sound_slot_loaded) << id;
}

}  // namespace
