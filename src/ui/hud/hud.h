// The battle HUD's views and its animation clocks.
#pragma once
#include <cstdint>

// The battle HUD (game mode 1): hands the event to its panels, the mission
// screens and the battle's overlay screens in a fixed order and stops at the
// first that consumes it; what lies behind that one is neither drawn nor asked.
bool draw_hud(int32_t event);
// Opens HUD view 0 (cards), 1-5 (a vendor's upgrades) or 6 (prestige):
// nothing for a negative view or a locked vendor or portal. The vendor view
// left behind is remembered; choosing the open cards or prestige view again
// goes back to it. Opening a gated vendor's view marks it seen.
void switch_hud_view(int32_t view);
// The portal: the cards view from any other view, and back to the last
// vendor view from the cards view (never to the prestige view).
void toggle_cards_view();

// Advanced once per battle step by battle_tick, in a window and headless
// alike: the played cards' flight clocks (Card::play_clock, falling without
// bound), the card offer's deal-in (ui.offer_deal_timer) and peek
// (ui.offer_peek_timer) clocks with the deal sound of each card as it starts to rise, and the
// slide-in clock of the sacrifice panel or the hovered camp unit's card
// (ui.hover_card_timer, owned by the altar while ui.hover_card_shown is set,
// else by the camp unit ui.hover_unit_id).
void update_hud_timers(double dt);
