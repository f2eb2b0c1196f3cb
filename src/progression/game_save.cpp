/*
 * Turns a GameState into one byte string of tagged records and reads such a string back.
 * build_game_save writes a root object holding plain values, lists and nested card objects;
 * read_game_save walks the root's records and hands each list or object to its own reader. Records
 * are found by tag, so unknown ones are skipped and absent ones mostly leave the state as it was.
 * Readers share a single SaveReader position, so a record's value has to be consumed or skipped
 * before the next header is read. Counts and indices from the data are checked against the bytes
 * left or the table size before use.
 */
#include "progression/game_save.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/tip_definitions.h"
#include "content/trial_definitions.h"
#include "content/upgrade_definitions.h"
#include "state/game_state.h"

namespace {

// Root tags.
enum : int32_t {
    // These numbers are the stored format. A record whose tag no longer matches falls into the
    // readers' default branch and is skipped, so renumbering a tag silently loses that value from
    // existing saves, and reusing a number gives old data a new meaning.
    tag_root = 1,
    tag_magic = 10,
    tag_version = 11,
    tag_saved_time = 12,
    tag_mod_id = 13,
    tag_mod_title = 14,
    tag_highest_level = 20,
    tag_current_trial = 21,
    tag_current_level = 22,
    tag_auto_progress = 23,
    tag_gold = 24,
    tag_blight = 25,
    tag_card_random_state = 26,
    tag_dark_rebirth_count = 27,
    tag_buffed_kills_total = 28,
    tag_cards_played = 29,
    tag_free_cards_played = 30,
    tag_fireball_hits = 31,
    tag_mission_in_progress = 32,
    tag_missions_cleared = 33,
    tag_mission_gold_reward = 34,
    tag_mission_blight_reward = 35,
    tag_draws_since_legendary = 36,
    tag_offer_open = 60,
    tag_offer_is_free = 61,
    tag_offer_min_rarity = 62,
    tag_offer_rerolls = 64,
    tag_coin_kinds_collected = 65,
    tag_first_offer_cards = 66,
    tag_offer_rarity_counter = 67,
    tag_upgrades = 100,
    tag_spells = 120,
    tag_prestige = 140,
    tag_warband = 200,
    tag_enshrined_cards = 218,
    tag_card_queue = 219,
    tag_chieftain = 300,
    tag_trials = 400,
    tag_historic_gold = 501,
    tag_field_origin_x = 502,
    tag_warband_power_seen = 503,
    tag_warpath_enabled = 504,
    tag_pending_chests = 505,
    tag_oversurge_enabled = 507,
    tag_oversurge_point_set = 508,
    tag_oversurge_point_x = 509,
    tag_oversurge_point_y = 510,
    tag_tips = 600,
    tag_features = 700,
};

// Objects of the index-keyed lists and their members.
enum : int32_t {
    // The row, slot, node, trial and flag objects carry their own index, so a reader places an
    // entry by that number and not by its position in the list. The flag entry serves both the
    // tips and the features.
    tag_upgrade_row = 101, tag_upgrade_index = 102, tag_upgrade_level = 103, tag_upgrade_muted = 104,
    tag_spell_slot = 121, tag_spell_index = 122, tag_spell_timer = 123,
    tag_prestige_node = 141, tag_prestige_index = 142, tag_prestige_bought = 143, tag_prestige_muted = 144,
    tag_trial = 401, tag_trial_index = 402, tag_trial_completed = 403,
    tag_flag_entry = 601, tag_flag_index = 602, tag_flag_value = 603,
    tag_chest_amount = 506,
};

// Card object and its members.
enum : int32_t {
    // The same card object is used in the warband, the queue, the enshrined cards and the first
    // offer.
    tag_card = 201,
    tag_card_kind = 202,
    tag_card_definition = 203,
    tag_card_totem = 204,
    tag_card_active = 206,
    tag_card_placed = 207,
    tag_card_position = 208,
    tag_card_position_x = 209,
    tag_card_position_y = 210,
    tag_card_attributes = 211,
    tag_card_dropped_if_cut = 212,
    tag_card_slot = 213,
    tag_card_roll = 220,
    tag_roll_index = 221,
    tag_roll_rarity = 222,
    tag_roll_values = 223,
    tag_card_kills = 230,
    tag_card_deaths = 231,
    tag_card_damage_dealt = 232,
    tag_card_damage_taken = 233,
    tag_card_heal_done = 234,
    tag_card_heal_taken = 235,
    tag_card_heal_self = 236,
};

// Chieftain object members.
enum : int32_t {
    tag_chieftain_present = 301,
    tag_chieftain_seed = 302,
    tag_chieftain_enchantments_f32 = 303,  // an older form of 304, never written
    tag_chieftain_enchantments = 304,
    tag_chieftain_ability = 305,
    tag_chieftain_active = 306,
    tag_enchantment = 320,
    tag_enchantment_index = 321,
    tag_enchantment_values = 322,
};

// The save's fixed lists are as long as the tables they record.
constexpr size_t upgrade_row_count = size_t(upgrade_definition_count);
// These three counts work in both directions: the writer emits that many entries and the readers
// drop an index at or past them. A list of 10 entries read against a table of 8 loses indices 8
// and 9; one of 6 entries gives no value for 6 and 7.
constexpr size_t tip_flag_count = size_t(tip_definition_count);
constexpr size_t feature_state_count = size_t(feature_count);
constexpr size_t trial_count = size_t(trial_definition_count);

// Takes built-in arrays as well as containers; narrowed to 32 bits because record sizes are held
// as uint32_t.
template <typename T>
constexpr uint32_t count_of(const T& list) {
    return uint32_t(std::size(list));
}

// The count goes out ahead of the cards and is the upper limit read_card_list later loops to, so
// it has to equal the number of cards written.
void write_card_list(std::string& out, int32_t tag, const std::vector<Card>& cards) {
    append_save_array(out, tag, uint32_t(cards.size()));
    for (const Card& card : cards) write_card(out, card);
}

// One flag-style entry object 601 (index, unsigned value).
void write_flag_entry(std::string& out, int32_t index, uint32_t value) {
    append_save_object_begin(out, tag_flag_entry);
    append_save_int(out, tag_flag_index, index);
    append_save_uint(out, tag_flag_value, value);
    append_save_object_end(out, tag_flag_entry);
}

// Walks the elements of an index-keyed list: each element that is the object
// `object_tag` has its members handed to `member` (index first at -1, so an
// object without one changes nothing) and then `apply` gets the index read.
// Anything else is skipped; the end of the data ends the list.
template <typename Member, typename Apply>
void read_indexed_objects(SaveReader& r, const SaveRecordHeader& h, int32_t object_tag, int32_t index_tag,
                          Member member, Apply apply) {
    // In a record of another type the size is not a number of elements, so looping over it would
    // misread the data. Skipping the value leaves the reader at the next record.
    if (h.type != save_type_array) {
        skip_save_value(r, h);
        return;
    }
    // The count comes from the data, so it is not enough on its own: a list that claims 1000000
    // elements with 40 bytes left ends once those bytes are used up.
    for (uint32_t i = 0; i < h.size && save_bytes_left(r) > 0; ++i) {
        const SaveRecordHeader element = read_save_header(r);
        if (!begin_save_object(r, element, object_tag)) continue;
        int32_t index = -1;
        SaveRecordHeader m;
        // `member` returns false only when it has read nothing. If it consumed the value and still
        // returned false, the skip below would swallow the following record as well.
        while (next_save_member(r, object_tag, m)) {
            if (m.tag == index_tag)
                index = read_save_int(r, m);
            else if (!member(m))
                skip_save_value(r, m);
        }
        // Runs once for each object entered, even one cut short. A missing index arrives as
        // uint32_t(-1), 4294967295, which fails the range check that each `apply` here makes
        // before it stores anything.
        apply(uint32_t(index));
    }
}

// A list of cards: emptied only when the record is an array; each element
// read into a fresh card and kept when read_card says so.
template <typename Keep>
void read_card_list(SaveReader& r, const SaveRecordHeader& h, Keep keep) {
    // The type is not checked here; callers test for an array first, since h.size means a number
    // of elements only then. The bytes-left test ends a list that was cut off before its count was
    // reached.
    for (uint32_t i = 0; i < h.size && save_bytes_left(r) > 0; ++i) {
        const SaveRecordHeader element = read_save_header(r);
        Card card;
        if (read_card(r, element, card)) keep(card);
    }
}

// Members may come in either order. A coordinate that is missing keeps what the card already had,
// which for a card from read_card is the init_card default.
void read_card_position(SaveReader& r, const SaveRecordHeader& h, Card& card) {
    if (!begin_save_object(r, h, tag_card_position)) return;
    SaveRecordHeader m;
    while (next_save_member(r, tag_card_position, m)) {
        if (m.tag == tag_card_position_x)
            card.camp_position[0] = read_save_float(r, m);
        else if (m.tag == tag_card_position_y)
            card.camp_position[1] = read_save_float(r, m);
        else
            skip_save_value(r, m);
    }
}

// Unlike the card lists, the rolls are sized first and then filled in place. An element that is
// not a roll object still uses up its entry, so with elements roll, number, roll the middle entry
// stays default and the third keeps its position.
void read_card_rolls(SaveReader& r, const SaveRecordHeader& h, Card& card) {
    card.attributes.assign(save_list_capacity(r, h.size), CardAttributeRoll{});
    for (CardAttributeRoll& roll : card.attributes) {
        // Entries the data does not reach keep their default values instead of being removed.
        if (save_bytes_left(r) == 0) break;
        const SaveRecordHeader element = read_save_header(r);
        if (!begin_save_object(r, element, tag_card_roll)) continue;
        SaveRecordHeader m;
        while (next_save_member(r, tag_card_roll, m)) {
            if (m.tag == tag_roll_index)
                roll.row = read_save_int(r, m);
            else if (m.tag == tag_roll_rarity)
                roll.tier = read_save_int(r, m);
            else if (m.tag == tag_roll_values)
                read_save_double_list(r, m, roll.qualities);
            else
                skip_save_value(r, m);
        }
    }
}

// Fills the entries in place as read_card_rolls does. `single_precision` is chosen by the list's
// tag, not by the values: both forms use the same member tag 322, so only the enclosing list tells
// whether floats or doubles follow.
void read_enchantments(SaveReader& r, const SaveRecordHeader& h, bool single_precision, CardChieftain& chieftain) {
    chieftain.enchantments.assign(save_list_capacity(r, h.size), ChieftainEnchantment{});
    for (ChieftainEnchantment& entry : chieftain.enchantments) {
        if (save_bytes_left(r) == 0) break;
        const SaveRecordHeader element = read_save_header(r);
        if (!begin_save_object(r, element, tag_enchantment)) continue;
        SaveRecordHeader m;
        while (next_save_member(r, tag_enchantment, m)) {
            if (m.tag == tag_enchantment_index)
                entry.row = read_save_int(r, m);
            else if (m.tag == tag_enchantment_values && single_precision)
                read_save_float_list(r, m, entry.qualities);
            else if (m.tag == tag_enchantment_values)
                read_save_double_list(r, m, entry.qualities);
            else
                skip_save_value(r, m);
        }
    }
}

// The levels are zeroed before the record's type is looked at, so rows the list does not name end
// at level 0, and a record that is not an array still clears them.
void read_upgrade_levels(SaveReader& r, const SaveRecordHeader& h, GameState& state) {
    std::fill(state.upgrade_levels.begin(), state.upgrade_levels.end(), 0u);
    // Both lambdas share these two: the first collects the members of one object, the second
    // stores them once the object has ended. That way the index may come before or after the
    // level.
    uint32_t level = 0;
    bool muted = false;
    read_indexed_objects(
        r, h, tag_upgrade_row, tag_upgrade_index,
        [&](const SaveRecordHeader& m) {
            if (m.tag == tag_upgrade_level)
                level = uint32_t(read_save_int(r, m));
            else if (m.tag == tag_upgrade_muted)
                muted = read_save_bool(r, m);
            else
                return false;
            return true;
        },
        [&](uint32_t row) {
            // Levels and flags are separate containers that may differ in length, so a row has to
            // fit both before either is written.
            if (row < state.upgrade_levels.size() && row < state.upgrade_flags.size()) {
                state.upgrade_levels[row] = level;
                state.upgrade_flags[row] = muted;
            }
            // Reset for the next object even when the row was out of range. Without this, row 4 at
            // level 3 followed by a row 5 with no level member would give row 5 level 3 too.
            level = 0;
            muted = false;
        });
}

// Timers the list does not name end at 0, because the table is cleared before reading.
void read_spell_cooldowns(SaveReader& r, const SaveRecordHeader& h, GameState& state) {
    std::fill(std::begin(state.spell_cooldown_timers), std::end(state.spell_cooldown_timers), 0.0f);
    float timer = 0;
    read_indexed_objects(
        r, h, tag_spell_slot, tag_spell_index,
        [&](const SaveRecordHeader& m) {
            if (m.tag != tag_spell_timer) return false;
            timer = read_save_float(r, m);
            return true;
        },
        [&](uint32_t slot) {
            // A slot beyond the present table is dropped; its timer is still reset below so that
            // it cannot pass to the next slot.
            if (slot < count_of(state.spell_cooldown_timers)) state.spell_cooldown_timers[slot] = timer;
            timer = 0;
        });
}

// Marks are cleared first, so a trial counts as completed only when this record says so. As with
// the upgrades, the value is gathered by one lambda and stored by the other.
void read_trials(SaveReader& r, const SaveRecordHeader& h, GameState& state) {
    std::fill(std::begin(state.trial_marks), std::end(state.trial_marks), false);
    bool completed = false;
    read_indexed_objects(
        r, h, tag_trial, tag_trial_index,
        [&](const SaveRecordHeader& m) {
            if (m.tag != tag_trial_completed) return false;
            completed = read_save_bool(r, m);
            return true;
        },
        [&](uint32_t index) {
            if (index < trial_count) state.trial_marks[index] = completed;
            completed = false;
        });
}

// Objects 601 into a table of `count` entries.
void read_flag_entries(SaveReader& r, const SaveRecordHeader& h, int32_t* table, size_t count) {
    // The table is not cleared here: an entry without a record keeps its value unless the caller
    // resets the table first, as read_tip_states does.
    uint32_t value = 0;
    read_indexed_objects(
        r, h, tag_flag_entry, tag_flag_index,
        [&](const SaveRecordHeader& m) {
            if (m.tag != tag_flag_value) return false;
            value = read_save_uint(r, m);
            return true;
        },
        [&](uint32_t index) {
            // Undoes the uint32_t cast made when the entry was written, so a negative table value
            // comes back unchanged: -1 is stored as 4294967295 and read as -1.
            if (index < count) table[index] = int32_t(value);
            value = 0;
        });
}

// The chest list holds bare numbers rather than indexed objects, so it has its own loop. Old
// amounts are dropped first, even if the record turns out not to be an array.
void read_pending_chests(SaveReader& r, const SaveRecordHeader& h, GameState& state) {
    state.pending_chest_gold.clear();
    if (h.type != save_type_array) {
        skip_save_value(r, h);
        return;
    }
    for (uint32_t i = 0; i < h.size && save_bytes_left(r) > 0; ++i) {
        const SaveRecordHeader element = read_save_header(r);
        // Elements are accepted by type alone; their tag is not looked at. Another type is skipped
        // as a whole so the next header is read from the right place.
        if (element.type != save_type_uint) {
            skip_save_value(r, element);
            continue;
        }
        const int32_t amount = int32_t(read_save_uint(r, element));
        // Zero is dropped, and so is an amount too large for int32_t: 4294967295 becomes -1 in the
        // cast and fails this test.
        if (amount > 0) state.pending_chest_gold.push_back(amount);
    }
}

// Uses the system clock, not a steady one, because the time is compared across runs of the
// program: a steady clock's zero point may change between them. Fractions of a second are cut off.
int64_t wall_clock_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Called through a pointer so that another source of time can be set; build_game_save takes the
// saved time from whatever it points to, so it must not be null when a save is built.
int64_t (*session_clock_seconds)() = wall_clock_seconds;

// ---- Writing ----

void write_card_entry(std::string& out, const CardAttributeRoll& roll) {
    append_save_object_begin(out, tag_card_roll);
    append_save_int(out, tag_roll_index, roll.row);
    append_save_int(out, tag_roll_rarity, roll.tier);
    append_save_double_list(out, tag_roll_values, roll.qualities);
    append_save_object_end(out, tag_card_roll);
}

// Values go out as doubles under tag 304's list; read_enchantments expects floats only inside the
// older list 303.
void write_enchantment_entry(std::string& out, const ChieftainEnchantment& entry) {
    append_save_object_begin(out, tag_enchantment);
    append_save_int(out, tag_enchantment_index, entry.row);
    append_save_double_list(out, tag_enchantment_values, entry.qualities);
    append_save_object_end(out, tag_enchantment);
}

// Written with the same tag in two places, inside a card and directly in the root. Only the
// enclosing object tells a card's chieftain from the recruited one, so the record has to be
// written at the right nesting level.
void write_card_chieftain(std::string& out, const CardChieftain& chieftain) {
    append_save_object_begin(out, tag_chieftain);
    append_save_bool(out, tag_chieftain_present, chieftain.present);
    append_save_bool(out, tag_chieftain_active, chieftain.enchantments_active);
    append_save_int(out, tag_chieftain_seed, chieftain.seed);
    append_save_int(out, tag_chieftain_ability, chieftain.ability);
    append_save_array(out, tag_chieftain_enchantments, uint32_t(chieftain.enchantments.size()));
    for (const ChieftainEnchantment& entry : chieftain.enchantments) write_enchantment_entry(out, entry);
    append_save_object_end(out, tag_chieftain);
}

void write_card(std::string& out, const Card& card) {
    append_save_object_begin(out, tag_card);
    // The kind has to come before the definition: read_card replaces a totem's definition with
    // totem_unit_row while reading it, and that test sees only the kind read so far.
    append_save_int(out, tag_card_kind, int32_t(card.kind));
    append_save_int(out, tag_card_definition, int32_t(card.definition));
    append_save_int(out, tag_card_totem, card.variant);
    append_save_bool(out, tag_card_active, card.active);
    append_save_bool(out, tag_card_placed, card.placed);
    append_save_object_begin(out, tag_card_position);
    append_save_float(out, tag_card_position_x, card.camp_position[0]);
    append_save_float(out, tag_card_position_y, card.camp_position[1]);
    append_save_object_end(out, tag_card_position);
    append_save_array(out, tag_card_attributes, uint32_t(card.attributes.size()));
    for (const CardAttributeRoll& roll : card.attributes) write_card_entry(out, roll);
    append_save_int(out, tag_card_slot, card.sacrifice_slot);
    append_save_int(out, tag_card_kills, card.kills);
    append_save_int(out, tag_card_deaths, card.deaths);
    append_save_double(out, tag_card_damage_dealt, card.damage_dealt);
    append_save_double(out, tag_card_damage_taken, card.damage_taken);
    append_save_double(out, tag_card_heal_done, card.healing_given);
    append_save_double(out, tag_card_heal_taken, card.healing_received);
    append_save_double(out, tag_card_heal_self, card.healing_self);
    // Written for cards without a chieftain too; `present` inside the object is then false.
    write_card_chieftain(out, card.chieftain);
    append_save_object_end(out, tag_card);
}

void write_upgrade_levels(std::string& out, const GameState& state) {
    append_save_array(out, tag_upgrades, uint32_t(upgrade_row_count));
    for (size_t row = 0; row < upgrade_row_count; ++row) {
        append_save_object_begin(out, tag_upgrade_row);
        append_save_int(out, tag_upgrade_index, int32_t(row));
        // The levels may hold fewer rows than the definition table; the missing ones are saved as
        // level 0. With 5 levels and 7 rows, rows 5 and 6 get 0.
        append_save_int(out, tag_upgrade_level, row < state.upgrade_levels.size() ? int32_t(state.upgrade_levels[row]) : 0);
        append_save_bool(out, tag_upgrade_muted, state.upgrade_flags[row]);
        append_save_object_end(out, tag_upgrade_row);
    }
}

void write_spell_cooldowns(std::string& out, const GameState& state) {
    append_save_array(out, tag_spells, count_of(state.spell_cooldown_timers));
    for (uint32_t slot = 0; slot < count_of(state.spell_cooldown_timers); ++slot) {
        append_save_object_begin(out, tag_spell_slot);
        append_save_int(out, tag_spell_index, int32_t(slot));
        append_save_float(out, tag_spell_timer, state.spell_cooldown_timers[slot]);
        append_save_object_end(out, tag_spell_slot);
    }
}

// A node's position in the list is its saved index, so reordering the prestige tree would attach
// old purchases to other nodes. The length follows the state here, not a definition table.
void write_prestige_purchases(std::string& out, const GameState& state) {
    append_save_array(out, tag_prestige, uint32_t(state.prestige_purchases.size()));
    for (size_t node = 0; node < state.prestige_purchases.size(); ++node) {
        const PrestigePurchase& purchase = state.prestige_purchases[node];
        append_save_object_begin(out, tag_prestige_node);
        append_save_int(out, tag_prestige_index, int32_t(node));
        append_save_int(out, tag_prestige_bought, int32_t(purchase.bought));
        append_save_bool(out, tag_prestige_muted, purchase.muted);
        append_save_object_end(out, tag_prestige_node);
    }
}

// Builds the whole save in memory and leaves the state untouched. The begin and end records of the
// root must enclose everything else, and each nested object must be closed under the tag it was
// opened with, since readers recognise the end by that tag.
std::string build_game_save(const GameState& state) {
    std::string out;
    append_save_object_begin(out, tag_root);
    // Magic and version come first so that game_save_format_version can stop after a few records,
    // and so that a save cut off later still carries both and can be accepted by read_game_save.
    append_save_int(out, tag_magic, game_save_magic);
    append_save_int(out, tag_version, game_save_version);
    append_save_int64(out, tag_saved_time, session_clock_seconds());
    append_save_bytes(out, tag_mod_id, state.mod_id);
    append_save_bytes(out, tag_mod_title, state.mod_title);
    // Signed values stored as unsigned are cast back on reading, so the bits survive the round
    // trip.
    append_save_uint(out, tag_highest_level, uint32_t(state.max_level));
    append_save_uint(out, tag_current_trial, uint32_t(state.trial_index));
    append_save_uint(out, tag_current_level, uint32_t(state.current_level));
    append_save_bool(out, tag_auto_progress, state.auto_advance);
    append_save_double(out, tag_gold, state.gold);
    // Some tags are named differently from their fields: historic gold holds run_gold, the card
    // random state holds session_seed and missions cleared holds mission_id. The tag is what pairs
    // the two sides, so a change here needs the same change in read_game_save.
    append_save_double(out, tag_historic_gold, state.run_gold);
    append_save_double(out, tag_field_origin_x, state.battlefield_x);
    append_save_double(out, tag_blight, state.blight);
    append_save_int(out, tag_card_random_state, state.session_seed);
    append_save_int(out, tag_dark_rebirth_count, state.prestige_count);
    append_save_int(out, tag_buffed_kills_total, state.kill_buff_total);
    append_save_int(out, tag_cards_played, state.cards_played);
    append_save_int(out, tag_free_cards_played, state.free_cards_played);
    append_save_int(out, tag_draws_since_legendary, state.draws_since_legendary);
    append_save_int(out, tag_fireball_hits, state.fireball_tip_count);
    append_save_bool(out, tag_warband_power_seen, state.warband_power_seen);
    append_save_bool(out, tag_warpath_enabled, state.warpath_enabled);
    append_save_bool(out, tag_oversurge_enabled, state.oversurge_enabled);
    append_save_bool(out, tag_oversurge_point_set, state.oversurge_locked);
    append_save_float(out, tag_oversurge_point_x, state.oversurge_point[0]);
    append_save_float(out, tag_oversurge_point_y, state.oversurge_point[1]);
    append_save_bool(out, tag_mission_in_progress, state.mission_in_progress);
    append_save_uint(out, tag_missions_cleared, uint32_t(state.mission_id));
    append_save_double(out, tag_mission_gold_reward, state.mission_gold_reward);
    append_save_double(out, tag_mission_blight_reward, state.mission_blight_reward);
    const auto& stack = state.ui.overlay_stack;
    // Whether the offer is open is not a field of its own but follows from the overlay stack. The
    // stack itself is not saved; reading sets offer_open_on_load instead.
    append_save_bool(out, tag_offer_open, std::find(stack.begin(), stack.end(), OVERLAY_CARD_OFFER) != stack.end());
    append_save_bool(out, tag_offer_is_free, state.offer_is_free);
    append_save_uint(out, tag_offer_rerolls, uint32_t(state.offer_rerolls));
    append_save_int(out, tag_offer_rarity_counter, state.offer_rarity_counter);
    append_save_int(out, tag_offer_min_rarity, state.offer_min_rarity);
    append_save_int(out, tag_coin_kinds_collected, int32_t(state.ui.collected_coin_kinds));
    write_card_list(out, tag_first_offer_cards, state.first_offer_cards);
    write_upgrade_levels(out, state);
    write_spell_cooldowns(out, state);
    write_prestige_purchases(out, state);
    append_save_array(out, tag_pending_chests, uint32_t(state.pending_chest_gold.size()));
    // Amounts are written as unsigned because read_pending_chests accepts no other element type.
    for (int32_t amount : state.pending_chest_gold) append_save_uint(out, tag_chest_amount, uint32_t(amount));
    // Ids are not saved: a read numbers the cards afresh, in this order.
    append_save_array(out, tag_warband, uint32_t(state.warband.size()));
    for (const auto& [id, card] : state.warband) write_card(out, card);
    write_card_list(out, tag_card_queue, state.card_queue);
    write_card_list(out, tag_enshrined_cards, state.enshrined_cards);
    write_card_chieftain(out, state.chieftain);
    // One entry for each trial, completed or not, so the count can be given before the loop.
    append_save_array(out, tag_trials, uint32_t(trial_count));
    for (uint32_t index = 0; index < trial_count; ++index) {
        append_save_object_begin(out, tag_trial);
        append_save_int(out, tag_trial_index, int32_t(index));
        append_save_bool(out, tag_trial_completed, state.trial_marks[index]);
        append_save_object_end(out, tag_trial);
    }
    append_save_array(out, tag_tips, uint32_t(tip_flag_count));
    for (uint32_t index = 0; index < tip_flag_count; ++index)
        write_flag_entry(out, int32_t(index), uint32_t(state.ui.tip_shown_flags[index]));
    append_save_array(out, tag_features, uint32_t(feature_state_count));
    for (uint32_t index = 0; index < feature_state_count; ++index)
        write_flag_entry(out, int32_t(index), uint32_t(state.ui.feature_states[index]));
    append_save_object_end(out, tag_root);
    return out;
}

// ---- Reading ----

void read_card_chieftain(SaveReader& r, const SaveRecordHeader& h, CardChieftain& chieftain) {
    // The recruit flags of the enchantments and the ability survive a missing
    // object; what says who the chieftain is does not.
    chieftain.enchantments.clear();
    // Done before the record is examined, so a chieftain left over from the earlier state cannot
    // remain when the object turns out to be of another type.
    chieftain.present = false;
    chieftain.seed = 0;
    if (!begin_save_object(r, h, tag_chieftain)) return;
    SaveRecordHeader m;
    while (next_save_member(r, tag_chieftain, m)) {
        switch (m.tag) {
        case tag_chieftain_present: chieftain.present = read_save_bool(r, m); break;
        case tag_chieftain_active: chieftain.enchantments_active = read_save_bool(r, m); break;
        case tag_chieftain_seed: chieftain.seed = read_save_int(r, m); break;
        case tag_chieftain_ability: chieftain.ability = read_save_int(r, m); break;
        case tag_chieftain_enchantments:
        case tag_chieftain_enchantments_f32:
            // Both list forms fill the same vector, and read_enchantments replaces its contents.
            // If an object held both, the later one would win.
            if (m.type == save_type_array)
                read_enchantments(r, m, m.tag == tag_chieftain_enchantments_f32, chieftain);
            else
                skip_save_value(r, m);
            break;
        default: skip_save_value(r, m);
        }
    }
}

// Starts from init_card, so a member the data lacks has its default and not a value from earlier
// use of `card`. The result tells the caller whether to keep the card, not whether it was
// complete.
bool read_card(SaveReader& r, const SaveRecordHeader& h, Card& card) {
    init_card(card);
    // A non-card element of a card list still adds a default card.
    if (!begin_save_object(r, h, tag_card)) return true;
    bool drop_if_cut = false;
    // Value-initialised because `m` is examined after the loop, which may end before any member
    // has been read.
    SaveRecordHeader m{};
    while (next_save_member(r, tag_card, m)) {
        switch (m.tag) {
        case tag_card_kind: card.kind = UnitOrTotem(read_save_int(r, m)); break;
        case tag_card_definition:
            card.definition = uint32_t(read_save_int(r, m));
            // Totems all use one row, so the stored number is overridden. This relies on the kind
            // having been read already; a definition that came first would be tested against the
            // default kind.
            if (card.kind == UnitOrTotem::totem) card.definition = totem_unit_row;
            break;
        case tag_card_totem: card.variant = read_save_int(r, m); break;
        case tag_card_active: card.active = read_save_bool(r, m); break;
        case tag_card_placed: card.placed = read_save_bool(r, m); break;
        case tag_card_position: read_card_position(r, m, card); break;
        case tag_card_attributes:
            if (m.type == save_type_array)
                read_card_rolls(r, m, card);
            else
                skip_save_value(r, m);
            break;
        case tag_card_slot: card.sacrifice_slot = read_save_int(r, m); break;
        case tag_card_kills: card.kills = read_save_int(r, m); break;
        case tag_card_deaths: card.deaths = read_save_int(r, m); break;
        case tag_card_damage_dealt: card.damage_dealt = read_save_double(r, m); break;
        case tag_card_damage_taken: card.damage_taken = read_save_double(r, m); break;
        case tag_card_heal_done: card.healing_given = read_save_double(r, m); break;
        case tag_card_heal_taken: card.healing_received = read_save_double(r, m); break;
        case tag_card_heal_self: card.healing_self = read_save_double(r, m); break;
        case tag_chieftain: read_card_chieftain(r, m, card.chieftain); break;
        case tag_card_dropped_if_cut: drop_if_cut = read_save_bool(r, m); break;
        default: skip_save_value(r, m);
        }
    }
    // The loop left the end record in `m` when the card was closed; any other
    // last member means the data ran out inside the card.
    const bool closed = m.type == save_type_object_end && m.tag == tag_card;
    // A closed card is kept in any case. One that was cut off is kept with what was read so far,
    // unless its record 212 was read as true; write_card does not write that record, so its cards
    // are kept.
    return closed || !drop_if_cut;
}

// The list is sized by the loaded prestige tree, so game_content has to be filled before a save is
// read: with an empty tree, each purchase would fail the range check below and be lost. Nodes
// without a record start unbought and unmuted.
void read_prestige_purchases(SaveReader& r, const SaveRecordHeader& h, GameState& state) {
    state.prestige_purchases.assign(game_content.prestige_tree_nodes.size(), PrestigePurchase{});
    uint32_t bought = 0;
    bool muted = false;
    read_indexed_objects(
        r, h, tag_prestige_node, tag_prestige_index,
        [&](const SaveRecordHeader& m) {
            if (m.tag == tag_prestige_bought)
                bought = uint32_t(read_save_int(r, m));
            else if (m.tag == tag_prestige_muted)
                muted = read_save_bool(r, m);
            else
                return false;
            return true;
        },
        [&](uint32_t node) {
            if (node < state.prestige_purchases.size()) {
                PrestigePurchase& purchase = state.prestige_purchases[node];
                purchase.bought = bought;
                purchase.muted = muted;
            }
            // Reset whether or not the node existed, so that a purchase of a dropped node is not
            // carried over to the next one.
            bought = 0;
            muted = false;
        });
}

// Tips the record does not name become unshown, because the flags are zeroed before the entries
// are read.
void read_tip_states(SaveReader& r, const SaveRecordHeader& h, GameState& state) {
    std::fill(std::begin(state.ui.tip_shown_flags), std::end(state.ui.tip_shown_flags), 0);
    read_flag_entries(r, h, state.ui.tip_shown_flags, tip_flag_count);
}

// No reset here, unlike the tips: a feature the record does not name keeps the state it had before
// loading.
void read_feature_seen_states(SaveReader& r, const SaveRecordHeader& h, GameState& state) {
    read_flag_entries(r, h, state.ui.feature_states, feature_state_count);
}

// A cheap test of the first header only. The size has to exceed one header, so a lone root header
// with nothing after it is refused. Neither magic nor version is checked here.
bool has_game_save_root(std::string_view payload) {
    if (payload.size() <= save_header_bytes) return false;
    SaveReader r{payload};
    const SaveRecordHeader root = read_save_header(r);
    return root.tag == tag_root && root.type == save_type_object_begin;
}

// Expects the reader to stand just past the root's own header or past a fully consumed record.
// Returns false at the root's end record, when too few bytes remain for a header, or when an empty
// header was the last thing in the data. A cut-off save therefore ends the walk like a complete
// one.
bool next_root_record(SaveReader& r, SaveRecordHeader& h) {
    if (save_bytes_left(r) < save_header_bytes) return false;
    h = read_save_header(r);
    if (h.tag == tag_root && h.type == save_type_object_end) return false;
    return !(h.type == save_type_none && save_bytes_left(r) == 0);
}

// Finds the version without touching any game state. The result is 0 when the root, the matching
// magic or the version is missing, so 0 means that no version could be established.
int32_t game_save_format_version(std::string_view payload) {
    if (!has_game_save_root(payload)) return 0;
    SaveReader r{payload, save_header_bytes};
    bool magic_good = false;
    int32_t version = 0;
    SaveRecordHeader h;
    // Stops once both are known, in whichever order they come, so the long card lists behind them
    // need not be walked.
    while (!(magic_good && version != 0) && next_root_record(r, h)) {
        if (h.tag == tag_magic)
            magic_good = read_save_int(r, h) == game_save_magic;
        else if (h.tag == tag_version)
            version = read_save_int(r, h);
        else
            skip_save_value(r, h);
    }
    // A version found beside a wrong or absent magic is not reported.
    return magic_good ? version : 0;
}

// Strictly greater: a save of the same version is not newer, nor is an older one.
bool is_newer_game_save(std::string_view payload) { return game_save_format_version(payload) > game_save_version; }

// Fills `state` while walking and judges magic and version only at the end, so false can come back
// with the state already changed, except when the root test fails. Fields without a record keep
// their earlier values, so the caller decides the defaults by what it passes in.
bool read_game_save(std::string_view payload, GameState& state) {
    if (!has_game_save_root(payload)) return false;
    SaveReader r{payload, save_header_bytes};
    bool magic_seen = false, version_seen = false;
    int32_t magic = 0, version = 0;
    SaveRecordHeader h;
    while (next_root_record(r, h)) {
        // Each branch consumes exactly one record's value. A new branch has to do the same, or the
        // next header would be read from the middle of a value.
        switch (h.tag) {
        case tag_magic:
            magic_seen = true;
            magic = read_save_int(r, h);
            break;
        case tag_version:
            version_seen = true;
            version = read_save_int(r, h);
            break;
        case tag_saved_time: state.last_played_seconds = read_save_int64(r, h); break;
        case tag_mod_id: state.mod_id = read_save_bytes(r, h); break;
        case tag_mod_title: state.mod_title = read_save_bytes(r, h); break;
        case tag_highest_level: state.max_level = int32_t(read_save_uint(r, h)); break;
        case tag_current_trial: state.trial_index = TrialId(int32_t(read_save_uint(r, h))); break;
        case tag_current_level: state.current_level = int32_t(read_save_uint(r, h)); break;
        case tag_auto_progress: state.auto_advance = read_save_bool(r, h); break;
        case tag_gold: state.gold = read_save_double(r, h); break;
        case tag_historic_gold: state.run_gold = read_save_double(r, h); break;
        case tag_field_origin_x: state.battlefield_x = read_save_double(r, h); break;
        case tag_blight: state.blight = read_save_double(r, h); break;
        case tag_card_random_state: state.session_seed = read_save_int(r, h); break;
        case tag_dark_rebirth_count: state.prestige_count = read_save_int(r, h); break;
        case tag_buffed_kills_total: state.kill_buff_total = read_save_int(r, h); break;
        case tag_cards_played: state.cards_played = read_save_int(r, h); break;
        case tag_free_cards_played: state.free_cards_played = read_save_int(r, h); break;
        case tag_draws_since_legendary: state.draws_since_legendary = read_save_int(r, h); break;
        case tag_fireball_hits: state.fireball_tip_count = read_save_int(r, h); break;
        case tag_warband_power_seen: state.warband_power_seen = read_save_bool(r, h); break;
        case tag_warpath_enabled: state.warpath_enabled = read_save_bool(r, h); break;
        case tag_oversurge_enabled: state.oversurge_enabled = read_save_bool(r, h); break;
        case tag_oversurge_point_set: state.oversurge_locked = read_save_bool(r, h); break;
        case tag_oversurge_point_x: state.oversurge_point[0] = read_save_float(r, h); break;
        case tag_oversurge_point_y: state.oversurge_point[1] = read_save_float(r, h); break;
        case tag_mission_in_progress: state.mission_in_progress = read_save_bool(r, h); break;
        case tag_missions_cleared: state.mission_id = int32_t(read_save_uint(r, h)); break;
        case tag_mission_gold_reward: state.mission_gold_reward = read_save_double(r, h); break;
        case tag_mission_blight_reward: state.mission_blight_reward = read_save_double(r, h); break;
        // Only remembered here; the overlay stack is not changed by the read.
        case tag_offer_open: state.offer_open_on_load = read_save_bool(r, h); break;
        case tag_offer_is_free: state.offer_is_free = read_save_bool(r, h); break;
        case tag_offer_rerolls: state.offer_rerolls = int32_t(read_save_uint(r, h)); break;
        case tag_offer_rarity_counter: state.offer_rarity_counter = read_save_int(r, h); break;
        case tag_offer_min_rarity: state.offer_min_rarity = read_save_int(r, h); break;
        case tag_coin_kinds_collected: state.ui.collected_coin_kinds = uint32_t(read_save_int(r, h)); break;
        case tag_first_offer_cards:
        case tag_card_queue:
        case tag_enshrined_cards: {
            // Checked before clearing, so a record of the wrong type leaves the list as it was.
            if (h.type != save_type_array) {
                skip_save_value(r, h);
                break;
            }
            // The three lists share one layout, so the tag only selects the target, which is then
            // replaced rather than added to.
            std::vector<Card>& list = h.tag == tag_first_offer_cards ? state.first_offer_cards
                                      : h.tag == tag_card_queue      ? state.card_queue
                                                                     : state.enshrined_cards;
            list.clear();
            read_card_list(r, h, [&](const Card& card) { list.push_back(card); });
            break;
        }
        case tag_warband:
            if (h.type != save_type_array) {
                skip_save_value(r, h);
                break;
            }
            // Emptied first because add_warband_card adds to what is there; without this the
            // loaded cards would join those of the earlier state.
            state.warband.clear();
            read_card_list(r, h, [&](const Card& card) { add_warband_card(state.warband, card); });
            // Every card owned was played once, even if the list was cut short.
            if (uint32_t(state.cards_played) < h.size) state.cards_played = int32_t(h.size);
            break;
        case tag_upgrades: read_upgrade_levels(r, h, state); break;
        case tag_spells: read_spell_cooldowns(r, h, state); break;
        case tag_prestige: read_prestige_purchases(r, h, state); break;
        case tag_pending_chests: read_pending_chests(r, h, state); break;
        case tag_chieftain: read_card_chieftain(r, h, state.chieftain); break;
        case tag_trials: read_trials(r, h, state); break;
        case tag_tips: read_tip_states(r, h, state); break;
        case tag_features: read_feature_seen_states(r, h, state); break;
        default: skip_save_value(r, h);
        }
    }
    // Reaching the root's end record is not required, so a save cut off after its magic and
    // version is accepted with what could be read. An older version is refused just as a newer one
    // is, since the version has to match exactly.
    return magic_seen && version_seen && magic == game_save_magic && version == game_save_version;
}
