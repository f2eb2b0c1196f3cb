/*
 * Checks how playlists are built from the sound bank, chosen, and advanced from track to track.
 * Tests load generated tones into the bank's slots, build the playlists, then switch or advance
 * them and read the outcome through the global music_handle. Expectations are written in track
 * numbers, which the fixture translates to and from sound ids. The playlists and the id table are
 * globals, so the fixture clears them before and after each test.
 */
#include "audio/music_playlists.h"

#include "audio/sound_bank.h"
#include "audio_test_util.h"

namespace {

// The "music" entry of the sound bank (tracks 3 to 16) filled with short
// fixture tones; `broken` track numbers get slots that failed to load.
class MusicTest : public SoundPlayTest {
protected:
    const SoundBankEntry* music = find_sound_bank_entry("music");

    void SetUp() override {
        SoundPlayTest::SetUp();
        reset_music_playlists();
        *sound_tables.sound_ids = {};
    }
    void TearDown() override {
        reset_music_playlists();
        *sound_tables.sound_ids = {};
        SoundPlayTest::TearDown();
    }

    // The ids go into the table before the playlists are built, because the lists hold sound ids.
    // Track n belongs at first + n - 3, so track 9 lands at first + 6.
    void load_tracks(std::initializer_list<int> broken = {}) {
        std::string tone = encode_ogg(1, rate, rate / 8, sine(200, rate));
        for (int n = 3; n <= 16; ++n) {
            bool bad = std::find(broken.begin(), broken.end(), n) != broken.end();
            // load_sound returns the same id for the same path, so each track needs its own file
            // name; otherwise playing_track could not tell them apart.
            std::string path = write_temp_file("music_" + std::to_string(n) + ".ogg", bad ? "broken" : tone);
            track_ids[n] = sound_tables.sound_ids->ids[music->first + n - 3] = load_sound(path);
        }
        build_music_playlists();
    }

    // The track now playing, by its number; 0 when none.
    int playing_track() {
        PlayingSound* entry = find_handled_sound(music_handle);
        if (!entry) return 0;
        for (int n = 3; n <= 16; ++n)
            if (track_ids[n] == entry->sound_id) return n;
        // A live handle whose sound is not one of the tracks gives -1, so it cannot pass for
        // silence.
        return -1;
    }

    // The track ends (here: its handle goes away) and the update moves on.
    int next_after_end() {
        stop_sound_instance(music_handle);
        // A zero-length update opens a new round of starts without moving time on, so earlier
        // starts do not count against the next track.
        update_audio(0.0);
        advance_music();
        return playing_track();
    }

    int32_t track_ids[17] = {};
};

TEST_F(MusicTest, PlaylistsHoldTheirTracksInOrder) {
    load_tracks();
    auto ids = [&](std::initializer_list<int> numbers) {
        std::vector<int32_t> out;
        for (int n : numbers) out.push_back(track_ids[n]);
        return out;
    };
    // Playlist numbers begin at 1 and the table at 0, hence the - 1. Track 8 is loaded but belongs
    // to none of the three lists.
    EXPECT_EQ(sound_tables.music_playlists[music_list_title - 1].tracks, ids({7}));
    EXPECT_EQ(sound_tables.music_playlists[music_list_battle - 1].tracks, ids({9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(sound_tables.music_playlists[music_list_third - 1].tracks, ids({3, 4, 5, 6}));
}

TEST_F(MusicTest, TitleTrackReplaysAsANewInstanceEachTimeItEnds) {
    load_tracks();
    switch_music_playlist(music_list_title);
    EXPECT_EQ(current_music_list, music_list_title);
    int32_t first = music_handle;
    ASSERT_EQ(playing_track(), 7);
    EXPECT_FALSE(find_handled_sound(first)->instance->looping);
    EXPECT_EQ(find_handled_sound(first)->group, sound_group_music);

    ASSERT_TRUE(wait_decoded(track_ids[7]));
    advance_music();
    EXPECT_EQ(music_handle, first) << "still playing";
    run(0.3);  // the 1/8 s track plays out
    ASSERT_TRUE(handled_sound_finished(first));
    advance_music();
    EXPECT_EQ(find_handled_sound(first), nullptr) << "the ended track is released";
    EXPECT_NE(music_handle, first);
    EXPECT_EQ(playing_track(), 7);

    switch_music_playlist(music_list_title);
    EXPECT_EQ(playing_track(), 7) << "asking for the current playlist changes nothing";
}

TEST_F(MusicTest, BattlePlaylistGoesOnWhereItLeftOff) {
    load_tracks();
    switch_music_playlist(music_list_battle);
    EXPECT_EQ(playing_track(), 9);
    EXPECT_EQ(next_after_end(), 10);
    EXPECT_EQ(next_after_end(), 11);
    // Track 11 has already started, so the battle list must come back with 12, not 11 or 9.
    switch_music_playlist(music_list_title);
    EXPECT_EQ(playing_track(), 7);
    update_audio(0.0);
    switch_music_playlist(music_list_battle);
    EXPECT_EQ(playing_track(), 12);
    for (int n : {13, 14, 15, 16, 9}) EXPECT_EQ(next_after_end(), n) << "wraps to its first track";
}

TEST_F(MusicTest, TrackThatDoesNotStartIsSkippedForTheNextOne) {
    load_tracks({10, 11, 3, 4, 5, 6});
    switch_music_playlist(music_list_battle);
    EXPECT_EQ(playing_track(), 9);
    // Tracks 10 and 11 have failed slots, so a single advance has to pass over both.
    EXPECT_EQ(next_after_end(), 12);

    // A playlist with nothing playable stays silent.
    update_audio(0.0);
    EXPECT_FALSE(play_next_music(music_list_third));
    EXPECT_EQ(music_handle, 0);
}

TEST_F(MusicTest, OnlyPlaylistsOneToThreeExist) {
    load_tracks();
    // A made-up handle shows that a bad playlist number leaves music_handle untouched, whereas a
    // valid list with nothing playable sets it to 0.
    music_handle = 4321;
    for (int n : {int(music_list_none), music_list_third + 1, -1}) {
        EXPECT_FALSE(play_next_music(n)) << n;
        EXPECT_EQ(music_handle, 4321);
    }
    reset_music_playlists();
    EXPECT_FALSE(play_next_music(music_list_title)) << "empty";
}

}  // namespace
