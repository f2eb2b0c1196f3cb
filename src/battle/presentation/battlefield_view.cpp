/*
 * Turns the level number, the zoom and the front scroll into one camera origin and answers
 * questions about the view from it. battlefield_origin adds front_scroll.offset to the field's
 * centre; camera_follow_front takes that offset out again, measures the units against the bare
 * field centre and writes the next offset. The cursor's world point and the stereo pan read the
 * same origin, so both shift as soon as the offset changes.
 */
#include "battle/presentation/battlefield_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "battle/camp/base_camp.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/mouse_state.h"
#include "platform/virtual_coords.h"
#include "state/game_state.h"

namespace {

// Level L's field index inside its zone, 0 .. 19, also for levels below 1.
int32_t field_index(int32_t level) {
    // The remainder keeps the dividend's sign, so level 0 gives -1 and becomes 19, while levels 1
    // and 21 both give 0.
    const int32_t index = (level - 1) % 20;
    return index < 0 ? index + 20 : index;
}

// A unit without a definition counts as having no tag, so callers need no null test of their own.
bool has_tag(const Unit& unit, uint32_t tag) {
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    return definition && (definition->tags & tag) != 0;
}

}  // namespace

double battlefield_view_width() { return 960.0 * double(game_state.zoom); }
double battlefield_view_height() { return 540.0 * double(game_state.zoom); }

double terrain_centre_y() {
    const TiledMap& map = current_terrain_map();
    return double(map.height) * double(map.tileheight) * 0.5;
}

BattlefieldOrigin battlefield_origin(bool ease) {
    const GameState& g = game_state;
    const double width = battlefield_view_width();
    // During a warpath the field stays that of the starting level, even while current_level moves
    // on.
    const int32_t level = g.warpath_active ? g.warpath_start_level : g.current_level;
    const double field_left = field_index(level) * width + g.battlefield_x;

    // An ease-in-out quartic over the last 2 s before the level changes.
    double slide = 0;
    const double d = g.level_change_timer;
    // With 1 s left, u is 0.5 and eased is 0.5, so the view stands half a field along, times the
    // signed level delta. At 0 the slide is gone, so the field index has to take over the full
    // step at that moment.
    if (d > 0 && d <= 2 && (g.current_level % 20 != 0 || ease || g.level_change_delta <= 0)) {
        const double u = 1.0 - d / 2.0;
        const double v = 2.0 - 2.0 * u;
        const double eased = u < 0.5 ? 8.0 * u * u * u * u : 1.0 - v * v * v * v / 2.0;
        slide = width * g.level_change_delta * eased;
    }

    BattlefieldOrigin origin;
    origin.x = field_left + width / 2 + slide + g.front_scroll.offset;
    origin.y = terrain_centre_y();
    origin.depth = -10;
    return origin;
}

void smooth_follow_step(float& value, float& velocity, float target, double dt) {
    const double x = 2.0 * dt;
    const double k = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
    const double change = double(value) - double(target);
    const double temp = (double(velocity) + 2.0 * change) * dt;
    velocity = float((double(velocity) - 2.0 * temp) * k);
    value = float(double(target) + (change + temp) * k);
}

void camera_follow_front(double dt) {
    FrontScroll& scroll = game_state.front_scroll;
    const double width = battlefield_view_width();
    const double offset = scroll.offset;

    bool entering = false;
    bool allies = false, enemies = false;
    double front_edge = -DBL_MAX;   // A: the allies' largest x plus one radius ahead
    double ally_front = -DBL_MAX;   // B
    double enemy_front = -DBL_MAX;  // C
    bool capped = false;
    double hi = DBL_MAX;
    const double origin_x = battlefield_origin(false).x;
    // The origin already holds the present offset. Without taking it out, each limit below would
    // be measured from the scrolled view and the scroll would feed on itself.
    const double field_centre = origin_x - offset;  // g

    for_each_unit_in_id_order(game_state.battle_units, [&](int64_t, const Unit& unit, uint32_t) {
        // Tested before the live check, so a unit walking in counts here whatever unit_is_live
        // says of it.
        if (unit.alive && !unit.dying && unit.entering && has_tag(unit, unit_tag_player_side)) entering = true;
        if (!unit_is_live(unit)) return;
        const UnitDefinition* definition = find_unit_definition(unit.definition);
        if (!definition) return;
        if (definition->tags & unit_tag_player_side) {
            allies = true;
            // A unit at x 100 with radius 1 puts the edge at 140.
            front_edge = std::max(front_edge, double(unit.x) + 2.0 * (double(unit.radius) * 20.0));
            ally_front = std::max(ally_front, double(unit.x));
        }
        if (definition->tags & unit_tag_enemy) {
            enemies = true;
            enemy_front = std::max(enemy_front, double(unit.x));
        }
        if (definition->camera_anchor) {
            capped = true;
            // The offset at which the view's right edge lies camera_offset short of the anchor.
            // With centre 480, width 960, anchor x 1500 and camera_offset 100 it is 440; the
            // nearest anchor wins.
            hi = std::min(hi, double(unit.x) - double(definition->camera_offset) - width / 2 - field_centre);
        }
    });

    double target = offset;
    const double enemy_line = field_centre + 0.47 * width;
    // This replaces the present offset as the starting target, which lets the view glide back.
    // Otherwise the maximum taken below would hold it at least where it is.
    if (allies && enemies && ally_front > field_centre + width / 4 && enemy_front > enemy_line) {
        const double t = ally_front - field_centre - 0.12 * width;
        if (t > 0) target = std::min(t, enemy_front - enemy_line + 50);
    }
    double lo = 0;
    if (allies) {
        if (ally_front > field_centre + width / 4) target = std::max(target, ally_front - field_centre - 0.12 * width);
        // The smallest offset that keeps the front edge 35 px inside the right side: with centre
        // 480, width 960 and edge 1000 it is 75. It can be negative; without live allies the floor
        // stays 0.
        lo = front_edge - (field_centre + width / 2 - 35);
        target = std::max(target, lo);
        // When the front edge falls behind the left side of the present view, the target is
        // lowered until that edge is 35 px inside it.
        if (front_edge < origin_x - width / 2 + 35) target = std::min(target, front_edge - field_centre + width / 2 - 35);
    }
    // The order sets the priority: the anchor's cap beats the allied floor, and the floor of 0
    // during the walk-in beats both.
    if (capped) target = std::min(target, hi);
    if (entering && target < 0) target = 0;
    scroll.target = float(target);

    float next = scroll.offset;
    smooth_follow_step(next, scroll.velocity, scroll.target, dt);
    // The eased value lags behind its target, so the limits are applied again here. The offset may
    // therefore jump to a limit, while the velocity is left as the follow step computed it.
    double result = std::max(lo, double(next));
    if (capped) result = std::min(result, hi);
    if (entering) result = std::max(result, 0.0);
    scroll.offset = float(result);
}

float zoom_for_max_level(int32_t max_level) {
    // Integer division: the zoom steps once per 20 levels.
    const int32_t steps = (max_level - 1) / 20 - 3;
    // Level 80 gives 0 steps and 1.0, level 81 one step and 1.1, and from level 181 the cap of 1.6
    // holds.
    return std::clamp(1.0f + 0.1f * float(steps), 1.0f, 1.6f);
}

Vec2 world_to_screen() {
    const BattlefieldOrigin origin = battlefield_origin(false);
    const VirtualRect now = visible_virtual_rect();
    // The area stored by the last update can differ from the current one
    // while the window is being resized; before any update it is empty.
    const double scale_x = visible_virtual_area.w > 0 ? double(now.w) / double(visible_virtual_area.w) : 1.0;
    const double scale_y = visible_virtual_area.h > 0 ? double(now.h) / double(visible_virtual_area.h) : 1.0;
    const double zoom = game_state.zoom;
    // The origin is the view's centre, so the virtual cursor position is taken as an offset from
    // the middle; the zoom turns it into world pixels.
    return {float(origin.x + window_to_virtual_x(mouse_x) * scale_x * zoom),
            float(origin.y + window_to_virtual_y(mouse_y) * scale_y * zoom)};
}

double stereo_pan_for_x(float x) {
    const double width = battlefield_view_width();
    if (!(width > 0)) return 0;
    // At width 960, a sound 480 px right of the centre gives 0.5; full pan is reached one whole
    // view width away.
    return std::clamp((double(x) - battlefield_origin(false).x) * 0.5 / (width * 0.5), -1.0, 1.0);
}

TiledMap& current_terrain_map() {
    // Asked several times per unit and tick: the key is referred to, never copied.
    static const std::string title_terrain = terrain_keys[terrain_wastelands];
    // The intro shows the battle's terrain too, and opening the cards view switches to the title
    // terrain even in a battle.
    const bool battle_view = (game_mode == GameMode::battle || game_mode == GameMode::intro) && game_state.ui.hud_view != hud_view_cards;
    return game_content.terrain_maps[battle_view ? game_state.terrain_key : title_terrain];
}

uint32_t warband_power() {
    int64_t power = 0;
    for (const auto& [id, unit] : game_state.camp_units) {
        if (!unit.placed) continue;
        const int64_t share = camp_unit_power_cost(unit);
        // Capping after each addition keeps the final cast from wrapping a huge sum to a small
        // one. Costs of 0 or less are skipped, so they cannot lower the total.
        if (share > 0) power = std::min<int64_t>(power + share, UINT32_MAX);
    }
    return uint32_t(power);
}
