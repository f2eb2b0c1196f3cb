// The card face's numbers and the card panels' rules that need no window:
// which unit a card shows, the offer's layout, the slides, the odds texts
// and the sacrifice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/units/attribute_sources.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "progression/card_draws.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/cards/card_face.h"
#include "ui/cards/card_view_panels.h"

namespace {

// These tests pin the numbers and texts behind the cards by calling the layout, text and sacrifice
// functions directly, with no window. The fixture rebuilds the content tables, the language and
// the global game state before each test and tears them down after it, because the tested
// functions read those globals. Tests put cards into the warband, fielded units into the battle or
// texts into the language table first, then compare what comes back with values worked out from
// the same formulas. The last two follow a sacrifice through to the warband, the offer and the
// chieftain state it changes.
constexpr float panel_card_w = 130, panel_card_h = 180;

struct CardPanels : testing::Test {
    void SetUp() override {
        headless_mode = true;
        init_content_tables();
        reset_localisation_for_tests();
        init_game_state(game_state);
        reset_player_attribute_bases(game_state.player_attributes);
        recompute_player_attributes();
        // The virtual screen is 960 x 540 around a centre at 0, which is where the -480, 480 and
        // -270 in the expected positions come from.
        virtual_half_width = 480;
        virtual_half_height = 270;
        game_state.session_seed = 99;
        game_state.cards_played = 5;
        game_state.player_attributes[attribute_draw_card_count].value = 3;
        // The layout unit of every card.
        SpriteAnimation& frame = game_content.sprite_atlas.sprite_animations["card-unit-common"];
        // Pinning the sprite's size keeps the expected positions, all derived from these two
        // constants, independent of the atlas's own art.
        frame.width = uint32_t(panel_card_w);
        frame.height = uint32_t(panel_card_h);
    }
    // The language table and headless flag are global, so texts written by one test would
    // otherwise reach the next.
    void TearDown() override {
        destroy_game_state(game_state);
        headless_mode = false;
        active_language_table.clear();
    }
    // The card is built outside the warband; only the copy returned by add_warband_card has the id
    // that a fielded unit or a sacrifice can refer to.
    static Card unit_card(uint32_t definition) {
        Card card;
        init_card(card);
        card.definition = definition;
        return card;
    }
    static Card totem_card(int32_t totem) {
        Card card;
        init_card(card);
        card.kind = UnitOrTotem::totem;
        card.definition = totem_unit_row;
        card.variant = totem;
        return card;
    }
};

TEST_F(CardPanels, AFieldedCardShowsItsBattleUnitsLiveValuesAndShowingCardsLeavesTheBattleGeneratorAlone) {
    Card& owned = add_warband_card(game_state.warband, unit_card(0));
    const uint32_t before = game_rng_state;
    // No battle unit refers to this card yet, so its face unit is made from the card itself, and
    // that must not advance the battle's random sequence.
    const Unit fresh = card_face_unit(owned);
    EXPECT_EQ(game_rng_state, before);
    EXPECT_EQ(fresh.source_card_id, owned.id);
    const int64_t fresh_cost = card_power_cost(owned, fresh);

    Unit fielded;
    init_unit_record(fielded);
    fielded.id = 500;
    // This link ties the fielded unit to the card; the unit's own id, 500, differs from the
    // card's.
    fielded.source_card_id = owned.id;
    // The fraction .9 tells truncation from rounding: rounding would give fresh_cost + 8.
    fielded.attributes[attribute_power_cost].value = double(fresh_cost) + 7.9;
    fielded.attributes[attribute_health].value = 12345;
    game_state.battle_units[500] = fielded;
    const Unit live = card_face_unit(owned);
    EXPECT_EQ(card_power_cost(owned, live), fresh_cost + 7);  // truncated
    RichTextBlock block;
    add_card_stat_lines(owned.definition, live, 1, 5.4f, block);
    bool health_shown = false;
    // Only the leading digits of 12345 are looked for, so the check doesn't depend on how the rest
    // of the number is formatted.
    for (const TextRun& run : block.paragraphs) health_shown |= run.text.find("12") != std::string::npos;
    EXPECT_TRUE(health_shown);
    // A card outside the warband (id 0) never takes a fielded unit's values.
    EXPECT_NE(card_power_cost(unit_card(0), card_face_unit(unit_card(0))), fresh_cost + 7);
}

TEST_F(CardPanels, ATotemsStackingNoteAddsItsOwnTextOnlyWhenTheLanguageHasIt) {
    add_warband_card(game_state.warband, totem_card(2));
    add_warband_card(game_state.warband, totem_card(2));
    // A totem of another kind must not be counted: the total for kind 2 stays at 2.
    add_warband_card(game_state.warband, totem_card(3));
    const std::string key = game_content.totem_definitions[2].key;
    active_language_table["all-totems-stack"] = "You own {value}.";
    EXPECT_EQ(totem_stacking_text(totem_card(2)), "You own 2.");
    // In this text {value} takes the totem's name, not the count, so "{value} stacks." becomes
    // "Thorn stacks."
    active_language_table[key + "-stack"] = "{value} stacks.";
    active_language_table[key] = "Thorn";
    EXPECT_EQ(totem_stacking_text(totem_card(2)), "You own 2. Thorn stacks.");
    EXPECT_EQ(totem_stacking_text(unit_card(0)), "");
}

TEST_F(CardPanels, UpToThreeCardsSpaceWidthPlus194AndFromFourTheRowEnds24InsideEachEdge) {
    struct Case {
        int32_t n;
        // The distance between neighbouring left edges. A card drawn at scale 1.8 is 234 wide, so
        // four cards give (960 - 48 - 234) / 3 = 226.
        double spacing;
    } cases[] = {
        {1, panel_card_w + 194}, {3, panel_card_w + 194}, {4, (960 - 48 - 1.8 * panel_card_w) / 3},
        {5, (960 - 48 - 1.8 * panel_card_w) / 4}, {8, (960 - 48 - 1.8 * panel_card_w) / 7},
    };
    for (const Case& c : cases) {
        // Both timers at 0 give the resting place, with the deal finished and no peek; a null
        // alpha pointer is accepted.
        const Vec3 first = offer_card_position(0, c.n, 0, 0, nullptr);
        const Vec3 last = offer_card_position(c.n - 1, c.n, 0, 0, nullptr);
        if (c.n > 1) {
            EXPECT_NEAR(last.x - first.x, c.spacing * (c.n - 1), 1e-3) << c.n;
        }
        // Positions are left edges, so the last card's width is added to reach the row's right
        // end. For three cards the edges are -441 and 207 + 234 = 441, which sum to 0.
        EXPECT_NEAR(first.x + last.x + 1.8f * panel_card_w, 0, 1e-3) << c.n;  // centred
        if (c.n >= 4) {
            EXPECT_NEAR(first.x, -480 + 24, 1e-3) << c.n;
            EXPECT_NEAR(last.x + 1.8f * panel_card_w, 480 - 24, 1e-3) << c.n;
        }
        EXPECT_FLOAT_EQ(first.y, 60 - 0.9f * panel_card_h) << c.n;
        EXPECT_FLOAT_EQ(first.z, 9.5f);
    }
}

TEST_F(CardPanels, OfferedCardsRiseOneAfterAnotherFadingInFasterThanTheyRise) {
    const int32_t n = 3;
    // The deal timer counts down from here to 0: 0.3 s of rise plus a 0.04 s delay per card, 0.42
    // s for three.
    const float T0 = 0.3f + 0.04f * n;
    float alpha = 1;
    const float hidden = offer_card_position(0, n, T0, 0, &alpha).y;
    // At the start the card's top edge lies 10 units below the screen's bottom: -270 - 324 - 10 =
    // -604.
    EXPECT_FLOAT_EQ(hidden, -270 - 1.8f * panel_card_h - 10);
    EXPECT_EQ(alpha, 0);
    // 0.1 s in: the first card has risen k = 1/3, the second k = 0.2, the third 1/15.
    float a0 = 0, a1 = 0, a2 = 0;
    const float y0 = offer_card_position(0, n, T0 - 0.1f, 0, &a0).y;
    const float y1 = offer_card_position(1, n, T0 - 0.1f, 0, &a1).y;
    const float y2 = offer_card_position(2, n, T0 - 0.1f, 0, &a2).y;
    EXPECT_GT(y0, y1);
    EXPECT_GT(y1, y2);
    // The rise eases out with a fourth power: k = 1/3 gives 1 - 16/81, about 0.80. Alpha runs 1.4
    // times as fast and is capped, so this card is already opaque while still at about y = -201.
    const double K0 = 1 - std::pow(1 - 1.0 / 3, 4);
    EXPECT_NEAR(a0, std::min(1.4 * K0, 1.0), 1e-4);
    EXPECT_NEAR(y0, hidden + (60 - 0.9 * panel_card_h - hidden) * K0, 1e-3);
    // Each card is up 0.3 s after it starts, the last one 0.38 s in.
    offer_card_position(2, n, T0 - 0.38f, 0, &alpha);
    EXPECT_FLOAT_EQ(alpha, 1);
}

TEST_F(CardPanels, HoverPanelsSlideInAlongASmoothstep) {
    EXPECT_FLOAT_EQ(hover_slide_x(0, 270), 470);
    EXPECT_FLOAT_EQ(hover_slide_x(0.15f, 270), 270);
    EXPECT_FLOAT_EQ(hover_slide_x(0.075f, 270), 370);
    // A quarter of the way in, 0.75 of the time remains; its smoothstep is 0.84375, so x = 270 +
    // 168.75 = 438.75.
    EXPECT_NEAR(hover_slide_x(0.0375f, 270), 270 + 200 * (0.75 * 0.75 * (3 - 1.5)), 1e-3);
    EXPECT_FLOAT_EQ(hover_slide_x(1, 280), 280);  // clamped
}

TEST_F(CardPanels, TheOddsTextsListTheUnlockedRaritiesAndEachChance) {
    // The argument is the highest unlocked rarity, so -1 means none and leaves no leading space
    // either.
    EXPECT_EQ(rarity_list_text(-1), "");
    EXPECT_EQ(rarity_list_text(1), " " + color_markup("common", rarity_color(0)) + ", " +
                                        color_markup("rare", rarity_color(1)));
    // Past cursed the names are "rarity" in white.
    EXPECT_NE(rarity_list_text(5).find(color_markup("rarity", {1, 1, 1, 1})), std::string::npos);
    // The language table has no entries for these words, so the keys themselves appear in the
    // expected text.
    EXPECT_EQ(card_chance_text(2, 0.125), color_markup("epic card-chance: 12.5%", rarity_color(2)));
}

TEST_F(CardPanels, ASacrificeRemovesTheCardsAndOpensAFreeOfferAtTheLeastRarity) {
    // Rarity 2 and 3 units and a totem: the least rarity is the minimum.
    uint32_t epic = 0, legendary = 0;
    for (uint32_t d = 0; d < game_content.unit_definitions.size(); ++d) {
        const UnitDefinition& u = game_content.unit_definitions[d];
        if (u.kind == unit_kind_orc_warrior && u.rarity == rarity_epic) epic = d;
        if (u.kind == unit_kind_orc_warrior && u.rarity == rarity_legendary) legendary = d;
    }
    // Index 0 doubles as "not found" in the search above.
    ASSERT_NE(epic, 0u);
    // The epic card stands between two legendary ones, so taking the first or last card's rarity
    // instead of the minimum would fail.
    int64_t ids[3] = {add_warband_card(game_state.warband, unit_card(legendary)).id,
                      add_warband_card(game_state.warband, unit_card(epic)).id,
                      add_warband_card(game_state.warband, unit_card(legendary)).id};
    // This fourth card isn't among the ids and must survive the sacrifice.
    const size_t others = add_warband_card(game_state.warband, unit_card(0)).id != 0 ? 1 : 0;
    // With no gold at all, an offer that charged for its draw would show as a changed balance.
    const double gold = game_state.gold = 0;
    sacrifice_cards(ids);
    EXPECT_EQ(game_state.warband.size(), others);
    EXPECT_EQ(game_state.offer_min_rarity, 2);
    EXPECT_TRUE(game_state.offer_is_free);
    EXPECT_EQ(game_state.gold, gold);
    ASSERT_EQ(game_state.ui.overlay_stack, (std::vector<OverlayId>{OVERLAY_CARD_OFFER}));
    for (const Card& card : game_state.offered_cards) EXPECT_GE(card_rarity(card), 2);

    // No user data, or ids no longer in the warband: nothing is removed.
    sacrifice_cards(nullptr);
    EXPECT_EQ(game_state.warband.size(), others);
}

TEST_F(CardPanels, SacrificingTheChieftainCardLetsItsEnchantmentsCount) {
    uint32_t chieftain = 0;
    for (uint32_t d = 0; d < game_content.unit_definitions.size(); ++d)
        if (game_content.unit_definitions[d].kind == unit_kind_chieftain) chieftain = d;
    game_state.chieftain.present = true;
    // The function takes three ids; the zeros match no card, and the chieftain's card alone is
    // enough to switch on the enchantments.
    int64_t ids[3] = {add_warband_card(game_state.warband, unit_card(chieftain)).id, 0, 0};
    sacrifice_cards(ids);
    EXPECT_TRUE(game_state.chieftain.enchantments_active);
    EXPECT_TRUE(game_state.warband.empty());
}

}  // namespace
