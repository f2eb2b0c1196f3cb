#include "content/tip_definitions.h"

#include <cmath>

#include "content/game_content.h"
#include "content/totem_definitions.h"
#include "platform/localisation.h"
#include "progression/card_price.h"
#include "state/game_state.h"

namespace {

constexpr float degrees(float d) { return d * 3.14159265358979f / 180.0f; }

bool card_offer_open() {
    for (OverlayId id : game_state.ui.overlay_stack)
        if (id == OVERLAY_CARD_OFFER) return true;
    return false;
}

double player_attribute(AttributeKind kind) { return game_state.player_attributes[kind].value; }

bool fireball_tip() { return game_state.battle_time > 5.0 || game_state.fireball_tip_count > 0; }
bool three_fireballs_shot() { return game_state.fireball_tip_count >= 3; }
bool lost_once() { return game_state.losses_in_row >= 1; }
bool next_draw_affordable() { return card_draw_price(next_card_draw_number()) <= game_state.gold; }
bool portal_bought() { return player_attribute(attribute_portal) > 0; }
bool lost_five() { return game_state.losses_in_row >= 5; }
bool prestige_tip() { return game_state.losses_in_row >= 6 && game_state.max_level > 20; }
bool always() { return true; }
bool trials_unlocked() { return game_state.upgrade_levels[75] != 0; }
bool camp_unit_selected() {
    for (const auto& [id, unit] : game_state.camp_units)
        if (unit.selected) return true;
    return false;
}
bool buy_portal_tip() {
    return game_state.losses_in_row >= 3 && game_state.max_level > 3 && game_state.ui.hud_view == 1 &&
           player_attribute(attribute_portal) == 0;
}
bool warband_power_tip() { return game_state.warband_power_tip_flag; }

// Holds when an offered totem's kind is then held more than once, counting
// the warband's totems first and the offered ones in offer order.
bool duplicate_totem_offered() {
    if (!card_offer_open()) return false;
    int count[totem_definition_count] = {};
    for (const auto& [id, card] : game_state.warband)
        if (card.kind == 1 && card.variant >= 0 && card.variant < totem_definition_count)
            ++count[card.variant];
    for (const Card& card : game_state.offered_cards) {
        if (card.kind != 1 || card.variant < 0 || card.variant >= totem_definition_count) continue;
        if (++count[card.variant] > 1) return true;
    }
    return false;
}

std::string fireball_progress_text() {
    if (game_state.fireball_tip_count < 3)
        return translate_with_argument("tip-fireball-progress", std::to_string(game_state.fireball_tip_count) + "/3");
    return translate("well-done");
}

std::string portal_row_name() { return translate(game_content.upgrade_definitions[0].key); }

struct TipRow {
    const char* key;
    int32_t context;
    float box_x, box_y;
    std::vector<TipPointer> pointers;  // angles in degrees here
    TipPredicate trigger;
    TipPredicate dismiss;
    const char* placeholder;
    TipTextCallback placeholder_text;
};

}  // namespace

void build_tip_definitions() {
    const TipRow rows[tip_definition_count] = {
        {"fireball", 0, 250, -158, {{-320, 190, 105}, {-300, 70, 90}, {-320, -50, 75}}, fireball_tip,
         three_fireballs_shot, "value", fireball_progress_text},
        {"upgrades", 0, 250, -78, {{95, -115, 0}, {175, -115, 0}, {255, -115, 0}, {335, -115, 0}, {415, -115, 0}},
         lost_once, nullptr, nullptr, nullptr},
        {"drawing", 1, 250, -78, {{402, -115, 0}}, next_draw_affordable, nullptr, nullptr, nullptr},
        {"portal", 0, -480, -160, {{-427, -155, 0}, {-370, -185, -45}}, portal_bought, nullptr, nullptr, nullptr},
        {"farming", 0, 250, 2, {{304, 185, 180}, {425, 185, 180}}, lost_five, nullptr, nullptr, nullptr},
        {"prestige", 0, 250, -158, {}, prestige_tip, nullptr, nullptr, nullptr},
        {"tree", 3, 250, -158, {}, always, nullptr, nullptr, nullptr},
        {"trials", 3, -480, -160, {{-427, -155, 0}, {-370, -185, -45}}, trials_unlocked, nullptr, nullptr, nullptr},
        {"move-unit", 1, -110, -158, {}, camp_unit_selected, nullptr, nullptr, nullptr},
        {"buy-portal", 0, 250, -38, {{43, -225, 180}}, buy_portal_tip, nullptr, "value", portal_row_name},
        {"lose-first-battle", 0, 250, -158, {}, lost_once, nullptr, nullptr, nullptr},
        {"", 4, 250, -158, {}, nullptr, nullptr, nullptr, nullptr},
        {"", 4, 250, -158, {}, nullptr, nullptr, nullptr, nullptr},
        // The arrows touch the cost medallions in the top-left corners of
        // the first two cards of a three-card offer.
        {"card-power-cost", 2, 250, -268, {{-438, 220, 35}, {-114, 220, 35}}, card_offer_open, nullptr, nullptr,
         nullptr},
        {"warband-power", 1, 250, -158, {}, warband_power_tip, nullptr, nullptr, nullptr},
        {"duplicate-totem", 2, 250, -158, {}, duplicate_totem_offered, nullptr, nullptr, nullptr},
    };
    for (int i = 0; i < tip_definition_count; ++i) {
        const TipRow& row = rows[i];
        TipDefinition& tip = game_content.tip_definitions[size_t(i)];
        tip = TipDefinition{};
        tip.key = row.key;
        tip.context = row.context;
        tip.box_position[0] = row.box_x;
        tip.box_position[1] = row.box_y;
        for (TipPointer p : row.pointers) tip.pointers.push_back({p.x, p.y, degrees(p.angle)});
        tip.trigger = row.trigger;
        tip.dismiss_condition = row.dismiss;
        if (row.placeholder) tip.placeholders[row.placeholder] = row.placeholder_text;
    }
}
