/*
 * Checks what cards cost, how they are copied and what playing one does to the game. The price
 * tests work on the global game state alone: plays less free plays give a draw number, and the
 * number and the discount attribute give the price. The copy test hands lists from one card to
 * another. The play tests add a camp and an achievement store, run play_card and follow the card
 * into the warband, its unit into the camp, and the changes to the queue, the chieftain and the
 * save.
 */
#include "progression/cards.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camp_fixture.h"
#include "achievement_store.h"
#include "platform/app.h"
#include "progression/card_price.h"
#include "progression/progression_services.h"

namespace {

TEST(CardPrice, DrawPricesByPaidPlaysAndDiscount) {
    init_game_state(game_state);
    // Indexed by draw number. From 1 on the price is 8 x 1.3^n rounded, and past 11 each further
    // step multiplies by 1.4: 143.4 at 11 gives 200.7, so 201, at 12. Number 0 would come to 8 by
    // that rule but is free.
    const double table[] = {0, 10, 14, 18, 23, 30, 39, 50, 65, 85, 110, 143, 201, 281, 393, 551, 771, 1080, 1511, 2116, 2962};
    for (int64_t n = 0; n <= 20; ++n) EXPECT_EQ(card_draw_price(n), table[n]) << n;
    game_state.player_attributes[attribute_card_draw_cost_efficiency].value = 0.5;
    EXPECT_EQ(card_draw_price(1), 7);  // 10 / 1.5 = 6.67
    game_state.player_attributes[attribute_card_draw_cost_efficiency].value = 100;
    EXPECT_EQ(card_draw_price(0), 0);  // the free first draw stays free, with no minimum

    // Free plays make no draw dearer; more free than played counts as 0.
    struct Count {
        int32_t played, free_played;
        int64_t n;
    } counts[] = {{1, 0, 1}, {3, 1, 2}, {3, 3, 0}, {1, 4, 0}};
    for (const Count& c : counts) {
        game_state.cards_played = c.played;
        game_state.free_cards_played = c.free_played;
        EXPECT_EQ(next_card_draw_number(), c.n) << c.played << " - " << c.free_played;
    }
    destroy_game_state(game_state);
}

TEST(CardPrice, Examples) {
    game_state = GameState{};
    EXPECT_EQ(card_draw_price(0), 0);
    EXPECT_EQ(card_draw_price(1), 10);   // 8 x 1.3 = 10.4
    EXPECT_EQ(card_draw_price(11), std::round(8 * std::pow(1.3, 11)));
    EXPECT_EQ(card_draw_price(12), std::round(8 * std::pow(1.3, 11) * 1.4));
    // The efficiency is added to 1 and divides the price, so 1.0 halves it, and 100 would leave
    // about 0.1, which rounds to 0 without the minimum.
    game_state.player_attributes[attribute_card_draw_cost_efficiency].value = 1.0;
    EXPECT_EQ(card_draw_price(1), 5);
    game_state.player_attributes[attribute_card_draw_cost_efficiency].value = 100.0;
    EXPECT_EQ(card_draw_price(1), 1);  // never below 1
    game_state = GameState{};
}

TEST(CardCopies, TheSourceIsLeftWithEmptyLists) {
    Card source;
    source.kind = UnitOrTotem::totem;
    source.attributes = {{1, 2, {0.5}}};
    source.chieftain = {true, true, 4, 9, {{2, {0.25}}}};
    Card target;
    // copy_card takes the lists away from its source while the kind and other plain values are
    // copied, so a card handed over has no attributes or enchantments left to use afterwards.
    copy_card(target, source);
    EXPECT_EQ(target.kind, UnitOrTotem::totem);
    EXPECT_EQ(target.attributes.size(), 1u);
    EXPECT_EQ(target.chieftain.enchantments.size(), 1u);
    EXPECT_TRUE(source.attributes.empty());
    EXPECT_TRUE(source.chieftain.enchantments.empty());

    CardChieftain recruited;
    copy_card_chieftain(recruited, target.chieftain);
    EXPECT_EQ(recruited.ability, 4);
    EXPECT_EQ(recruited.seed, 9);
    EXPECT_EQ(recruited.enchantments.size(), 1u);
    EXPECT_TRUE(target.chieftain.enchantments.empty());
}

struct PlayCard : CampFixture {
    AchievementStore store;
    void SetUp() override {
        CampFixture::SetUp();
        define_unit(33, unit_kind_chieftain, unit_tags_player_melee_fighter);
        game_state.save_slot = 0;
        // As every frame update sets them.
        virtual_half_width = 480;
        virtual_half_height = 270;
    }
};

TEST_F(PlayCard, PlaysCountPlaceAndUseUpTheQueueFrontAndTheFirstOffer) {
    struct Case {
        const char* what;
        bool chieftain;
        bool free_play;
        size_t queued;
    } cases[] = {
        {"a paid unit card with two queued", false, false, 2},
        {"a free unit card with none queued", false, true, 0},
        {"a chieftain card, whose offer never shows the queued card", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_state.chieftain = {true, true, 2, 77, {{1, {0.5}}}};  // the chieftain recruited before
        game_state.cards_played = 4;
        game_state.free_cards_played = 1;
        game_state.card_queue.assign(c.queued, Card{});
        // Numbered from 0, so that a definition of 1 left at the front shows that the first card
        // went and not the last.
        for (size_t i = 0; i < c.queued; ++i) game_state.card_queue[i].definition = uint32_t(i);
        game_state.first_offer_cards.assign(3, Card{});
        store.clear();
        const int64_t before_draw_number = next_card_draw_number();
        const uint64_t before = newest_save_revision(0);

        Card card;
        card.definition = c.chieftain ? 33 : 1;
        card.placed = false;
        if (c.chieftain) card.chieftain = {true, false, 6, 1234, {{5, {0.1, 0.2}}}};
        play_card(card, c.free_play, 10, 20, 0.5f);

        // Cards and units of earlier cases are still there; the newest has the highest id and so
        // stands last in its map.
        const Card& stored = game_state.warband.rbegin()->second;
        EXPECT_EQ(stored.id, game_state.warband.rbegin()->first);
        EXPECT_EQ(stored.play_origin[0], 10);
        EXPECT_EQ(stored.play_origin[1], 20);
        EXPECT_EQ(stored.play_clock, 0.5f);
        // A chieftain goes from the card into game_state.chieftain and replaces the one recruited
        // before, so the stored card keeps none.
        EXPECT_FALSE(stored.chieftain.present);
        EXPECT_EQ(game_state.cards_played, 5);
        EXPECT_EQ(game_state.free_cards_played, c.free_play ? 2 : 1);
        // A free play leaves the next paid draw's price where it was.
        EXPECT_EQ(next_card_draw_number(), before_draw_number + (c.free_play ? 0 : 1));
        // A chieftain play leaves the queue alone; the other plays take one card from the front: 2
        // become 1, and 0 stay 0.
        ASSERT_EQ(game_state.card_queue.size(), c.chieftain ? c.queued : c.queued ? c.queued - 1 : 0);
        if (c.queued == 2) {
            EXPECT_EQ(game_state.card_queue[0].definition, 1u);
        }
        EXPECT_TRUE(game_state.first_offer_cards.empty());
        EXPECT_EQ(saves_written_after(before, 0), 1u);
        const Unit& unit = game_state.camp_units.rbegin()->second;
        EXPECT_EQ(unit.source_card_id, stored.id);
        if (c.chieftain) {
            EXPECT_EQ(game_state.chieftain.seed, 1234);
            EXPECT_EQ(game_state.chieftain.ability, 6);
            EXPECT_FALSE(game_state.chieftain.enchantments_active);
            ASSERT_EQ(game_state.chieftain.enchantments.size(), 1u);
            EXPECT_EQ(game_state.chieftain.enchantments[0].row, 5);
            EXPECT_TRUE(stored.placed);
            EXPECT_EQ(stored.camp_position[0], 639);
            EXPECT_EQ(stored.camp_position[1], 320);
            EXPECT_EQ(unit.x, 639);  // stands at its spot at once
            EXPECT_EQ(store.unlocked(), std::vector<uint32_t>{achievement_first_chieftain});
        } else {
            EXPECT_EQ(game_state.chieftain.seed, 77);  // untouched
            EXPECT_FALSE(stored.placed);
            // A card played without a place gets the half width and half height set by the
            // fixture; the chieftain goes to a spot of its own and counts as placed.
            EXPECT_EQ(stored.camp_position[0], 480);
            EXPECT_EQ(stored.camp_position[1], 270);
            EXPECT_TRUE(store.unlocked().empty());
        }
    }
}

}  // namespace
