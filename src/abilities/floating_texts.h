// Floating combat texts. Provisional: the record is empty until floating texts
// are built; the game state already keeps their list.
#pragma once

struct FloatingText {};

// Provisional: adds nothing until floating texts are built.
void add_floating_text(const FloatingText& text);
