// The HUD's pieces that need no window: the typed level number, the DPS
// meter's rows and order, and the per-step HUD clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/presentation/dps_meter_data.h"
#include "content/attributes.h"
#include "progression/feature_states.h"
#include "state/game_state.h"
#include "ui/hud/dps_meter.h"
#include "ui/hud/hud.h"
#include "ui/hud/level_panel.h"

namespace {

// Checks the window-free parts of the HUD by writing a state by hand, running the functions on it
// and reading the result back. Damage totals flow through the collectors into rows, which
// build_dps_meter_rows returns sorted and with a scale; the clock tests call update_hud_timers
// with small fixed steps and watch timers in game_state rise, fall or stop. The fixture gives each
// test a default GameState, but the sound test also uses globals outside it, throttle_stamps and
// audio_clock, and has to reset those itself.
class Hud : public testing::Test {
protected:
    void SetUp() override { game_state = GameState{}; }
    void TearDown() override { game_state = GameState{}; }
};

TEST_F(Hud, ATypedLevelIsDigitsOnlyUpToTheHighestLevel) {
    game_state.max_level = 40;
    struct Case {
        const char* text;
        bool ok;
        int32_t level;
    } cases[] = {
        {"1", true, 1},     {"40", true, 40},   {"007", true, 7}, {"0", false, 0},      {"41", false, 0},
        {"", false, 0},     {"-3", false, 0},   {"+3", false, 0}, {" 3", false, 0},     {"3a", false, 0},
        {"99999999999999999999", false, 0},  // 20 digits, no overflow into range
        {"00000000000000000012", true, 12},
    };
    // Signs, leading spaces and trailing letters are refused, which strtol would let through. The
    // limit is on the value, not the length: 12 behind eighteen zeros is still level 12. After a
    // refusal the level is not checked.
    for (const Case& c : cases) {
        int32_t level = 0;
        EXPECT_EQ(parse_level_number(c.text, level), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(level, c.level) << c.text;
        }
    }
}

TEST_F(Hud, CollectorsTakeTheKindsWithDamageInOrderUpToTheCapacity) {
    BattleStatistics& s = game_state.battle_statistics;  // a window of 2 s
    game_state.battle_time = 2;
    const int32_t enemies = statistics_enemy_side;
    s.totals.by_unit_kind[enemies][unit_kind_none] = 50;  // never listed
    s.totals.by_unit_kind[enemies][unit_kind_shaman] = 10;
    s.totals.by_unit_kind[enemies][unit_kind_golem] = 4;
    s.totals.by_totem_kind[enemies][totem_wolf] = 6;
    s.totals.by_totem_kind[enemies][totem_bloodstone_snake] = 8;
    s.totals.by_unit_kind[statistics_player_side][unit_kind_catapult] = 100;  // the other side
    DpsMeterRow rows[dps_meter_capacity];
    // Both collectors append at count and raise it, so the units take rows 0 and 1 and the totems
    // 2 and 3. The rows are not yet sorted by damage: the wolf's 6 comes before the snake's 8.
    int32_t count = 0;
    collect_unit_dps_rows(enemies, rows, dps_meter_capacity, count);
    collect_totem_dps_rows(enemies, rows, dps_meter_capacity, count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(rows[0].unit_kind, unit_kind_shaman);
    EXPECT_EQ(rows[0].totem_kind, dps_no_totem);
    EXPECT_DOUBLE_EQ(rows[0].dps, 5);
    EXPECT_EQ(rows[1].unit_kind, unit_kind_golem);
    EXPECT_TRUE(rows[2].is_totem);
    EXPECT_EQ(rows[2].totem_kind, totem_wolf);
    EXPECT_EQ(rows[2].unit_kind, unit_kind_none);
    EXPECT_EQ(rows[3].totem_kind, totem_bloodstone_snake);
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(rows[i].side, enemies);
    // A full array takes nothing more.
    count = dps_meter_capacity - 1;
    // One place is left while two enemy unit kinds have damage, so the second is dropped and count
    // stops at the capacity.
    collect_unit_dps_rows(1, rows, dps_meter_capacity, count);
    EXPECT_EQ(count, dps_meter_capacity);
}

TEST_F(Hud, TheWindowDividesBetweenAThousandthAndThreeSeconds) {
    // The window is the battle clock held between 0.001 and 3 seconds, so 1 damage gives 1 / 0.001
    // = 1000 at the start, 1 / 2 at two seconds and 1 / 3 at ten.
    for (auto [clock, dps] : {std::pair{0.0, 1000.0}, std::pair{2.0, 0.5}, std::pair{10.0, 1.0 / 3}}) {
        game_state.battle_statistics.totals.by_unit_kind[0][2] = 1;
        game_state.battle_time = clock;
        DpsMeterRow rows[dps_meter_capacity];
        int32_t count = 0;
        collect_unit_dps_rows(0, rows, dps_meter_capacity, count);
        ASSERT_EQ(count, 1);
        EXPECT_DOUBLE_EQ(rows[0].dps, dps) << clock;
    }
}

TEST_F(Hud, TheMetersOrderSeparatesEveryRowTheHudBuilds) {
    auto unit_row = [](int32_t kind, int32_t side, double dps) {
        DpsMeterRow r;
        r.unit_kind = kind, r.side = side, r.dps = dps;
        return r;
    };
    DpsMeterRow fireball;
    fireball.source_index = 0, fireball.is_fireball = true, fireball.dps = 5;
    DpsMeterRow totem;
    totem.totem_kind = 2, totem.is_totem = true, totem.dps = 5;
    DpsMeterRow totem_b = totem;
    totem_b.totem_kind = 7;
    struct Case {
        DpsMeterRow a, b;
        const char* why;
    } cases[] = {
        {unit_row(9, 1, 6), unit_row(1, 0, 5), "larger dps first"},
        {unit_row(4, 0, 5), unit_row(4, 1, 5), "the player's side first"},
        {fireball, unit_row(1, 0, 5), "the fireball above a unit of its side and value"},
        {unit_row(20, 0, 5), totem, "a unit kind above a totem kind"},
        {totem, totem_b, "the smaller totem kind"},
        {unit_row(2, 0, 5), unit_row(3, 0, 5), "the smaller unit kind"},
    };
    // Both directions are asked, so that no pair counts as equal and leaves its order open. The
    // first pair shows that damage ranks highest: 6 beats 5 although side and kind both favour the
    // other row.
    for (const Case& c : cases) {
        EXPECT_TRUE(dps_row_before(c.a, c.b)) << c.why;
        EXPECT_FALSE(dps_row_before(c.b, c.a)) << c.why;
    }
}

TEST_F(Hud, BarsFillToTheirFractionAndTheMaximumLabelRounds) {
    EXPECT_DOUBLE_EQ(dps_meter_fill(40, 40), 1);  // one row fills its bar
    // At 70 wide, one percent fills 0.7 and half a percent 0.35, on either side of the 0.5 limit.
    EXPECT_GT(70 * dps_meter_fill(1, 100), 0.5);  // 1 % is drawn
    EXPECT_LE(70 * dps_meter_fill(0.5, 100), 0.5);  // 0.5 % is not
    // A maximum of 0 gives an empty bar instead of a division by zero.
    EXPECT_DOUBLE_EQ(dps_meter_fill(3, 0), 0);
    // A half rounds up, 2.5 to 3, not to the even 2.
    EXPECT_DOUBLE_EQ(dps_meter_label_value(2.5), 3);
    EXPECT_DOUBLE_EQ(dps_meter_label_value(0.4), 0);
}

TEST_F(Hud, TheHudBuildsSortedRowsWithTheFireballAndItsScale) {
    game_state.battle_time = 1;
    BattleStatistics& s = game_state.battle_statistics;
    // A window of one second makes the damage per second equal the totals. The fireball's row
    // comes from player_total and sorts between 30 and 10, and the scale is the largest row's
    // value.
    s.start_time = 0;
    s.totals.by_unit_kind[statistics_enemy_side][unit_kind_witch_doctor] = 30;
    s.totals.by_totem_kind[statistics_player_side][totem_jade_snake] = 10;
    s.player_total = 20;
    DpsMeterRow rows[dps_meter_capacity];
    double scale = 0;
    ASSERT_EQ(build_dps_meter_rows(rows, scale), 3);
    EXPECT_EQ(rows[0].unit_kind, unit_kind_witch_doctor);
    EXPECT_TRUE(rows[1].is_fireball);
    EXPECT_TRUE(rows[2].is_totem);
    EXPECT_DOUBLE_EQ(scale, 30);
}

// Each offered card's deal sound, asked for as T passes the card's moment.
TEST_F(Hud, FiveOfferedCardsDealTheirSoundsOnlyWithTheOfferOpen) {
    // No sound is listened for: a request shows as a stamp in throttle_stamps under this key.
    const int32_t key = sound_id_of("card_deal", 0) + 900000;
    for (bool open : {true, false}) {
        game_state = GameState{};
        game_state.offered_cards.resize(5);
        if (open) game_state.ui.overlay_stack = {OVERLAY_PAUSE_MENU, OVERLAY_CARD_OFFER};
        game_state.ui.offer_deal_timer = 0.5f;
        throttle_stamps.clear();
        std::vector<float> asked;
        // 120 steps of 0.005 cover 0.6 s, enough to run the 0.5 s timer out and see it stop at 0.
        for (int step = 1; step <= 120; ++step) {
            audio_clock = step;  // no step throttles the next
            update_hud_timers(0.005);
            // A stamp equal to the current clock was set in this very step; a stamp from an
            // earlier step stays in the map and must not count again.
            if (throttle_stamps.contains(key) && throttle_stamps[key] == audio_clock)
                asked.push_back(game_state.ui.offer_deal_timer);
        }
        EXPECT_FLOAT_EQ(game_state.ui.offer_deal_timer, 0);
        if (!open) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        const float moments[] = {0.49f, 0.45f, 0.41f, 0.37f, 0.33f};
        ASSERT_EQ(asked.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_LE(asked[i], moments[i]) << i;
            // The timer is read after the step, so it sits at or below the moment by less than one
            // step of 0.005. With 0.04 between moments, eight steps, no two cards share a reading.
            EXPECT_GT(asked[i], moments[i] - 0.005f - 1e-6f) << i;
        }
    }
    throttle_stamps.clear();
    audio_clock = 0;
}

TEST_F(Hud, TheHoverClockSlidesOutBeforeItChangesOwner) {
    SessionUiState& ui = game_state.ui;
    ui.selected_building = SelectedBuilding::temple;  // the altar
    for (int i = 0; i < 15; ++i) update_hud_timers(0.01);
    EXPECT_NEAR(ui.hover_card_timer, 0.15f, 1e-6);
    EXPECT_TRUE(ui.hover_card_shown);
    Unit& unit = game_state.camp_units[7];
    unit.id = 7;
    unit.highlighted = true;
    // The highlighted unit asks for the hover card while the altar's is out, so the clock turns
    // back, 0.15 - 0.05 = 0.10, instead of changing owner at once.
    update_hud_timers(0.05);
    EXPECT_TRUE(ui.hover_card_shown);  // still the altar's, sliding out
    EXPECT_NEAR(ui.hover_card_timer, 0.10f, 1e-6);
    for (int i = 0; i < 100 && ui.hover_card_timer > 0; ++i) update_hud_timers(0.01);
    EXPECT_TRUE(ui.hover_card_shown);
    // The owner changes in the step after zero, and that step already counts for the new one,
    // giving 0.05. hover_card_shown goes false here because it stands for the altar's card, while
    // hover_unit_id names the unit.
    update_hud_timers(0.05);
    EXPECT_FALSE(ui.hover_card_shown);
    EXPECT_EQ(ui.hover_unit_id, 7);
    EXPECT_NEAR(ui.hover_card_timer, 0.05f, 1e-6);
}

TEST_F(Hud, FlightClocksKeepFallingBelowZero) {
    game_state.warband[3].play_clock = 0.5f;
    // Four steps of 0.25 take 0.5 to -0.5; this clock is not stopped at zero as the offer's deal
    // timer is.
    for (int i = 0; i < 4; ++i) update_hud_timers(0.25);
    EXPECT_FLOAT_EQ(game_state.warband[3].play_clock, -0.5f);
}

TEST_F(Hud, TheOfferPeekFollowsItsFlagBetweenZeroAndAFifth) {
    game_state.ui.card_offer_peek = true;
    // Thirty steps add up to 0.3, past the upper end, so the timer is held at 0.2; clearing the
    // flag then takes it down by the step.
    for (int i = 0; i < 30; ++i) update_hud_timers(0.01);
    EXPECT_FLOAT_EQ(game_state.ui.offer_peek_timer, 0.2f);
    game_state.ui.card_offer_peek = false;
    update_hud_timers(0.05);
    EXPECT_NEAR(game_state.ui.offer_peek_timer, 0.15f, 1e-6);
}

TEST_F(Hud, ViewSwitchesRememberTheLastVendorView) {
    SessionUiState& ui = game_state.ui;
    auto& attributes = game_state.player_attributes;
    // A switch to a locked vendor is ignored, and the view stays at its starting value.
    switch_hud_view(hud_view_of_vendor(vendor_blacksmith));  // blacksmith locked
    EXPECT_EQ(ui.hud_view, hud_view_first_vendor);
    attributes[attribute_blacksmith].value = 1;
    attributes[attribute_accursed_elf].value = 1;
    attributes[attribute_portal].value = 1;
    switch_hud_view(hud_view_of_vendor(vendor_blacksmith));
    EXPECT_EQ(ui.hud_view, hud_view_of_vendor(vendor_blacksmith));
    EXPECT_EQ(ui.feature_states[feature_of_vendor(vendor_blacksmith)], feature_state_seen);
    switch_hud_view(hud_view_prestige);
    EXPECT_EQ(ui.hud_view, hud_view_prestige);
    EXPECT_EQ(ui.previous_hud_view, hud_view_of_vendor(vendor_blacksmith));
    EXPECT_EQ(ui.feature_states[feature_of_vendor(vendor_accursed_elf)], feature_state_seen);
    // The portal from the prestige view opens the cards, and closing them
    // returns to the last vendor view, not to the prestige view.
    toggle_cards_view();
    EXPECT_EQ(ui.hud_view, hud_view_cards);
    toggle_cards_view();
    EXPECT_EQ(ui.hud_view, hud_view_of_vendor(vendor_blacksmith));
    switch_hud_view(hud_view_prestige);
    switch_hud_view(hud_view_prestige);  // the open prestige view again closes it
    EXPECT_EQ(ui.hud_view, hud_view_of_vendor(vendor_blacksmith));
    switch_hud_view(hud_view_of_vendor(vendor_blacksmith));  // the open vendor view again keeps it
    EXPECT_EQ(ui.hud_view, hud_view_of_vendor(vendor_blacksmith));
    attributes[attribute_portal].value = 0;
    toggle_cards_view();
    // With the portal locked, neither the toggle nor a direct switch opens the cards.
    switch_hud_view(hud_view_cards);
    EXPECT_EQ(ui.hud_view, hud_view_of_vendor(vendor_blacksmith));
}

}  // namespace
