/*
 * Builds an offer of cards from game_state and seeded rolls, charges for it and opens it.
 * draw_cards settles the price, the first offer and the legendary counter, then has generate_cards
 * fill a batch from pools of allowed units and totems and the Rarity weights derived from them.
 * Seeds come from the session seed, the plays, the card count and the rerolls, and helpers that
 * take a seed by reference continue one sequence. The number and order of rolls are therefore part
 * of the result: an added, dropped or moved roll changes the offers made from the same state.
 */
#include "progression/card_draws.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "content/attributes.h"
#include "content/content_definition.h"
#include "content/game_content.h"
#include "platform/random.h"
#include "progression/card_price.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "progression/upgrades.h"
#include "state/game_state.h"

namespace {

// No content comes near it; it keeps a damaged attribute from asking for
// millions of cards.
constexpr double most_cards_per_draw = 100;

double player_value(int32_t attribute) { return game_state.player_attributes[size_t(attribute)].value; }

// An attribute read as a count: truncated, and 0 for a negative or NaN value.
int64_t attribute_count(int32_t attribute, double most) {
    const double value = player_value(attribute);
    // Written as a negated test because a comparison with NaN is false; a plain value <= 0 would
    // let NaN through to the cast.
    if (!(value > 0)) return 0;
    // The cap comes before the cast, since converting a double beyond the int64_t range is
    // undefined.
    return int64_t(std::min(value, most));
}

const UnitDefinition* unit_definition(uint32_t index) {
    return index < game_content.unit_definitions.size() ? &game_content.unit_definitions[index] : nullptr;
}

// Counts plays, not draws, so rerolls and repeated draws stay in this mode until the third card
// has been played.
bool first_plays() { return game_state.cards_played <= 2; }

// An index into a list of `size` entries from one roll of `seed`.
size_t pick_index(size_t size, uint32_t& seed) {
    // Needs a size of at least 1, so callers test for an empty list first. With 5 entries a roll
    // of 0.5 scales to 2.5 and gives index 2; the clamp keeps a roll of 1 inside the list.
    const double scaled = std::trunc(double(size) * seeded_random_unit(seed));
    return size_t(std::clamp(scaled, 0.0, double(size) - 1));
}

// The decimal thresholds of the rolls are compared as single-precision values.
bool at_most(double roll, float threshold) { return roll <= double(threshold); }

// Takes one roll per modifier, so the modifier count of a definition also decides where the seed
// stands for the rolls after it.
std::vector<double> rolls_for(const ContentDefinition& definition, uint32_t& seed) {
    std::vector<double> rolls(definition.modifiers.size());
    for (double& roll : rolls) roll = seeded_random_unit(seed);
    return rolls;
}

// The points roll_card_attributes may spend on a unit of this Rarity. The thresholds are
// cumulative: for a rare unit 0.04 gives 3, 0.15 gives 2, 0.5 gives 1 and 0.9 gives 0. Cursed
// units fall to the default and get no attributes.
int32_t attribute_budget(int32_t rarity, double r) {
    switch (rarity) {
    case rarity_common: return at_most(r, 0.3f) ? 1 : 0;
    case rarity_rare: return at_most(r, 0.05f) ? 3 : at_most(r, 0.2f) ? 2 : at_most(r, 0.8f) ? 1 : 0;
    case rarity_epic: return at_most(r, 0.1f) ? 3 : at_most(r, 0.3f) ? 2 : 1;
    case rarity_legendary: return at_most(r, 0.15f) ? 3 : at_most(r, 0.5f) ? 2 : 1;
    default: return 0;
    }
}

bool holds_totem(const std::vector<Card>& cards, uint32_t totem) {
    return std::any_of(cards.begin(), cards.end(),
                       [&](const Card& card) { return card.kind == UnitOrTotem::totem && card.variant == int32_t(totem); });
}

// The first Rarity whose running sum of weights exceeds the roll x; when x
// reaches the total, the highest Rarity with a weight; -1 when all are 0.
int32_t choose_rarity(const std::array<double, rarity_count>& weights, double x) {
    // With weights 0.7, 0.2, 0.08, 0 and 0.02, a roll of 0.75 passes 0.7 and stops at 0.9, which
    // is Rarity 1. The backward loop below catches a sum that rounding left just short of the
    // roll.
    double running = 0;
    for (int32_t k = 0; k < rarity_count; ++k) {
        running += weights[size_t(k)];
        if (running > x) return k;
    }
    for (int32_t k = rarity_count - 1; k >= 0; --k)
        if (weights[size_t(k)] > 0) return k;
    return -1;
}

// The two pickers in the order of the roll.
bool pick_card(Card& card, const RarityPools& pools, int32_t rarity, uint32_t& seed, bool totem_first,
               bool first_plays_mode, uint32_t alternation) {
    // The second picker runs only if the first returns false. A picker that finds nothing returns
    // before it rolls or writes to the card, so the other one starts from the same seed.
    if (totem_first)
        return pick_totem_card(card, pools, rarity, seed) ||
               pick_unit_card(card, pools, rarity, seed, first_plays_mode, alternation);
    return pick_unit_card(card, pools, rarity, seed, first_plays_mode, alternation) ||
           pick_totem_card(card, pools, rarity, seed);
}

}  // namespace

int32_t card_rarity(const Card& card) {
    if (card.kind == UnitOrTotem::totem)
        return card.variant >= 0 && size_t(card.variant) < game_content.totem_definitions.size()
                   ? game_content.totem_definitions[size_t(card.variant)].tier
                   : 0;
    const UnitDefinition* d = unit_definition(card.definition);
    return d ? d->rarity : 0;
}

void copy_rarity_pools(RarityPools& target, const RarityPools& source) { target = source; }

RarityPools& build_card_rarity_pools(RarityPools& out, int32_t min_rarity, const std::vector<Card>& exclusions) {
    out = RarityPools{};
    const bool first = first_plays();
    // The highest Rarity allowed, inclusive: an attribute value of 2 admits Rarities 0 to 2. The
    // minimum Rarity lifts the cap, so a draw with a guaranteed Rarity can reach cards the player
    // has not opened up yet.
    const int64_t unit_cap = std::max<int64_t>(attribute_count(attribute_unit_cards, rarity_count), min_rarity);
    const int64_t totem_cap = std::max<int64_t>(attribute_count(attribute_totem_cards, rarity_count), min_rarity);
    const auto& units = game_content.unit_definitions;
    for (uint32_t index = 0; index < units.size(); ++index) {
        const UnitDefinition& d = units[index];
        if (!is_unit_kind_unlocked(d.kind) || d.rarity > unit_cap || d.rarity < rarity_common || d.rarity >= rarity_count) continue;
        // While first_plays holds, these two kinds are the whole choice; pick_unit_card later
        // alternates between them.
        if (first && d.kind != unit_kind_orc_warrior && d.kind != unit_kind_shaman) continue;
        // A reroll shows nothing of a kind the first offer had at this Rarity or above.
        const bool shown = std::any_of(exclusions.begin(), exclusions.end(), [&](const Card& card) {
            // The comparison goes by kind, not by definition: a rare card in the first offer
            // removes the common and rare definitions of its kind and leaves the epic ones.
            const UnitDefinition* other = card.kind == UnitOrTotem::unit ? unit_definition(card.definition) : nullptr;
            return other && other->kind == d.kind && other->rarity >= d.rarity;
        });
        if (!shown) out.units[size_t(d.rarity)].push_back(index);
    }
    // Leaves the totem pools empty, so the first plays offer units alone.
    if (first) return out;

    // Collects the tags of all unlocked kinds in one mask. A totem needs each of its required tags
    // in it, but different kinds may supply them.
    uint32_t families = 0;
    for (const UnitDefinition& d : units)
        if (is_unit_kind_unlocked(d.kind)) families |= d.tags;
    const auto& totems = game_content.totem_definitions;
    for (uint32_t index = 0; index < totems.size(); ++index) {
        const ContentDefinition& t = totems[index];
        if (!t.enabled || t.tier > totem_cap || t.tier < 0 || t.tier >= rarity_count) continue;
        if ((families & t.required_tags) != t.required_tags) continue;
        // One fulfilled prerequisite is enough; a totem without prerequisites passes. A row
        // outside the upgrade levels counts as not fulfilled.
        if (!t.prerequisites.empty() &&
            std::none_of(t.prerequisites.begin(), t.prerequisites.end(), [](const UpgradePrerequisite& p) {
                return p.upgrade_row >= 0 && size_t(p.upgrade_row) < game_state.upgrade_levels.size() &&
                       int64_t(game_state.upgrade_levels[size_t(p.upgrade_row)]) >= p.level;
            }))
            continue;
        if (holds_totem(exclusions, index)) continue;
        out.totems[size_t(t.tier)].push_back(index);
    }
    return out;
}

void apply_card_rarity_weights(const RarityPools& pools, int32_t min_rarity, int32_t rarity_counter,
                               std::array<double, rarity_count>& w) {
    w.fill(0);
    bool present[rarity_count];
    for (int32_t k = 0; k < rarity_count; ++k) present[k] = !pools.units[k].empty() || !pools.totems[k].empty();
    // The cursed cards take a share of their own; the others split the rest.
    const int32_t b = int32_t(std::count(present, present + rarity_cursed, true));

    // Cursed cards get 0.02 beside other Rarities, 1 when they are the only ones present and 0
    // when absent. The remaining g is what the four others add up to after the scaling below.
    w[rarity_cursed] = !present[rarity_cursed] ? 0.0 : b > 0 ? 0.02 : 1.0;
    const double g = 1.0 - w[rarity_cursed];
    const int32_t chance[rarity_cursed] = {0, attribute_rare_chance_per_card_draw, attribute_epic_chance_per_card_draw,
                                           attribute_legendary_chance_per_card_draw};
    for (int32_t k = rarity_rare; k <= rarity_legendary; ++k)
        w[k] = present[k] ? std::max(0.0, player_value(chance[k])) : 0.0;
    // Common takes what the chances leave over. If these exceed g together, it stops at 0 and the
    // division by the sum below brings the others back down to g.
    w[rarity_common] = present[rarity_common]
                           ? std::max(0.0, g - w[rarity_rare] - w[rarity_epic] - w[rarity_legendary])
                           : 0.0;

    if (b > 0) {
        const double sum = w[rarity_common] + w[rarity_rare] + w[rarity_epic] + w[rarity_legendary];
        const double uniform = g / b;
        // Bad-luck protection: six offers without a legendary card even the odds.
        const double t = std::clamp(rarity_counter, 0, 6) / 6.0;
        // Scales the weights to a total of g, then moves them toward equal shares by t. With
        // common and rare present, a rare chance of 0.2 and a counter of 3, t is 0.5, so common
        // goes from 0.8 to 0.65 and rare from 0.2 to 0.35.
        for (int32_t k = rarity_common; k < rarity_cursed; ++k) {
            if (!present[k]) continue;
            const double v = sum > 0 ? w[k] * g / sum : uniform;
            w[k] = v + (uniform - v) * t;
        }
    }

    // The minimum moves up to the next Rarity that has cards: a minimum of epic with no epic cards
    // in the pools becomes legendary.
    int32_t floor = std::clamp(min_rarity, int32_t(rarity_common), rarity_count);
    while (floor < rarity_count && !present[floor]) ++floor;
    if (floor == rarity_common) return;
    // Nothing at or above the minimum exists. All weights at 0 make choose_rarity return -1, and
    // generate_cards then fails.
    if (floor == rarity_count) {
        w.fill(0);
        return;
    }
    // The weight below the floor goes to the floor itself, which keeps the total: 0.6, 0.3, 0.08,
    // 0 and 0.02 with floor 2 become 0, 0, 0.98, 0 and 0.02.
    for (int32_t k = 0; k < floor; ++k) {
        w[size_t(floor)] += w[size_t(k)];
        w[size_t(k)] = 0;
    }
}

// The seed comes by value, so these rolls do not advance the caller's sequence. A card whose
// definition is unknown ends up with no attributes.
void roll_card_attributes(Card& card, uint32_t seed) {
    card.attributes.clear();
    const UnitDefinition* unit = unit_definition(card.definition);
    if (!unit) return;
    const auto& definitions = game_content.card_attribute_definitions;
    // One candidate list per attribute Rarity. A definition enters max_level lists starting at its
    // tier: tier 1 with max_level 3 stands in lists 1, 2 and 3.
    std::array<std::vector<uint32_t>, rarity_count> lists;
    for (uint32_t index = 0; index < definitions.size(); ++index) {
        const ContentDefinition& d = definitions[index];
        if (d.modifiers.empty()) continue;
        // One modifier that fits the unit is enough, even if the definition has others that do
        // not.
        const bool applies = std::any_of(d.modifiers.begin(), d.modifiers.end(), [&](const AttributeModifier& m) {
            return modifier_matches_unit(m, unit->tags, unit->kind);
        });
        if (!applies) continue;
        for (int32_t j = 0; j < rarity_count; ++j)
            if (d.tier <= j && j < d.tier + d.max_level) lists[size_t(j)].push_back(index);
    }

    int32_t budget = attribute_budget(unit->rarity, seeded_random_unit(seed));
    const double unlocked = player_value(attribute_enchantment_rarities);
    for (int attempt = 0; attempt < 3 && budget >= 1; ++attempt) {
        const double r = seeded_random_unit(seed);
        // The bands are 0 to 0.2 for Rarity 1, up to 0.3 for 2, up to 0.32 for 3 and up to 0.34
        // for 4. A roll in a band not yet unlocked drops to 0 and not to the next lower Rarity:
        // 0.25 with 1 unlocked gives 0, because the later bands need even more.
        const int32_t rarity = at_most(r, 0.2f) && unlocked >= 1    ? 1
                               : at_most(r, 0.3f) && unlocked >= 2  ? 2
                               : at_most(r, 0.32f) && unlocked >= 3 ? 3
                               : at_most(r, 0.34f) && unlocked >= 4 ? 4
                                                                    : 0;
        std::vector<uint32_t>& list = lists[size_t(rarity)];
        // An empty list still uses up one of the three attempts, so a card can end with fewer
        // attributes than its budget would pay for.
        if (list.empty()) continue;
        const size_t at = pick_index(list.size(), seed);
        const uint32_t index = list[at];
        // Erasing below touches the list of one Rarity, while the same definition may stand in
        // others; this test keeps it from landing on the card twice.
        const bool held = std::any_of(card.attributes.begin(), card.attributes.end(),
                                      [&](const CardAttributeRoll& roll) { return roll.row == int32_t(index); });
        if (held) continue;
        card.attributes.push_back({int32_t(index), rarity, rolls_for(definitions[index], seed)});
        list.erase(list.begin() + std::ptrdiff_t(at));
        // The cost is not compared with the budget beforehand. A budget of 1 and a cost of 2 add
        // the attribute, leave -1 and end the loop.
        budget -= definitions[index].roll_cost;
    }
}

void roll_chieftain_enchantments(CardChieftain& chieftain, int32_t level, uint32_t seed) {
    // The reset also wipes seed and ability, so generate_cards sets those two after this call.
    chieftain = CardChieftain{};
    chieftain.present = true;
    const auto& definitions = game_content.enchantment_definitions;
    std::array<std::vector<uint32_t>, rarity_count> lists;
    for (uint32_t index = 0; index < definitions.size(); ++index) {
        const ContentDefinition& d = definitions[index];
        if (d.enabled && !d.modifiers.empty() && d.tier >= 0 && d.tier < rarity_count)
            lists[size_t(d.tier)].push_back(index);
    }

    const double v = level;
    const double m = v < 20 ? 1 : v < 50 ? 2 : v < 100 ? 3 : 4;
    const double e = v < 20 ? 0 : 1;
    // For level 30, m is 2, so a roll of 0.6 gives 1.2 and rounds to 1, while 0.9 gives 1.8 and
    // rounds to 2.
    double budget = round_half_away_from_zero(seeded_random_unit(seed) * m);
    // The bonus is at most 1 and is 0 below level 20, but its roll is taken there too, so the
    // sequence does not depend on the level at this step.
    if (at_most(seeded_random_unit(seed), 0.1f)) budget = round_half_away_from_zero(seeded_random_unit(seed) * e) + budget;
    // A rare windfall for the later rebirths: as a rule as many as the attempts allow.
    if (at_most(seeded_random_unit(seed), 0.01f) && v >= 50)
        budget = std::trunc(seeded_random_unit(seed) * round_half_away_from_zero(1 - std::pow(1 - v, 3)) + budget);
    // Lifts an empty budget to 1, so the loop below makes at least one attempt.
    if (budget == 0) budget = 1;
    if (budget < 0) return;

    for (int attempt = 0; attempt < 5 && budget > 0; ++attempt) {
        const float r = float(seeded_random_unit(seed));
        // Gives Rarities 0 to 3; enchantments of the cursed tier are listed above but not reached
        // by this roll.
        const int32_t rarity = r <= 0.02f ? 3 : r <= 0.1f ? 2 : r <= 0.2f ? 1 : 0;
        std::vector<uint32_t>& list = lists[size_t(rarity)];
        if (list.empty()) continue;
        const size_t at = pick_index(list.size(), seed);
        const uint32_t index = list[at];
        chieftain.enchantments.push_back({int32_t(index), rolls_for(definitions[index], seed)});
        // Here a definition stands in the one list of its tier, so erasing it is enough to rule
        // out duplicates; roll_card_attributes needs an extra test for that.
        list.erase(list.begin() + std::ptrdiff_t(at));
        budget -= definitions[index].roll_cost;
    }
}

// A totem card uses the fixed totem_unit_row as its definition and carries the totem's index in
// variant, which is what holds_totem and card_rarity read.
bool pick_totem_card(Card& card, const RarityPools& pools, int32_t rarity, uint32_t& seed) {
    const std::vector<uint32_t>& pool = pools.totems[size_t(rarity)];
    if (pool.empty()) return false;
    card.kind = UnitOrTotem::totem;
    card.definition = totem_unit_row;
    card.variant = int32_t(pool[pick_index(pool.size(), seed)]);
    return true;
}

bool pick_unit_card(Card& card, const RarityPools& pools, int32_t rarity, uint32_t& seed, bool first_plays_mode,
                    uint32_t alternation) {
    // Works on a copy, because the filter for the first plays would otherwise remove units from
    // the caller's pools.
    std::vector<uint32_t> candidates = pools.units[size_t(rarity)];
    if (first_plays_mode) {
        const int32_t kind = alternation % 2 == 0 ? unit_kind_orc_warrior : unit_kind_shaman;
        std::erase_if(candidates, [&](uint32_t index) { return game_content.unit_definitions[index].kind != kind; });
    }
    if (candidates.empty()) return false;
    card.kind = UnitOrTotem::unit;
    card.definition = candidates[pick_index(candidates.size(), seed)];
    roll_card_attributes(card, seed);
    return true;
}

void remove_drawn_totems(RarityPools& pools, const std::vector<Card>& drawn) {
    for (std::vector<uint32_t>& pool : pools.totems)
        std::erase_if(pool, [&](uint32_t totem) { return holds_totem(drawn, totem); });
}

bool generate_cards(std::vector<Card>& out, int32_t min_rarity, bool chieftain, int32_t rerolls,
                    const std::vector<Card>& exclusions, int32_t rarity_counter) {
    const GameState& g = game_state;
    // Chieftain rerolls leave exclusions aside, as they do not draw from the pools at all.
    const bool exclusion_mode = rerolls >= 1 && !chieftain;
    const bool first_plays_mode = first_plays();
    RarityPools fresh, excluded;
    build_card_rarity_pools(fresh, min_rarity, {});
    if (exclusion_mode)
        build_card_rarity_pools(excluded, min_rarity, exclusions);
    else
        copy_rarity_pools(excluded, fresh);
    std::array<double, rarity_count> weights{};
    // The weights come from the fresh pools even on a reroll, so exclusions change which cards can
    // appear but not the chance of a Rarity. For chieftains the weights stay 0.
    if (!chieftain) apply_card_rarity_weights(fresh, min_rarity, rarity_counter, weights);

    // A count of 0 is no failure: the loops do not run and the result is true with an empty batch.
    const uint32_t n = uint32_t(attribute_count(attribute_draw_card_count, most_cards_per_draw));
    out.assign(n, Card{});
    // The seeds wrap in 32 bits.
    const uint32_t s = uint32_t(g.session_seed), p = uint32_t(g.cards_played), r = uint32_t(rerolls);
    uint32_t batch = s + 12345u * r + 6456u * n * p;
    // Starts the first plays at random with an orc warrior (0) or a shaman (1). Each picked card
    // advances it, so a start of 1 with three cards gives shaman, orc warrior, shaman.
    uint32_t alternation = seeded_random_u32(batch) & 1u;
    for (uint32_t i = 0; i < n; ++i) {
        Card& card = out[i];
        // The mode is tested first, so the first plays take no roll from batch here and the final
        // shuffle starts from a different point.
        const bool totem_first = !first_plays_mode && seeded_random_unit(batch) < 0.33;
        // Every place has its own seed, 71 apart from its neighbour's. It first yields the Rarity
        // roll and then continues through the picking, so the rolls of one card do not shift those
        // of the next.
        uint32_t rarity_seed = 71u * (n * p + i) + s + 12345u * r;
        const double x = seeded_random_unit(rarity_seed);
        if (chieftain) {
            const uint32_t chieftain_seed = 79u * (n * p + i) + s + 12345u * r;
            roll_chieftain_enchantments(card.chieftain, g.prestige_count - 1, chieftain_seed);
            card.chieftain.seed = int32_t(chieftain_seed);
            // A copy, because the ability roll takes its seed by reference while chieftain_seed is
            // the value stored on the card.
            uint32_t ability_seed = chieftain_seed;
            card.chieftain.ability = int32_t(seeded_random_u32(ability_seed) % uint32_t(chieftain_ability_count));
            card.kind = UnitOrTotem::unit;
            card.definition = chieftain_card_unit_row;
            // Must leave the pass before choose_rarity, which would find all weights at 0 and fail
            // the batch.
            continue;
        }

        const int32_t rarity = choose_rarity(weights, x);
        if (rarity < 0) return false;

        // Each batch offers a totem once; the fallbacks widen the pools step by step.
        const std::vector<Card> drawn(out.begin(), out.begin() + i);
        RarityPools working;
        copy_rarity_pools(working, exclusion_mode ? excluded : fresh);
        remove_drawn_totems(working, drawn);
        // The Rarity stays fixed through all three attempts; a reroll repeats a card of the first
        // offer before it changes the rolled Rarity.
        bool picked = pick_card(card, working, rarity, rarity_seed, totem_first, first_plays_mode, alternation);
        if (!picked && exclusion_mode) {
            copy_rarity_pools(working, fresh);
            remove_drawn_totems(working, drawn);
            picked = pick_card(card, working, rarity, rarity_seed, totem_first, first_plays_mode, alternation);
        }
        // The last resort takes the fresh pools as they are, where a totem already drawn in this
        // batch can come up again.
        if (!picked) picked = pick_card(card, fresh, rarity, rarity_seed, totem_first, first_plays_mode, alternation);
        if (!picked) return false;
        ++alternation;
    }

    // The queue's front card takes the first place of every normal draw. A
    // chieftain offer is no normal draw: a queued card there would take the
    // place of a chieftain, and picking it would leave the run without one.
    if (!exclusion_mode && !chieftain && !g.card_queue.empty() && n > 0) {
        // Copied, not taken: the entry stays in the queue until play_card erases it, so closing or
        // restoring the offer does not lose it.
        const Card& front = g.card_queue.front();
        Card card;
        card.kind = front.kind;
        card.variant = front.variant;
        card.definition = front.definition;
        card.attributes = front.attributes;
        out[0] = std::move(card);
    }
    // Swaps each place with a random one, so the queued card is not tied to the first position.
    // The rolls continue batch, which makes the order repeatable as well.
    for (uint32_t i = 0; i < n; ++i) std::swap(out[i], out[seeded_random_u32(batch) % n]);
    return true;
}

void draw_cards(CardDrawOptions draw) {
    GameState& g = game_state;
    // An unusable minimum becomes common here, before it is stored for a later restore.
    if (draw.min_rarity < rarity_common || draw.min_rarity >= rarity_count) draw.min_rarity = rarity_common;

    double price = draw.free_draw ? 0 : card_draw_price(next_card_draw_number());
    // The reroll attribute is a factor on the draw's price: 0.25 on a price of 100 gives 25, and a
    // negative value counts as 0.
    if (draw.rerolls >= 1)
        price = round_half_away_from_zero(std::max(0.0, player_value(attribute_card_reroll_cost)) * price);
    // Precedes all changes to the state, so a draw the player cannot pay leaves the current offer
    // as it was.
    if (price > g.gold) return;

    // A restore takes the counter its offer was made with. The running counter has moved on since,
    // and would give other weights and so other cards.
    const int32_t counter = draw.chieftain ? 0 : draw.restore ? g.offer_rarity_counter : g.draws_since_legendary;
    std::vector<Card> old = draw.chieftain ? std::vector<Card>{} : g.first_offer_cards;
    // A reroll needs the first offer as its exclusions. If it is not stored, it is built again as
    // reroll 0, with the counter at 0.
    if (draw.rerolls >= 1 && !draw.chieftain && old.empty() && !generate_cards(old, draw.min_rarity, false, 0, {}, 0))
        return;

    std::vector<Card> offer;
    if (draw.rerolls != 0 || !draw.restore || old.empty()) {
        if (generate_cards(offer, draw.min_rarity, draw.chieftain, draw.rerolls, old, counter)) {
            // The overlay is pushed again below, on top.
            auto& stack = g.ui.overlay_stack;
            // Removes the offer being rerolled from the top of the stack; without this the push
            // below would leave two offers open.
            if (draw.rerolls >= 1 && !stack.empty() && stack.back() == OVERLAY_CARD_OFFER) stack.pop_back();
        } else {
            // Only a restore with stored cards survives a failed generation. It then shows the
            // first offer and counts as not rerolled.
            if (!draw.restore || old.empty()) return;
            offer = old;
            draw.rerolls = 0;
        }
    } else {
        offer = old;  // a saved fresh offer comes back unchanged
    }

    // These fields record how the offer was made, for a later restore.
    g.offer_is_free = draw.offer_free;
    g.offer_rerolls = draw.rerolls;
    g.offer_rarity_counter = counter;
    g.offer_min_rarity = draw.min_rarity;
    g.offer_is_chieftain = draw.chieftain;
    g.ui.card_offer_peek = false;
    g.offered_cards = std::move(offer);
    // Rerolls keep the original first offer here, so a second reroll is again compared with that
    // one and not with the reroll before it.
    if (draw.chieftain)
        g.first_offer_cards.clear();
    else if (draw.rerolls >= 1)
        g.first_offer_cards = std::move(old);
    else
        g.first_offer_cards = g.offered_cards;

    // Restores leave the counter alone, or each reload would bring better odds; rerolls do count.
    if (!draw.chieftain && !draw.restore && !g.offered_cards.empty()) {
        const bool has_legendary = std::any_of(g.offered_cards.begin(), g.offered_cards.end(),
                                               [](const Card& card) { return card_rarity(card) == rarity_legendary; });
        // Taking the minimum with 5 before adding 1 stops the counter at 6, where the weights are
        // already even.
        g.draws_since_legendary = has_legendary ? 0 : std::min(g.draws_since_legendary, 5) + 1;
    }

    // The HUD's deal-in (T) and peek (P) clocks of the new offer.
    g.ui.offer_peek_timer = 0;
    // Paid only now that an offer exists; the failures above return before any gold is taken.
    g.gold -= price;
    // Grows with the batch: 5 cards give 0.3 + 0.2 = 0.5.
    g.ui.offer_deal_timer = 0.3f + 0.04f * float(g.offered_cards.size());
    g.ui.overlay_stack.push_back(OVERLAY_CARD_OFFER);
    // Comes last, so the save holds the payment, the counter and the new offer together.
    save_current_game();
}
