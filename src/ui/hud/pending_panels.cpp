// Provisional: drawn by later work; consumes nothing.
#include <string>

#include "ui/cards/card_face.h"
#include "ui/cards/card_hand.h"
#include "ui/cards/card_view_panels.h"
#include "ui/hud/chieftain_screens.h"
#include "ui/hud/played_cards.h"
#include "ui/hud/prestige_tree.h"
#include "ui/hud/trial_screens.h"
#include "ui/missions/mission_screens.h"


bool draw_card_face(int32_t, const Card&, int32_t, int64_t, const float*, float, float, int32_t, bool) {
    return false;
}
bool draw_card_draw_panel(int32_t, Vec3, bool, int32_t) { return false; }
bool draw_sacrifice_panel(int32_t, Vec2) { return false; }
bool draw_hovered_unit_card(int32_t) { return false; }
bool draw_card_peek_panel(int32_t) { return false; }
bool draw_played_card_flights(int32_t) { return false; }
void draw_hovered_unit_tooltip() {}
void build_unit_tooltip(const Unit&, RichTextBlock&) {}
void draw_chieftain_face(uint32_t, bool, Vec3, float, Colour, bool) {}
void show_chieftain_slot_tooltip(Vec3) {}
void draw_chieftain_portrait() {}

bool draw_prestige_tree(int32_t) { return false; }
void return_to_previous_view(void*) {}
bool draw_trials_screen(int32_t) { return false; }
bool draw_trial_in_progress_dialog(int32_t) { return false; }
bool draw_trial_completed_dialog(int32_t) { return false; }
bool draw_trial_panel(int32_t) { return false; }

bool draw_mission_picker(int32_t) { return false; }
bool draw_mission_power_orb() { return false; }
bool draw_rewards_screen(int32_t) { return false; }
bool draw_card_preview_overlay(int32_t) { return false; }
bool draw_mission_level_panel() { return false; }
void return_to_battlefront(void*) {}
bool draw_card_hand_screen(int32_t) { return false; }

