// Floating combat texts. Provisional: the record is empty until floating texts
// are built; the game state already keeps their list.
#pragma once

struct FloatingText {};
