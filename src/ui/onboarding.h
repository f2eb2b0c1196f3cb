// Onboarding messages: parchments that explain the game, one queue per
// context (0 the battle views, 1 the cards view, 2 an open card offer, 3 the
// prestige view); the front message of the current context's queue is shown
// and ages with the battle tick. Provisional: the record holds what the tick
// needs; nothing queues or draws messages yet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OnboardingMessage {
    std::string text;
    float x = 0, y = 0;  // virtual position
    double elapsed = 0;   // seconds shown
    double lifetime = 0;  // seconds until it is erased
    bool opening_sound_played = false;
    bool closing_sound_played = false;
    int32_t tip = 0;  // 1 a contextual tip
};

// 2 while a card offer is open, else 1 in the cards view, 3 in the prestige
// view and 0 in any other view.
int32_t current_onboarding_context();
// Queues a message for the current context; nothing in fast simulation.
// Provisional: only the text, position and lifetime are kept.
void queue_onboarding_message(const std::string& text, float x, float y, double lifetime);
// Removes message `index` of `queue`, moving the later ones forward.
void erase_onboarding_message(std::vector<OnboardingMessage>& queue, size_t index);
// The tick's step: the front message of the current context ages by dt, with
// the parchment sound as it opens and as it starts to close, and goes at the
// end of its lifetime. Messages of other contexts wait.
void advance_onboarding_message(double dt);
