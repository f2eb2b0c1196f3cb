// PROVISIONAL stand-in; see the header.
#include "content/content_text.h"

#include <cstdio>

std::string content_color_markup(std::string_view text, const float colour[4]) {
    unsigned bytes[4];
    for (int c = 0; c < 4; ++c) {
        const float scaled = colour[c] * 255.0f;
        // Written so that NaN lands on 0 rather than in an undefined cast.
        bytes[c] = !(scaled > 0.0f) ? 0u : scaled >= 255.0f ? 255u : static_cast<unsigned>(scaled);
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    std::string out = "{{color=";
    out += digits;
    out += "}}";
    out.append(text);
    out += "{{/color}}";
    return out;
}
