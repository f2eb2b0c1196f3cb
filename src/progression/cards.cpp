/*
 * Moves card data between owners and turns a picked card into a member of the warband. play_card
 * stores the card, updates the play counters that pricing and card seeds depend on, places the
 * unit in the camp, and then clears the used offer and saves. A chieftain's own data goes to
 * game_state.chieftain instead of staying on the stored card.
 */
#include "progression/cards.h"

#include <utility>

#include "battle/camp/base_camp.h"
#include "battle/units/units.h"
#include "platform/app.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

namespace {

// Where a recruited chieftain's card stands in the camp.
constexpr float chieftain_camp_x = 639.0f;
constexpr float chieftain_camp_y = 320.0f;

}  // namespace

void init_card(Card& card) { card = Card{}; }

void copy_card(Card& target, Card& source) {
    // Passing the same card twice would otherwise clear its own lists below.
    if (&target == &source) return;
    target = std::move(source);
    // A moved-from vector is only valid-but-unspecified: leave it empty for sure.
    source.attributes.clear();
    source.chieftain.enchantments.clear();
}

void copy_card_chieftain(CardChieftain& target, CardChieftain& source) {
    if (&target == &source) return;
    target = std::move(source);
    source.enchantments.clear();
}

void play_card(const Card& card, bool free_play, float origin_x, float origin_y, float origin_z) {
    GameState& g = game_state;
    const bool chieftain = card.chieftain.present;
    Card* stored = nullptr;
    if (chieftain) {
        // The helper empties its source and card is const, so the chieftain data is taken from a
        // copy.
        Card copy = card;
        copy_card_chieftain(g.chieftain, copy.chieftain);
        // The stored card no longer counts as a chieftain card.
        copy.chieftain = CardChieftain{};
        stored = &add_warband_card(g.warband, copy);
        unlock_achievement(achievement_first_chieftain);
    } else {
        stored = &add_warband_card(g.warband, card);
    }

    g.cards_played += 1;
    if (free_play) g.free_cards_played += 1;

    if (chieftain) {
        stored->placed = true;
        stored->camp_position[0] = chieftain_camp_x;
        stored->camp_position[1] = chieftain_camp_y;
    } else {
        stored->camp_position[0] = float(virtual_half_width);
        stored->camp_position[1] = float(virtual_half_height);
    }
    // Follows the camp position set above.
    spawn_camp_unit(*stored);
    stored->play_origin[0] = origin_x;
    stored->play_origin[1] = origin_y;
    stored->play_origin[2] = origin_z;
    stored->play_clock = 0.5f;

    // A chieftain offer never shows the queued card: it waits for the next
    // normal draw.
    if (!chieftain && !g.card_queue.empty()) g.card_queue.erase(g.card_queue.begin());
    // A later restore can then not bring back the offer this card came from.
    g.first_offer_cards.clear();
    save_current_game();
}
