// PROVISIONAL stand-ins; see the header.
#include "content/content_text.h"

#include <algorithm>
#include <cstdio>

#include "content/game_content.h"

std::string content_translate(std::string_view key) { return std::string(key); }

std::vector<std::string> content_placeholder_names(std::string_view key) {
    const std::string text = content_translate(key);
    std::vector<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        if (open == std::string::npos) break;
        const size_t close = text.find('}', open + 1);
        if (close == std::string::npos) break;
        if (close == open + 1) {  // "{}" names nothing
            i = open + 1;
            continue;
        }
        names.push_back(text.substr(open + 1, close - open - 1));
        i = close + 1;
    }
    return names;
}

std::string content_format_named(std::string_view text, const TextMap& values) {
    if (values.empty()) return std::string(text);
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        if (open == std::string_view::npos || open + 1 >= text.size()) break;
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        const auto found = values.find(std::string(text.substr(open + 1, close - open - 1)));
        if (found != values.end()) {
            out += found->second;
        } else {
            out.append(text.substr(open, close - open + 1));
        }
        i = close + 1;
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

std::string content_color_markup(std::string_view text, const float colour[4]) {
    unsigned bytes[4];
    for (int c = 0; c < 4; ++c) {
        const float scaled = colour[c] * 255.0f;
        bytes[c] = scaled <= 0.0f ? 0u : scaled >= 255.0f ? 255u : static_cast<unsigned>(scaled);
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

void content_fill_tag_placeholders(const std::vector<std::string>& names, TextMap& map,
                                   bool coloured) {
    for (const std::string& name : names) {
        const auto keyword = game_content.trait_keywords.find(name);
        if (keyword == game_content.trait_keywords.end()) continue;
        std::string text = content_translate(name);
        map[name] = coloured ? content_color_markup(text, keyword->second.colour) : text;
    }
}
