// Text services the content descriptions need from localisation, rich text
// and the tooltip code. PROVISIONAL stand-ins until those modules land:
// `content_translate` shows the key itself (what a missing key shows anyway)
// and the others follow the rules of the modules they stand in for. Each one
// is switched to the real function as soon as it exists.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

using TextMap = std::map<std::string, std::string>;

std::string content_translate(std::string_view key);
// The names between braces in the key's translated text, in order.
std::vector<std::string> content_placeholder_names(std::string_view key);
// Fills "{name}" placeholders whose name the map holds; others stay as written.
std::string content_format_named(std::string_view text, const TextMap& values);
// "{{color=RRGGBBAA}}" + text + "{{/color}}", channels x 255 truncated.
std::string content_color_markup(std::string_view text, const float colour[4]);
// For each name that is a trait keyword: its translation, coloured when asked.
void content_fill_tag_placeholders(const std::vector<std::string>& names, TextMap& map,
                                   bool coloured);
