/*
 * Picks which warband cards fight and where they stand, within the player's power. It switches off
 * the cards outside the altar, gathers those whose unit is available in camp, then spends the
 * budget on units first and on totems with what remains. The chosen form one column in the order
 * they were picked, and the run is marked as changed only if some card differs from the snapshot
 * taken at the start.
 */
#include "autoplay/army_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "autoplay/auto_player.h"
#include "autoplay/run_records.h"
#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "state/game_state.h"

namespace {

struct Candidate {
    Card* card = nullptr;
    Unit* unit = nullptr;
    int32_t kind = 0;  // UnitKind of the card's unit definition
    int32_t cost = 0;
    double score = 0;
    bool chosen = false;
};

struct Remembered {
    bool active = false;
    float x = 0, y = 0;
};

// Truncated power cost; a totem's scaled by its kind's power factor first.
int32_t power_cost_of(const Unit& unit) {
    const double cost = unit.attributes[attribute_power_cost].value;
    double whole = 0;
    if (unit.kind == UnitOrTotem::unit) {
        whole = std::trunc(cost);
    } else if (unit.kind == UnitOrTotem::totem) {
        const auto& totems = game_content.totem_definitions;
        const double factor =
            unit.variant >= 0 && size_t(unit.variant) < totems.size() ? totems[size_t(unit.variant)].power_cost : 0;
        whole = std::trunc(round_half_away_from_zero(factor * cost));
    }
    // NaN and negative costs are free; a huge one never fits.
    if (!(whole > 0)) return 0;
    // The cap keeps the cast within int32_t.
    return whole > 2e9 ? 2000000000 : int32_t(whole);
}

int32_t unit_kind_of(uint32_t definition) {
    const auto& rows = game_content.unit_definitions;
    return definition < rows.size() ? rows[definition].kind : 0;
}

float depth_of(uint32_t definition) {
    const auto& rows = game_content.unit_definitions;
    return definition < rows.size() ? rows[definition].formation_position : 0.5f;
}

}  // namespace

// Spreads members j = 1..n evenly, leaving a gap at both ends. At zoom 1.6 the column is 370 high
// and starts at 135, so three members stand at 227.5, 320 and 412.5.
float army_column_y(float zoom, int32_t j, int32_t n) {
    const float h = zoom / 1.6f * 370.0f;
    const float top = 320.0f - h / 2.0f;
    return top + h * float(j) / float(n + 1);
}

void auto_plan_army() {
    GameState& g = game_state;
    std::map<int64_t, Remembered> before;
    for (const auto& [id, card] : g.warband) before[id] = {card.active, card.camp_position[0], card.camp_position[1]};

    std::map<int64_t, Unit*> unit_of_card;
    for (auto& [id, unit] : g.camp_units) {
        unit_of_card[unit.source_card_id] = &unit;
        unit.placed = false;
    }

    int32_t active_totems = 0;
    std::vector<Candidate> units, totems;
    for (auto& [id, card] : g.warband) {
        if (card.sacrifice_slot >= 0 && card.sacrifice_slot <= 2) continue;  // the altar keeps its cards
        // Counted before the flag is cleared, because the number of totems in use sets the limit
        // further down.
        if (card.kind == UnitOrTotem::totem && card.active) ++active_totems;
        card.active = false;
        const auto found = unit_of_card.find(id);
        if (found == unit_of_card.end() || !card.placed || !found->second->in_camp) continue;
        Unit& unit = *found->second;
        // Cost is read from the attributes, so stale ones are recomputed first.
        if (unit.attributes_dirty) recompute_unit_attributes(unit);
        Candidate candidate{&card, &unit, unit_kind_of(card.definition), power_cost_of(unit), auto_card_score(card)};
        (card.kind == UnitOrTotem::unit ? units : totems).push_back(candidate);
    }

    const double power = std::trunc(g.player_attributes[attribute_power].value);
    // The upper bound keeps the cast within int64_t. Without power the budget is 0 and only free
    // cards fit.
    int64_t budget = power > 0 ? int64_t(std::min(power, 4e18)) : 0;
    std::vector<Candidate*> army;
    std::vector<int32_t> kinds_taken;
    for (;;) {
        Candidate* best = nullptr;
        double best_value = 0;
        for (Candidate& c : units) {
            if (c.chosen || c.cost > budget) continue;
            const bool first_of_kind = std::find(kinds_taken.begin(), kinds_taken.end(), c.kind) == kinds_taken.end();
            // Value falls with the square root of cost, and the first of a kind gets a bonus.
            // Score 100 at cost 25 is worth 240 / 5 = 48 for a new kind but 100 / 5 = 20 for one
            // already taken. The max avoids dividing by zero for free units.
            const double value = (c.score + (first_of_kind ? 140 : 0)) / std::sqrt(double(std::max(1, c.cost)));
            if (!best || value > best_value) {  // a later one must be strictly better
                best = &c;
                best_value = value;
            }
        }
        if (!best) break;
        best->chosen = true;
        kinds_taken.push_back(best->kind);
        army.push_back(best);
        budget -= best->cost;
    }

    // Must come before any totem's address goes into army, as sorting moves the elements. Equal
    // scores keep warband order.
    std::stable_sort(totems.begin(), totems.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    const int32_t limit = std::max(1, active_totems);
    int32_t totems_chosen = 0;
    for (Candidate& c : totems) {
        if (totems_chosen >= limit) break;
        if (c.cost > budget) continue;  // too dear: a cheaper one further down may still fit
        c.chosen = true;
        ++totems_chosen;
        army.push_back(&c);
        budget -= c.cost;
    }

    const int32_t n = int32_t(army.size());
    for (int32_t j = 1; j <= n; ++j) {
        Candidate& member = *army[size_t(j - 1)];
        member.card->active = true;
        member.unit->placed = true;
        // Depth 1 stands at x = 554 and depth 0 at 724.
        member.card->camp_position[0] = 554.0f + 170.0f * (1.0f - depth_of(member.card->definition));
        member.card->camp_position[1] = army_column_y(g.zoom, j, n);
    }

    // Exact float comparison works here because an unchanged plan computes the same positions
    // again.
    for (const auto& [id, card] : g.warband) {
        const auto found = before.find(id);
        if (found == before.end() || found->second.active != card.active || found->second.x != card.camp_position[0] ||
            found->second.y != card.camp_position[1]) {
            current_run.cards_changed = true;
            break;
        }
    }
}
