/*
 * Writes one attribute's new value and, if it differs from the old one, the old value and signed
 * difference in brackets. The table entry of the attribute decides both the percent form and which
 * direction counts as good.
 */
#include "ui/descriptions.h"

#include "battle/attributes.h"
#include "content/game_content.h"
#include "platform/strings.h"
#include "render/rich_text.h"

namespace {

Colour rgba(int r, int g, int b, float alpha) { return {r / 255.0f, g / 255.0f, b / 255.0f, alpha}; }

}  // namespace

std::string format_stat_change(int32_t attribute, double before, double after, float alpha) {
    // An attribute outside the table gets no entry and is shown as a plain number where higher is
    // better.
    const AttributeInfo* info =
        attribute >= 0 && attribute < attribute_kind_count ? &game_content.attribute_info_table[size_t(attribute)] : nullptr;
    const bool percent = info && info->percent;
    auto value_text = [&](double v) { return percent ? format_number_short(v * 100, 2) + "%" : format_number_short(v, 2); };
    const Colour orange = rgba(243, 172, 103, alpha);
    std::string text = color_markup(value_text(after), orange) + " " + describe_attribute(attribute, false);
    const double change = after - before;
    if (change == 0) return text;
    bool good = change >= 0;
    if (info && info->lower_is_better) good = !good;
    // Only the plus is added by hand, as a negative number brings its own minus: 0.1 to 0.15 on a
    // percent attribute gives +5%.
    const std::string signed_change = (change >= 0 ? "+" : "") + value_text(change);
    const Colour white = rgba(255, 255, 255, alpha);
    text += " " + color_markup(" (", white) + color_markup(value_text(before), orange) + " " +
            color_markup(signed_change, good ? rgba(116, 232, 126, alpha) : rgba(212, 102, 109, alpha)) +
            color_markup(")", white);
    return text;
}
