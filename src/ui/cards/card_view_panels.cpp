/*
 * Draws the panels around the cards and answers their clicks: the draw and reroll button with its
 * odds tooltip, the sacrifice box, the card of a hovered camp unit, and the offer with its peek
 * button. Each panel function runs once per UI event, and a true result means the event was
 * consumed. The buttons drawn here take the press and act on the release. Hit tests and frame
 * swaps work on the one shared current sprite, so a panel must be selected before it is tested,
 * and selected again after anything else has drawn. Positions come from timers in the UI state,
 * which this code only reads.
 */
#include "ui/cards/card_view_panels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_clock.h"
#include "battle/camp/base_camp.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "progression/card_draws.h"
#include "progression/card_price.h"
#include "progression/save_slots.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/camp/camp_input.h"
#include "ui/cards/card_face.h"
#include "ui/hud/chieftain_screens.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

const Mat4 identity = mat4_identity();

bool overlay_top_is(OverlayId id) {
    const auto& stack = game_state.ui.overlay_stack;
    return !stack.empty() && stack.back() == id;
}

double attribute(int32_t kind) { return game_state.player_attributes[size_t(kind)].value; }

// The current sprite becomes a nine-slice of `name` centred at `centre`.
void select_panel(const char* name, float border, Vec3 centre, Vec2 size, Colour colour) {
    reset_current_sprite();
    set_sprite_frame_scaled(ui_sprite(name), border);
    current_sprite.size = size;
    current_sprite.position = centre;
    current_sprite.colour = colour;
}

// Swaps the frame of the current sprite, keeping where and how it is drawn.
void swap_frame(const char* name) {
    // Only the texture area changes, so the size, position and colour set by the earlier select
    // stay. An animation without frames leaves the sprite as it was.
    const SpriteAnimation& animation = ui_sprite(name);
    if (!animation.frames.empty()) current_sprite.uv = animation.frames[0].uv;
}

// The current sprite becomes the first frame of `name` at half size, centred.
void select_half(const SpriteAnimation& animation, Vec3 centre, Colour colour) {
    reset_current_sprite();
    set_sprite_frame(animation, 0, true);
    current_sprite.position = centre;
    current_sprite.colour = colour;
    scale_sprite_about_centre(0.5f, 0.5f);
}

// The Rarity a card shows, 0 for a kind that has none.
int32_t card_shown_rarity(const Card& card) { return card.kind == UnitOrTotem::unit || card.kind == UnitOrTotem::totem ? card_rarity(card) : 0; }

// A totem card is never a chieftain, and a definition that cannot be found counts as none.
bool is_chieftain_card(const Card& card) {
    const UnitDefinition* definition = find_unit_definition(card.definition);
    return card.kind == UnitOrTotem::unit && definition && definition->kind == unit_kind_chieftain;
}

// The picture of a card's unit or totem, "wip" when it has none.
const SpriteAnimation& card_picture(const Card& card) {
    // The key stays empty for a totem that is out of range or still in progress. An empty key and
    // one without an animation both end as "wip", so the lookup below gets a name that was checked
    // or the fallback.
    std::string key;
    if (card.kind == UnitOrTotem::totem) {
        const auto& totems = game_content.totem_definitions;
        if (card.variant >= 0 && size_t(card.variant) < totems.size() && !totems[size_t(card.variant)].work_in_progress)
            key = totems[size_t(card.variant)].key;
    } else {
        key = card_art_name(int32_t(card.definition));
    }
    const auto& library = game_content.sprite_atlas.sprite_animations;
    if (key.empty() || library.find(key) == library.end()) key = "wip";
    return ui_sprite(key.c_str());
}

double smoothstep(double t) { return t * t * (3 - 2 * t); }

// How far the offer is folded away: 0 shown, 1 below the view.
double offer_fold(float P) {
    // P must stay within 0 to 0.2, because the curve is not clamped: P = 0.4 would give -7. Both
    // halves meet at 0.5 when P is 0.1. P = 0 gives exactly 0, which draw_card_peek_panel compares
    // against to let the cards take clicks.
    const double p = double(P) / 0.2;
    return p < 0.5 ? 8 * std::pow(p, 4) : 1 - std::pow(2 - 2 * p, 4) / 2;
}

}  // namespace

float hover_slide_x(float H, float shown) {
    // The card starts 200 units to the right and settles at `shown` after 0.15: H = 0 gives shown
    // + 200, H = 0.075 gives shown + 100, and anything from 0.15 on gives shown.
    const double t = std::clamp(1.0 - double(H) / 0.15, 0.0, 1.0);
    return float(shown + 200 * smoothstep(t));
}

// next_reroll selects the button: 0 is an ordinary draw, 1 or more is the number the next reroll
// will have. `enabled` governs only the clicks and the hover frame; the dimming depends on the
// gold alone.
bool draw_card_draw_panel(int32_t event, Vec3 position, bool enabled, int32_t next_reroll) {
    GameState& g = game_state;
    const bool reroll = next_reroll >= 1;
    double price = card_draw_price(next_card_draw_number());
    // A reroll costs a share of the next draw's price. The share is floored at zero so that a
    // negative attribute cannot make the price negative. A share of 0.25 on a price of 90 gives
    // 22.5, rounded to 23.
    if (reroll) price = std::round(std::max(0.0, attribute(attribute_card_reroll_cost)) * price);
    const bool affordable = price <= g.gold;
    const float l = affordable ? 1.0f : 0.5f;
    const float x = position.x, y = position.y, z = position.z;

    select_panel("game-menu-item-normal", 0.5f, position, card_draw_panel_size, {1, 1, 1, 1});
    const bool over = mouse_over_sprite(0, 0, identity);
    if (enabled && affordable && over) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            // A reroll repeats the terms of the offer on screen, so a free, chieftain or minimum
            // rarity offer keeps them. An ordinary draw leaves those terms at their defaults and
            // passes a reroll number below 1.
            if (reroll)
                draw_cards({.offer_free = g.offer_is_free,
                            .min_rarity = g.offer_min_rarity,
                            .chieftain = g.offer_is_chieftain,
                            .rerolls = next_reroll});
            else
                draw_cards({.rerolls = next_reroll});
            return true;
        }
        swap_frame(left_button_down ? "game-menu-item-active" : "game-menu-item-hover");
    }
    draw_sprite();

    // The odds also show when the draw is too expensive, since neither `enabled` nor the price is
    // asked here. The tooltip comes after the panel's draw_sprite because it may replace the
    // current sprite.
    const bool odds = reroll ? !g.offer_is_chieftain && overlay_top_is(OVERLAY_CARD_OFFER) : g.ui.overlay_stack.empty();
    if (odds && over) draw_card_odds_tooltip(position, reroll ? g.offer_min_rarity : 0);

    reset_current_sprite();
    set_sprite_frame(ui_sprite("dice"), 0, false);
    current_sprite.position = {x + 9, y - 35, z};
    current_sprite.colour = {1, 1, 1, l};
    draw_sprite_top_left();
    select_half(ui_sprite("icon-gold"), {x - 34, y + 4, z}, {1, 1, 1, l});
    draw_sprite();

    const std::string text = format_number_short(price, 2);
    // The dark copy goes first, one unit right and down, so that the gold number lies over it as
    // its shadow.
    draw_plain_text({x - 24, y, z}, 12, {16 / 255.0f, 0, 0, 0.66f}, text, {.slot = font_slot_bold});
    draw_plain_text({x - 25, y + 1, z}, 12, {226 / 255.0f, 197 / 255.0f, 46 / 255.0f, l}, text,
                    {.slot = font_slot_bold});
    draw_plain_text({x - 40, y + 15, z}, 14, {1, 1, 1, 0.9f * l}, translate(reroll ? "reroll" : "draw"),
                    {.slot = font_slot_bold});
    if (!reroll) draw_key_hint(ACTION_DRAW_CARD, {x - 40, y - 26, z}, l, false);
    return false;
}

// `count` is the highest rarity listed, not how many: 2 lists three names and -1 lists none. Each
// name brings its own leading space, so the text can follow a colon directly.
std::string rarity_list_text(int32_t count) {
    std::string text;
    for (int32_t i = 0; i <= count; ++i) {
        if (i > 0) text += ",";
        text += " " + color_markup(translate(rarity_name(i)), rarity_color(i));
    }
    return text;
}

// `chance` is a fraction of 1: 0.25 is shown as 25%.
std::string card_chance_text(int32_t rarity, double chance) {
    return color_markup(translate(rarity_name(rarity)) + " " + translate("card-chance") + ": " +
                            format_number_short(chance * 100, 2) + "%",
                        rarity_color(rarity));
}

void draw_card_odds_tooltip(Vec3 position, int32_t min_rarity) {
    RichTextBlock block;
    auto line = [&](std::string text, float spacing) {
        block.paragraphs.push_back(TextRun{std::move(text), {1, 1, 1, 1}, 10, font_slot_regular, spacing});
    };
    // Clamped before the cast, so a huge attribute still fits the integer. The fraction is
    // dropped: 2.9 unlocks up to rarity 2.
    auto count = [](int32_t kind) { return int32_t(std::trunc(std::clamp(attribute(kind), -1.0, 1e6))); };
    line(translate("draw-cards-title"), 10);
    line(translate("unit-rarities-unlocked") + ":" + rarity_list_text(count(attribute_unit_cards)), 0);
    line(translate("totem-rarities-unlocked") + ":" + rarity_list_text(count(attribute_totem_cards)), 0);
    line(translate("enchantment-rarities-unlocked") + ":" + rarity_list_text(count(attribute_enchantment_rarities)), 10);
    RarityPools pools;
    build_card_rarity_pools(pools, min_rarity, {});
    std::array<double, rarity_count> weights{};
    apply_card_rarity_weights(pools, min_rarity, game_state.draws_since_legendary, weights);
    for (int32_t r = 0; r < 5; ++r) line(card_chance_text(r, weights[size_t(r)]), 0);
    draw_tooltip_box(block, {position.x, position.y + 30, position.z - 0.01f}, tooltip_above, false);
}

bool draw_sacrifice_panel(int32_t event, Vec2 position) {
    GameState& g = game_state;
    const float x = position.x, y = position.y, z = 12;
    const bool no_overlay = g.ui.overlay_stack.empty();

    set_sprite_nine_slice(ui_sprite("ui-tooltip"), {x, y, z}, {190, 235});
    // Worked out first but returned only at the end, so the slots and the button get the press
    // before the box swallows it.
    const bool pressed_box = event == ui_left_down && no_overlay && mouse_in_rect({x, y}, {190, 235});

    // An id of 0 marks an empty slot. The array is gathered anew from the warband on each call, so
    // the cards' sacrifice_slot is the only lasting record.
    std::array<int64_t, 3> slots{0, 0, 0};
    for (const auto& [id, card] : g.warband)
        if (card.sacrifice_slot >= 0 && card.sacrifice_slot <= 2) slots[size_t(card.sacrifice_slot)] = id;

    const Card* shown = nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        const Vec3 centre{x + 95 + 51.0f * float(i - 1), y + 190, z};
        const auto found = g.warband.find(slots[size_t(i)]);
        const Card* card = slots[size_t(i)] != 0 && found != g.warband.end() ? &found->second : nullptr;
        Colour tint{1, 1, 1, 1};
        if (card) {
            tint = rarity_color(card_shown_rarity(*card));
            if (is_chieftain_card(*card)) {
                // The face comes from the current chieftain's seed, not from the card.
                draw_chieftain_face(uint32_t(g.chieftain.seed), centre, {.scale = 0.5f, .centred = true});
            } else {
                select_half(card_picture(*card), centre, {1, 1, 1, 1});
                draw_sprite();
            }
        }
        // Selected after the picture, so the frame is what the mouse test, the frame swap and the
        // final draw act on, and it is drawn over the picture.
        select_half(ui_sprite("upgrade-frame-normal"), centre, tint);
        const bool over = mouse_over_sprite(8, 8, identity);
        if (over && no_overlay && card) {
            if (event == ui_left_down) {
                play_click_sound();
                return true;
            }
            if (event == ui_left_up) {
                // The key is known to exist, since `card` was found under it, so the index
                // operator adds no entry. The slot is cleared before the save, which therefore
                // records the card as out of the box. Returning at once matters because `slots`
                // still lists the card.
                Card& lifted = g.warband[slots[size_t(i)]];
                lifted.sacrifice_slot = -1;
                spawn_camp_unit(lifted);
                save_current_game();
                return true;
            }
            swap_frame(left_button_down ? "upgrade-frame-active" : "upgrade-frame-hover");
        }
        draw_sprite();
        // Only remembered here and drawn after the loop, so the remaining slots are not drawn
        // after the enlarged card.
        if (over && no_overlay && card) shown = card;
    }
    if (shown) {
        const float corner[3] = {x - 195, y - 30, 12};
        draw_card_face(event, *shown, no_offer_index, no_pick_index, corner, 1.8f, 1, context_card_view, false);
    }

    RichTextBlock text;
    text.max_width = 150;
    text.paragraphs.push_back(
        TextRun{translate_with_argument("sacrifice-description", "3"), {1, 1, 1, 1}, 12, font_slot_regular});
    // The height must be measured first, because the next line subtracts it to place the block.
    measure_rich_text(text);
    draw_rich_text(text, {x + 20, y + 155 - text.height, z});

    const bool full = count_filled_warband_slots() > 2;
    // The button receives a pointer to the local `slots`, which is valid only until this function
    // returns.
    const bool clicked = draw_button(event, {x + 95, y + 40, z}, {66, 40}, translate("sacrifice"), sacrifice_cards,
                                     slots.data(), {.alpha = full ? 1.0f : 0.5f, .enabled = no_overlay && full});
    return clicked || pressed_box;
}

// `user` must point to three card ids; null does nothing. Ids that are 0 or no longer in the
// warband are skipped.
void sacrifice_cards(void* user) {
    if (!user) return;
    GameState& g = game_state;
    const int64_t* ids = static_cast<const int64_t*>(user);
    const std::array<int64_t, 3> slots{ids[0], ids[1], ids[2]};
    // The lowest rarity among the cards becomes the minimum of the new offer: 1, 2 and 3 give 1.
    // It has to be found before the loop below erases the cards. With no card found it stays 5.
    int32_t least = 5;
    for (int64_t id : slots)
        if (auto it = g.warband.find(id); id != 0 && it != g.warband.end())
            least = std::min(least, card_shown_rarity(it->second));
    bool chieftain = false;
    for (int64_t id : slots) {
        auto it = g.warband.find(id);
        if (id == 0 || it == g.warband.end()) continue;
        // Asked before the erase, which ends the card's life and invalidates the iterator.
        if (is_chieftain_card(it->second)) {
            g.chieftain.enchantments_active = true;
            chieftain = true;
        }
        g.warband.erase(it);
    }
    // Done once after the loop and before the draw, so draw_cards runs with the updated
    // attributes. The save comes last, to include the removed cards and the result of the draw.
    if (chieftain) recompute_all_attributes();
    draw_cards({.free_draw = true, .offer_free = true, .min_rarity = least});
    const double half = virtual_half_width;
    play_sound(sound_id_of("sacrifice_sound", 0), sound_group_camp, 1.0,
               std::clamp((430 - half) / (2 * half), -1.0, 1.0));
    save_current_game();
}

bool draw_hovered_unit_card(int32_t event) {
    const GameState& g = game_state;
    const float H = g.ui.hover_card_timer;
    // Written as !(H > 0) so that a NaN timer is refused too. The lookups then go from the hovered
    // unit to the card it came from, and a unit or card that is gone draws nothing.
    if (!(H > 0) || g.ui.hover_card_shown || g.ui.hover_unit_id == 0) return false;
    const auto unit = g.camp_units.find(g.ui.hover_unit_id);
    if (unit == g.camp_units.end()) return false;
    const auto card = g.warband.find(unit->second.source_card_id);
    if (card == g.warband.end()) return false;
    const CardRect rect = hovered_unit_card_rect(H);
    const float corner[3] = {rect.corner.x, rect.corner.y, 12};
    return draw_card_face(event, card->second, no_offer_index, no_pick_index, corner, 1.8f, 1, context_card_view, true);
}

// With a frame 130 wide the card is 234 wide: a half width of 480 rests it at 238, while 640 would
// allow 398 and so gives 270.
CardRect hovered_unit_card_rect(float H) {
    const SpriteAnimation& frame = ui_sprite("card-unit-common");
    const Vec2 size{1.8f * float(frame.width), 1.8f * float(frame.height)};
    // At x = 270 a card 1.8 x 130 wide ran past the view's right edge: it
    // rests 8 units inside it instead, never further right than 270.
    const float shown = std::min(270.0f, float(virtual_half_width) - 8 - size.x);
    return {{hover_slide_x(H, shown), -100}, size};
}

Vec3 offer_card_position(int32_t i, int32_t n, float T, float P, float* alpha) {
    const SpriteAnimation& frame = ui_sprite("card-unit-common");
    const double w = frame.width, h = frame.height;
    const double half_w = virtual_half_width, half_h = virtual_half_height;
    double g = w + 194;
    // From four cards on, the spacing shrinks until the row leaves 24 units free at each side. For
    // n = 4, w = 130 and a half width of 480 it drops from 324 to 226, and the first card starts
    // at -456. The n >= 4 test also keeps n - 1 from being zero.
    if (n >= 4) g = std::min(g, (2 * half_w - 48 - 1.8 * w) / double(n - 1));
    const double x0 = double(1 - n) * g / 2 - 1.8 * w / 2;
    const double e = offer_fold(P);
    // A centres a card of scale 1.8 on y = 60. Fully folded, its top edge stands 34 units above
    // the view's bottom, so a strip stays visible.
    const double A = 60 - 0.9 * h;
    double y = A + (-half_h - 1.8 * h + 34 - A) * e;
    // T counts down, and each card starts 0.04 after the one before and travels for 0.3. With
    // three cards, the first moves while T goes from 0.42 to 0.12, the last from 0.34 to 0.04. At
    // T = 0 all have arrived.
    const double k = std::clamp((0.04 * n + 0.3 - double(T) - 0.04 * i) / 0.3, 0.0, 1.0);
    const double K = 1 - std::pow(1 - k, 4);
    if (K < 1) {
        // The deal starts with the card's top edge 10 units below the view and ends at the y found
        // above, folded or not.
        const double y0 = -half_h - 1.8 * h - 10;
        y = y0 + (y - y0) * K;
    }
    // Full opacity is reached early, once K passes about 0.71.
    if (alpha) *alpha = float(std::clamp(1.4 * K, 0.0, 1.0));
    return {float(x0 + i * g), float(y), 9.5f};
}

bool draw_card_peek_panel(int32_t event) {
    GameState& g = game_state;
    const int32_t n = int32_t(g.offered_cards.size());
    if (n == 0) return false;
    const float T = g.ui.offer_deal_timer, P = g.ui.offer_peek_timer;
    // The cards take no click while the overlay is folded or moving.
    const int32_t context = offer_fold(P) == 0 ? context_card_offer : context_card_view;
    for (int32_t i = 0; i < n; ++i) {
        float alpha = 1;
        const Vec3 at = offer_card_position(i, n, T, P, &alpha);
        const float corner[3] = {at.x, at.y, at.z};
        if (draw_card_face(event, g.offered_cards[size_t(i)], i, no_pick_index, corner, 1.8f, alpha, context, false))
            return true;
    }

    const Vec3 centre{0, -134, 9.5f};
    select_panel("game-menu-item-normal", 0.1f, centre, {54, 54}, {1, 1, 1, 1});
    if (overlay_top_is(OVERLAY_CARD_OFFER) && mouse_over_sprite(0, 0, identity)) {
        RichTextBlock tip;
        tip.paragraphs.push_back(TextRun{translate("peek-tooltip"), {1, 1, 1, 1}, 10, font_slot_regular});
        draw_tooltip_box(tip, {0, -106, 9.5f}, tooltip_above, false);
        // The tooltip may have replaced the current sprite, so the button is selected again before
        // its frame is swapped and drawn.
        select_panel("game-menu-item-normal", 0.1f, centre, {54, 54}, {1, 1, 1, 1});
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            // Only the flag flips here; the cards move as offer_peek_timer changes.
            g.ui.card_offer_peek = !g.ui.card_offer_peek;
            return true;
        }
        swap_frame(left_button_down ? "game-menu-item-active" : "game-menu-item-hover");
    }
    draw_sprite();
    Colour icon{1, 1, 1, 1};
    if (g.ui.card_offer_peek) {
        // Swings between 1.5 and 2.5, about once per 0.8 of battle_seconds, so the icon glows
        // while the offer is folded away.
        const float pulse = float(1.5 + (std::sin(7.85 * battle_seconds) * 0.5 + 0.5));
        icon = {pulse, pulse, pulse, 1};
    }
    select_half(ui_sprite("icon-peek"), centre, icon);
    draw_sprite();

    // With a limit of 2 the button shows after 0 or 1 rerolls and is gone after the second.
    // Passing offer_rerolls + 1 makes the panel act as a reroll from the first one on.
    if (attribute(attribute_card_reroll_count) > double(g.offer_rerolls))
        draw_card_draw_panel(event, {160, -180, 9.5f}, overlay_top_is(OVERLAY_CARD_OFFER), g.offer_rerolls + 1);
    return false;
}
