#include "progression/card_price.h"

#include <algorithm>
#include <cmath>

#include "content/attributes.h"
#include "state/game_state.h"

double card_draw_price(int64_t n) {
    if (n <= 0) return 0;
    double price = n <= 11 ? 8.0 * std::pow(1.3, double(n)) : 8.0 * std::pow(1.3, 11.0) * std::pow(1.4, double(n - 11));
    price = round_half_away_from_zero(price);
    double discount = game_state.player_attributes[attribute_card_draw_cost_efficiency].value;
    price = round_half_away_from_zero(price / (1.0 + discount));
    return std::max(price, 1.0);
}

int64_t next_card_draw_number() {
    // Free plays are not counted against the player, so free draws never make
    // later draws dearer; the starting card is one of them on a new game.
    const int64_t paid = int64_t(game_state.cards_played) - int64_t(game_state.free_cards_played);
    return std::max<int64_t>(paid, 0);
}
