/*
 * Draws card offers over the real content tables and checks what they leave in the global game
 * state: offered cards, gold, overlay stack, legendary counter and the saves in slot 0. The
 * fixture pins the seed, the plays and the gold, so an offer can be generated again and compared.
 * Tests of a whole draw go through draw_cards, which pays, opens the offer and saves; tests of the
 * drawing alone call generate_cards or apply_card_rarity_weights. The tests share one state, so it
 * is set up before each and destroyed after.
 */
#include "progression/card_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/random.h"
#include "progression/card_price.h"
#include "save_folder_fixture.h"
#include "state/game_state.h"

namespace {

// Draws over the real content tables, with the player's default attributes.
struct CardDraws : testing::Test {
    // The content tables come first, and the recompute follows the reset of the bases it starts
    // from. The draw count is set after the recompute, so the draws read the 3 written here.
    void SetUp() override {
        headless_mode = true;
        init_content_tables();
        init_game_state(game_state);
        reset_player_attribute_bases(game_state.player_attributes);
        recompute_player_attributes();
        game_state.save_slot = 0;
        game_state.session_seed = 1234;
        // The seed and these 5 plays reappear as s and p in the chieftain test's expected seeds,
        // so change them together. Five plays also lie past the 0 to 2 plays tested for offers of
        // orc warriors and shamans.
        game_state.cards_played = 5;
        game_state.gold = 1e6;
        set(attribute_draw_card_count, 3);
    }
    void TearDown() override {
        destroy_game_state(game_state);
        headless_mode = false;
    }
    static void set(int32_t attribute, double value) { game_state.player_attributes[size_t(attribute)].value = value; }
    static std::vector<std::pair<uint32_t, int32_t>> shown(const std::vector<Card>& cards) {
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (const Card& card : cards) out.push_back({card.definition, card.variant});
        return out;
    }
};

TEST_F(CardDraws, TheSameStateDrawsTheSameCardsAndAPaidDrawOpensTheOfferAndSaves) {
    const double price = card_draw_price(next_card_draw_number());
    const uint64_t before = newest_save_revision(0);
    draw_cards({});
    ASSERT_EQ(game_state.offered_cards.size(), 3u);
    EXPECT_EQ(game_state.gold, 1e6 - price);
    EXPECT_EQ(game_state.ui.overlay_stack.back(), OVERLAY_CARD_OFFER);
    EXPECT_EQ(saves_written_after(before, 0), 1u);
    EXPECT_EQ(shown(game_state.first_offer_cards), shown(game_state.offered_cards));
    EXPECT_FLOAT_EQ(game_state.ui.offer_deal_timer, 0.3f + 0.04f * 3);

    std::vector<Card> again;
    // The draw may have moved draws_since_legendary on, so the repeat takes offer_rarity_counter,
    // the counter this offer was drawn with.
    ASSERT_TRUE(generate_cards(again, 0, false, 0, {}, game_state.offer_rarity_counter));
    EXPECT_EQ(shown(again), shown(game_state.offered_cards));
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].attributes.size(), game_state.offered_cards[i].attributes.size());

    // Too little gold: nothing changes and nothing is written.
    const std::vector<Card> offer = game_state.offered_cards;
    game_state.gold = card_draw_price(next_card_draw_number()) - 1;
    const uint64_t after = newest_save_revision(0);
    draw_cards({});
    EXPECT_EQ(shown(game_state.offered_cards), shown(offer));
    EXPECT_EQ(game_state.ui.overlay_stack.size(), 1u);
    EXPECT_EQ(saves_written_after(after, 0), 0u);
}

TEST_F(CardDraws, TheFirstPlaysOfferOnlyOrcWarriorsAndShamansInTurn) {
    for (uint32_t seed = 0; seed < 1000; ++seed) {
        game_state.session_seed = int32_t(seed * 2654435761u);
        game_state.cards_played = int32_t(seed % 3);
        std::vector<Card> cards;
        ASSERT_TRUE(generate_cards(cards, 0, false, 0, {}, 0));
        int32_t orcs = 0, shamans = 0;
        for (const Card& card : cards) {
            ASSERT_EQ(card.kind, UnitOrTotem::unit) << seed;
            const int32_t kind = game_content.unit_definitions[card.definition].kind;
            orcs += kind == unit_kind_orc_warrior;
            shamans += kind == unit_kind_shaman;
        }
        // A sum of 3 means no third kind slipped in. Two kinds in turn over three cards give 2 and
        // 1 whichever starts, so 0 or 3 orcs would mean the turns were lost.
        ASSERT_EQ(orcs + shamans, 3) << seed;
        EXPECT_TRUE(orcs == 1 || orcs == 2) << seed;  // alternating before the shuffle
    }
}

TEST_F(CardDraws, AnEmptyOfferStillOpensAndIsPaidFor) {
    set(attribute_draw_card_count, 0);
    const double price = card_draw_price(next_card_draw_number());
    const uint64_t before = newest_save_revision(0);
    draw_cards({});
    EXPECT_TRUE(game_state.offered_cards.empty());
    EXPECT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_CARD_OFFER});
    EXPECT_EQ(game_state.gold, 1e6 - price);
    EXPECT_EQ(saves_written_after(before, 0), 1u);
    for (double odd : {-2.0, std::nan("")}) {  // counts as 0
        set(attribute_draw_card_count, odd);
        // The list starts with two cards, so an empty result shows that generate_cards clears what
        // it is given, not merely that it adds nothing.
        std::vector<Card> cards(2);
        ASSERT_TRUE(generate_cards(cards, 0, false, 0, {}, 0));
        EXPECT_TRUE(cards.empty());
    }
}

TEST_F(CardDraws, ARerollShowsNothingOfTheFirstOfferAndCostsItsShare) {
    set(attribute_card_reroll_cost, 0.5);
    draw_cards({});
    const std::vector<Card> first = game_state.first_offer_cards;
    const double gold = game_state.gold;
    // Half of the next draw's price, rounded to whole gold with halves going up: a price of 23
    // would give 11.5 and cost 12. It is worked out before the reroll changes the state.
    const double price = round_half_away_from_zero(0.5 * card_draw_price(next_card_draw_number()));
    draw_cards({.rerolls = 1});
    const int32_t counter = game_state.draws_since_legendary;
    EXPECT_EQ(game_state.gold, gold - price);
    EXPECT_EQ(game_state.ui.overlay_stack.size(), 1u);  // popped and pushed again
    EXPECT_EQ(shown(game_state.first_offer_cards), shown(first));
    for (const Card& card : game_state.offered_cards)
        for (const Card& old : first) {
            if (card.kind == UnitOrTotem::totem) {
                EXPECT_FALSE(old.kind == UnitOrTotem::totem && old.variant == card.variant);
            }
            // The same unit kind may return at a higher rarity: shown as rare in the first offer,
            // it can come back as epic but not as rare or common.
            if (card.kind == UnitOrTotem::unit && old.kind == UnitOrTotem::unit) {
                EXPECT_FALSE(game_content.unit_definitions[old.definition].kind ==
                                 game_content.unit_definitions[card.definition].kind &&
                             card_rarity(old) >= card_rarity(card));
            }
        }
    // A restore of that reroll gives the same cards back, free, the counter untouched.
    const std::vector<Card> rerolled = game_state.offered_cards;
    // Just the shown cards and the overlay go; the offer's stored fields and first_offer_cards
    // stay, and the restore has to rebuild the reroll from them.
    game_state.offered_cards.clear();
    game_state.ui.overlay_stack.clear();
    const double kept = game_state.gold;
    draw_cards({.free_draw = true,
                .offer_free = game_state.offer_is_free,
                .min_rarity = game_state.offer_min_rarity,
                .rerolls = game_state.offer_rerolls,
                .restore = true});
    EXPECT_EQ(shown(game_state.offered_cards), shown(rerolled));
    EXPECT_EQ(game_state.gold, kept);
    EXPECT_EQ(game_state.draws_since_legendary, counter);
}

TEST_F(CardDraws, RarityWeights) {
    set(attribute_rare_chance_per_card_draw, 0.2);
    set(attribute_epic_chance_per_card_draw, 0.1);
    set(attribute_legendary_chance_per_card_draw, 0.05);
    RarityPools pools;
    auto with = [&](std::initializer_list<int> present) {
        pools = RarityPools{};
        for (int k : present) pools.units[size_t(k)] = {0};
    };
    std::array<double, rarity_count> w{};
    struct Case {
        const char* what;
        std::initializer_list<int> present;
        int32_t min_rarity, counter;
        std::array<double, rarity_count> weights;  // by Rarity
    };
    const int common = rarity_common, rare = rarity_rare, epic = rarity_epic, legendary = rarity_legendary,
              cursed = rarity_cursed;
    // Common takes what the other chances leave, 1 - 0.2 - 0.1 - 0.05 = 0.65. A minimum of epic
    // moves the shares below it up to epic: 0.65 + 0.2 + 0.1 = 0.95. With six offers gone without
    // a legendary, cursed has 0.02 and the other four split 0.98 into 0.245 each. Where no pool
    // can be drawn from, the weights are all 0.
    const Case cases[] = {
        {"all but cursed", {common, rare, epic, legendary}, common, 0, {0.65, 0.2, 0.1, 0.05, 0}},
        {"minimum epic with common and rare present", {common, rare, epic, legendary}, epic, 0, {0, 0, 0.95, 0.05, 0}},
        {"nothing at epic or above", {common, rare}, epic, 0, {0, 0, 0, 0, 0}},
        {"six offers without a legendary", {common, rare, epic, legendary, cursed}, common, 6,
         {0.245, 0.245, 0.245, 0.245, 0.02}},
        {"cursed alone", {cursed}, common, 0, {0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        with(c.present);
        // w is reused from case to case, so entries with no weight must be written as 0, or the
        // 0.95 of the second case would show up in the third.
        apply_card_rarity_weights(pools, c.min_rarity, c.counter, w);
        for (size_t k = 0; k < rarity_count; ++k) EXPECT_NEAR(w[k], c.weights[k], 1e-12) << k;
    }
}

TEST_F(CardDraws, LegendaryCardsResetTheCounterAndSixOffersStopIt) {
    // Six is where the counter stops: an offer without a legendary leaves it at 6, not 7, and one
    // with a legendary sets it to 0.
    game_state.draws_since_legendary = 6;
    for (int i = 0; i < 3; ++i) {
        draw_cards({.free_draw = true, .offer_free = true});
        bool legendary = false;
        for (const Card& card : game_state.offered_cards) legendary = legendary || card_rarity(card) == rarity_legendary;
        EXPECT_EQ(game_state.draws_since_legendary, legendary ? 0 : 6);
        game_state.draws_since_legendary = 6;
        game_state.session_seed += 17;
    }
}

TEST_F(CardDraws, ADarkRebirthOffersFreeChieftains) {
    game_state.prestige_count = 3;
    game_state.draws_since_legendary = 4;
    game_state.first_offer_cards = {Card{}};
    draw_cards({.free_draw = true, .offer_free = true, .chieftain = true});
    ASSERT_EQ(game_state.offered_cards.size(), 3u);
    EXPECT_EQ(game_state.gold, 1e6);
    EXPECT_TRUE(game_state.first_offer_cards.empty());
    EXPECT_EQ(game_state.draws_since_legendary, 4);
    EXPECT_TRUE(game_state.offer_is_chieftain);
    const uint32_t n = 3, p = 5, s = 1234;
    std::vector<int32_t> seeds;
    for (const Card& card : game_state.offered_cards) {
        EXPECT_EQ(card.definition, 33u);
        EXPECT_TRUE(card.chieftain.present);
        uint32_t seed = uint32_t(card.chieftain.seed);
        EXPECT_EQ(card.chieftain.ability, int32_t(seeded_random_u32(seed) % 9));
        CardChieftain rolled;
        roll_chieftain_enchantments(rolled, 2, uint32_t(card.chieftain.seed));
        EXPECT_EQ(rolled.enchantments.size(), card.chieftain.enchantments.size());
        seeds.push_back(card.chieftain.seed);
    }
    std::sort(seeds.begin(), seeds.end());
    std::vector<int32_t> expected;
    // With these numbers the seeds are 79 x 15 + 1234 = 2419, then 2498 and 2577. Both lists are
    // sorted, so the order of the cards in the offer doesn't matter.
    for (uint32_t i = 0; i < n; ++i) expected.push_back(int32_t(79u * (n * p + i) + s));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seeds, expected);
}

}  // namespace
