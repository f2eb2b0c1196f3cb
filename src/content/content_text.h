// Colour markup for content texts. PROVISIONAL stand-in for the rich-text
// module's color_markup, following its rule; switch callers over once it
// exists.
#pragma once
#include <string>
#include <string_view>

// "{{color=RRGGBBAA}}" + text + "{{/color}}", each channel x 255 truncated
// toward zero and clamped to 0..255.
std::string content_color_markup(std::string_view text, const float colour[4]);
