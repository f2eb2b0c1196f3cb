/*
 * Fills the chieftain ability table from a static list that pairs a cooldown with up to four
 * description values. The values are stored as formatter functions under the names value1 to
 * value4, and each one produces its text when called. The numbers inside the formatters are
 * literals, separate from the cooldown, so changing one doesn't update the other.
 */
#include "content/chieftain_ability_definitions.h"

#include <string>

#include "content/game_content.h"
#include "content/totem_definitions.h"
#include "platform/strings.h"

namespace {

// The description values: each writes one fixed number.
void format_number_180(std::string& out, const AttributeTable*) { out = format_number_short(180, 2); }
// Takes a fraction, so 0.01 stands for one percent, unlike the plain number formatters. The unused
// table parameter keeps the signature that PlaceholderFormatter expects.
void format_percent_1(std::string& out, const AttributeTable*) { out = format_percent(0.01); }
void format_number_1(std::string& out, const AttributeTable*) { out = format_number_short(1, 2); }
void format_number_35(std::string& out, const AttributeTable*) { out = format_number_short(35, 2); }
void format_number_4(std::string& out, const AttributeTable*) { out = format_number_short(4, 2); }
void format_number_220(std::string& out, const AttributeTable*) { out = format_number_short(220, 2); }
void format_number_0_5(std::string& out, const AttributeTable*) { out = format_number_short(0.5, 2); }
void format_number_140(std::string& out, const AttributeTable*) { out = format_number_short(140, 2); }
void format_number_160(std::string& out, const AttributeTable*) { out = format_number_short(160, 2); }
void format_number_5(std::string& out, const AttributeTable*) { out = format_number_short(5, 2); }
void format_number_280(std::string& out, const AttributeTable*) { out = format_number_short(280, 2); }
void format_number_60(std::string& out, const AttributeTable*) { out = format_number_short(60, 2); }
void format_number_8(std::string& out, const AttributeTable*) { out = format_number_short(8, 2); }
void format_number_6(std::string& out, const AttributeTable*) { out = format_number_short(6, 2); }

}  // namespace

void build_chieftain_abilities() {
    struct Row {
        float cooldown;
        // Slot v feeds the placeholder numbered v + 1; nullptr marks a slot the description
        // doesn't use.
        PlaceholderFormatter values[4];
    };
    // Row order is the ability index. A row left out at the end would be zero-filled, giving that
    // ability cooldown 0 and no placeholders.
    static const Row rows[chieftain_ability_count] = {
        {1.0f, {format_percent_50, format_number_180, format_percent_1, format_number_1}},
        {4.0f, {format_number_35, format_percent_50, format_number_1, format_number_4}},
        {2.0f, {format_percent_30, format_number_2, nullptr, nullptr}},
        {0.5f, {format_number_220, format_number_0_5, nullptr, nullptr}},
        {0.5f, {format_number_140, format_number_0_5, nullptr, nullptr}},
        {5.0f, {format_number_160, format_number_5, format_percent_30, format_number_5}},
        {5.0f, {format_number_5, nullptr, nullptr, nullptr}},
        {8.0f, {format_number_280, format_number_60, format_number_3, format_number_8}},
        {6.0f, {format_number_5, format_number_6, nullptr, nullptr}},
    };
    for (size_t i = 0; i < size_t(chieftain_ability_count); ++i) {
        ChieftainAbilityDef& ability = game_content.chieftain_abilities[i];
        // Resetting first drops placeholders from an earlier build, which would otherwise survive
        // because empty slots are skipped below.
        ability = ChieftainAbilityDef{};
        ability.cooldown = rows[i].cooldown;
        // The row at index 6 has one formatter, so it registers value1 alone, while the row at
        // index 0 registers value1 through value4.
        for (int v = 0; v < 4; ++v)
            if (rows[i].values[v]) ability.placeholders["value" + std::to_string(v + 1)] = rows[i].values[v];
    }
}
