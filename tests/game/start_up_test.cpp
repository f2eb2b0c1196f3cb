/*
 * Runs start-up code against real archives. Two cursor cases pass load_game_cursor a throwaway
 * one-entry archive and match the end of the fatal text, and a headless start on the built
 * gamedata.pak must load no sounds, build no playlists and print nothing. The open archives,
 * asset_source_mode and headless_mode are global, so each run closes the archives before opening
 * its own and closes them again afterwards.
 */
#include "game/start_up.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/music_playlists.h"
#include "audio/sound_play.h"
#include "caught_fatal_error.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"

namespace {

// Opens a one-entry archive and returns the fatal text load_game_cursor gives.
std::string cursor_failure(const std::vector<PakFile>& files) {
    // The process id keeps test processes running side by side from overwriting each other's
    // archive.
    std::string path = testing::TempDir() + "qm-cursor-" + std::to_string(getpid()) + ".pak";
    EXPECT_TRUE(write_whole_file(path, build_pak_image(files)));
    close_asset_paks();
    EXPECT_TRUE(open_asset_pak(path));
    asset_source_mode = asset_source_archive;
    const std::string text = caught_fatal_error_text(load_game_cursor);
    close_asset_paks();
    erase_file(path);
    return text;
}

// The size check comes first because size() - tail.size() would wrap around for a text shorter
// than the tail.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(StartUp, CursorFileErrorsHaveTheirOwnCodes) {
    EXPECT_TRUE(ends_with(cursor_failure({{"other.txt", "x"}}), "ASDN236A: Missing cursor file."));
    EXPECT_TRUE(ends_with(cursor_failure({{"cursor.cur", "not a cursor at all"}}), "ASDN236B: Error loading cursor file."));
}

TEST(StartUp, HeadlessRunLoadsNoSoundsAndBuildsNoPlaylists) {
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = asset_source_archive;
    headless_mode = true;
    testing::internal::CaptureStdout();
    start_up_after_pak();
    // Standard output is the command-line user's: a start tells them nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    headless_mode = false;
    close_asset_paks();

    for (int32_t id : game_content.sound_id_tables.ids) ASSERT_EQ(id, 0);
    for (const MusicPlaylist& list : game_content.music_playlists) EXPECT_TRUE(list.tracks.empty());
    EXPECT_EQ(current_music_list, music_list_none);
    EXPECT_FALSE(ambient_loop.active);
    EXPECT_EQ(next_sound_id, 1) << "nothing was loaded";
}
