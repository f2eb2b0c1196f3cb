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
    int32_t context = tip_context_never;
    float box_position[2] = {250.0f, -158.0f};
    std::vector<TipPointer> pointers;
    TipPredicate trigger = nullptr;
    TipPredicate dismiss_condition = nullptr;
    std::map<std::string, TipTextCallback> placeholders;
};

inline constexpr int tip_definition_count = 16;

// Rebuilds game_content.tip_definitions.
void build_tip_definitions();
