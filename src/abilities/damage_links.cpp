/*
 * Keeps pairs of unit ids in game_state.damage_links and carries hits along them. Ids are stored
 * rather than pointers, so each use looks its units up again and copes with one that is gone.
 * Propagation sets the glow of the links it runs through, the tick update wears it down and prunes
 * dead pairs, and drawing turns it into colour.
 */
#include "abilities/damage_links.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "battle/battle_clock.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/units/units.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

namespace {

bool linked_live(int64_t id) {
    const Unit* unit = find_battle_unit(id);
    return unit && unit_is_live(*unit);
}

constexpr float glow_seconds = 0.5f;

}  // namespace

void add_damage_link(int64_t a, int64_t b) {
    if (a == b) return;
    // The smaller id goes first, so (7, 3) and (3, 7) are both stored as 3, 7 and the duplicate
    // test has to compare only one order.
    const DamageLink link{std::min(a, b), std::max(a, b), 0};
    std::vector<DamageLink>& links = game_state.damage_links;
    const bool known = std::any_of(links.begin(), links.end(), [&](const DamageLink& l) {
        return l.first_id == link.first_id && l.second_id == link.second_id;
    });
    if (!known) links.push_back(link);
}

void update_damage_links(double dt) {
    std::vector<DamageLink>& links = game_state.damage_links;
    for (size_t i = 0; i < links.size();) {
        links[i].glow -= float(dt);
        if (linked_live(links[i].first_id) && linked_live(links[i].second_id)) {
            ++i;
            continue;
        }
        // The last link fills the gap and i stays put, because the link moved in has not been
        // checked yet.
        links[i] = links.back();
        links.pop_back();
    }
}

void propagate_linked_damage(Unit& victim, const UnitHit& hit) {
    const int64_t victim_id = victim.id;
    // The closure of the victim over the links, by repeated passes; the list
    // is short (one cast adds at most four links).
    std::set<int64_t> reached{victim_id};
    // A link listed before the one that reaches it is missed in that pass. With links (2, 3), (1,
    // 2) and victim 1, the first pass adds 2, the second adds 3, and the third adds nothing and
    // ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (DamageLink& link : game_state.damage_links) {
            if (reached.count(link.first_id)) {
                grew |= reached.insert(link.second_id).second;
                link.glow = glow_seconds;
            }
            if (reached.count(link.second_id)) {
                grew |= reached.insert(link.first_id).second;
                link.glow = glow_seconds;
            }
        }
    }
    // Spread hits are not primary: they never spread again.
    UnitHit spread = hit;
    spread.primary = false;
    spread.ability_style = false;
    // The closure is complete before the first hit lands, so the link list is not being walked
    // while hits are applied.
    for (int64_t id : reached) {
        if (id == victim_id) continue;
        if (Unit* partner = find_battle_unit(id)) apply_hit_to_unit(*partner, spread);
    }
}

void draw_damage_links() {
    static const SpriteAnimation connector = find_battle_animation("prestige-connector-active-action");
    if (connector.frames.empty()) return;
    for (const DamageLink& link : game_state.damage_links) {
        const Unit* a = find_battle_unit(link.first_id);
        const Unit* b = find_battle_unit(link.second_id);
        if (!a || !b) continue;
        const float dx = b->x - a->x, dy = b->y - a->y;
        const float h = std::hypot(dx, dy);
        if (h == 0) continue;
        reset_current_sprite();
        set_sprite_frame_at_time_nine_slice(connector, battle_seconds);
        const float g = link.glow > 0 ? 0.0f : 1.0f;
        current_sprite.position = {(a->x + b->x) / 2, (a->y + b->y) / 2, 125};
        current_sprite.rotation = std::atan2(dy, dx);
        current_sprite.colour = {1, g, g, 1};
        // The full width at scale 1. A 100 px connector loses 20 px at each end over a gap of 60,
        // and is stretched by 1.5 over a gap of 150.
        const float natural = 2 * current_sprite.size.x;
        if (natural <= 0) continue;
        if (natural > h) {
            // Cut the same length off both ends, so the middle stays put.
            const float cut = (natural - h) / 2;
            crop_sprite({cut, 0});
            crop_sprite({-cut, 0});
        } else {
            scale_sprite_about_centre(h / natural, 1);
        }
        draw_sprite();
    }
}
