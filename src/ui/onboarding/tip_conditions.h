// The tips' triggers, dismiss conditions and progress text: they read the game
// state, so they live here, above the tip table, which reaches them through
// tip_hooks.
#pragma once
#include <string>

bool card_offer_open();
bool fireball_tip();  // a battle past 5 s, or a fireball already counted
bool three_fireballs_shot();
bool lost_once();
bool next_draw_affordable();
bool portal_bought();
bool lost_five();
bool prestige_tip();
bool trials_unlocked();
bool camp_unit_selected();
bool buy_portal_tip();
bool warband_power_tip();
// Holds when an offered totem's kind is then held more than once, counting
// the warband's totems first and the offered ones in offer order.
bool duplicate_totem_offered();
// "n/3" fireballs shot, then "well done".
std::string fireball_progress_text();
