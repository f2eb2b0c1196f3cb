// The snake boss. Provisional: it does not act yet.
#pragma once

// Provisional: does nothing until the snake boss is built.
void update_snake_boss(double dt);
