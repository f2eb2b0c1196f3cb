/*
 * Shuffles copies of the warband's cards into a deck, deals the hand from its back, and turns a
 * played hand card into a battle unit paid for with mission power. Deck, hand, power and the held
 * index all live in the global game_state, and each random pick advances game_rng_state.
 * reset_card_hands sets up what play_hand_card_at later consumes, while the warband itself is only
 * read.
 */
#include "progression/mission_hands.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/camp/base_camp.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/units.h"
#include "platform/app.h"
#include "platform/random.h"
#include "state/game_state.h"

std::vector<Card> deal_cards(std::vector<Card> pool, int32_t count) {
    std::vector<Card> dealt;
    for (int32_t round = 0; round < count && !pool.empty(); ++round) {
        game_rng_state = rng_step(game_rng_state);
        const size_t pick = game_rng_state % pool.size();
        dealt.push_back(pool[pick]);
        // The last card fills the gap, so no card is drawn twice: picking index 0 of A, B, C deals
        // A and leaves C, B.
        pool[pick] = pool.back();
        pool.pop_back();
    }
    return dealt;
}

namespace {

// The whole warband in random order.
std::vector<Card> shuffled_warband() {
    std::vector<Card> pool;
    pool.reserve(game_state.warband.size());
    for (const auto& [id, card] : game_state.warband) pool.push_back(card);
    const int32_t count = int32_t(std::min<size_t>(pool.size(), INT32_MAX));
    return deal_cards(std::move(pool), count);
}

Card hero_card() {
    Card card;
    init_card(card);
    card.kind = UnitOrTotem::unit;
    card.definition = hero_unit_row;
    return card;
}

}  // namespace

void reset_card_hands() {
    GameState& g = game_state;
    g.mission_phase = MissionPhase::hand;
    g.mission_power = mission_hand_power;
    g.mission_power_max = mission_hand_power;
    g.mission_hand.clear();
    g.mission_deck = shuffled_warband();
    for (int round = 0; round < 4; ++round) {
        // A small mission deals its deck again rather than a short hand.
        if (g.mission_deck.empty()) g.mission_deck = shuffled_warband();
        // Still empty after a new shuffle means an empty warband, and the hand then holds the hero
        // alone. With three cards, the fourth round reshuffles and repeats one already in the
        // hand.
        if (g.mission_deck.empty()) continue;
        g.mission_hand.push_back(std::move(g.mission_deck.back()));
        g.mission_deck.pop_back();
    }
    g.mission_hand.push_back(hero_card());
}

Vec2 clamp_to_hand_field(Vec2 point) {
    const BattlefieldOrigin origin = battlefield_origin(false);
    const double half_width = virtual_half_width * double(game_state.zoom);
    const double height = 2.0 * virtual_half_height * double(game_state.zoom);
    // The origin is the view's centre: with origin.y 0 and height 1000, bottom is -500 and y is
    // kept between -250 and 450.
    const double bottom = origin.y - height / 2.0;
    return {float(std::clamp(double(point.x), origin.x - half_width, origin.x + half_width)),
            float(std::clamp(double(point.y), bottom + 0.25 * height, bottom + 0.95 * height))};
}

void play_hand_card() { play_hand_card_at(world_to_screen()); }

void play_hand_card_at(Vec2 point) {
    GameState& g = game_state;
    const int32_t index = g.hand_drag_index;
    g.hand_drag_index = -1;
    if (index < 0 || size_t(index) >= g.mission_hand.size()) return;
    const Card card = g.mission_hand[size_t(index)];

    // The price comes from a throwaway unit, so a refused card adds nothing to battle_units and
    // stays in the hand.
    const Unit probe = card_sample_unit(card, game_rng_state);
    const int64_t cost = camp_unit_power_cost(probe);
    if (int64_t(g.mission_power) < cost) return;

    const Vec2 spot = clamp_to_hand_field(point);
    ++unit_id_counter;
    Unit& unit = get_or_create_unit(g.battle_units);
    unit.kind = card.kind;
    unit.definition = card.definition;
    unit.variant = card.variant;
    unit.group = g.current_level;
    unit.source_card_id = card.id;
    unit.from_mission_hand = true;
    unit.x = spot.x;
    unit.y = spot.y;
    init_unit(unit, g.battle_world, game_rng_state);
    const bool hero = card.kind == UnitOrTotem::unit && card.definition == hero_unit_row;
    // A damaged share must not field an overhealed hero.
    if (hero) {
        const double share = g.hero_health_fraction;
        // Scales the health left by init_unit, so it must follow that call. NaN would pass through
        // clamp, so it is tested first and counts as full health.
        unit.health *= std::isnan(share) ? 1.0 : std::clamp(share, 0.0, 1.0);
    }

    g.mission_hand.erase(g.mission_hand.begin() + index);
    // Subtracted in 64 bits and clamped, so an extreme cost cannot wrap the power.
    g.mission_power = int32_t(std::clamp<int64_t>(int64_t(g.mission_power) - cost, INT32_MIN, INT32_MAX));
    if (hero) g.mission_phase = MissionPhase::hero_played;
}
