/*
 * Defines the grub's attack and turning steps as empty functions.
 */
#include "battle/grub_boss.h"

void update_grub_attacks(Unit&, double) {}
void pivot_grub(Unit&, b2Vec2, double) {}
