// The screens of a mission session.
#pragma once
#include <cstdint>

bool draw_mission_picker(int32_t event);
bool draw_mission_power_orb();
bool draw_rewards_screen(int32_t event);
bool draw_card_preview_overlay(int32_t event);
bool draw_mission_level_panel();
// Button callback: leaves the mission for the main game.
void return_to_battlefront(void* user);
