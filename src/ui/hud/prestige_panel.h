// The prestige view's panel: the "dark-rebirth" button with its price, the
// blight a rebirth would pay now and the info button that explains the
// formula. The button only opens the prestige question (overlay 5).
#pragma once
#include <cstdint>
#include <string>

#include "platform/math.h"
#include "render/draw_types.h"

inline constexpr double prestige_gold_price = 100;

// Enabled with 100 gold or more outside trials; a disabled panel is drawn at
// half alpha, takes no click and still shows its tooltip. Returns true when it
// consumed the event.
bool draw_prestige_panel(int32_t event);
// A small "i" button, centred at `position`; when interactive and hovered it
// shows the blight formula. Consumes nothing.
void draw_blight_formula_button(Vec3 position, Vec2 size, bool interactive);
// x of the info button: right of the gain line, at 190 for a short one.
float blight_formula_button_x();
// The gain line's text: the label and the gain in the blight colour.
std::string blight_gain_line();
