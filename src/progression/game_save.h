// The game save: one save stream whose root object holds a fixed header
// (magic "QMSV", version 3, time of writing, mod id and title), every saved
// value of a game state and its card collections.
//
// Reading is forgiving by design: records may come in any order, a repeated
// record wins with its last value, wrong types read as zero values, unknown
// tags are skipped and truncation ends the loops. The only verdict is whether
// the root, the magic and the version were right. A rejected stream may still
// have changed the state it was read into, so callers read into a state they
// can throw away.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "progression/cards.h"
#include "progression/save_stream.h"

struct GameState;

constexpr int32_t game_save_magic = 0x514D5356;  // "QMSV", first letter most significant
constexpr int32_t game_save_version = 3;

// The whole payload of a state, stamped with the current time.
std::string build_game_save(const GameState& state);
// Seconds since 1970 by the wall clock: the time a save is stamped with, and
// the session's offline gold counts from it. Tests replace it.
extern int64_t (*session_clock_seconds)();

// Writers of the parts, each appending to a payload.
void write_card(std::string& out, const Card& card);                                // object 201
void write_card_chieftain(std::string& out, const CardChieftain& chieftain);        // object 300
void write_card_entry(std::string& out, const CardAttributeRoll& roll);             // object 220
void write_enchantment_entry(std::string& out, const ChieftainEnchantment& entry);  // object 320
void write_upgrade_levels(std::string& out, const GameState& state);                // tag 100
void write_spell_cooldowns(std::string& out, const GameState& state);               // tag 120
void write_prestige_purchases(std::string& out, const GameState& state);            // tag 140

// Parses a payload into `state` in place; true when it is a game save of this
// format. Warband cards get fresh ids from card_id_counter.
bool read_game_save(std::string_view payload, GameState& state);

// Readers of the parts, each given the header just read.
// False only for a card cut off by the end of the data after it was marked
// as one to drop (member 212).
bool read_card(SaveReader& r, const SaveRecordHeader& h, Card& card);
void read_card_chieftain(SaveReader& r, const SaveRecordHeader& h, CardChieftain& chieftain);
void read_prestige_purchases(SaveReader& r, const SaveRecordHeader& h, GameState& state);
void read_tip_states(SaveReader& r, const SaveRecordHeader& h, GameState& state);
void read_feature_seen_states(SaveReader& r, const SaveRecordHeader& h, GameState& state);

// The format version a payload declares when it is a game save by its root
// and magic; 0 when it is none.
int32_t game_save_format_version(std::string_view payload);
// A game save this build cannot read because a newer version wrote it.
bool is_newer_game_save(std::string_view payload);

// The root test: more than 12 bytes, opening with the root object 1/9.
bool has_game_save_root(std::string_view payload);
// The next record of the root object into `h`; false at its end record, at a
// bare header that ends the data, or with no whole header left.
bool next_root_record(SaveReader& r, SaveRecordHeader& h);
