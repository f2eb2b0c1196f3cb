// Cards: the warband's owned cards, the offer, the queue and the hand, and
// the recruited chieftain; playing a card into the warband.
#pragma once
#include <cstdint>
#include <vector>

#include "state/card_records.h"

// A default card: ability id -1, scale 1, no sacrifice slot, nothing rolled.
void init_card(Card& card);
// Move-assignments: every field is taken over, and the source is left with
// empty lists.
void copy_card(Card& target, Card& source);
void copy_card_chieftain(CardChieftain& target, CardChieftain& source);

// Plays a card into the warband: a chieftain it carries becomes the recruited
// chieftain, the play is counted (also as free when `free_play`), its camp
// unit appears, the queue's front card (not by a chieftain card, whose offer
// does not show it) and the first offer are used up, and the game is saved.
void play_card(const Card& card, bool free_play, float origin_x, float origin_y, float origin_z);
