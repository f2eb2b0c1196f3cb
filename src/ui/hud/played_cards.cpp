/*
 * Animates cards flying from where they were played to a spot on the battlefield, and builds and
 * places the tooltip of the selected battle unit. A flight keeps no state here: its position, size
 * and opacity all follow from the card's play_clock, which update_hud_timers counts down. The
 * tooltip is likewise rebuilt from the unit at each draw.
 */
#include "ui/hud/played_cards.h"

#include <algorithm>
#include <cmath>

#include "battle/units/units.h"
#include "content/game_content.h"
#include "platform/localisation.h"
#include "platform/mouse_state.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/virtual_coords.h"
#include "ui/cards/card_face.h"
#include "ui/widgets/widgets.h"

namespace {

// The camp building a card's unit comes out of, in battlefield pixels.
Vec2 flight_target(const Card& card) {
    // Totem cards and cards without a known definition have no unit kind, so they fall through to
    // the default target.
    const UnitDefinition* definition = card.kind == UnitOrTotem::unit ? find_unit_definition(card.definition) : nullptr;
    switch (definition ? definition->kind : unit_kind_none) {
        case unit_kind_chieftain: return {639, 320};
        case unit_kind_shaman:
        case unit_kind_witch_doctor: return {112, 464};
        case unit_kind_catapult: return {107, 195};
        case unit_kind_dragon: return {257, 460};
        default: return {89, 334};
    }
}

std::string rounded(double value) { return format_number_short(std::round(value), 2); }

}  // namespace

// The flight fills the clock's last 0.5 seconds; above that the card waits at its origin. At clock
// 0.25, c and o are both 0.5, so the card is halfway at scale 1.5 - 0.65 = 0.85. Either output
// pointer may be null.
Vec3 played_card_flight_point(const Card& card, float clock, float* scale, float* alpha) {
    const float c = std::clamp((0.5f - clock) * 2, 0.0f, 1.0f);
    const float o = c * c * (3 - 2 * c);
    const Vec2 target = flight_target(card);
    // Subtracting the camera each time keeps the end point on its building while the view scrolls
    // during a flight.
    const float* camera = game_state.camera_position;
    const Vec3 end{target.x - camera[0] - 10.6f, target.y - camera[1] - 16, 11.9f};
    const float* from = card.play_origin;
    if (scale) *scale = 1.5f - 1.3f * o;
    // Opacity stays at 1 until o passes 0.75, then falls to 0 on arrival.
    if (alpha) *alpha = std::min(4 - 4 * o, 1.0f);
    return {from[0] + o * (end.x - from[0]), from[1] + o * (end.y - from[1]), from[2] + o * (end.z - from[2])};
}

bool draw_played_card_flights(int32_t event) {
    for (const auto& [id, card] : game_state.warband) {
        // The clock keeps falling after landing, so zero or less means there is no flight to draw.
        if (!(card.play_clock > 0)) continue;
        float scale = 1, alpha = 1;
        const Vec3 at = played_card_flight_point(card, card.play_clock, &scale, &alpha);
        const float corner[3] = {at.x, at.y, at.z};
        draw_card_face(event, card, no_offer_index, no_pick_index, corner, scale, alpha, context_card_view, false);
    }
    return false;
}

// The name paragraph is added even when no name is found, leaving it empty. Totems get that line
// alone; units get a second with health and damage, rounded first, so a health of 57.6 is
// formatted as 58.
void build_unit_tooltip(const Unit& unit, RichTextBlock& block) {
    block.paragraphs.clear();
    std::string name;
    const UnitDefinition* definition = find_unit_definition(unit.definition);
    if (unit.kind == UnitOrTotem::unit && definition) {
        name = translate(definition->id);
    } else if (unit.kind == UnitOrTotem::totem && unit.variant >= 0 && unit.variant < totem_kind_count) {
        name = translate(game_content.totem_definitions[size_t(unit.variant)].key);
        // The one totem whose name already says it is a totem.
        if (unit.variant != totem_scalecarved_totem) name += " " + translate("totem");
    }
    block.paragraphs.push_back(TextRun{name, {1, 1, 1, 0.75f}, 8, font_slot_regular, 3});
    if (unit.kind != UnitOrTotem::unit) return;
    const auto& a = unit.attributes;
    block.paragraphs.push_back(TextRun{
        translate("hp") + " {{color=e3a027FF}}" + rounded(unit.health) + "/" + rounded(a[attribute_health].value) +
            "{{/color}} - " + translate("atk") + " {{color=e3a027FF}}" + rounded(a[attribute_damage].value) + "{{/color}}",
        {1, 1, 1, 1}, 8, font_slot_regular, 0});
}

void draw_hovered_unit_tooltip() {
    const GameState& g = game_state;
    if (!is_vendor_view(g.ui.hud_view) || g.ui.selected_unit_id == 0) return;
    // The selected id can outlive its unit, so it is looked up at each draw and a missing unit
    // simply shows no tooltip.
    const auto unit = g.battle_units.find(g.ui.selected_unit_id);
    if (unit == g.battle_units.end()) return;
    RichTextBlock block;
    build_unit_tooltip(unit->second, block);
    Vec3 anchor{680, -134, 12};
    // The floating setting replaces the fixed anchor with a point 18 units right of and below the
    // pointer, converted from window to virtual coordinates.
    if (settings_options.unit_hover_tooltip_floating != 0)
        anchor = {float(window_to_virtual_x(mouse_x)) + 18, float(window_to_virtual_y(mouse_y)) - 18, 12};
    draw_tooltip_box(block, anchor, tooltip_right, false);
}
