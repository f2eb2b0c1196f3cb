/*
 * Draws the currency strip from left to right as three slots of icon, amount and tooltip, reading
 * the game state afresh on each call. Tooltips need an empty overlay stack and the mouse over the
 * slot; their texts are built by separate functions that fill a RichTextBlock, which draw_tooltip
 * then places below an anchor. The gold tooltip also hands back line heights, because its coins
 * are drawn as sprites after the box. Icons and coins go through the shared current_sprite, which
 * is reset before each of them.
 */
#include "ui/hud/currency_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "abilities/coins.h"
#include "battle/battle_clock.h"
#include "battle/presentation/battlefield_view.h"
#include "content/attributes.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "progression/prestige_blight.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/widgets/widgets.h"

namespace {

constexpr Colour gold_colour{226 / 255.0f, 197 / 255.0f, 46 / 255.0f, 1};
constexpr Colour blight_colour{201 / 255.0f, 130 / 255.0f, 166 / 255.0f, 1};
constexpr Colour power_colour{227 / 255.0f, 179 / 255.0f, 110 / 255.0f, 1};
constexpr Colour shadow_colour{16 / 255.0f, 0, 0, 168 / 255.0f};
constexpr Colour alchemist_colour{108 / 255.0f, 240 / 255.0f, 121 / 255.0f, 1};

void draw_icon(const char* name, Vec2 centre, float scale) {
    reset_current_sprite();
    set_sprite_first_frame(ui_sprite(name));
    current_sprite.position = {centre.x, centre.y, 12};
    scale_sprite(scale, scale);
    draw_sprite();
}

// Shadow one unit right and one down, then the text.
void draw_amount(const std::string& text, Vec2 at, float size, Colour colour) {
    draw_plain_text({at.x + 1, at.y - 1, 12}, size, shadow_colour, text, {.centred = true, .slot = font_slot_bold});
    draw_plain_text({at.x, at.y, 12}, size, colour, text, {.centred = true, .slot = font_slot_bold});
}

TextRun white_paragraph(std::string text) {
    TextRun run;
    run.text = std::move(text);
    run.size = 10;
    return run;
}

void draw_tooltip(RichTextBlock& block, Vec2 anchor) {
    draw_tooltip_box(block, {anchor.x, anchor.y, 12}, tooltip_below, false);
}

}  // namespace

// Each bit k of collected_coin_kinds stands for one coin kind, and a set bit adds a line and an
// icon entry. As icons has five places, coin_list_count must not exceed five. With no bit set the
// block holds the opening text alone and the result is 0.
size_t build_gold_tooltip(RichTextBlock& block, GoldTooltipIcon (&icons)[5]) {
    const GameState& g = game_state;
    block.max_width = 200;
    block.paragraphs.push_back(white_paragraph(translate("gold-tooltip")));
    const double gain = g.player_attributes[attribute_gold_gain].value;
    size_t count = 0;
    for (size_t k = 0; k < coin_list_count; ++k) {
        if (!(g.ui.collected_coin_kinds & (1u << k))) continue;
        // Each kind is worth ten times the one before it, times the gold gain, rounded to a whole
        // number: kind 2 at a gain of 1.5 gives 100 * 1.5 = 150.
        const double worth = std::round(std::pow(10.0, double(k)) * gain);
        block.paragraphs.push_back(white_paragraph(format_number_short(worth, 2) + " " + translate("gold")));
        // Measured after every added line, so that the stored height reaches down to the bottom of
        // that line and tells the drawing code where its coin belongs.
        measure_rich_text(block);
        icons[count++] = {int32_t(k), block.height};
    }
    // Every line is indented past the coins.
    if (count > 0) block.obstacles.push_back({0, -1, 12, block.height + 1});
    return count;
}

void build_blight_tooltip(RichTextBlock& block) {
    block.max_width = 200;
    if (game_state.player_attributes[attribute_accursed_elf].value == 0) {
        block.paragraphs.push_back(white_paragraph(translate("resource-locked")));
        return;
    }
    // The gain is coloured by markup inside the string, so it stays part of one paragraph and
    // wraps with the text around it.
    const std::string gain = color_markup(format_number_short(prestige_blight_gain(), 2), blight_colour);
    block.paragraphs.push_back(
        white_paragraph(translate("blight-gain-next") + ": " + gain + "\n" + translate("blight-tooltip")));
}

std::string power_text() {
    const double capacity = game_state.player_attributes[attribute_power].value;
    char number[400];
    // Truncating first keeps 12.7 at "12", where the format alone would round it to "13". Adding
    // 0.0 turns a negative zero, as from -0.5, into plain zero, so no "-0" appears. The largest
    // double needs 309 digits, which the buffer holds.
    std::snprintf(number, sizeof number, "%.0f", std::trunc(capacity) + 0.0);
    return std::to_string(warband_power()) + "/" + number;
}

void draw_currency_bar() {
    const GameState& g = game_state;
    const float vhh = float(virtual_half_height);
    const bool interactive = g.ui.overlay_stack.empty();
    const bool blight_open = g.player_attributes[attribute_accursed_elf].value != 0;

    const SpriteAnimation& bar = ui_sprite("currency-bar");
    reset_current_sprite();
    set_sprite_frame(bar, 0, false);
    current_sprite.position = {-float(bar.width / 2), vhh - float(bar.height), 12};
    if (!bar.frames.empty()) draw_sprite_top_left();

    // Every gold gain makes the coin jump to twice its size and shrink back.
    const double since = (battle_seconds - g.ui.last_gold_time) / 0.2;
    // The time since the last gain is counted in fifths of a second and held to 0..1. At the gain
    // the icon has scale 2, after 0.1 s it has 1.5, and from 0.2 s on it has 1. A NaN would pass
    // through the clamp, so it is taken as 1, the resting size.
    const float pop = float(std::clamp(std::isnan(since) ? 1.0 : since, 0.0, 1.0));
    draw_icon("icon-gold", {-60, vhh - 9}, 2 - pop);
    if (interactive && mouse_in_rect({-68, 253}, {92, 17})) {
        RichTextBlock block;
        GoldTooltipIcon icons[5];
        const size_t count = build_gold_tooltip(block, icons);
        const Vec2 anchor{-23, 253};
        draw_tooltip(block, anchor);
        for (size_t i = 0; i < count; ++i) {
            reset_current_sprite();
            set_sprite_first_frame(ui_sprite(("drop-" + std::string(coin_kind_names[icons[i].kind])).c_str()));
            // The coin's x is half the block's maximum width of 200 left of the anchor. Its y goes
            // down by the height stored for its line: a height of 40 gives 253 - 40 - 13.5 =
            // 199.5.
            current_sprite.position = {anchor.x - 100, anchor.y - icons[i].height - 13.5f, 11};
            draw_sprite_top_left();
        }
    }
    draw_amount(format_number_short(g.gold, 2), {-16, vhh - 13}, 12, gold_colour);

    if (blight_open) draw_icon("icon-blight", {40, vhh - 10}, 1);
    // This tooltip does not depend on blight_open: while the slot is still empty, hovering it
    // shows the "resource-locked" text.
    if (interactive && mouse_in_rect({32, 253}, {95, 17})) {
        RichTextBlock block;
        build_blight_tooltip(block);
        draw_tooltip(block, {80, 253});
    }
    if (blight_open) draw_amount(format_number_short(g.blight, 2), {84, vhh - 13}, 13, blight_colour);

    draw_icon("icon-food", {-122, vhh - 9}, 1);
    if (interactive && mouse_in_rect({-130, 253}, {55, 17})) {
        RichTextBlock block;
        block.max_width = 200;
        block.paragraphs.push_back(white_paragraph(
            translate_with_argument("power-cap-tooltip", color_markup(translate("alchemist"), alchemist_colour))));
        draw_tooltip(block, {-105, 253});
    }
    // The amount starts a few units right of the icon and shrinks to stay
    // clear of the gold coin: centred on the slot, "15/17" ran into the icon.
    const std::string power = power_text();
    // The amount has 33 units between these limits. A text 41.25 wide at size 13 is drawn at 13 *
    // 33 / 41.25 = 10.4; the size never goes below 8.
    constexpr float power_left = -109, power_right = -76;
    const float advance = plain_text_advance(power, 13, font_slot_bold);
    const float size = advance > power_right - power_left ? std::max(8.0f, 13 * (power_right - power_left) / advance) : 13;
    // The text is drawn centred, so its centre is put half its width right of power_left. The
    // width is measured again at the final size, which keeps the left edge at -109 for every
    // length.
    draw_amount(power, {power_left + plain_text_advance(power, size, font_slot_bold) / 2, vhh - 13}, size,
                power_colour);
}
