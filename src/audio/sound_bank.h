// The sound bank: the fixed list of the game's 214 Ogg Vorbis files, the
// sound-id table that start-up fills from them, and the three music playlists.
// Every other part of the game plays sounds by reading an entry of the table.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr int sound_id_count = 214;

struct SoundIdTables {
    int32_t ids[sound_id_count] = {};  // 0 plays nothing (headless runs)
};

// A named entry: a single file or a variant group whose files sit side by
// side in the table (the users pick one of them at random).
struct SoundBankEntry {
    std::string_view name;
    int32_t first;  // position in the sound-id table
    int32_t count;  // files of the entry
};

// Entries in table order; together they cover positions 0..213 exactly once.
std::span<const SoundBankEntry> sound_bank_entries();

// The archive path of every table position, exactly as the files are named
// (some contain spaces). Position i of this list fills ids[i].
std::span<const std::string_view> sound_bank_paths();

// The entry with this name, or nullptr.
const SoundBankEntry* find_sound_bank_entry(std::string_view name);

// Start-up, windowed runs only, before the content tables copy ids from the
// table: loads every file of the list through load_sound and stores its id in
// the sound-id table (sound_tables). A file that fails costs one message naming
// its path and leaves its entry on a failed slot, which plays nothing; the
// other files still load.
void load_sound_bank();
// Reads and probes the bank's files on a worker now, for load_sound_bank to
// take (the start-up calls it as soon as the archive is open).
void start_sound_bank_probe();

struct MusicPlaylist {
    std::vector<int32_t> tracks;
    uint32_t next_track = 0;  // round-robin position, kept for the whole run
};

// The playlists by number: the title's, the battle's and a third the flow
// does not play; 0 is none.
enum MusicList : int32_t { music_list_none = 0, music_list_title = 1, music_list_battle = 2, music_list_third = 3 };
inline constexpr int music_playlist_count = music_list_third;

// Where the sound-id table and the three playlists live. They belong to the
// game's content record, which sits above audio, so audio never reads that
// record: the content layer hands the two places over in this record, whose
// one definition (constant-initialised) is beside game_content's.
struct SoundTables {
    SoundIdTables* sound_ids;
    MusicPlaylist* music_playlists;  // music_playlist_count of them, music_list_title at 0
};
extern SoundTables sound_tables;
