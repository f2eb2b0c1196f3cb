// Provisional: least forms of the description lines and the keyword box.
#include "ui/description_standins.h"

#include <cmath>

#include "battle/attributes.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "render/rich_text.h"
#include "ui/widgets.h"

namespace {

std::string value_text(int32_t attribute, double value) {
    const auto& info = game_content.attribute_info_table;
    const bool percent = attribute >= 0 && attribute < attribute_kind_count && info[size_t(attribute)].percent;
    return percent ? format_number_short(value * 100, 2) + "%" : format_number_short(value, 2);
}

}  // namespace

std::string stat_change_text(int32_t attribute, double before, double after, float alpha) {
    std::string text = color_markup(value_text(attribute, after), {1, 0.75f, 0.3f, alpha}) + " " +
                       describe_attribute(attribute, false);
    const double change = after - before;
    if (change != 0) {
        text += "  (" + value_text(attribute, before) + " " + (change >= 0 ? "+" : "") +
                value_text(attribute, change) + ")";
    }
    return text;
}

std::string effect_line_text(const AttributeModifier& modifier, double value, float alpha, bool with_target) {
    std::string number = modifier.operation == modifier_percent ? format_number_short(value * 100, 2) + "%"
                                                                : value_text(modifier.attribute, value);
    if (value >= 0) number = "+" + number;
    std::string text = color_markup(number, {1, 0.75f, 0.3f, alpha}) + " " + describe_attribute(modifier.attribute, false);
    if (with_target && modifier.target_tags != 0) text = describe_target_filter(modifier.target_tags) + ": " + text;
    return text;
}

void keyword_box(const std::vector<std::string>& tags, const std::vector<std::pair<std::string, std::string>>& extras,
                 Vec3 corner, Vec2 size, float offset) {
    RichTextBlock block;
    block.max_width = 200;
    for (const std::string& tag : tags) {
        const auto keyword = game_content.trait_keywords.find(tag);
        if (keyword == game_content.trait_keywords.end()) continue;
        const auto& c = keyword->second.colour;
        block.paragraphs.push_back(TextRun{color_markup(translate(tag), {c[0], c[1], c[2], c[3]}), {1, 1, 1, 1}, 10, 1});
        block.paragraphs.push_back(TextRun{translate(tag + "-description"), {1, 1, 1, 1}, 9, 0, 6});
    }
    for (const auto& [title, text] : extras) {
        block.paragraphs.push_back(TextRun{title, {1, 1, 1, 1}, 10, 1});
        block.paragraphs.push_back(TextRun{text, {1, 1, 1, 1}, 9, 0, 6});
    }
    if (block.paragraphs.empty()) return;
    draw_tooltip_box(block, {corner.x + size.x + offset, corner.y + size.y / 2, corner.z}, 0, false);
}
