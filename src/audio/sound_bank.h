// Sound ids of every sound the game plays, filled once at start-up by the
// sound bank, and the three music playlists. PROVISIONAL: only the storage;
// the sound-bank work names the entries and loads them.
#pragma once
#include <cstdint>
#include <vector>

inline constexpr int sound_id_count = 214;

struct SoundIdTables {
    int32_t ids[sound_id_count] = {};  // 0 plays nothing (headless runs)
};

struct MusicPlaylist {
    std::vector<int32_t> tracks;
    uint32_t next_track = 0;  // round-robin position, kept for the whole run
};

inline constexpr int music_playlist_count = 3;  // numbered 1 to 3
