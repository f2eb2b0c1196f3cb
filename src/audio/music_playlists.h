// The three music playlists: music plays as handled sounds on
// sound_group_music, one track at a time. Each playlist plays its tracks in
// order and wraps around, and keeps its position for the whole run, so coming
// back to a playlist goes on with its next track. The playlists live in the
// content record, reached through sound_tables; the now-playing state below
// belongs to the session flow that switches and advances them.
#pragma once
#include <cstdint>

#include "audio/sound_bank.h"  // MusicList

extern int32_t current_music_list;  // a MusicList
extern int32_t music_handle;        // the playing track, 0 none

// Appends the tracks of the three playlists from the music entry of the
// sound-id table; called once after the sound bank has loaded.
void build_music_playlists();
// Plays the next track of a playlist (a MusicList) into music_handle. A track that does
// not start is skipped for the one after it, so one broken file does not
// silence a whole playlist. False (music_handle untouched) for none, another
// number or an empty playlist; false with music_handle 0 when no track started.
bool play_next_music(int32_t playlist);
// Stops the track and starts the playlist, unless it is already current (then
// the playing track goes on).
void switch_music_playlist(int32_t playlist);
// Once per presentation update: a track that has ended is released and the
// next one of the current playlist starts.
void advance_music();

// Tests only: empties the playlists and forgets the now-playing state.
void reset_music_playlists();
