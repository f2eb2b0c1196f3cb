// Card draws: the offer of a handful of new cards (units and totems, or
// chieftains after a dark rebirth) of which the player plays one. A draw is
// fully determined by the game state (the card seed, the plays so far, the
// rerolls and the player's attributes), so a saved offer is rebuilt exactly.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "content/content_definition.h"  // rarity_count
#include "progression/cards.h"

// What may be offered, by Rarity 0 (common) to 4 (cursed): unit definition
// indexes and totem indexes.
struct RarityPools {
    std::array<std::vector<uint32_t>, rarity_count> units;
    std::array<std::vector<uint32_t>, rarity_count> totems;
};

// What a draw is; a call names what differs from a paid draw of units and
// totems of any Rarity.
struct CardDrawOptions {
    bool free_draw = false;   // costs nothing
    bool offer_free = false;  // the card played from it is a free play
    int32_t min_rarity = rarity_common;
    bool chieftain = false;  // chieftains instead of units and totems
    int32_t rerolls = 0;     // 1 or more: a reroll of the first offer
    bool restore = false;    // brings a saved offer back
};
// Opens an offer (overlay 4) and pays for it: free draws cost nothing, a
// reroll costs the reroll share of the price and offers nothing the first
// offer showed, a restore brings a saved offer back free of charge. Nothing
// happens when the price is more than the gold, or when no card can be made
// (unless a restore can fall back on the saved cards).
void draw_cards(CardDrawOptions draw);

// One batch of cards into `out`; false when no card could be made for some
// place (then `out` is not to be used).
bool generate_cards(std::vector<Card>& out, int32_t min_rarity, bool chieftain, int32_t rerolls,
                    const std::vector<Card>& exclusions, int32_t rarity_counter);
// What may be offered with this minimum Rarity, leaving out the totems of
// `exclusions` and the unit kinds they show at a Rarity as high or higher.
RarityPools& build_card_rarity_pools(RarityPools& out, int32_t min_rarity, const std::vector<Card>& exclusions);
// The chance of each Rarity; `rarity_counter` offers in a row without a
// legendary card move them toward even (fully at 6).
void apply_card_rarity_weights(const RarityPools& pools, int32_t min_rarity, int32_t rarity_counter,
                               std::array<double, rarity_count>& weights);
// Rolls a unit card's attributes (cleared first) from `seed`.
void roll_card_attributes(Card& card, uint32_t seed);
// Rolls a chieftain afresh: present, with enchantments for a dark-rebirth
// count of `level`.
void roll_chieftain_enchantments(CardChieftain& chieftain, int32_t level, uint32_t seed);
// Make `card` a card of Rarity `rarity` from the pools, drawing from `seed`;
// false when the pool has nothing. In the first plays only orc warriors (even
// `alternation`) and shamans (odd) are unit candidates.
bool pick_unit_card(Card& card, const RarityPools& pools, int32_t rarity, uint32_t& seed, bool first_plays,
                    uint32_t alternation);
bool pick_totem_card(Card& card, const RarityPools& pools, int32_t rarity, uint32_t& seed);
// Takes the totems of `drawn` out of the totem pools, so one batch offers a
// totem once.
void remove_drawn_totems(RarityPools& pools, const std::vector<Card>& drawn);
void copy_rarity_pools(RarityPools& target, const RarityPools& source);

// The Rarity a card shows: its unit's, or its totem's for a totem card.
int32_t card_rarity(const Card& card);
