#include "content/tip_definitions.h"

#include <cmath>

#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "platform/localisation.h"

namespace {

constexpr float degrees(float d) { return d * 3.14159265358979f / 180.0f; }

bool always() { return true; }

std::string portal_row_name() { return translate(game_content.upgrade_definitions[upgrade_row_portal_plateau].key); }

struct TipRow {
    const char* key;
    TipContext context;
    float box_x, box_y;
    std::vector<TipPointer> pointers;  // angles in degrees here
    TipPredicate trigger;
    TipPredicate dismiss;
    const char* placeholder;
    TipTextCallback placeholder_text;
};

}  // namespace

void build_tip_definitions() {
    constexpr TipContext vendors = tip_context_vendor_list, cards = tip_context_cards_view;
    constexpr TipContext offer = tip_context_card_offer, prestige = tip_context_prestige_view, never = tip_context_never;
    const TipRow rows[tip_definition_count] = {
        {"fireball", vendors, 250, -158, {{-320, 190, 105}, {-300, 70, 90}, {-320, -50, 75}}, tip_hooks.fireball_tip,
         tip_hooks.three_fireballs_shot, "value", tip_hooks.fireball_progress_text},
        // Down onto every other button of the upgrade list's first line,
        // their points just inside the frames' top edges.
        {"upgrades", vendors, 250, -78,
         {{43, -153, 0}, {145, -153, 0}, {247, -153, 0}, {349, -153, 0}, {451, -153, 0}}, tip_hooks.lost_once, nullptr,
         nullptr, nullptr},
        // Down onto the cards view's draw button.
        {"drawing", cards, 250, -78, {{415, -169, 0}}, tip_hooks.next_draw_affordable, nullptr, nullptr, nullptr},
        // The parchment stands just above the portal, the high shaman to its
        // right: the arrow comes in steeply from the upper right, between the
        // two, and points into the portal's arch.
        {"portal", vendors, -480, -160, {{-427, -198, -20}}, tip_hooks.portal_bought, nullptr, nullptr, nullptr},
        // Above the parchment, pointing right at the level panel's
        // "previous level" button.
        {"farming", vendors, 250, 2, {{280, 244, 90}}, tip_hooks.lost_five, nullptr, nullptr, nullptr},
        {"prestige", vendors, 250, -158, {}, tip_hooks.prestige_tip, nullptr, nullptr, nullptr},
        {"tree", prestige, 250, -158, {}, always, nullptr, nullptr, nullptr},
        // At the portal as in "portal": the trials are played from a hut in
        // the camp it opens.
        {"trials", prestige, -480, -160, {{-427, -198, -20}}, tip_hooks.trials_unlocked, nullptr, nullptr, nullptr},
        {"move-unit", cards, -110, -158, {}, tip_hooks.camp_unit_selected, nullptr, nullptr, nullptr},
        // Down onto the portal's row, first in the list: from below, the
        // arrow would lie over the button under it.
        {"buy-portal", vendors, 250, -38, {{43, -153, 0}}, tip_hooks.buy_portal_tip, nullptr, "value", portal_row_name},
        {"lose-first-battle", vendors, 250, -158, {}, tip_hooks.lost_once, nullptr, nullptr, nullptr},
        {"", never, 250, -158, {}, nullptr, nullptr, nullptr, nullptr},
        {"", never, 250, -158, {}, nullptr, nullptr, nullptr, nullptr},
        // At the cost medallions in the top-left corners of the first two
        // cards of a three-card offer, their points on the rims at the
        // deepest of the bob: any deeper and the heads would cover the
        // numbers. The first comes in steeply, clear of the game-menu button
        // above it, the second at 45 degrees, clear of the currency bar.
        {"card-power-cost", offer, 250, -268, {{-430, 233, 15}, {-129, 223, 45}}, tip_hooks.card_offer_open, nullptr,
         nullptr, nullptr},
        {"warband-power", cards, 250, -158, {}, tip_hooks.warband_power_tip, nullptr, nullptr, nullptr},
        // Over an open offer only the strip under the cards is free for a
        // note's text (the parchment lies behind the cards): the offer's two
        // tips stand there, one after the other.
        {"duplicate-totem", offer, 250, -268, {}, tip_hooks.duplicate_totem_offered, nullptr, nullptr, nullptr},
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
