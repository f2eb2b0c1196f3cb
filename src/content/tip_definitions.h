// The sixteen contextual tips: when each is shown, where, and what it says.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum TipContext : int32_t {
    tip_context_vendor_list = 0,
    tip_context_cards_view = 1,
    tip_context_card_offer = 2,
    tip_context_prestige_view = 3,
    tip_context_never = 4,
};

struct TipPointer {
    float x = 0, y = 0;
    float angle = 0;  // radians
};

using TipPredicate = bool (*)();
using TipTextCallback = std::string (*)();

struct TipDefinition {
    std::string key;
    TipContext context = tip_context_never;
    float box_position[2] = {250.0f, -158.0f};
    std::vector<TipPointer> pointers;
    TipPredicate trigger = nullptr;
    TipPredicate dismiss_condition = nullptr;
    std::map<std::string, TipTextCallback> placeholders;
};

inline constexpr int tip_definition_count = 16;

// The tips' triggers, dismiss conditions and progress text read the game
// state, which sits above the tables: the tips module owns them
// (ui/onboarding/tip_conditions) and hands them over in this record, whose one
// definition, constant-initialised with them, is there.
struct TipHooks {
    TipPredicate fireball_tip;             // a battle past 5 s, or a fireball already counted
    TipPredicate three_fireballs_shot;
    TipPredicate lost_once;
    TipPredicate next_draw_affordable;
    TipPredicate portal_bought;
    TipPredicate lost_five;
    TipPredicate prestige_tip;
    TipPredicate trials_unlocked;
    TipPredicate camp_unit_selected;
    TipPredicate buy_portal_tip;
    TipPredicate card_offer_open;
    TipPredicate warband_power_tip;
    TipPredicate duplicate_totem_offered;  // an offered totem would be held twice
    TipTextCallback fireball_progress_text;
};
extern TipHooks tip_hooks;

// Rebuilds game_content.tip_definitions.
void build_tip_definitions();
