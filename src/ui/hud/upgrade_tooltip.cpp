/*
 * Lays out and draws the tooltip of an upgrade or prestige node, the keyword box beside it, and
 * works out two facts about cards. For a tooltip, the text is first gathered as paragraphs
 * together with the tags it mentions, then measured, placed inside the view and drawn, with the
 * price icons set on the measured baselines. The collected tags then go to the keyword box, which
 * explains those that are known keywords. Measuring has to come before placing, since sizes and
 * baselines are read from the measured block.
 */
#include "ui/hud/upgrade_tooltip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "content/game_content.h"
#include "content/tag_placeholders.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "progression/prestige_tree.h"
#include "progression/upgrades.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/descriptions/effect_descriptions.h"
#include "ui/input/game_input.h"
#include "ui/widgets/widgets.h"

namespace {

// The icon's obstacle runs from 175 to 175 + 45 = 220, exactly this width, so the two have to
// change together.
constexpr float tooltip_text_width = 220;
constexpr float tooltip_frame = 20;  // frame around the text on every side
// The row's icon stands in the top right corner; the title's line ends before it.
constexpr TextObstacle icon_corner{175, 0, 45, 40};

TextRun run(std::string text, Colour colour, float size, FontSlot slot, float gap) {
    TextRun r;
    r.text = std::move(text);
    r.colour = colour;
    r.size = size;
    r.slot = slot;
    r.spacing = gap;
    return r;
}

const ContentDefinition* upgrade_row(uint32_t row) {
    // Null for a row outside the table; callers test for it.
    return row < game_content.upgrade_definitions.size() ? &game_content.upgrade_definitions[row] : nullptr;
}

// The price paragraph leaves room for its currency icon with an invisible
// underscore and three blanks.
std::string price_text(double price) { return "{{color=00000000}}_{{/color}}   " + format_number_short(price, 2); }

// A currency icon sitting on the baseline of its price paragraph, scaled to
// about the height of that line.
void draw_price_icon(const char* name, float x, float y, float z) {
    const SpriteAnimation& icon = ui_sprite(name);
    if (icon.frames.empty()) return;
    reset_current_sprite();
    set_sprite_frame(icon, 0, false);
    const float longest = float(std::max(icon.width, icon.height));
    // Only shrinks: a 28 unit icon is halved, while one of 14 or less keeps its size.
    if (longest > 14) scale_sprite(14 / longest, 14 / longest);
    current_sprite.position = {x, y, z};
    draw_sprite_top_left();
}

}  // namespace

bool upgrade_tooltip_advanced() { return settings_options.advanced_info_tooltips_always != 0 || alt_key_held; }

void fill_upgrade_tooltip_text(UpgradeTooltipText& out, uint32_t row, int32_t node, uint32_t level, bool maxed,
                               bool muted) {
    // Starting from a fresh value drops the previous row's paragraphs, tags and price positions,
    // since the caller reuses one object.
    out = UpgradeTooltipText{};
    RichTextBlock& block = out.block;
    block.max_width = tooltip_text_width;
    // Keeps the text clear of the row's icon in the top right corner.
    block.obstacles.push_back(icon_corner);
    const ContentDefinition* definition = upgrade_row(row);
    // An unknown row leaves a block with its width and obstacle but no paragraphs.
    if (!definition) return;
    auto& paragraphs = block.paragraphs;

    std::string level_text;
    // An unlimited row shows its bare level, as in "Name 7", and a limited one "Name 7/10". A row
    // with a single level, or a prestige node, shows none.
    if (node < 0 && definition->max_level == 0) level_text = " " + std::to_string(level);
    if (node < 0 && definition->max_level >= 2)
        level_text = " " + std::to_string(level) + "/" + std::to_string(definition->max_level);
    // A title with its level shrinks until the level shares the title's last
    // line: wrapped, the level stood alone on a line of its own.
    const std::string name = translate(definition->key);
    const std::string title = name + level_text;
    float title_size = 14;
    if (!level_text.empty()) {
        auto lines = [&](const std::string& text, float size) {
            // Measured in a throwaway block with the same width and obstacle, so that the line
            // breaks match those of the real title.
            RichTextBlock line;
            line.max_width = block.max_width;
            line.obstacles = block.obstacles;
            line.paragraphs.push_back(run(text, {}, size, font_slot_bold, 0));
            measure_rich_text(line);
            return line.line_count;
        };
        while (title_size > 9 && lines(title, title_size) > lines(name, title_size)) title_size -= 0.5f;
    }
    paragraphs.push_back(run(title, rgb(229, 189, 120), title_size, font_slot_bold, 4));
    if (!maxed && muted) paragraphs.push_back(run(translate("muted"), rgb(199, 55, 40), 10, font_slot_italic, 4));

    double gold = 0, blight = 0;
    const auto& nodes = game_content.prestige_tree_nodes;
    // The price of the next purchase at the given level; a node costs blight only, so its gold
    // stays 0.
    if (node < 0) upgrade_cost(int32_t(row), int32_t(std::min<uint32_t>(level, INT32_MAX)), gold, blight);
    else if (size_t(node) < nodes.size()) blight = prestige_node_cost(nodes[size_t(node)]);

    if (maxed) {
        paragraphs.push_back(run(translate("maxed"), rgb(240, 215, 103), 11, font_slot_bold, 5));
    } else {
        if (gold != 0) {
            // Noted before the push, so it is the index of the price paragraph itself.
            // build_upgrade_tooltip uses it to find the baseline for the icon.
            out.gold_paragraph = int32_t(paragraphs.size());
            paragraphs.push_back(run(price_text(gold), rgb(226, 197, 46), 11, font_slot_bold, 5));
        }
        if (blight != 0) {
            out.blight_paragraph = int32_t(paragraphs.size());
            paragraphs.push_back(run(price_text(blight), rgb(201, 130, 166), 11, font_slot_bold, 5));
        }
    }

    const std::string description_key = definition->key + "-description";
    std::vector<std::string> description_names;
    if (active_language_table.count(description_key)) {
        out.has_description = true;
        std::map<std::string, std::string> values;
        for (const auto& [name, formatter] : definition->description_placeholders) {
            std::string text;
            // A placeholder without a formatter still gets an entry, with empty text.
            if (formatter) formatter(text, nullptr);
            values[name] = text;
        }
        description_names = placeholder_names(description_key);
        fill_tag_placeholders(description_names, values, true);
        const std::string text = translate(description_key);
        paragraphs.push_back(
            run(values.empty() ? text : format_named(text, values), rgb(255, 255, 255), 9, font_slot_regular, 4));
    }

    describe_upgrade_tooltip(*definition, row, node, level, maxed, paragraphs, upgrade_tooltip_advanced(), &out.tags);
    paragraphs.push_back(run("", rgb(255, 255, 255), 10, font_slot_regular, 2));

    std::string requirement;
    // In a trial the exclusion is named before any missing prerequisites, since meeting those
    // would not make the row available.
    if (game_state.session_mode == SessionMode::trial && definition->excluded_in_trials) {
        requirement = translate("unavailable-in-trials");
    } else if (!prerequisites_met(*definition, game_state.upgrade_levels)) {
        requirement = format_prerequisites(definition->prerequisites);
    }
    if (!requirement.empty()) paragraphs.push_back(run(requirement, rgb(212, 40, 40), 10, font_slot_bold, 0));
    // Appended after the tags found by the effect descriptions, so those come first in the keyword
    // box. Repeats do no harm, as the box shows each keyword once.
    out.tags.insert(out.tags.end(), description_names.begin(), description_names.end());
}

// Returns the lower left corner of the text, not of the box, which reaches tooltip_frame further
// out on every side. `w` and `h` are the measured text size.
Vec2 upgrade_tooltip_origin(Vec3 anchor, float w, float h) {
    const float hw = float(virtual_half_width), hh = float(virtual_half_height);
    const float box_w = w + 2 * tooltip_frame;
    // The box keeps 2 units inside every edge; when it is too big for the
    // view its left and bottom edges win.
    const float inset = tooltip_frame + 2;
    // Centres the box on the anchor: for a text 220 wide the box is 260, so the text starts 110
    // left of the anchor once the frame is added back.
    const float x = std::max(-hw + inset, std::min(anchor.x - box_w / 2, hw - inset - w));
    // The limit depends on the horizontal span of the box, so x has to be settled first. The frame
    // is subtracted to get the highest place for the text's top.
    const float top = tooltip_top_limit(x - tooltip_frame, x + w + tooltip_frame, 2) - tooltip_frame;
    return {x, std::max(-hh + inset, std::min(anchor.y, top - h))};
}

void build_upgrade_tooltip(Vec3 anchor, uint32_t row, int32_t node, uint32_t level, bool maxed, bool muted) {
    static UpgradeTooltipText text;  // reused: its lists keep their storage from frame to frame
    fill_upgrade_tooltip_text(text, row, node, level, maxed, muted);
    RichTextBlock& block = text.block;
    // Fills in the width, height and baselines used below.
    measure_rich_text(block);
    const float w = block.width, h = block.height;
    const Vec2 at = upgrade_tooltip_origin(anchor, w, h);
    const float x = at.x, y = at.y, z = anchor.z;
    const Vec2 box{w + 2 * tooltip_frame, h + 2 * tooltip_frame};

    // The background goes first; text and icons are drawn over it at the same depth.
    set_sprite_nine_slice(ui_sprite("ui-tooltip"), {x - tooltip_frame, y - tooltip_frame, z}, box);
    draw_rich_text(block, {x, y, z});
    reset_current_sprite();

    if (!maxed) {
        const auto& p = block.paragraphs;
        if (text.gold_paragraph >= 0) draw_price_icon("icon-gold", x, y + p[size_t(text.gold_paragraph)].baseline - 1.5f, z);
        if (text.blight_paragraph >= 0) draw_price_icon("icon-blight", x, y + p[size_t(text.blight_paragraph)].baseline - 2, z);
    }

    // The row's icon on a dark square in the top right corner.
    reset_current_sprite();
    // Measured from the top of the box, so the square stays in the corner however tall the text
    // is. The icon is placed 2 units further left and up.
    current_sprite.position = {x + 185, y + box.y - 79, z};
    current_sprite.size = current_sprite.logical_size = {40, 40};
    current_sprite.colour = {0, 0, 0, 128 / 255.0f};
    draw_sprite_top_left();
    const ContentDefinition* definition = upgrade_row(row);
    const auto& library = game_content.sprite_atlas.sprite_animations;
    const bool own_art = definition && !definition->work_in_progress && !definition->key.empty() &&
                         library.count(definition->key);
    const SpriteAnimation& icon = ui_sprite(own_art ? definition->key.c_str() : "wip");
    reset_current_sprite();
    set_sprite_frame(icon, 0, false);
    const float longest = float(std::max(icon.width, icon.height));
    if (longest > 40) scale_sprite(40 / longest, 40 / longest);  // "wip" is card-sized
    current_sprite.position = {x + 183, y + box.y - 77, z};
    draw_sprite_top_left();
    reset_current_sprite();

    // With this corner and offset the keyword box's top comes to y + h + 19, one unit below the
    // tooltip's own top at y + h + 20.
    draw_keyword_box(text.tags, {}, false, {x - tooltip_frame, y - 29, z}, box, 8);
}

// --- Keyword box ------------------------------------------------------------------

bool add_keyword_paragraphs(const std::vector<std::string>& tags, std::vector<TextRun>& paragraphs) {
    // Points at strings in `tags`, which outlive the call. Compared by content, so a repeated tag
    // is added once and the first mention sets the order.
    std::vector<const std::string*> added;
    for (const std::string& name : tags) {
        // Tags also carry names that are not keywords; these are skipped.
        const auto keyword = game_content.trait_keywords.find(name);
        if (keyword == game_content.trait_keywords.end()) continue;
        if (std::any_of(added.begin(), added.end(), [&](const std::string* a) { return *a == name; })) continue;
        added.push_back(&name);
        const float* c = keyword->second.colour;
        paragraphs.push_back(
            run(color_markup(translate(name), Colour{c[0], c[1], c[2], c[3]}), {1, 1, 1, 1}, 12, font_slot_bold, 0));
        // A keyword with its own description function uses that; otherwise the text comes from the
        // key with "-description" added.
        const std::string description =
            keyword->second.description ? keyword->second.description() : translate(name + "-description");
        paragraphs.push_back(run(description, {1, 1, 1, 1}, 10, font_slot_italic, 10));
    }
    return !added.empty();
}

Vec2 keyword_box_corner(Vec3 corner, Vec2 size, Vec2 box, float offset) {
    const float hw = float(virtual_half_width), hh = float(virtual_half_height);
    // First choice is the right side with the tops aligned, shifted by `offset`.
    float x = corner.x + size.x;
    float y = corner.y + size.y - box.y + offset;
    // Leaving the view on any side, also above or below, moves the box to the left side. With a
    // half width of 480, a box 200 wide at x = 300 would end at 500, past 472, and so moves.
    if (x < -hw + 8 || x + box.x > hw - 8 || y < 8 - hh || y + box.y > hh - 8) {
        x = corner.x - box.x;
        // The height is pulled back into the view, and the bottom edge wins when the box is too
        // tall. x is not clamped.
        y = std::max(8 - hh, std::min(y, hh - 8 - box.y));
    }
    return {x, y};
}

void draw_keyword_box(const std::vector<std::string>& tags, const std::vector<KeywordBoxEntry>& extras,
                      bool show_reference, Vec3 corner, Vec2 size, float offset) {
    // With no extras and no ruler, the box appears only if at least one tag is a known keyword, so
    // an empty one is never drawn.
    if (extras.empty() && !show_reference) {
        const bool any_keyword = std::any_of(tags.begin(), tags.end(), [](const std::string& name) {
            return game_content.trait_keywords.count(name) != 0;
        });
        if (!any_keyword) return;
    }
    // A zero size means there is no box to stand beside; `corner` is then a plain point and the
    // width defaults to 200.
    const bool beside = size.x > 0 && size.y > 0;
    RichTextBlock block;
    block.max_width = beside ? std::max(1.0f, size.x - 18) : 200;

    float ruler = 0, label_width = 0;
    std::string label;
    if (show_reference) {
        // The ruler shows a distance of 100 at the current zoom: at zoom 2 it is 50 units long.
        // The lower bound avoids dividing by zero.
        ruler = 100 / std::max(game_state.zoom, 1e-3f);
        label = translate_with_argument("distance-reference-units", "100");
        label_width = plain_text_advance(label, 8, font_slot_regular);
        // Widened if needed so that the label, the gap and the ruler fit on one line.
        block.max_width = std::max(block.max_width, label_width + 5 + ruler + 2);
    }

    add_keyword_paragraphs(tags, block.paragraphs);
    for (const KeywordBoxEntry& e : extras) {
        block.paragraphs.push_back(run(e.title, {1, 1, 1, 1}, 12, font_slot_bold, 0));
        block.paragraphs.push_back(run(e.text, {1, 1, 1, 1}, 10, font_slot_italic, 10));
    }
    if (show_reference) {
        block.paragraphs.push_back(run(translate("reference-for-distance"), {1, 1, 1, 1}, 12, font_slot_bold, 0));
        // This first pass gives the height down to the end of the title, where the obstacle is
        // placed; the second pass below includes the obstacle. The title has to stay the last
        // paragraph, because the ruler is drawn at a fixed height above the bottom of the box.
        measure_rich_text(block);
        // Room under the title for the label and the ruler.
        block.obstacles.push_back(TextObstacle{0, block.height, label_width + 5 + ruler + 2, 11});
    }
    measure_rich_text(block);
    // 16 units of padding on each side, which is why the label starts at x + 16.
    const Vec2 box{block.width + 32, block.height + 32};
    const Vec2 at = beside ? keyword_box_corner(corner, size, box, offset)
                           : tooltip_box_corner({corner.x, corner.y}, box, tooltip_right, false);
    draw_tooltip_box(block, {at.x, at.y, corner.z}, tooltip_right, true);

    if (show_reference) {
        // On the box's own depth, as its text is: at the corner's depth the
        // box would hide the label and the ruler.
        const float x = at.x, y = at.y, z = corner.z - tooltip_lift;
        draw_plain_text({x + 16, y + 19, z}, 8, {1, 1, 1, 1}, label);
        const float lx = x + 16 + label_width + 6;
        const Colour white{1, 1, 1, 1};
        // Quads are given by centre and half size: the bar runs from lx to lx + ruler, and the two
        // end ticks are 2 wide and 6 high.
        emit_quad({lx + ruler / 2, y + 19, z}, {ruler / 2, 1}, white, white_texel, 0);
        emit_quad({lx, y + 19, z}, {1, 3}, white, white_texel, 0);
        emit_quad({lx + ruler, y + 19, z}, {1, 3}, white, white_texel, 0);
    }
}

// --- Card facts -----------------------------------------------------------------

int32_t unit_power_cost(const Unit& unit) {
    const double cost = unit.attributes[attribute_power_cost].value;
    // A unit's cost is cut towards zero, so 3.9 counts as 3, whereas a totem's is rounded after
    // scaling.
    if (unit.kind == UnitOrTotem::unit) return int32_t(std::trunc(cost));
    if (unit.kind == UnitOrTotem::totem) {
        const auto& totems = game_content.totem_definitions;
        const float factor = unit.variant >= 0 && size_t(unit.variant) < totems.size()
                                 ? totems[size_t(unit.variant)].power_cost
                                 : 1.0f;
        // A cost of 2.5 with a factor of 1.5 gives 3.75 and so 4. A variant outside the table uses
        // the factor 1.
        return int32_t(round_half_away_from_zero(cost * double(factor)));
    }
    return 0;
}

// The tier is a unit's rarity or a totem's own tier. Units are looked up by definition and totems
// by variant, which may be negative; an index outside its table, or another kind of card, gives 0.
int32_t warband_entry_tier(const Card& card) {
    if (card.kind == UnitOrTotem::unit) {
        const auto& units = game_content.unit_definitions;
        return card.definition < units.size() ? units[card.definition].rarity : 0;
    }
    if (card.kind == UnitOrTotem::totem) {
        const auto& totems = game_content.totem_definitions;
        return card.variant >= 0 && size_t(card.variant) < totems.size() ? totems[size_t(card.variant)].tier : 0;
    }
    return 0;
}
