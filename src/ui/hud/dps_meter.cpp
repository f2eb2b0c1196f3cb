/*
 * Turns the battle's damage totals into a sorted list of bars. The collectors append rows for
 * units and totems to one caller-owned array, sharing a running count; build_dps_meter_rows adds
 * the fireball, sorts and finds the scale, and draw_dps_meter paints each row against that scale.
 * The rows are rebuilt on every paint, so nothing carries over from one call to the next.
 */
#include "ui/hud/dps_meter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/presentation/dps_meter_data.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/widgets/widgets.h"

namespace {

// Appends after the rows already counted and stops at the capacity, so several calls can fill one
// array in turn.
void collect_rows(const double* damage, int32_t first, int32_t end, bool totem, int32_t side, DpsMeterRow* rows,
                  int32_t capacity, int32_t& count) {
    for (int32_t kind = first; kind < end; ++kind) {
        if (count >= capacity) return;
        const double d = damage[kind];
        // Written as a negated test so that a NaN is skipped along with zero and negative damage;
        // dps_row_before could not order a NaN.
        if (!(d > 0)) continue;
        DpsMeterRow& row = rows[count++];
        // The array is reused between paints, so the row is cleared first; otherwise a fireball
        // mark from an earlier paint could remain on it.
        row = DpsMeterRow{};
        row.unit_kind = totem ? 0 : kind;
        row.totem_kind = totem ? kind : dps_no_totem;
        row.side = side;
        row.is_totem = totem;
        // The statistics' own division holds the window's 0.001 .. 3 s clamp.
        row.dps = battle_damage_per_second(d);
    }
}

// The largest size from `start` down in steps of 0.5 at which `text` is at
// most `width` wide in the bold font, never below 6.
float fitted_size(const std::string& text, float start, float width) {
    // Each step measures the text again. From a start of 9 that is at most six measurements, for
    // the sizes 9 down to 6.5.
    float size = start;
    while (size > 6 && plain_text_advance(text, size, font_slot_bold) > width) size -= 0.5f;
    return std::max(size, 6.0f);
}

void flat_rect(float x, float y, float w, float h, float depth, Colour colour) {
    reset_current_sprite();
    // A white texel takes on the sprite's colour, which gives a plain filled rectangle. No sprite
    // frame supplies a size here, so both sizes are set by hand.
    current_sprite.uv = white_texel;
    current_sprite.size = {w, h};
    current_sprite.logical_size = {w, h};
    current_sprite.position = {x, y, depth};
    current_sprite.colour = colour;
    draw_sprite_top_left();
}

// The fireball is tested first because its row names neither a unit nor a totem. The totem kind is
// checked against its range before it indexes the definitions; a row that fits neither case is
// named by its unit kind.
std::string row_label(const DpsMeterRow& row) {
    if (row.is_fireball && row.source_index == 0) return translate("fireball");
    if (row.is_totem && row.totem_kind >= 0 && row.totem_kind < dps_no_totem)
        return translate(game_content.totem_definitions[size_t(row.totem_kind)].key);
    return translate(unit_kind_name(row.unit_kind));
}

}  // namespace

void collect_unit_dps_rows(int32_t side, DpsMeterRow* rows, int32_t capacity, int32_t& count) {
    // The side indexes the totals directly, so one out of range adds no rows and leaves the count
    // as it was.
    if (side < 0 || side >= statistics_side_count) return;
    collect_rows(game_state.battle_statistics.totals.by_unit_kind[side], unit_kind_none + 1, unit_kind_count, false, side, rows, capacity,
                 count);
}

void collect_totem_dps_rows(int32_t side, DpsMeterRow* rows, int32_t capacity, int32_t& count) {
    if (side < 0 || side >= statistics_side_count) return;
    collect_rows(game_state.battle_statistics.totals.by_totem_kind[side], 0, totem_kind_count, true, side, rows, capacity,
                 count);
}

// Highest damage per second first. Ties go by side, then fireball, units and totems, then by kind.
// std::sort does not keep equal rows in order, so without these steps tied bars could change
// places as the list is rebuilt. Two equal rows give false both ways, as the sort requires.
bool dps_row_before(const DpsMeterRow& a, const DpsMeterRow& b) {
    if (a.dps != b.dps) return a.dps > b.dps;
    if (a.side != b.side) return a.side < b.side;
    if (a.is_fireball != b.is_fireball) return a.is_fireball;
    if (a.is_fireball) return a.source_index < b.source_index;
    if (a.is_totem != b.is_totem) return !a.is_totem;
    if (a.is_totem) return a.totem_kind < b.totem_kind;
    return a.unit_kind < b.unit_kind;
}

double dps_meter_label_value(double scale) { return std::round(scale); }

// A scale of 0 gives an empty bar instead of a division by zero. A row at 30 on a scale of 120
// gives 0.25, which is 17.5 of the bar's 70 units.
double dps_meter_fill(double dps, double scale) { return scale > 0 ? std::clamp(dps / scale, 0.0, 1.0) : 0.0; }

void draw_dps_meter(const DpsMeterRow* rows, int32_t count, double scale, float x) {
    const float top = float(virtual_half_height) - 84;
    const Colour title{1.0f, 0.92f, 0.68f, 0.92f};
    draw_shadowed_text({x, top, 12}, 8.5f, title, translate("dps"), false);
    const std::string max_label =
        translate_with_argument("dps-max", format_number_short(dps_meter_label_value(scale), 0));
    draw_shadowed_text({x + 70, top, 12}, fitted_size(max_label, 8.5f, 46), title, max_label, true);
    for (int32_t i = 0; i < count; ++i) {
        const DpsMeterRow& row = rows[i];
        // Rows are 15 units apart and 12 high, leaving a gap of 3; the third row starts at top -
        // 46.
        const float y = top - 16 - 15 * float(i);
        const double f = dps_meter_fill(row.dps, scale);
        flat_rect(x, y, 70, 12, 12.02f, {0, 0, 0, 0.38f});
        // A fill of half a unit or less is left out: 0.8 on a scale of 120 would be about 0.47
        // wide. The row keeps its dark back and its label.
        if (70 * f > 0.5) {
            const Colour fill = row.side == statistics_player_side ? Colour{37 / 255.0f, 72 / 255.0f, 202 / 255.0f, 0.72f}
                                              : Colour{199 / 255.0f, 55 / 255.0f, 40 / 255.0f, 0.72f};
            flat_rect(x, y, float(70 * f), 12, 12.01f, fill);
        }
        const std::string label = row_label(row);
        const float size = fitted_size(label, 9, 64);
        draw_plain_text({x + 36, y + 5, 12}, size, {0, 0, 0, 0.75f}, label,
                        {.centred = true, .lowered = true, .slot = font_slot_bold});
        draw_plain_text({x + 35, y + 6, 12}, size, {1, 1, 1, 0.92f}, label,
                        {.centred = true, .lowered = true, .slot = font_slot_bold});
    }
}

int32_t build_dps_meter_rows(DpsMeterRow (&rows)[dps_meter_capacity], double& scale) {
    const BattleStatistics& statistics = game_state.battle_statistics;
    int32_t count = 0;
    for (int32_t side = 0; side < statistics_side_count; ++side) collect_unit_dps_rows(side, rows, dps_meter_capacity, count);
    for (int32_t side = 0; side < statistics_side_count; ++side) collect_totem_dps_rows(side, rows, dps_meter_capacity, count);
    // The fireball comes last and takes a place only if the units and totems have left one.
    if (count < dps_meter_capacity && statistics.player_total > 0) {
        DpsMeterRow& fireball = rows[count++];
        fireball = DpsMeterRow{};
        fireball.source_index = 0;
        fireball.is_fireball = true;
        fireball.dps = battle_damage_per_second(statistics.player_total);
    }
    // Only the first count entries are sorted, since those behind them may be left from an earlier
    // paint.
    std::sort(rows, rows + count, dps_row_before);
    scale = 0;
    // The strongest row sets the scale, so its own bar is full and the others are measured against
    // it. With no rows the scale stays 0.
    for (int32_t i = 0; i < count; ++i) scale = std::max(scale, rows[i].dps);
    return count;
}

void draw_hud_dps_meter() {
    // One array for the life of the program: nothing is allocated per paint.
    static DpsMeterRow rows[dps_meter_capacity];
    double scale = 0;
    const int32_t count = build_dps_meter_rows(rows, scale);
    // Without any damage even the heading is left out. The meter starts 12 units in from the left
    // edge of the view.
    if (count > 0) draw_dps_meter(rows, count, scale, float(12 - virtual_half_width));
}
