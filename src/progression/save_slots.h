// Save slots and saving. Three slots, 0 to 2, each with up to three save
// files (normal game, trial, mission), each file kept as checksummed
// revisions in the "CloudSave" folder and its sibling "LocalSaveCopies".
// Saving is synchronous and driven by events: every change that matters calls
// save_current_game, which writes the whole game state as a new revision.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct GameState;
enum class SessionMode : int32_t;

constexpr uint64_t save_slot_count = 3;  // a save_slot of 3 or more is never saved
// The title's first slot: the one "-skip_menu" continues and the headless
// runs start their new game on (their fast simulation saves nothing).
constexpr int32_t first_save_slot = 0;

// The header values of a slot's normal save file, for the save-slot screen.
struct SlotSummary {
    uint64_t level = UINT64_MAX;  // UINT64_MAX: no usable save
    int32_t dark_rebirth_count = -1;
    std::string mod_id;
    std::string mod_title;
    // The newest save was written by a newer version of the game: this one
    // can neither show nor continue it, and must not bury it.
    bool newer_version = false;
    // The slot's saves cannot be read (a save folder that cannot be listed, a
    // revision that cannot be read): "<folder or file>: <the system's reason>".
    // Empty when they can. Such a slot can be neither continued nor started
    // afresh: either would bury the player's game.
    std::string unreadable;
};

// What looking for a save found.
enum class SaveLookup {
    loaded,             // the newest save that reads as one of this format
    none,               // no revision reads as a game save
    newer_version,      // the newest is a save of a newer version: nothing older is taken
    folder_unreadable,  // a save folder exists but cannot be listed: nothing is taken
    file_unreadable,    // the newest revision cannot be read: nothing older is taken
};

// By slot 0..2; empty until refresh_slot_summaries.
extern std::map<uint64_t, SlotSummary> slot_summaries;

// "save0.gamesave", "save2_challenge.gamesave", "bench_mission.gamesave": the
// slot (or the custom name when given), a suffix by session mode (none for the
// normal game, "_challenge" for a trial, "_mission" for a mission) and ".gamesave".
std::string save_file_name(uint64_t slot, SessionMode mode, const std::string& custom_name);
// The cloud folder then the local copies folder, each with a "custom_save"
// subfolder for a custom name; empty when there is no application-data folder.
std::vector<std::string> save_folders(const std::string& custom_name);
// The start-up test that the saves folder is writable: a probe file written,
// read back and erased there (codes CW01 to CW06). A failure is fatal; its
// message ends with the system's reason.
void check_cloud_save_access();

// Stores `state` as a new revision of its file (the slot, the state's session
// mode, the custom name) in every save folder. Returns how many folders got it.
uint32_t write_game_save(uint64_t slot, const std::string& custom_name, const GameState& state);

// Reads the newest revision of a save file that passes both its checksum and
// the game-save test into `state`, which the caller has defaulted. Each
// revision is read into a copy of `state` first, so a rejected one leaves
// nothing behind and an older one is tried, but never past a save of a newer
// version: taking older progress then would hide the player's newest game.
// `detail` (when given) names the unreadable folder or file and the reason,
// or the newer save's format version.
SaveLookup read_newest_game_save(const std::string& name, const std::vector<std::string>& folders, GameState& state,
                                 std::string* detail = nullptr);
// That, for a slot's file of a session mode; true when loaded.
bool load_save_slot(uint64_t slot, SessionMode mode, const std::string& custom_name, GameState& state);
SaveLookup load_save_slot(uint64_t slot, SessionMode mode, const std::string& custom_name, GameState& state,
                          std::string& detail);
// Whether any revision of the slot's file is on disk, readable or not.
bool save_file_exists(uint64_t slot, SessionMode mode, const std::string& custom_name);
// The first save folder of the custom name that exists but cannot be listed,
// with the system's reason ("<folder>: Permission denied"); empty when every
// existing one lists.
std::string unreadable_save_folder(const std::string& custom_name);

// Saves the running game to its slot: nothing in fast simulation; a game on
// slot 3 or more only stores the statistics. A save taken during a warpath
// writes a copy of the game put back on the normal track, its chests pending.
void save_current_game();

// The summary of one payload. False when it is not a game save of this
// format; true with `out` left empty when it is one but names no usable level,
// and true with only `newer_version` set for a save of a newer version.
bool read_save_summary(std::string_view payload, SlotSummary& out);
// The summary of a slot's normal save file (empty when none is usable;
// `unreadable` set when its saves cannot be read).
SlotSummary slot_summary(uint64_t slot);
void read_slot_summary(uint64_t slot, uint64_t& level, int32_t& dark_rebirth_count, std::string& mod_id,
                       std::string& mod_title);
void refresh_slot_summaries();
// Removes every revision of the slot's normal, trial and mission files in
// both folders and refreshes the summaries. The result is the normal file's.
bool delete_save_slot(uint64_t slot, const std::string& custom_name);
// Empties the summaries, as at program start.
void init_slot_summaries();
