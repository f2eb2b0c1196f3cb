/*
 * Turns a game state into a save payload with build_game_save and back with read_game_save, and
 * compares the two. The first test fills a state with values off their defaults and also checks
 * the fixed bytes at both ends. The second feeds the reader streams put together record by record,
 * to fix what it accepts, skips, replaces or keeps when members are missing, out of order, cut off
 * or of another type. The last looks at empty lists and at the numbering of cards that are read.
 * The fixture supplies the prestige tree nodes that the save depends on.
 */
#include "progression/game_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "battle/units/units.h"
#include "content/game_content.h"
#include "state/game_state.h"
#include "state/unit.h"

namespace {

// The fields a save carries of a card, for comparing what was read back.
void expect_same_card(const Card& a, const Card& b) {
    // The id is not compared, because reading gives warband cards new numbers.
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.definition, b.definition);
    EXPECT_EQ(a.variant, b.variant);
    EXPECT_EQ(a.active, b.active);
    EXPECT_EQ(a.placed, b.placed);
    EXPECT_EQ(a.camp_position[0], b.camp_position[0]);
    EXPECT_EQ(a.camp_position[1], b.camp_position[1]);
    // ASSERT ends this helper on a size mismatch, before the loop could index past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(a.attributes.size(), b.attributes.size());
    for (size_t i = 0; i < a.attributes.size(); ++i) {
        EXPECT_EQ(a.attributes[i].row, b.attributes[i].row);
        EXPECT_EQ(a.attributes[i].tier, b.attributes[i].tier);
        EXPECT_EQ(a.attributes[i].qualities, b.attributes[i].qualities);
    }
    EXPECT_EQ(a.sacrifice_slot, b.sacrifice_slot);
    EXPECT_EQ(a.kills, b.kills);
    EXPECT_EQ(a.deaths, b.deaths);
    EXPECT_EQ(a.damage_dealt, b.damage_dealt);
    EXPECT_EQ(a.damage_taken, b.damage_taken);
    EXPECT_EQ(a.healing_given, b.healing_given);
    EXPECT_EQ(a.healing_received, b.healing_received);
    EXPECT_EQ(a.healing_self, b.healing_self);
    EXPECT_EQ(a.chieftain.present, b.chieftain.present);
    EXPECT_EQ(a.chieftain.enchantments_active, b.chieftain.enchantments_active);
    EXPECT_EQ(a.chieftain.ability, b.chieftain.ability);
    EXPECT_EQ(a.chieftain.seed, b.chieftain.seed);
    ASSERT_EQ(a.chieftain.enchantments.size(), b.chieftain.enchantments.size());
    for (size_t i = 0; i < a.chieftain.enchantments.size(); ++i) {
        EXPECT_EQ(a.chieftain.enchantments[i].row, b.chieftain.enchantments[i].row);
        EXPECT_EQ(a.chieftain.enchantments[i].qualities, b.chieftain.enchantments[i].qualities);
    }
}

void expect_same_cards(const std::vector<Card>& a, const std::vector<Card>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) expect_same_card(a[i], b[i]);
}

Card unit_card(uint32_t definition, int32_t kills) {
    Card card;
    card.definition = definition;
    card.kills = kills;
    return card;
}

// Every saved value of a card off its default.
Card full_card() {
    Card card;
    card.kind = UnitOrTotem::unit;
    card.definition = 12;
    card.variant = 3;
    card.active = true;
    card.placed = true;
    card.camp_position[0] = 612.5f;
    card.camp_position[1] = 301.25f;
    card.attributes = {{4, 2, {0.25, 0.75}}, {7, 0, {}}};
    card.sacrifice_slot = 1;
    card.kills = 17;
    card.deaths = 4;
    card.damage_dealt = 1234.5;
    card.damage_taken = 99.25;
    card.healing_given = 5.5;
    card.healing_received = 6.5;
    card.healing_self = 7.5;
    card.chieftain = {true, true, 6, -123456, {{3, {0.5}}, {9, {0.125, 1.0}}}};
    return card;
}

// The prestige tree's node count decides how many purchases a save can hold.
struct GameSave : testing::Test {
    // Four default nodes do, since their number is what counts; it matches the four purchases of
    // the first test.
    void SetUp() override { game_content.prestige_tree_nodes.resize(4); }
    void TearDown() override { game_content.prestige_tree_nodes.clear(); }
};

TEST_F(GameSave, EverySavedFieldReadsBackWithTheFixedHeaderAndEnd) {
    GameState saved;
    init_game_state(saved);
    saved.mod_id = "mod-7";
    saved.mod_title = "Seven";
    saved.max_level = 57;
    saved.trial_index = trial_cleansing_fire;
    saved.current_level = 44;
    saved.auto_advance = false;
    // Needs a 64-bit value: as a 32-bit float the half would be lost.
    saved.gold = 1e9 + 0.5;
    saved.run_gold = 3.25e12;
    saved.battlefield_x = -17280.5;
    saved.blight = 4321.5;
    saved.session_seed = -987654;
    saved.prestige_count = 3;
    saved.kill_buff_total = 77;
    saved.cards_played = 9;
    saved.free_cards_played = 4;
    saved.draws_since_legendary = 5;
    saved.fireball_tip_count = 12;
    saved.warband_power_seen = true;
    saved.warpath_enabled = true;
    saved.oversurge_enabled = true;
    saved.oversurge_locked = true;
    saved.oversurge_point[0] = 0.25f;
    saved.oversurge_point[1] = 0.75f;
    saved.mission_in_progress = true;
    saved.mission_id = 6;
    saved.mission_gold_reward = 150.5;
    saved.mission_blight_reward = 2.5;
    // The pause menu lies over the offer, and the save still records the offer as open
    // (offer_open_on_load below).
    saved.ui.overlay_stack = {OVERLAY_CARD_OFFER, OVERLAY_PAUSE_MENU};
    saved.offer_is_free = true;
    saved.offer_rerolls = 2;
    saved.offer_rarity_counter = 4;
    saved.offer_min_rarity = rarity_epic;
    saved.ui.collected_coin_kinds = 0b10110;
    saved.first_offer_cards = {full_card(), unit_card(3, 1)};
    saved.upgrade_levels[0] = 1;
    // Rows 0 and 200 are the two ends of the table; a later case shows row 201 falling outside.
    saved.upgrade_levels[200] = 42;
    saved.upgrade_flags[7] = true;
    saved.spell_cooldown_timers[1] = 12.5f;
    saved.prestige_purchases = {{2, false}, {0, true}, {0, false}, {1, false}};
    saved.pending_chest_gold = {30, 12};
    add_warband_card(saved.warband, full_card());
    add_warband_card(saved.warband, unit_card(5, 2));
    saved.card_queue = {unit_card(8, 0)};
    saved.enshrined_cards = {unit_card(9, 0), full_card()};
    saved.chieftain = {true, false, 8, 4242, {{1, {0.5, 0.5}}}};
    for (int i = 0; i < 8; ++i) saved.trial_marks[i] = i % 3 == 0;
    for (int i = 0; i < tip_definition_count; ++i) saved.ui.tip_shown_flags[i] = i % 2;
    for (int i = 0; i < 8; ++i) saved.ui.feature_states[i] = i % 3;
    int64_t (*const clock)() = session_clock_seconds;
    // A fixed clock makes the saved time testable. The old one is put back before the first
    // assertion, so a failing ASSERT can't leave this one to later tests.
    session_clock_seconds = [] { return int64_t(1'800'000'123); };
    const std::string payload = build_game_save(saved);
    session_clock_seconds = clock;

    // A record header is three little-endian 32-bit numbers: tag, type and a third that lists use
    // for their count. The root has tag 1, with type 9 where it begins and 10 where it ends.
    const unsigned char begin[12] = {1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char end[12] = {1, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0};
    // substr throws when it starts past the end, so a payload that is too short has to stop the
    // test here.
    ASSERT_GT(payload.size(), 60u);
    EXPECT_EQ(std::memcmp(payload.data(), begin, 12), 0);
    // The root header fills bytes 0 to 11 and the magic's header 12 to 23, so its value stands at
    // 24. The version's header follows at 28 and its value at 40.
    EXPECT_EQ(payload.substr(24, 4), "VSMQ");                  // the magic's bytes 56 53 4D 51
    EXPECT_EQ(payload.substr(40, 4), std::string("\3\0\0\0", 4));  // version 3
    EXPECT_EQ(std::memcmp(payload.data() + payload.size() - 12, end, 12), 0);

    GameState read;
    init_game_state(read);
    ASSERT_TRUE(read_game_save(payload, read));
    EXPECT_EQ(read.last_played_seconds, 1'800'000'123);
    EXPECT_EQ(read.mod_id, "mod-7");
    EXPECT_EQ(read.mod_title, "Seven");
    EXPECT_EQ(read.max_level, 57);
    EXPECT_EQ(read.trial_index, trial_cleansing_fire);
    EXPECT_EQ(read.current_level, 44);
    EXPECT_FALSE(read.auto_advance);
    EXPECT_EQ(read.gold, saved.gold);
    EXPECT_EQ(read.run_gold, saved.run_gold);
    EXPECT_EQ(read.battlefield_x, saved.battlefield_x);
    EXPECT_EQ(read.blight, saved.blight);
    EXPECT_EQ(read.session_seed, -987654);
    EXPECT_EQ(read.prestige_count, 3);
    EXPECT_EQ(read.kill_buff_total, 77);
    EXPECT_EQ(read.cards_played, 9);
    EXPECT_EQ(read.free_cards_played, 4);
    EXPECT_EQ(read.draws_since_legendary, 5);
    EXPECT_EQ(read.fireball_tip_count, 12);
    EXPECT_TRUE(read.warband_power_seen && read.warpath_enabled && read.oversurge_enabled && read.oversurge_locked);
    EXPECT_EQ(read.oversurge_point[0], 0.25f);
    EXPECT_EQ(read.oversurge_point[1], 0.75f);
    EXPECT_TRUE(read.mission_in_progress);
    EXPECT_EQ(read.mission_id, 6);
    EXPECT_EQ(read.mission_gold_reward, 150.5);
    EXPECT_EQ(read.mission_blight_reward, 2.5);
    EXPECT_TRUE(read.offer_open_on_load);
    EXPECT_TRUE(read.offer_is_free);
    EXPECT_EQ(read.offer_rerolls, 2);
    EXPECT_EQ(read.offer_rarity_counter, 4);
    EXPECT_EQ(read.offer_min_rarity, 2);
    EXPECT_EQ(read.ui.collected_coin_kinds, 0b10110u);
    expect_same_cards(read.first_offer_cards, saved.first_offer_cards);
    EXPECT_EQ(read.upgrade_levels, saved.upgrade_levels);
    EXPECT_EQ(read.upgrade_flags, saved.upgrade_flags);
    // Timer 0 was not changed above, so it comes back with the starting value.
    EXPECT_EQ(read.spell_cooldown_timers[0], spell_timer_at_start);
    EXPECT_EQ(read.spell_cooldown_timers[1], 12.5f);
    ASSERT_EQ(read.prestige_purchases.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read.prestige_purchases[i].bought, saved.prestige_purchases[i].bought);
        EXPECT_EQ(read.prestige_purchases[i].muted, saved.prestige_purchases[i].muted);
    }
    EXPECT_EQ(read.pending_chest_gold, saved.pending_chest_gold);
    ASSERT_EQ(read.warband.size(), 2u);
    auto card = read.warband.begin();
    expect_same_card(card->second, saved.warband.begin()->second);
    // The map key and the card's own id must agree, so the reader has to set both when it numbers
    // a card.
    EXPECT_EQ(card->second.id, card->first);
    expect_same_card(std::next(card)->second, std::next(saved.warband.begin())->second);
    expect_same_cards(read.card_queue, saved.card_queue);
    expect_same_cards(read.enshrined_cards, saved.enshrined_cards);
    // Empty cards around the two chieftains let expect_same_card compare them.
    Card chieftains[2];
    chieftains[0].chieftain = read.chieftain;
    chieftains[1].chieftain = saved.chieftain;
    expect_same_card(chieftains[0], chieftains[1]);
    EXPECT_TRUE(std::equal(std::begin(read.trial_marks), std::end(read.trial_marks), std::begin(saved.trial_marks)));
    EXPECT_TRUE(std::equal(std::begin(read.ui.tip_shown_flags), std::end(read.ui.tip_shown_flags),
                           std::begin(saved.ui.tip_shown_flags)));
    EXPECT_TRUE(std::equal(std::begin(read.ui.feature_states), std::end(read.ui.feature_states),
                           std::begin(saved.ui.feature_states)));
}

// Payload builders for hand-made streams.
using Body = std::function<void(std::string&)>;

void magic(std::string& out) { append_save_int(out, 10, game_save_magic); }
void version(std::string& out) { append_save_int(out, 11, 3); }

// Wraps the parts, in the order given, in the root object with tag 1. The magic and version are
// not added, so a case can leave them out or move them. The last 12 bytes are the root's end
// record, which the cut cases remove.
std::string stream(const std::vector<Body>& parts) {
    std::string out;
    append_save_object_begin(out, 1);
    for (const Body& part : parts) part(out);
    append_save_object_end(out, 1);
    return out;
}

// One card object 201 with the members `body` writes.
Body card_object(Body body) {
    // The body is captured by value, because the returned function runs when the lambda passed in
    // may already be gone.
    return [body](std::string& out) {
        append_save_object_begin(out, 201);
        body(out);
        append_save_object_end(out, 201);
    };
}

TEST_F(GameSave, ReadingRulesOfHandMadeStreams) {
    // accepted is what read_game_save returns. check looks at the state afterwards, also when the
    // payload was rejected; nullptr means there is nothing to check.
    struct Case {
        const char* what;
        std::string payload;
        bool accepted;
        std::function<void(const GameState&)> check;
    };
    const Body gold_7 = [](std::string& out) { append_save_double(out, 24, 7.0); };
    const Body three_cards_of_five = [](std::string& out) {
        append_save_array(out, 200, 5);
        for (int i = 0; i < 3; ++i) card_object([](std::string&) {})(out);
    };
    std::string root_only;
    append_save_object_begin(root_only, 1);
    // The accepted payloads carry the magic and version 3 as an int, wherever these stand in the
    // root. Members are stored as they are read, so a false result doesn't mean the state is
    // untouched: the gold of 7 is there although the payload was rejected.
    const Case cases[] = {
        {"magic after the warband, version last",
         stream({[](std::string& out) {
                     append_save_array(out, 200, 1);
                     card_object([](std::string&) {})(out);
                 },
                 magic, gold_7, version}),
         true, [](const GameState& s) { EXPECT_EQ(s.warband.size(), 1u); }},
        {"no version: rejected, yet read", stream({magic, gold_7}), false,
         [](const GameState& s) { EXPECT_EQ(s.gold, 7.0); }},
        {"version of type 1", stream({magic, [](std::string& out) { append_save_uint(out, 11, 3); }}), false, nullptr},
        {"version 4", stream({magic, [](std::string& out) { append_save_int(out, 11, 4); }}), false, nullptr},
        {"the root begin alone", root_only, false, nullptr},
        {"root begin and end", stream({}), false, nullptr},
        {"root begin, then gold, without magic", root_only + [&] {
             std::string out;
             gold_7(out);
             return out;
         }(),
         false, [](const GameState& s) { EXPECT_EQ(s.gold, 7.0); }},
        {"a warband of 5 cut after 3 cards", [&] {
             std::string out = stream({magic, version});
             // Without the end record the list still belongs to the open root, and the payload
             // simply stops after the third card.
             out.resize(out.size() - 12);  // no root end
             three_cards_of_five(out);
             return out;
         }(),
         true,
         [](const GameState& s) {
             // The three complete cards are kept, while cards_played is raised to the 5 that the
             // list header declares.
             EXPECT_EQ(s.warband.size(), 3u);
             EXPECT_EQ(s.cards_played, 5);
         }},
        {"a totem card's unit becomes 27; a unit read before the kind stays",
         stream({magic, version,
                 [](std::string& out) {
                     // Member 202 is the kind and 203 the definition, and the totem's unit row is
                     // applied when 203 is read. So 202 = 1 and then 12 gives totem_unit_row, but
                     // 12 read first, while the kind is still unit, stays 12.
                     append_save_array(out, 219, 2);
                     card_object([](std::string& c) {
                         append_save_int(c, 202, 1);
                         append_save_int(c, 203, 12);
                     })(out);
                     card_object([](std::string& c) {
                         append_save_int(c, 203, 12);
                         append_save_int(c, 202, 1);
                     })(out);
                 }}),
         true,
         [](const GameState& s) {
             ASSERT_EQ(s.card_queue.size(), 2u);
             EXPECT_EQ(s.card_queue[0].definition, totem_unit_row);
             EXPECT_EQ(s.card_queue[1].definition, 12u);
         }},
        {"pending chests keep the amounts above 0",
         stream({magic, version,
                 [](std::string& out) {
                     append_save_array(out, 505, 5);
                     // The amounts travel as unsigned: -4 is written as 4294967292 and counts as
                     // -4 again when read, so it is dropped like the 0.
                     for (int32_t amount : {12, 0, -4, 7}) append_save_uint(out, 506, uint32_t(amount));
                     append_save_int(out, 506, 99);  // another type: skipped
                 }}),
         true, [](const GameState& s) { EXPECT_EQ(s.pending_chest_gold, (std::vector<int32_t>{12, 7})); }},
        {"upgrade rows out of range, without an index, indexed by a bool",
         stream({magic, version,
                 [](std::string& out) {
                     // Member 102 is the row and 103 the level. Row 201 is past the end, so its 5
                     // appears nowhere. The bool true is not taken as row 1: its 9 lands in row 0.
                     // The entry without an index comes before it, so the 9 is what row 0 holds in
                     // the end.
                     append_save_array(out, 100, 3);
                     append_save_object_begin(out, 101);
                     append_save_int(out, 102, 201);
                     append_save_int(out, 103, 5);
                     append_save_object_end(out, 101);
                     append_save_object_begin(out, 101);
                     append_save_int(out, 103, 6);
                     append_save_object_end(out, 101);
                     append_save_object_begin(out, 101);
                     append_save_bool(out, 102, true);
                     append_save_int(out, 103, 9);
                     append_save_object_end(out, 101);
                 }}),
         true,
         [](const GameState& s) {
             EXPECT_EQ(s.upgrade_levels[0], 9u);
             for (size_t row = 1; row < s.upgrade_levels.size(); ++row) ASSERT_EQ(s.upgrade_levels[row], 0u);
         }},
        {"features and tips of index 3 only",
         stream({magic, version,
                 [](std::string& out) {
                     // Both lists use the same entry form: object 601 holds the index in 602 and
                     // the value in 603.
                     for (int32_t tag : {600, 700}) {
                         append_save_array(out, tag, 1);
                         append_save_object_begin(out, 601);
                         append_save_int(out, 602, 3);
                         append_save_uint(out, 603, 2);
                         append_save_object_end(out, 601);
                     }
                 }}),
         true,
         [](const GameState& s) {
             // The flags and states start at 1 here. A tip list sets the tips it doesn't name to
             // 0, while a feature list leaves the features it doesn't name at 1.
             for (int i = 0; i < tip_definition_count; ++i) EXPECT_EQ(s.ui.tip_shown_flags[i], i == 3 ? 2 : 0) << i;
             for (int i = 0; i < 8; ++i) EXPECT_EQ(s.ui.feature_states[i], i == 3 ? 2 : 1) << i;
         }},
        {"the older chieftain form with 32-bit rolls",
         stream({magic, version,
                 [](std::string& out) {
                     // An enchantment here is object 320 with its row in 321 and its rolls in 322
                     // as floats, which are widened to double. 1.5 and 2.0 have exact float forms,
                     // so they compare equal.
                     append_save_object_begin(out, 300);
                     append_save_bool(out, 301, true);
                     append_save_array(out, 303, 1);
                     append_save_object_begin(out, 320);
                     append_save_int(out, 321, 4);
                     append_save_array(out, 322, 2);
                     append_save_float(out, 0, 1.5f);
                     append_save_float(out, 0, 2.0f);
                     append_save_object_end(out, 320);
                     append_save_object_end(out, 300);
                 }}),
         true,
         [](const GameState& s) {
             EXPECT_TRUE(s.chieftain.present);
             EXPECT_EQ(s.chieftain.ability, 5);  // not in the object: kept
             ASSERT_EQ(s.chieftain.enchantments.size(), 1u);
             EXPECT_EQ(s.chieftain.enchantments[0].row, 4);
             EXPECT_EQ(s.chieftain.enchantments[0].qualities, (std::vector<double>{1.5, 2.0}));
         }},
        {"a card cut off after member 212 is dropped", [&] {
             std::string out = stream({magic, version});
             out.resize(out.size() - 12);
             // A card counts once its end record is read; the second one has a begin and two
             // members but no end.
             append_save_array(out, 218, 2);
             card_object([](std::string& c) { append_save_bool(c, 212, true); })(out);
             append_save_object_begin(out, 201);
             append_save_bool(out, 212, true);
             append_save_int(out, 230, 3);
             return out;
         }(),
         true,
         [](const GameState& s) {
             ASSERT_EQ(s.enshrined_cards.size(), 1u);  // the closed one stays
             EXPECT_EQ(s.enshrined_cards[0].kills, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameState state;
        init_game_state(state);
        // Ones everywhere tell three outcomes apart: 0 is cleared, 1 is left alone and 2 is read
        // from the payload. The ability of 5 does the same for a chieftain object that has no
        // ability.
        std::fill(std::begin(state.ui.tip_shown_flags), std::end(state.ui.tip_shown_flags), 1);
        std::fill(std::begin(state.ui.feature_states), std::end(state.ui.feature_states), 1);
        state.chieftain.ability = 5;
        EXPECT_EQ(read_game_save(c.payload, state), c.accepted);
        if (c.check) c.check(state);
    }
}

TEST_F(GameSave, TwoReadsNumberTheirCardsApartAndAnEmptyStateWritesBareLists) {
    GameState saved;
    init_game_state(saved);
    const std::string empty = build_game_save(saved);
    // An empty list is still written, as a header with a count of 0, and is found by these 12
    // bytes.
    for (int32_t tag : {66, 200, 219, 218}) {
        std::string header;
        append_save_array(header, tag, 0);
        const size_t at = empty.find(header);
        ASSERT_NE(at, std::string::npos) << tag;
        // The next record follows at once: a list header, an object or the chieftain.
        SaveReader r{empty, at + 12};
        const SaveRecordHeader next = read_save_header(r);
        EXPECT_TRUE(next.type == save_type_array || next.type == save_type_object_begin) << tag;
    }

    add_warband_card(saved.warband, unit_card(1, 0));
    const std::string payload = build_game_save(saved);
    GameState a, b;
    init_game_state(a);
    init_game_state(b);
    ASSERT_TRUE(read_game_save(payload, a));
    ASSERT_TRUE(read_game_save(payload, b));
    ASSERT_EQ(a.warband.size(), 1u);
    ASSERT_EQ(b.warband.size(), 1u);
    // The ids don't come from the payload: two reads of the same bytes must not give two cards the
    // same one.
    EXPECT_NE(a.warband.begin()->first, b.warband.begin()->first);
    EXPECT_EQ(a.cards_played, 1);  // raised to the warband's size
}

}  // namespace
