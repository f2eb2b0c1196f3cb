/*
 * Fills the three playlists with sound ids and plays them one track at a time as handled sounds.
 * switch_music_playlist and advance_music both stop the old handle before play_next_music
 * overwrites music_handle, because a handled sound stays in its table until it is stopped. Each
 * playlist holds its own position, while the current list and the playing handle are shared
 * globals.
 */
#include "audio/music_playlists.h"

#include "audio/sound_bank.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"

int32_t current_music_list = music_list_none;
int32_t music_handle = 0;

namespace {

// Tracks by the number in their file name, "sounds/music/music_007.ogg" is 7.
// The "music" entry of the sound bank holds tracks 3 to 16 in order; track 8
// is loaded but in no playlist.
constexpr int32_t first_music_track = 3;
constexpr int32_t title_tracks[] = {7};
constexpr int32_t battle_tracks[] = {9, 10, 11, 12, 13, 14, 15, 16};
constexpr int32_t third_tracks[] = {3, 4, 5, 6};

template <size_t N>
void append_tracks(MusicPlaylist& playlist, const int32_t (&numbers)[N]) {
    // Track 7 becomes variant 7 - 3 = 4, the fifth file of the entry. An id of 0 is appended as
    // well and is passed over at play time.
    for (int32_t n : numbers) playlist.tracks.push_back(sound_id_of("music", n - first_music_track));
}

}  // namespace

void build_music_playlists() {
    append_tracks(sound_tables.music_playlists[music_list_title - 1], title_tracks);
    append_tracks(sound_tables.music_playlists[music_list_battle - 1], battle_tracks);
    append_tracks(sound_tables.music_playlists[music_list_third - 1], third_tracks);
}

bool play_next_music(int32_t playlist) {
    if (playlist < music_list_title || playlist > music_playlist_count) return false;
    MusicPlaylist& list = sound_tables.music_playlists[size_t(playlist - music_list_title)];
    if (list.tracks.empty()) return false;
    for (size_t tried = 0; tried < list.tracks.size(); ++tried) {
        // The position only counts up and the remainder wraps it: with the 8 battle tracks,
        // position 8 is index 0 again.
        int32_t track = list.tracks[list.next_track % uint32_t(list.tracks.size())];
        music_handle = play_sound_instance(track, false, sound_group_music, 1.0, 0.0);
        list.next_track++;  // also past a track that did not start
        if (music_handle != 0) return true;
    }
    return false;
}

void switch_music_playlist(int32_t playlist) {
    if (current_music_list == playlist) return;
    music_handle = stop_sound_instance(music_handle);
    current_music_list = music_list_none;
    play_next_music(playlist);
    current_music_list = playlist;
}

void advance_music() {
    // Handle 0 is tested first because handled_sound_finished is also true for unknown handles.
    if (current_music_list == music_list_none || music_handle == 0 || !handled_sound_finished(music_handle)) return;
    music_handle = stop_sound_instance(music_handle);
    play_next_music(current_music_list);
}

void reset_music_playlists() {
    // build_music_playlists appends, so a second build without this would list every track twice.
    for (int i = 0; i < music_playlist_count; ++i) sound_tables.music_playlists[i] = MusicPlaylist{};
    current_music_list = music_list_none;
    music_handle = 0;
}
