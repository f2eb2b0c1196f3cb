#include "ui/onboarding/onboarding.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "content/tip_definitions.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/localisation.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/hud/chrome.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

constexpr float parchment_scale = 1.5f;
// The rollers' lower-left corners from the parchment's once it is unrolled;
// while it unrolls they travel out to there from its middle.
constexpr Vec2 left_roller_offset{-11, -2}, right_roller_offset{364, -2};

std::vector<OnboardingMessage>& current_queue() {
    return game_state.ui.onboarding_queues[current_onboarding_context()];
}

// The first frame of an animation, corner-anchored at `corner`, scaled.
void draw_corner_sprite(const SpriteAnimation& animation, size_t frame, Vec3 corner, float scale, Colour colour) {
    reset_current_sprite();
    set_sprite_frame(animation, frame, false);
    scale_sprite(scale, scale);
    current_sprite.position = corner;
    current_sprite.colour = colour;
    draw_sprite_top_left();
}

bool still_holds(const OnboardingMessage& m) { return !m.trigger || m.trigger(); }

// Free to unroll: its trigger holds, and has held for the settle time when it
// was withdrawn before.
bool may_unroll(const OnboardingMessage& m) {
    return still_holds(m) && (!m.withdrawn || m.unsettled_seconds >= onboarding_trigger_settle_seconds);
}

// One that has begun to show keeps the parchment until it is rolled up (only
// the shown message ages, so there is at most one); otherwise the first that
// may unroll.
OnboardingMessage* shown_message(std::vector<OnboardingMessage>& queue) {
    for (OnboardingMessage& m : queue)
        if (m.elapsed > 0) return &m;
    for (OnboardingMessage& m : queue)
        if (may_unroll(m)) return &m;
    return nullptr;
}

// Rolls up from where it is over 0.3 s; a message already rolling up keeps its time.
void start_roll_up(OnboardingMessage& m) {
    m.lifetime = std::min(m.lifetime, m.elapsed + 0.3);
    m.elapsed = std::max(m.elapsed, m.lifetime - 0.3);
}

// Unrolled and standing: neither rolling up nor rolled up to wait.
bool standing(const OnboardingMessage& m) {
    return m.elapsed > 0 && m.withdrawn_lifetime == 0 && m.lifetime - m.elapsed > 0.3;
}

// Rolled up to wait unseen with `lifetime`; it unrolls afresh, with its
// sound, once its trigger has held again for the settle time.
void withdraw(OnboardingMessage& m, double lifetime) {
    m.lifetime = lifetime;
    m.withdrawn_lifetime = 0;
    m.withdrawn = true;
    m.unsettled_seconds = 0;
    m.elapsed = 0;
    m.opening_sound_played = m.closing_sound_played = false;
}

// A tip's trigger is timed whichever view is current: the time it has gone
// against how the tip stands (failing while it stands, holding while it waits
// withdrawn) counts on while the player is elsewhere, so the tip is as fresh
// as its trigger when its view comes back.
void time_trigger(OnboardingMessage& m, double dt) {
    if (m.withdrawn) m.unsettled_seconds = still_holds(m) ? m.unsettled_seconds + dt : 0;
    else if (standing(m)) m.unsettled_seconds = still_holds(m) ? 0 : m.unsettled_seconds + dt;
}

}  // namespace

OnboardingMessage* shown_onboarding_message() { return shown_message(current_queue()); }

std::string onboarding_key_text(const OnboardingMessage& m) {
    if (m.placeholders.empty()) return translate(m.text_key);
    std::map<std::string, std::string> values;
    for (const auto& [name, callback] : m.placeholders) values[name] = callback ? callback() : std::string();
    return format_named(translate(m.text_key), values);
}

Vec2 onboarding_parchment_corner(const OnboardingMessage& m) {
    const SpriteAnimation& parchment = ui_sprite("parchment");
    const float pw = float(parchment.width) * parchment_scale, ph = float(parchment.height) * parchment_scale;
    const float hw = float(virtual_half_width), hh = float(virtual_half_height);
    // Kept 8 units inside the view, 2 at the bottom: the card offer's tip
    // needs every unit under the cards for its text. The lower bound wins
    // when it cannot fit.
    return {std::max(std::min(m.x - pw / 2, hw - 8 - pw), -hw + 8), std::max(std::min(m.y, hh - 8 - ph), -hh + 2)};
}

Rect onboarding_parchment_bounds(const OnboardingMessage& m) {
    const Vec2 corner = onboarding_parchment_corner(m);
    float x0 = corner.x, y0 = corner.y, x1 = corner.x, y1 = corner.y;
    const auto cover = [&](const char* sprite, Vec2 offset) {
        const SpriteAnimation& art = ui_sprite(sprite);
        x0 = std::min(x0, corner.x + offset.x);
        y0 = std::min(y0, corner.y + offset.y);
        x1 = std::max(x1, corner.x + offset.x + float(art.width) * parchment_scale);
        y1 = std::max(y1, corner.y + offset.y + float(art.height) * parchment_scale);
    };
    cover("parchment", {0, 0});
    cover("parchment-side-action-left", left_roller_offset);
    cover("parchment-side-action-right", right_roller_offset);
    return {x0, y0, x1 - x0, y1 - y0};
}

float onboarding_depth() {
    // Just in front of the panels of the view it speaks of (the HUD at 12, an
    // open card offer at 9.5), so that every tooltip (lifted in front of its
    // panel), window, notice and question lies over it.
    return current_onboarding_context() == tip_context_card_offer ? 9.495f : 11.995f;
}

float onboarding_parchment_depth() {
    // Over an open offer the parchment has no room below the cards: it lies
    // behind them (and the offer's buttons), still over the offer's darkened
    // backdrop at 9.9, so the cards it speaks of stay whole.
    return current_onboarding_context() == tip_context_card_offer ? 9.6f : onboarding_depth();
}

TipContext current_onboarding_context() {
    const std::vector<OverlayId>& stack = game_state.ui.overlay_stack;
    if (std::find(stack.begin(), stack.end(), OVERLAY_CARD_OFFER) != stack.end()) return tip_context_card_offer;
    if (game_state.ui.hud_view == hud_view_cards) return tip_context_cards_view;
    if (game_state.ui.hud_view == hud_view_prestige) return tip_context_prestige_view;
    return tip_context_vendor_list;
}

void queue_onboarding_message(const std::string& text, const std::string& text_key,
                              const std::map<std::string, TipTextCallback>& placeholders, double lifetime, float x,
                              float y, const std::vector<OnboardingArrow>& arrows, TipPredicate trigger,
                              TipPredicate dismiss, bool is_contextual_tip) {
    if (updates_per_frame > 0) return;
    OnboardingMessage message;
    message.text = text;
    message.text_key = text_key;
    message.placeholders = placeholders;
    message.lifetime = lifetime;
    message.x = x;
    message.y = y;
    message.arrows = arrows;
    message.trigger = trigger;
    message.dismiss = dismiss;
    message.is_contextual_tip = is_contextual_tip;
    current_queue().push_back(std::move(message));
}

void erase_onboarding_message(std::vector<OnboardingMessage>& queue, size_t index) {
    if (index < queue.size()) queue.erase(queue.begin() + std::ptrdiff_t(index));
}

void clear_onboarding_messages() {
    for (std::vector<OnboardingMessage>& queue : game_state.ui.onboarding_queues)
        std::erase_if(queue, [](const OnboardingMessage& m) { return m.is_contextual_tip; });
}

bool onboarding_hidden() {
    const SessionUiState& ui = game_state.ui;
    return current_onboarding_context() == tip_context_card_offer && (ui.card_offer_peek || ui.offer_peek_timer > 0);
}

void advance_onboarding_message(double dt) {
    const bool hidden = onboarding_hidden();
    std::vector<OnboardingMessage>& queue = current_queue();
    // Failed for the settle time already as the frame begins: that was
    // counted while the tip was off screen, so it is rolled up unseen now
    // instead of coming back unrolled only to roll up. One whose trigger
    // holds again stands as it was.
    if (!hidden)
        for (OnboardingMessage& m : queue)
            if (standing(m) && m.unsettled_seconds >= onboarding_trigger_settle_seconds && !still_holds(m))
                withdraw(m, m.lifetime);
    for (std::vector<OnboardingMessage>& any_queue : game_state.ui.onboarding_queues)
        for (OnboardingMessage& m : any_queue) time_trigger(m, dt);
    if (hidden) return;
    OnboardingMessage* shown = shown_message(queue);
    if (!shown) return;
    OnboardingMessage& message = *shown;
    if (message.withdrawn) {
        message.withdrawn = false;  // held long enough: it unrolls again
        message.unsettled_seconds = 0;
    }
    // A tip that is no longer true (the card it offered was drawn, the lost
    // streak ended) rolls up once its trigger has failed for the settle time;
    // a unit selected again, or gold back above a price, within it leaves the
    // parchment as it is. Rolled up, it waits for its trigger to hold again.
    if (standing(message) && message.unsettled_seconds >= onboarding_trigger_settle_seconds) {
        message.unsettled_seconds = 0;
        message.withdrawn_lifetime = message.lifetime;
        start_roll_up(message);
    }
    const int32_t parchment = sound_id_of("parchment_sound", 0);
    if (message.elapsed == 0 && !message.opening_sound_played) {
        play_sound(parchment, sound_group_interface, 1.0, 0.0);
        message.opening_sound_played = true;
    }
    message.elapsed += dt;
    if (message.elapsed >= message.lifetime - 0.3 && !message.closing_sound_played) {
        play_sound(parchment, sound_group_interface, 1.0, 0.0);
        message.closing_sound_played = true;
    }
    if (message.elapsed < message.lifetime) return;
    if (message.withdrawn_lifetime > 0) {
        withdraw(message, message.withdrawn_lifetime);
        return;
    }
    erase_onboarding_message(queue, size_t(shown - queue.data()));
}

float onboarding_unroll(double elapsed, double lifetime) {
    // Unrolls over the first 0.6 s and rolls up over the last 0.6 s.
    double p = std::clamp(elapsed / 0.6, 0.0, 1.0);
    if (lifetime - elapsed < 0.6) p = std::clamp((lifetime - elapsed) / 0.6, 0.0, 1.0);
    const double e = p < 0.5 ? 16 * std::pow(p, 5) : 1 - std::pow(2 - 2 * p, 5) / 2;
    return float(e);
}

void draw_onboarding_arrows(const std::vector<OnboardingArrow>& arrows, double elapsed, double lifetime) {
    const SpriteAnimation& arrow = ui_sprite("onboarding-arrow");
    double bob = 0;
    if (lifetime > 0) {
        const double g = 1 - std::min(1.0, std::max(0.0, elapsed / lifetime));
        bob = std::sin(16 * elapsed) * onboarding_arrow_bob * g * g;
    }
    const float alpha = lifetime - elapsed < 0.4 ? float(std::clamp((lifetime - elapsed) / 0.4, 0.0, 1.0)) : 1.0f;
    const float z = onboarding_depth();
    for (const OnboardingArrow& a : arrows) {
        reset_current_sprite();
        set_sprite_first_frame(arrow);
        // Bobbing along the direction the arrow points (down at angle 0).
        current_sprite.position = {float(a.x + std::cos(a.angle - M_PI / 2) * bob),
                                   float(a.y + std::sin(a.angle - M_PI / 2) * bob), z};
        current_sprite.rotation = a.angle;
        current_sprite.colour = {1, 1, 1, alpha};
        draw_sprite();
    }
}

bool draw_onboarding_parchment(int32_t event) {
    OnboardingMessage* shown = shown_onboarding_message();
    if (!shown || overlay_stack_contains(game_state.ui.overlay_stack, OVERLAY_PAUSE_MENU) || onboarding_hidden())
        return false;
    OnboardingMessage& m = *shown;
    draw_onboarding_arrows(m.arrows, m.elapsed, m.lifetime);

    const SpriteAnimation& parchment = ui_sprite("parchment");
    const float pw = float(parchment.width) * parchment_scale, ph = float(parchment.height) * parchment_scale;
    const Vec2 corner = onboarding_parchment_corner(m);
    const float x = corner.x, y = corner.y, z = onboarding_parchment_depth();

    const float e = onboarding_unroll(m.elapsed, m.lifetime);
    push_clip_rect({x + pw * (1 - e) / 2, y, pw * e, ph});
    draw_corner_sprite(parchment, 0, {x, y, z}, parchment_scale, {1, 1, 1, 1});
    reset_current_sprite();
    current_sprite.position = {x + 273, y + 62, z};
    current_sprite.size = current_sprite.logical_size = {84, 84};
    current_sprite.colour = {0.2f, 0.1f, 0.2f, 0.3f};
    draw_sprite_top_left();
    draw_vendor_portrait(vendor_high_shaman, {x + 279, y + 70, z});

    RichTextBlock block;
    block.max_width = 200;
    for (const std::string& text : {m.text, m.text_key.empty() ? std::string() : onboarding_key_text(m)}) {
        if (text.empty()) continue;
        TextRun run;
        run.text = text;
        run.colour = {0, 0, 0, 0.66f};
        run.size = 11;
        block.paragraphs.push_back(std::move(run));
    }
    // A one-line note stands with its foot at y + 149; longer ones hang down
    // from that line's top, which keeps them off the parchment's upper edge.
    draw_rich_text_from_top(block, {x + 35, y + onboarding_text_top, z});

    bool consumed = false;
    if (!m.dismiss || m.dismiss()) {
        reset_current_sprite();
        set_sprite_first_frame(ui_sprite("parchment-button"));
        current_sprite.position = {x + onboarding_button_offset.x, y + onboarding_button_offset.y, z};
        // Idle only a shade under the art's own colours: greyed any further
        // it read as a button that could not be pressed.
        current_sprite.colour = {0.88f, 0.88f, 0.88f, 1};
        const bool hovered = mouse_over_sprite(0, 0, mat4_identity());
        if (hovered) {
            // Lit to the art's own colours; any brighter and the dark label
            // would vanish into a white box.
            current_sprite.colour = {1, 1, 1, 1};
            if (event == ui_left_down) {
                play_click_sound();
                start_roll_up(m);
                m.withdrawn_lifetime = 0;  // dismissed: it goes for good, even while withdrawing
                consumed = true;
            }
        }
        draw_sprite();
        // The idle label's ink is darker, so it stands off the dimmer face as
        // clearly as the hovered label does off the lit one.
        const Colour label = hovered ? Colour{92.5f / 255, 70.5f / 255, 38.0f / 255, 1}
                                     : Colour{58.0f / 255, 42.0f / 255, 20.0f / 255, 1};
        draw_plain_text({x + 318, y + 42, z}, 14, label, translate("got-it"),
                        {.centred = true, .lowered = true, .slot = font_slot_bold});
    }
    pop_clip_rect();
    if (consumed) return true;

    const float offset = pw * 0.5f * (1 - e);
    const double t = m.elapsed;
    const SpriteAnimation& left = ui_sprite("parchment-side-action-left");
    const SpriteAnimation& right = ui_sprite("parchment-side-action-right");
    draw_corner_sprite(left, frame_index_at_time(left, t, true),
                       {x + offset + left_roller_offset.x, y + left_roller_offset.y, z}, parchment_scale, {1, 1, 1, 1});
    draw_corner_sprite(right, frame_index_at_time(right, t, true),
                       {x + right_roller_offset.x - offset, y + right_roller_offset.y, z}, parchment_scale,
                       {1, 1, 1, 1});
    return false;
}
