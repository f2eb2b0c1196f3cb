// The screens of a mission session: the card picker, the power orb, the
// rewards after a won mission with its card preview, and the level panel.
// Each takes a UiEvent and returns true when it consumed it.
#pragma once
#include <cstdint>
#include <string_view>

#include "render/draw_types.h"
#include "ui/widgets/widgets.h"

bool draw_mission_picker(int32_t event);
bool draw_mission_power_orb();
bool draw_rewards_screen(int32_t event);
bool draw_card_preview_overlay(int32_t event);
bool draw_mission_level_panel();

// A rewards-screen button: a text button with a tooltip shown beside it
// while it is enabled and hovered.
bool draw_reward_button(int32_t event, Vec3 centre, Vec2 size, std::string_view label, std::string_view tooltip,
                        bool enabled, ButtonCallback callback);

// Button callbacks of the rewards screen. The first three mark a reward as
// taken (the enshrining one opens the card preview); the last two leave the
// mission for the slot's normal game, with or without what was taken.
void take_gold_reward(void* user);
void take_blight_reward(void* user);
void open_enshrining_preview(void* user);
void return_to_battlefront(void* user);
void skip_mission_reward(void* user);

// Bits of the taken rewards (game_state.ui.mission_reward_choice).
inline constexpr int32_t mission_reward_gold = 1;
inline constexpr int32_t mission_reward_blight = 2;
inline constexpr int32_t mission_reward_enshrining = 4;

// Whether this mission offers to enshrine a card: decided by the session's
// card seed alone (read, never advanced), so every visit shows the same.
bool enshrining_offered();
