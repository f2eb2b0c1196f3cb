/*
 * Keeps one message queue per context and ages only the front of the current one. Queueing and
 * advancing both ask current_onboarding_context at the time of the call, so a message stays in the
 * queue of the view it was queued in and pauses while another is current.
 */
#include "ui/onboarding.h"

#include <algorithm>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/game_state.h"
#include "platform/frame_driver.h"

int32_t current_onboarding_context() {
    const std::vector<OverlayId>& stack = game_state.ui.overlay_stack;
    // An offer anywhere in the stack outranks the view: hud_view 0 with an offer open gives 2, not
    // 1.
    if (std::find(stack.begin(), stack.end(), OVERLAY_CARD_OFFER) != stack.end()) return 2;
    if (game_state.ui.hud_view == 0) return 1;
    if (game_state.ui.hud_view == 6) return 3;
    return 0;
}

void queue_onboarding_message(const std::string& text, float x, float y, double lifetime) {
    if (updates_per_frame > 0) return;
    OnboardingMessage message;
    message.text = text;
    message.x = x;
    message.y = y;
    message.lifetime = lifetime;
    game_state.ui.onboarding_queues[current_onboarding_context()].push_back(message);
}

void erase_onboarding_message(std::vector<OnboardingMessage>& queue, size_t index) {
    if (index < queue.size()) queue.erase(queue.begin() + std::ptrdiff_t(index));
}

void advance_onboarding_message(double dt) {
    std::vector<OnboardingMessage>& queue = game_state.ui.onboarding_queues[current_onboarding_context()];
    if (queue.empty()) return;
    OnboardingMessage& message = queue.front();
    const int32_t parchment = sound_id_of("parchment_sound", 0);
    if (message.elapsed == 0 && !message.opening_sound_played) {
        play_sound(parchment, sound_group_interface, 1.0, 0.0);
        message.opening_sound_played = true;
    }
    message.elapsed += dt;
    // With a lifetime of 5 s the closing sound plays from 4.7 s, once.
    if (message.elapsed >= message.lifetime - 0.3 && !message.closing_sound_played) {
        play_sound(parchment, sound_group_interface, 1.0, 0.0);
        message.closing_sound_played = true;
    }
    // Erasing comes last because message refers to the queue's front element.
    if (message.elapsed >= message.lifetime) erase_onboarding_message(queue, 0);
}
