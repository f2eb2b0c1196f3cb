/*
 * Fills the totem table with card data: key, tier, cost, tag requirement, two flags and the
 * functions that write the numbers in the card text. build_totem_definitions constructs the rows,
 * then write_totem_rows sets them one by one through set_totem. The formatters are only stored
 * here; when called, they receive the attribute table of the described unit, or null when there is
 * none. Apart from the totem radius and the cooldown, their figures are literals used for text
 * alone, so changing one alters the card and not the effect in battle.
 */
#include "content/totem_definitions.h"

#include <initializer_list>
#include <utility>

#include "content/game_content.h"
#include "platform/strings.h"

namespace {

// Current value of one attribute of the described unit; 0 when the card is
// described without a unit.
double described_value(const AttributeTable* unit_attributes, int32_t kind) {
    // Without a unit, a radius is formatted from 0 and the cooldown comes out at its full 5 s. The
    // kind is used as an index with no range check here, so it must be a valid attribute number.
    return unit_attributes ? (*unit_attributes)[size_t(kind)].value : 0.0;
}

// The attribute table is ignored, but the parameter has to stay so that the function fits
// PlaceholderFormatter like those that do read the unit.
void format_ten_times(std::string& out, const AttributeTable*) {
    out = format_number_short(10, 2) + "X";
}
void format_totem_radius(std::string& out, const AttributeTable* unit_attributes) {
    out = format_number_short(described_value(unit_attributes, attribute_totem_radius_and_range), 2);
}
// format_percent takes a fraction, so 0.05 stands for 5% and 1 for 100%.
void format_percent_5(std::string& out, const AttributeTable*) { out = format_percent(0.05); }
void format_percent_2(std::string& out, const AttributeTable*) { out = format_percent(0.02); }
void format_times_1_75(std::string& out, const AttributeTable*) {
    out = format_number_short(1.75, 2) + "X";
}
void format_percent_100(std::string& out, const AttributeTable*) { out = format_percent(1); }
void format_three_times(std::string& out, const AttributeTable*) {
    out = format_number_short(3, 2) + "X";
}
// A damage factor of 1.1 shown as the bonus it gives.
void format_ten_percent_bonus(std::string& out, const AttributeTable*) {
    // The subtraction leaves a binary value a hair above 0.1, so the text depends on
    // format_number_short to round the result to 10.
    out = format_number_short((1.1 - 1.0) * 100.0, 2) + "%";
}
void format_percent_10(std::string& out, const AttributeTable*) { out = format_percent(0.1); }
void format_two_times(std::string& out, const AttributeTable*) {
    out = format_number_short(2, 2) + "X";
}
void format_percent_25(std::string& out, const AttributeTable*) { out = format_percent(0.25); }
void format_percent_20(std::string& out, const AttributeTable*) { out = format_percent(0.2); }
// The 5 s base cooldown shortened by the unit's totem cooldown efficiency.
void format_totem_cooldown(std::string& out, const AttributeTable* unit_attributes) {
    double efficiency = described_value(unit_attributes, attribute_totem_cooldown_efficiency);
    // Efficiency divides the base instead of being subtracted from it, so each further gain
    // shortens the cooldown by less and it does not reach zero: 0 gives 5, 0.25 gives 4 and 1
    // gives 2.5.
    out = format_number_short(5.0 / (1.0 + efficiency), 2);
}

// These four names keep the rows below readable. Both pairs are plain bool, so swapping the two
// arguments in a set_totem call still compiles and silently sets the wrong flags.
constexpr bool immediate = true;  // the first placed totem's effect runs at once
constexpr bool later = false;
constexpr bool ruler = true;  // the card shows the distance-reference ruler
constexpr bool no_ruler = false;

// Writes the card data of one row and leaves its other fields, such as enabled, as they were
// constructed. Placeholders are added to the row's map by name without clearing it first, so the
// row should be freshly constructed; a name listed twice keeps the last formatter.
void set_totem(ContentDefinition& d, const char* key, int32_t tier, uint32_t required_tags,
               bool immediate_first, bool distance_ruler,
               std::initializer_list<std::pair<const char*, PlaceholderFormatter>> placeholders) {
    d.key = key;
    d.tier = tier;
    // The cost follows from the tier alone: tier 0 costs 1 and tier 2 costs 3. Renumbering the
    // rarities would therefore change the costs too.
    d.power_cost = 1.0f + float(tier);
    d.required_tags = required_tags;
    d.immediate_first_activation = immediate_first ? 1 : 0;
    d.shows_distance_reference = distance_ruler ? 1 : 0;
    for (const auto& [name, formatter] : placeholders) d.card_placeholders[name] = formatter;
}

// Rows are addressed by totem kind, so the order of these calls does not matter, but the table
// must hold at least totem_kind_count rows. A tag argument of 0 asks for no unit tag.
void write_totem_rows(ContentDefinition* table) {
    set_totem(table[totem_wolf], "wolf", rarity_common, 0, immediate, ruler, {{"value1", format_ten_times},
        {"value2", format_totem_radius}});
    set_totem(table[totem_jade_snake], "jade-snake", rarity_common, 0, later, ruler,
        {{"value1", format_percent_30}, {"value2", format_totem_radius}});
    set_totem(table[totem_jackal], "jackal", rarity_rare, 0, later, no_ruler, {});
    set_totem(table[totem_golden_idol], "golden-idol", rarity_common, 0, immediate, no_ruler,
        {{"value", format_percent_5}});
    set_totem(table[totem_iron_snake], "iron-snake", rarity_common, 0, immediate, ruler,
        {{"value", format_totem_radius}});
    set_totem(table[totem_iron_drake], "iron-drake", rarity_rare, unit_tag_machine_of_war, later, no_ruler,
        {{"value", format_percent_2}});
    set_totem(table[totem_iron_bear], "iron-bear", rarity_common, unit_tag_machine_of_war, later, no_ruler,
        {{"value", format_percent_30}});
    set_totem(table[totem_iron_eagle], "iron-eagle", rarity_rare, unit_tag_machine_of_war, immediate, no_ruler,
        {{"value", format_times_1_75}});
    set_totem(table[totem_bloodfeather], "bloodfeather", rarity_rare, unit_tag_creature, later, no_ruler, {});
    // set_totem is skipped, so the row gets no card data. It still takes up its index, which keeps
    // the kinds after it at their numbers, such as totem_snake at 10.
    table[totem_unused_9].enabled = 0;  // empty key
    set_totem(table[totem_snake], "snake", rarity_common, 0, later, no_ruler, {});
    set_totem(table[totem_drake], "drake", rarity_rare, unit_tag_creature, immediate, ruler,
        {{"value1", format_percent_100}, {"value2", format_totem_radius}});
    set_totem(table[totem_bear], "bear", rarity_common, unit_tag_creature, later, ruler,
        {{"value1", format_percent_30}, {"value2", format_totem_radius}});
    set_totem(table[totem_desert_eagle], "desert-eagle", rarity_rare, 0, immediate, no_ruler,
        {{"value", format_three_times}});
    set_totem(table[totem_twilight_catcher], "twilight-catcher", rarity_rare, 0, immediate, no_ruler,
        {{"value", format_number_3}});
    table[totem_unused_15].enabled = 0;  // empty key
    set_totem(table[totem_jade_drake], "jade-drake", rarity_epic, unit_tag_creature, later, no_ruler, {});
    set_totem(table[totem_jade_bear], "jade-bear", rarity_common, 0, later, no_ruler, {});
    // Here value1 is the radius and value2 the percentage, the reverse of the jade snake and the
    // bear. The names, not their order, decide which number lands where in the text.
    set_totem(table[totem_jade_eagle], "jade-eagle", rarity_common, 0, later, ruler,
        {{"value1", format_totem_radius}, {"value2", format_percent_30}});
    set_totem(table[totem_amber_snake], "amber-snake", rarity_common, unit_tag_creature, later, no_ruler, {});
    set_totem(table[totem_amber_bear], "amber-bear", rarity_epic, 0, immediate, no_ruler,
        {{"value", format_number_2}});
    set_totem(table[totem_amber_drake], "amber-drake", rarity_rare, 0, immediate, ruler,
        {{"value1", format_percent_50}, {"value2", format_totem_radius}});
    set_totem(table[totem_amber_eagle], "amber-eagle", rarity_common, 0, later, no_ruler, {});
    set_totem(table[totem_longtail_fox], "longtail-fox", rarity_common, 0, later, no_ruler,
        {{"value", format_ten_percent_bonus}});
    set_totem(table[totem_scalecarved_totem], "scalecarved-totem", rarity_common, unit_tag_creature, immediate, no_ruler,
        {{"value", format_percent_10}});
    set_totem(table[totem_obsidian_beacon], "obsidian-beacon", rarity_common, unit_tag_machine_of_war, later, no_ruler,
        {{"value", format_two_times}});
    set_totem(table[totem_orange_fish], "orange-fish", rarity_rare, 0, later, no_ruler,
        {{"value", format_three_times}});
    set_totem(table[totem_crane], "crane", rarity_rare, 0, immediate, no_ruler,
        {{"value", format_percent_25}});
    set_totem(table[totem_ram], "ram", rarity_rare, 0, later, no_ruler, {{"value", format_percent_25}});
    set_totem(table[totem_silver_idol], "silver-idol", rarity_rare, 0, later, ruler,
        {{"value", format_totem_radius}});
    set_totem(table[totem_ancient_idol], "ancient-idol", rarity_epic, 0, immediate, no_ruler,
        {{"value", format_percent_20}});
    // The radius and the cooldown come from the described unit while the other three are fixed.
    // With an efficiency of 0.25 the cooldown is written from 4, with no unit from 5.
    set_totem(table[totem_amethyst_idol], "amethyst-idol", rarity_epic, 0, later, ruler,
        {{"activation_count", format_number_3}, {"activation_window", format_number_2},
        {"heal_value", format_percent_10}, {"radius", format_totem_radius},
        {"cooldown", format_totem_cooldown}});
    set_totem(table[totem_cobalt_drake], "cobalt-drake", rarity_epic, 0, later, ruler,
        {{"radius", format_totem_radius}, {"damage_value", format_percent_50}});
    set_totem(table[totem_jade_wolf], "jade-wolf", rarity_epic, 0, later, no_ruler,
        {{"damage_value", format_percent_5}, {"max_hp_value", format_percent_5}});
    set_totem(table[totem_obsidian_fox], "obsidian-fox", rarity_common, 0, immediate, no_ruler,
        {{"chance", format_percent_20}, {"cooldown", format_totem_cooldown}});
    set_totem(table[totem_bloodstone_snake], "bloodstone-snake", rarity_epic, 0, later, no_ruler,
        {{"chance", format_percent_10}});
}

}  // namespace

// This and the next three stay outside the unnamed namespace because the header shares them with
// other code. The rows above can use them before their definition through the header's
// declarations.
void format_percent_30(std::string& out, const AttributeTable*) { out = format_percent(0.3); }
void format_number_3(std::string& out, const AttributeTable*) { out = format_number_short(3, 2); }
void format_number_2(std::string& out, const AttributeTable*) { out = format_number_short(2, 2); }
void format_percent_50(std::string& out, const AttributeTable*) { out = format_percent(0.5); }

void build_totem_definitions() {
    auto& table = game_content.totem_definitions;
    // Construction has to come first: set_totem fills only part of a row, and the unused rows get
    // nothing but their enabled flag.
    construct_content_definitions(table.data(), table.size());
    write_totem_rows(table.data());
}
