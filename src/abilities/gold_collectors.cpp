/*
 * Runs the gold collectors: each tick matches their number to the player attribute, gives each a
 * coin to chase, and sends idle or leaving ones to their formation place. Collectors choose in
 * list order through the shared claimed_coins, so an earlier one has first pick. Coins are only
 * marked as collected here, never removed, which keeps the list and index references valid through
 * the tick.
 */
#include "abilities/gold_collectors.h"

#include <algorithm>
#include <cmath>

#include "abilities/coins.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/unit_movement.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

// Holds positions in the coin lists, not coins, so an entry means nothing once a list changes;
// update_collectors empties it before the first choice of each tick.
std::vector<CoinRef> claimed_coins;

const CollectorFormation collector_formations[3] = {
    {1, {{0, -0.7f}}},
    {2, {{0, -0.7f}, {0, 1.1f}}},
    {3, {{0, -0.7f}, {0.5f, 1.1f}, {-0.5f, 1.1f}}},
};

namespace {

int32_t wanted_collectors() {
    return int32_t(game_state.player_attributes[attribute_amount_of_demonic_exactors].value);
}

Vec2 home_point(int32_t slot) {
    const Vec2 offset = collector_formation_slot(slot);
    return {float(battlefield_origin(false).x + offset.x), float(terrain_centre_y() + offset.y)};
}

float distance(const float (&p)[2], Vec2 q) { return std::hypot(q.x - p[0], q.y - p[1]); }

}  // namespace

Vec2 collector_formation_slot(int32_t slot) {
    // The row is the wanted count less one, held to the table: 0 wanted uses the first row, 5 the
    // last. Slots need the same clamp, since a collector keeps its slot number when the wanted
    // count drops.
    const CollectorFormation& f = collector_formations[std::clamp(wanted_collectors() - 1, 0, 2)];
    const int32_t k = std::clamp(slot, 0, f.slot_count - 1);
    return {float(battlefield_view_width() * 0.5 * f.offsets[k][0]),
            float(battlefield_view_height() * 0.5 * f.offsets[k][1])};
}

CoinRef find_nearest_free_coin(const Collector& collector) {
    CoinRef best;
    float best_distance = 0;
    for (int32_t l = 0; l < int32_t(coin_list_count); ++l) {
        const std::vector<Coin>& list = game_state.coin_lists[size_t(l)];
        for (int32_t i = 0; i < int32_t(list.size()); ++i) {
            const Coin& coin = list[size_t(i)];
            if (coin.state == coin_to_cursor || coin.state == coin_to_counter) continue;
            const float dx = coin.position[0] - collector.position[0], dy = coin.position[1] - collector.position[1];
            const float d = dx * dx + dy * dy;
            // best_distance means nothing until a coin has been found, hence the test of
            // best.list. Distances stay squared, as only their order matters, and the linear
            // search of the claims comes last so that only closer coins pay for it.
            if (best.list >= 0 && !(d < best_distance)) continue;
            if (std::find(claimed_coins.begin(), claimed_coins.end(), CoinRef{l, i}) != claimed_coins.end()) continue;
            best = {l, i};
            best_distance = d;
        }
    }
    return best;
}

void steer_collector(double dt, Vec2 target, Collector& collector) {
    const float dx = target.x - collector.position[0], dy = target.y - collector.position[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    const float speed = float(game_state.player_attributes[attribute_demonic_exactor_movement_speed].value);
    const float reach = float(speed * dt);
    if (length > 0) {
        // A step longer than the way left stops on the target.
        const float step = std::min(reach, length);
        collector.position[0] = reach >= length ? target.x : collector.position[0] + dx / length * step;
        collector.position[1] = reach >= length ? target.y : collector.position[1] + dy / length * step;
    }
    // Within 2 px the direction to the target is mostly noise, so the heading is left alone and a
    // waiting collector does not spin.
    if (distance(collector.position, target) <= 2) return;
    const float wanted = std::atan2(dy, dx);
    // Sine and cosine wrap the difference into -pi to pi, which gives the shorter way round: from
    // heading 3 to -3 the raw difference is -6, but the turn is about 0.28.
    const float turn = std::atan2(std::sin(wanted - collector.heading), std::cos(wanted - collector.heading));
    const float limit = float(8 * dt);
    collector.heading += std::clamp(turn, -limit, limit);
}

void collect_coins_in_radius(const Collector& collector, float radius) {
    for (std::vector<Coin>& list : game_state.coin_lists)
        for (Coin& coin : list) {
            const float dx = coin.position[0] - collector.position[0], dy = coin.position[1] - collector.position[1];
            // Coins claimed by other collectors are marked too. The comparison is strict, so a
            // radius of 0 marks nothing.
            if (std::sqrt(dx * dx + dy * dy) < radius) coin.collected = true;
        }
}

void update_collectors(double dt) {
    GameState& g = game_state;
    const int32_t level = slot_level();
    auto count_of_level = [&](bool with_leaving) {
        return int32_t(std::count_if(g.collectors.begin(), g.collectors.end(), [&](const Collector& c) {
            return c.level == level && (with_leaving || !c.leaving);
        }));
    };
    // Leaving collectors of this level still count. With 2 present and 1 wanted, extra is -1 each
    // tick until the leaving one is erased; without them the count would look right at once.
    // Collectors of another level do not count, so a level change brings in the new set in the
    // same tick.
    int32_t extra = wanted_collectors() - count_of_level(true);
    for (int32_t n = 0; n < extra; ++n) {
        Collector collector;
        collector.level = level;
        // Counted again for each new collector, so with none present and 3 wanted they get slots
        // 0, 1 and 2.
        collector.slot = count_of_level(false);
        const Vec2 home = home_point(collector.slot);
        collector.position[0] = home.x;
        collector.position[1] = home.y;
        g.collectors.push_back(collector);
    }

    claimed_coins.clear();
    const bool no_coins = coin_count() == 0;
    const float reach = float(g.player_attributes[attribute_demonic_exactor_pickup_range].value);
    for (size_t i = 0; i < g.collectors.size();) {
        Collector& collector = g.collectors[i];
        collector.age += float(dt);
        // Nothing here clears leaving again, so a collector once sent off goes home and is erased
        // even if the wanted count rises meanwhile.
        if (collector.level != level) collector.leaving = true;
        CoinRef chosen;
        if (extra < 0) {
            // The first collectors of the list give way when fewer are wanted.
            collector.leaving = true;
            extra += 1;
        } else if (!collector.leaving) {
            chosen = find_nearest_free_coin(collector);
            if (chosen.list >= 0) claimed_coins.push_back(chosen);
        }
        if (no_coins || chosen.list < 0 || collector.leaving) {
            const Vec2 home = home_point(collector.slot);
            steer_collector(dt, home, collector);
            if (collector.leaving && distance(collector.position, home) < 10) {
                // The erase invalidates the collector reference and moves the next one to index i,
                // so the loop goes on at once without advancing.
                g.collectors.erase(g.collectors.begin() + std::ptrdiff_t(i));
                continue;
            }
        } else {
            const Coin& coin = g.coin_lists[size_t(chosen.list)][size_t(chosen.index)];
            steer_collector(dt, {coin.position[0], coin.position[1]}, collector);
            collect_coins_in_radius(collector, reach);
        }
        ++i;
    }
}

void draw_collectors() {
    const SpriteAnimation& animation = sprite_animation_named("unit-exactor-walk");
    if (animation.frames.empty()) return;
    for (const Collector& collector : game_state.collectors) {
        reset_current_sprite();
        set_sprite_frame(animation, frame_index_at_time(animation, collector.age, true), true);
        current_sprite.position = {collector.position[0], collector.position[1], 160};
        current_sprite.rotation = collector.heading;
        draw_sprite();
    }
}
