/*
 * Draws a card at a given corner and scale, and answers the mouse on it in the same pass.
 * draw_card_face first works out which context is live, which chieftain is shown and which unit
 * supplies the numbers, then draws from the picture window forward to the texts, icons and
 * tooltips. Sprites go through the shared current_sprite, so each hit test must come between
 * selecting a sprite and selecting the next. A true result means that the event was taken, and
 * several of these returns leave before the rest of the card is drawn. The helpers for frame,
 * cost, stacking text and description can also be used on their own.
 */
#include "ui/cards/card_face.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "battle/camp/base_camp.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/tag_placeholders.h"
#include "content/vocabulary.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "platform/strings.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/sprite_batch.h"
#include "ui/descriptions/effect_descriptions.h"
#include "ui/hud/chieftain_screens.h"
#include "ui/ui_root.h"
#include "ui/hud/upgrade_tooltip.h"
#include "ui/widgets/widgets.h"

namespace {

const Mat4 identity = mat4_identity();
// The most lines a description may have before build_card_description shrinks it; the page of
// bloodline powers gets the higher limit.
constexpr float line_limit = 7, chieftain_line_limit = 10;

const UnitDefinition* definition_of(const Card& card) { return find_unit_definition(card.definition); }

// Null for a unit card and for a variant outside the totem table, so callers can use the result as
// their test for a drawable totem.
const ContentDefinition* totem_of(const Card& card) {
    const auto& totems = game_content.totem_definitions;
    if (card.kind != UnitOrTotem::totem || card.variant < 0 || size_t(card.variant) >= totems.size()) return nullptr;
    return &totems[size_t(card.variant)];
}

bool pause_menu_open() {
    const auto& stack = game_state.ui.overlay_stack;
    return std::find(stack.begin(), stack.end(), OVERLAY_PAUSE_MENU) != stack.end();
}

bool overlay_top_is(OverlayId id) {
    const auto& stack = game_state.ui.overlay_stack;
    return !stack.empty() && stack.back() == id;
}

// The width every card is laid out against.
float card_width() { return float(ui_sprite("card-unit-common").width); }

// The chieftain the card shows: an offered chieftain card's own, else the
// recruited one on the warband's chieftain card.
const CardChieftain* shown_chieftain(const Card& card, int32_t offer_index) {
    // The offered card's own chieftain is asked for first, since game_state.chieftain is the
    // recruited one and would put the wrong face and powers on an offer.
    if (offer_index != no_offer_index && card.chieftain.present) return &card.chieftain;
    const UnitDefinition* definition = definition_of(card);
    if (card.kind == UnitOrTotem::unit && definition && definition->kind == unit_kind_chieftain) return &game_state.chieftain;
    return nullptr;
}

// The art of a unit or totem card, "wip" when it has none.
const SpriteAnimation& card_art(const Card& card) {
    std::string key;
    if (card.kind == UnitOrTotem::totem) {
        // An unknown or unfinished totem leaves the key empty, which the lookup below turns into
        // "wip", as it does a name the atlas lacks.
        const ContentDefinition* totem = totem_of(card);
        if (totem && !totem->work_in_progress) key = totem->key;
    } else {
        key = card_art_name(int32_t(card.definition));
    }
    const auto& library = game_content.sprite_atlas.sprite_animations;
    if (key.empty() || library.find(key) == library.end()) key = "wip";
    return ui_sprite(key.c_str());
}

// The current sprite becomes the first frame of `animation`, scaled, with
// its lower-left corner at `corner`.
void select_corner(const SpriteAnimation& animation, Vec3 corner, float scale, Colour colour) {
    // Only prepares the sprite. The caller may still test the mouse against it or change its
    // colour before drawing it, and the reset keeps settings of the previous sprite from leaking
    // in.
    reset_current_sprite();
    set_sprite_frame(animation, 0, false);
    scale_sprite(scale, scale);
    current_sprite.position = corner;
    current_sprite.colour = colour;
}

// Tests whatever sprite is current, so it has to follow select_corner before anything else
// replaces current_sprite.
bool mouse_over_corner_sprite() { return mouse_over_sprite_area(0, 0, identity); }

void solid_box(Vec3 corner, Vec2 size, Colour colour) {
    // Empty boxes are skipped, which lets the health bar draw both of its parts without checking
    // for a full or an empty bar.
    if (size.x > 0 && size.y > 0) fill_box(corner, size, colour);
}

// The tooltip of one rolled card attribute.
void attribute_tooltip(const Card& card, const CardAttributeRoll& roll, const UnitDefinition& unit, Vec3 anchor) {
    // The row indexes the table unchecked; draw_card_face calls this only for rows it has found to
    // be in range.
    const ContentDefinition& definition = game_content.card_attribute_definitions[size_t(roll.row)];
    RichTextBlock block;
    block.paragraphs.push_back(TextRun{translate(definition.key), {1, 1, 1, 1}, 10, font_slot_bold});
    for (size_t i = 0; i < definition.modifiers.size(); ++i) {
        const AttributeModifier& modifier = definition.modifiers[i];
        if (!modifier_matches_unit(modifier, unit.tags, unit.kind)) continue;
        // A roll may hold fewer qualities than the attribute has modifiers; the missing ones count
        // as 1.0.
        const double quality = i < roll.qualities.size() ? roll.qualities[i] : 1.0;
        // The tier sets the modifier's value first, and the roll's quality is then blended in
        // through the modifier's offset. The effect-line test needs this final value, so it comes
        // after.
        const double value = blend_modifier_roll(modifier_value_at_tier(modifier, roll.tier), modifier.roll_offset, quality);
        if (!modifier_shows_effect_line(modifier, value)) continue;
        block.paragraphs.push_back(
            TextRun{format_effect_line(modifier, value, 1.0f, false, nullptr), {1, 1, 1, 1}, 10, font_slot_regular});
    }
    (void)card;
    draw_tooltip_box(block, anchor, tooltip_above, false);
}

// The battle record and the changed attributes of a unit card.
void statistics_tooltip(const Card& card, const Unit& unit, const UnitDefinition& definition, float scale, float alpha,
                        Vec3 anchor) {
    RichTextBlock block;
    block.paragraphs.push_back(TextRun{translate("statistics"), {1, 1, 1, 1}, 14, font_slot_bold});
    struct Line {
        const char* key;
        std::string number;
        bool rose;
    };
    auto rounded = [](double v) { return format_number_short(std::round(v), 0); };
    const Line lines[] = {
        {"kills", std::to_string(card.kills), false},         {"deaths", std::to_string(card.deaths), true},
        {"damage-dealt", rounded(card.damage_dealt), false},   {"damage-taken", rounded(card.damage_taken), true},
        {"heal", rounded(card.healing_given), false},          {"heal-taken", rounded(card.healing_received), false},
        {"heal-self", rounded(card.healing_self), false},
    };
    for (size_t i = 0; i < std::size(lines); ++i) {
        const Line& line = lines[i];
        // Deaths and damage taken are written in rose, the other figures in amber.
        const std::string number = line.rose ? color_markup_rose(line.number, alpha) : color_markup_amber(line.number, alpha);
        block.paragraphs.push_back(TextRun{translate(line.key) + ": " + number, {1, 1, 1, 1}, 10, font_slot_regular,
                                           i + 1 == std::size(lines) ? 10.0f : 0.0f});
    }
    block.paragraphs.push_back(TextRun{translate("attributes"), {1, 1, 1, 1}, 14, font_slot_bold});
    // Holds the default attribute values, the yardstick for what is worth listing below.
    UnitDefinition fresh;
    set_unit_definition_defaults(fresh);
    const auto& info = game_content.attribute_info_table;
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        if (info[size_t(kind)].hidden_in_stat_lists) continue;
        const double value = unit.attributes[size_t(kind)].value;
        // Compared with the defaults, while the line itself shows the change from this unit's own
        // base. With a default of 100, a unit whose base and value are both 150 is listed, and one
        // whose value is 100 is not, whatever its base.
        if (value == fresh.base_values[size_t(kind)]) continue;
        block.paragraphs.push_back(TextRun{format_stat_change(kind, definition.base_values[size_t(kind)], value, alpha),
                                           {1, 1, 1, alpha}, 5.4f * scale, font_slot_regular});
    }
    draw_tooltip_box(block, anchor, tooltip_left, false);
}

// The keyword explanations beside a hovered card.
void card_keyword_box(const Card& card, const CardChieftain* chieftain, Vec3 corner, float scale) {
    const SpriteAnimation& frame = ui_sprite(card_frame_name(card));
    // Starts as the whole frame sprite, which is also what remains when the frame has no usable
    // first picture.
    Vec3 at{corner.x, corner.y, 7};
    Vec2 size{float(frame.width) * scale, float(frame.height) * scale};
    if (!frame.frames.empty() && frame.frames[0].width != 0 && frame.frames[0].height != 0) {
        const SpriteFrame& f = frame.frames[0];
        at.x = corner.x + float(f.trim_x) * scale;
        // The trim is counted from the top while the card's y runs upward, so the lower edge has
        // to be worked out: a frame 200 high with trim_y 10 and a picture 180 high begins 10 above
        // the corner. The keyword box thus sits against the visible card and not against its
        // transparent margin.
        at.y = corner.y + (float(frame.height) - float(f.trim_y) - float(f.height)) * scale;
        size = {float(f.width) * scale, float(f.height) * scale};
    }
    // The keywords are the placeholder names found in the totem's own description text, so a new
    // tag in the translation brings its explanation along.
    if (const ContentDefinition* totem = totem_of(card); totem && !pause_menu_open()) {
        const std::vector<std::string> tags = placeholder_names(totem->key + "-description");
        draw_keyword_box(tags, {{translate("totem-stacking"), totem_stacking_text(card)}}, totem->shows_distance_reference != 0, at, size, 8);
    } else if (chieftain) {
        draw_keyword_box({"martyrdom"}, {}, false, at, size, 8);
    }
}

}  // namespace

// Counts the totems of the same variant in the warband, so an offered card that is not yet owned
// does not count itself. Empty for cards that are no known totem.
std::string totem_stacking_text(const Card& card) {
    const ContentDefinition* totem = totem_of(card);
    if (!totem) return {};
    int32_t same = 0;
    for (const auto& [id, owned] : game_state.warband) same += owned.kind == UnitOrTotem::totem && owned.variant == card.variant;
    std::string text = translate_with_argument("all-totems-stack", std::to_string(same));
    // The sentence on how this totem stacks is optional; without a translation for it only the
    // general text with the count is returned.
    if (has_translation(totem->key + "-stack"))
        text += " " + translate_with_argument(totem->key + "-stack", translate(totem->key));
    return text;
}

const char* card_frame_name(const Card& card) {
    static const char* const unit_frames[] = {"card-unit-common", "card-unit-rare", "card-unit-epic",
                                              "card-unit-legendary", "card-unit-curse"};
    static const char* const totem_frames[] = {"card-totem-common", "card-totem-rare", "card-totem-epic",
                                               "card-totem-legendary", "card-totem-curse"};
    if (card.kind == UnitOrTotem::totem) {
        const ContentDefinition* totem = totem_of(card);
        const int32_t rarity = totem ? std::clamp(totem->tier, 0, 4) : 0;
        return totem_frames[rarity];
    }
    const UnitDefinition* definition = definition_of(card);
    // Tested before the rarity, so a hero has the hero frame at every rarity.
    if (definition && definition->kind == unit_kind_hero) return "card-hero";
    return unit_frames[definition ? std::clamp(definition->rarity, 0, 4) : 0];
}

// A card whose unit is in battle shows that unit's live values; otherwise a sample is made from
// the card. The result is a copy, so nothing done with it reaches the battle. Cards with id 0 skip
// the search and always get a sample.
Unit card_face_unit(const Card& card) {
    if (card.id != 0)
        for (const auto& [id, unit] : game_state.battle_units)
            if (unit.source_card_id == card.id) return unit;
    return card_sample_unit(card, presentation_rng_state);
}

// The cost depends on the unit alone, so the caller's choice of unit, live or sample, decides the
// number on the card.
int64_t card_power_cost(const Card&, const Unit& unit) { return unit_power_cost(unit); }

Rect card_power_cost_area(Vec2 corner, float scale) {
    return {corner.x + 2 * scale, corner.y + 150 * scale, 20 * scale, 20 * scale};
}

// Besides the two middles this gives the box that number and shadow cover together. With corner
// (0, 0), scale 1 and a text of advance 18, left 1, right 17, bottom 0 and top 12, half is 9 and
// the baseline 5.6: x runs from 12 - 9 = 3 to 13 + 9 = 22 and y from 163 - 5.6 = 157.4 to 164 + 12
// - 5.6 = 170.4.
PowerCostNumber card_power_cost_number(Vec2 corner, float scale, std::string_view number) {
    PowerCostNumber n;
    n.middle = {corner.x + 12 * scale, corner.y + 164 * scale};
    n.shadow_middle = {corner.x + 13 * scale, corner.y + 163 * scale};
    n.size = 16;
    // Laid out as draw_plain_text lays out a centred, lowered text: the pen
    // starts half the advance left of the middle, the baseline lies 0.35 of
    // the size under it.
    const TextExtent e = measure_plain_text(number, n.size, font_slot_bold);
    const float half = e.advance_width / 2, baseline = 0.35f * n.size;
    // The extent is widened to the pen's start and end, so the box covers the full advance even
    // where the glyphs are narrower.
    const float left = std::min(e.left, 0.0f) - half, right = std::max(e.right, e.advance_width) - half;
    const float x0 = std::min(n.middle.x, n.shadow_middle.x) + left;
    const float x1 = std::max(n.middle.x, n.shadow_middle.x) + right;
    const float y0 = std::min(n.middle.y, n.shadow_middle.y) + e.bottom - baseline;
    const float y1 = std::max(n.middle.y, n.shadow_middle.y) + e.top - baseline;
    n.drawn = {x0, y0, x1 - x0, y1 - y0};
    return n;
}

// Appends to the block and leaves its earlier paragraphs alone. Each line sets the unit's value
// against its definition's base value; an unknown definition adds nothing.
void add_card_stat_lines(uint32_t definition, const Unit& unit, float alpha, float size, RichTextBlock& block) {
    const UnitDefinition* row = find_unit_definition(definition);
    if (!row) return;
    const auto& info = game_content.attribute_info_table;
    for (int32_t kind : row->card_attributes) {
        if (kind < 0 || kind >= attribute_kind_count || info[size_t(kind)].hidden_in_stat_lists) continue;
        block.paragraphs.push_back(TextRun{
            format_stat_change(kind, row->base_values[size_t(kind)], unit.attributes[size_t(kind)].value, alpha),
            {1, 1, 1, alpha}, size, font_slot_regular, 0});
    }
}

// Fills and measures the block but draws nothing, since the caller needs the height to hang the
// text from its top edge. Whatever the block held before is discarded.
void build_card_description(const Card& card, const Unit& unit, const CardChieftain* chieftain, float s, float alpha,
                            bool show_statistics, RichTextBlock& block) {
    block = RichTextBlock{};
    block.max_width = 0.84f * card_width() * s;
    float limit = line_limit;
    const Colour white{1, 1, 1, alpha};
    if (const ContentDefinition* totem = totem_of(card)) {
        const std::string key = totem->key + "-description";
        std::map<std::string, std::string> values;
        for (const auto& [name, formatter] : totem->card_placeholders) {
            std::string text;
            // A placeholder without a formatter still gets an entry, with empty text, so that the
            // name is known when the description is formatted.
            if (formatter) formatter(text, &unit.attributes);
            values[name] = text;
        }
        fill_tag_placeholders(placeholder_names(key), values, true);
        const std::string text = values.empty() ? translate(key) : format_named(translate(key), values);
        block.paragraphs.push_back(TextRun{text, white, 5.4f * s, font_slot_italic, 0});
    } else if (card.kind == UnitOrTotem::unit) {
        // Keeps the first line clear of the statistics icon. Seen from the block's top-left at
        // (10, 81), 75 across is card x 85, just before the icon at x 89.
        if (show_statistics) block.obstacles.push_back({75 * s, 0, 50 * s, 5 * s});
        const UnitDefinition* definition = definition_of(card);
        if (definition) {
            const std::string key = unit_kind_name(definition->kind) + "-description";
            if (has_translation(key))
                block.paragraphs.push_back(TextRun{translate(key), white, 5.4f * s, font_slot_regular, 0});
        }
        // A chieftain's page 1 shows the same stat lines as any other unit card; its other page
        // lists the bloodline powers.
        if (!chieftain || card.description_page == 1) {
            add_card_stat_lines(card.definition, unit, alpha, 5.4f * s, block);
        } else {
            append_bloodline_power_lines(*chieftain, 5.4f * s, 4.5f * s, block);
            // Room for the page arrows: 80 across and 45 down from (10, 81) is card (90, 36), and
            // the arrows are at (96, 35) and (96, 25).
            block.obstacles.push_back({80 * s, 45 * s, 50 * s, 15 * s});
            limit = chieftain_line_limit;
        }
    }
    measure_rich_text(block);
    if (float(block.line_count) > limit) {
        // Ten lines against a limit of 7 give 0.7, so 5.4 becomes 3.78 before the card's scale.
        // Smaller text also wraps later, so the block must be measured again or its height would
        // be that of the larger text.
        const float shrink = limit / float(block.line_count);
        for (TextRun& run : block.paragraphs) {
            run.size *= shrink;
            run.spacing *= shrink;
        }
        measure_rich_text(block);
    }
}

// Called for drawing and for mouse events alike, and true when the event was taken. Position is
// the card's lower-left corner with its depth, and the layout numbers are card units multiplied by
// the scale. A lower z lies further in front: window, art, frame and text follow each other from z
// + 0.025 down to z.
bool draw_card_face(int32_t event, const Card& card, int32_t offer_index, int64_t pick_index, const float* position,
                    float scale, float alpha, int32_t context, bool show_statistics) {
    GameState& g = game_state;
    const float x = position[0], y = position[1], z = position[2], s = scale;
    const float W = card_width();

    // 1. Which context answers the mouse now.
    const auto& stack = g.ui.overlay_stack;
    // Each context answers only while its own screen is on top, so a card visible under another
    // overlay is drawn but does not react.
    const bool view = context == context_card_view &&
                      (stack.empty() || (overlay_top_is(OVERLAY_CARD_OFFER) && g.ui.card_offer_peek));
    const bool offer = context == context_card_offer && overlay_top_is(OVERLAY_CARD_OFFER);
    const bool picker = context == context_mission_picker && stack.empty();
    const bool preview = context == context_card_preview && overlay_top_is(OVERLAY_CARD_PREVIEW);

    // 2. and 3. The chieftain shown and the unit the numbers come from.
    const CardChieftain* chieftain = shown_chieftain(card, offer_index);
    const Unit unit = card_face_unit(card);
    const UnitDefinition* definition = definition_of(card);

    // 4. Power cost; in a dealt mission hand it must fit the power left.
    const int64_t cost = card_power_cost(card, unit);
    // Outside a mission, and while its cards are still being chosen, any cost counts as
    // affordable. With 5 power left in the mission a cost of 6 turns the number red.
    const bool affordable = !(g.session_mode == SessionMode::mission && g.mission_phase != MissionPhase::choosing) || cost <= g.mission_power;

    // 10. and 11. The picture window, the art and the frame come first, back to
    // front: a text or icon drawn before them would blend its soft edges with
    // whatever lies behind the card, and the depth it writes would then keep
    // the panel from covering those pixels.
    const float art_depth = z + 0.02f;
    // Art narrower than the window, or with see-through parts (a totem),
    // would show the scene behind the card: the window (card units 31..99
    // across, 101..176 up) is filled first, one unit into the rim all round,
    // so that the frame's filtered inner edge also lies over it.
    solid_box({x + 30 * s, y + 100 * s, art_depth + 0.005f}, {70 * s, 78 * s}, {0.16f, 0.12f, 0.2f, alpha});
    if (chieftain) {
        draw_chieftain_face(uint32_t(chieftain->seed), {x + W * s / 2, y + 121 * s, art_depth},
                            {.scale = 0.5f * s, .tint = {1, 1, 1, alpha}, .centred = true});
    } else {
        select_corner(card_art(card), {x + 33 * s, y + 101 * s, art_depth}, s, {1, 1, 1, alpha});
        draw_sprite_top_left();
    }
    select_corner(ui_sprite(card_frame_name(card)), {x, y, z + 0.01f}, s, {1, 1, 1, alpha});
    // Taken while the frame is the current sprite, and kept because the later icons replace it.
    // The frame's area stands for the whole card.
    const bool over = mouse_over_corner_sprite();
    if (over && (offer || picker || preview)) {
        const float lit = left_button_down ? 1.125f : 1.25f;
        current_sprite.colour = {lit, lit, lit, 1};
    }
    // A picked card is brightened on top of the hover light, so the two multiply: 1.25 * 1.8 =
    // 2.25.
    if (context == context_mission_picker && g.mission_card_ids.count(pick_index)) {
        current_sprite.colour.r *= 1.8f;
        current_sprite.colour.g *= 1.8f;
        current_sprite.colour.b *= 1.8f;
    }
    // Remembered for the attribute icons, which light up together with the frame.
    const Colour frame_colour = current_sprite.colour;
    draw_sprite_top_left();

    // 5. The chieftain card's two pages, switched by its arrows or the wheel.
    if (card.kind == UnitOrTotem::unit && chieftain) {
        // The page is presentation state of the card the caller shows.
        int32_t& page = const_cast<Card&>(card).description_page;
        const bool enabled = view || offer;
        const float half_pi = std::numbers::pi_v<float> / 2;
        // The first control that takes the event ends the chain and the call; the new page shows
        // the next time the card is drawn.
        if (draw_arrow_button(event, {x + 96 * s, y + 35 * s, z}, -1, 1, &page,
                              {.rotation = half_pi, .scale = 0.56f * s, .enabled = enabled}) ||
            draw_arrow_button(event, {x + 96 * s, y + 25 * s, z}, 1, 1, &page,
                              {.rotation = -half_pi, .scale = 0.56f * s, .enabled = enabled}) ||
            scroll_with_wheel(event, {x + 4 * s, y + 11 * s}, {98 * s, 75 * s}, enabled, 1, &page))
            return true;
    }
    RichTextBlock description;
    build_card_description(card, unit, chieftain, s, alpha, show_statistics, description);

    // 6. The power cost's tooltip.
    float number_alpha = 1;
    // The card's own tooltips (power cost, attribute, statistics) show alone:
    // the keyword box beside the card waits while one is open.
    bool tooltip_open = false;
    const Rect cost_area = card_power_cost_area({x, y}, s);
    if (mouse_in_rect({cost_area.x, cost_area.y}, {cost_area.w, cost_area.h}) && !pause_menu_open()) {
        RichTextBlock tip;
        tip.paragraphs.push_back(TextRun{translate("power-cost"), {1, 1, 1, 1}, 10, font_slot_bold});
        // Left of the medallion; on a card at the view's left edge, where the
        // box would be pushed back over the number it explains, right of it.
        measure_rich_text(tip);
        // The 32 allows for space around the text and the 8 for a gap at the view's edge. With a
        // half width of 480 the limit is -472: at scale 1 a tip 60 wide on a card at x = -300
        // would start at -387 and goes left, at x = -470 it would start at -557 and goes right.
        if (x + 5 * s - (tip.width + 32) >= 8 - float(virtual_half_width))
            draw_tooltip_box(tip, {x + 5 * s, y + 160 * s, z}, tooltip_left, false);
        else
            draw_tooltip_box(tip, {x + 24 * s, y + 160 * s, z}, tooltip_right, false);
        number_alpha = 0.8f;
        tooltip_open = true;
    }

    // 7. Description, its top-left corner at (10, 81).
    draw_rich_text(description, {x + 10 * s, y + 81 * s - description.height, z});

    // 8. Power cost; the number keeps its size at every scale.
    const std::string number = std::to_string(cost);
    const PowerCostNumber place = card_power_cost_number({x, y}, s, number);
    // Shadow and number share one depth, so the shadow has to be drawn first to lie under the
    // number.
    draw_plain_text({place.shadow_middle.x, place.shadow_middle.y, z}, place.size, {0.05f, 0, 0, 0.4f}, number,
                    {.centred = true, .lowered = true, .slot = font_slot_bold});
    const Colour number_colour = affordable ? Colour{1, 1, 1, alpha * number_alpha} : Colour{1, 0, 0, alpha * number_alpha};
    draw_plain_text({place.middle.x, place.middle.y, z}, place.size, number_colour, number,
                    {.centred = true, .lowered = true, .slot = font_slot_bold});

    // 9. Name.
    std::string name;
    // The order matters: a chieftain card is still a unit card with a definition, and would
    // otherwise show the definition's name instead of the chieftain's title.
    if (chieftain) name = chieftain_title_text(*chieftain);
    else if (const ContentDefinition* totem = totem_of(card)) name = translate(totem->key);
    else if (definition) name = translate(definition->base_key);
    draw_plain_text({x + W * s / 2, y + 90 * s, z}, 8 * s, {1, 1, 1, alpha}, name,
                    {.centred = true, .lowered = true, .max_chars = 26, .slot = font_slot_bold});

    // 11. In the offer, picker and preview a click on the card acts on release.
    if (over && (offer || picker || preview)) {
        // The press is only taken and sounded. Nothing is remembered about it, so the release acts
        // on the card that is under the mouse at that moment.
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            if (offer) {
                // The offer is closed before the card is played, so an overlay that play_card
                // might open is not the one removed. An index outside the offered cards closes the
                // offer and plays nothing.
                g.ui.overlay_stack.pop_back();
                if (offer_index >= 0 && size_t(offer_index) < g.offered_cards.size()) {
                    // A copy, so the card stays intact even if the list of offered cards changes
                    // while it is played.
                    const Card played = g.offered_cards[size_t(offer_index)];
                    play_card(played, g.offer_is_free, x, y, z);
                }
            } else if (preview) {
                // The chosen card's id is left here as the preview's answer before the overlay
                // closes.
                g.ui.mission_reward_value = card.id;
                g.ui.overlay_stack.pop_back();
            } else if (pick_index != no_pick_index) {
                auto& picks = g.mission_card_ids;
                // A toggle: erase reports 0 when the index was not picked, and only then is it
                // inserted, so a second click takes the pick back.
                if (!picks.erase(pick_index)) picks.insert(pick_index);
            }
            return true;
        }
    }
    // The keyword box appears in the view and the offer, but only the view swallows a plain press
    // at the end; the offer has already returned on its own presses.
    const bool hovered = over && (view || offer);
    const bool press_consuming = over && view;

    // 12. Rolled attributes.
    if (card.kind == UnitOrTotem::unit && definition) {
        for (size_t i = 0; i < card.attributes.size(); ++i) {
            const CardAttributeRoll& roll = card.attributes[i];
            const bool known = roll.row >= 0 && roll.row < card_attribute_definition_count;
            std::string icon = "wip";
            if (known) {
                // A tier outside 0..4 yields a name that is looked up like the others, and the
                // icon stays "wip" when the atlas has no such sprite.
                const std::string rarity = roll.tier >= 0 && roll.tier <= 4 ? rarity_name(roll.tier) : "unknown";
                const std::string wanted = game_content.card_attribute_definitions[size_t(roll.row)].key + "-" + rarity;
                const auto& library = game_content.sprite_atlas.sprite_animations;
                if (library.find(wanted) != library.end()) icon = wanted;
            }
            // The icons stand 25.33 card units apart: the first at 16, the second at 41.33, the
            // third at 66.66.
            select_corner(ui_sprite(icon.c_str()), {x + s * (16 + 25.33f * float(i)), y + 16 * s, z}, s / 1.3f,
                          frame_colour);
            if (mouse_over_corner_sprite() && !pause_menu_open()) {
                current_sprite.colour = {0.9f, 0.9f, 0.9f, alpha};
                draw_sprite_top_left();
                if (known) attribute_tooltip(card, roll, *definition, {x + 50, y + 58, z});
                // An unknown row has no tooltip to show, so it must not hold back the keyword box
                // either.
                tooltip_open = tooltip_open || known;
            } else {
                draw_sprite_top_left();
            }
        }
    }

    // 13. The battle record.
    if (show_statistics && card.kind == UnitOrTotem::unit && definition) {
        select_corner(ui_sprite("icon-stats"), {x + 89 * s, y + 74 * s, z}, s / 1.3f, {1, 1, 1, 1});
        // The icon is drawn in every context that asks for statistics, but it answers the mouse
        // only in the view.
        if (mouse_over_corner_sprite() && view) {
            current_sprite.colour = {0.8f, 0.8f, 0.8f, alpha};
            draw_sprite_top_left();
            statistics_tooltip(card, unit, *definition, s, alpha, {x + 80 * s, y + 80 * s, z});
            tooltip_open = true;
        } else {
            draw_sprite_top_left();
        }
    }

    // 14. Keyword explanations beside a hovered card.
    if (hovered && !tooltip_open) card_keyword_box(card, chieftain, {x, y, z}, s);

    // 15. The mission hero's health.
    if (g.session_mode == SessionMode::mission && card.kind == UnitOrTotem::unit && definition && definition->kind == unit_kind_hero) {
        // Clamped so that neither part of the bar gets a negative width. A fraction of 0.25 fills
        // 22.5 of the 90 card units and leaves 67.5 dark.
        const float f = float(std::clamp(g.hero_health_fraction, 0.0, 1.0));
        // Centres the 90 units across the card and the 4 units of height on y = 99, so the bar
        // covers 97 to 101, just under the picture.
        const float left = x + s * (W - 90) / 2, bottom = y + 99 * s - 2 * s;
        solid_box({left, bottom, z}, {90 * s * f, 4 * s}, {37 / 255.0f, 72 / 255.0f, 202 / 255.0f, 1});
        solid_box({left + 90 * s * f, bottom, z}, {90 * s * (1 - f), 4 * s}, {0.05f, 0.05f, 0.05f, 1});
    }

    // 16. A press on a card in the view is taken, to start nothing.
    return event == ui_left_down && press_consuming;
}
