// The chieftain's face plan, title and texts, the played-card flight and the
// hovered unit's tooltip lines: what needs no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/units/units.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "platform/asset_pak.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/random.h"
#include "state/game_state.h"
#include "ui/hud/chieftain_screens.h"
#include "ui/hud/played_cards.h"

namespace {

// Four layers in every part list, so every pick can land.
void fill_part_lists(size_t per_list = 4) {
    // Replaces whatever a list held, so a call after a test has cleared one list restores the full
    // set.
    for (auto& list : chieftain_part_lists()) list.assign(per_list, SpriteAnimation{});
}

// The seed whose third generator step is `r3`: the step inverted three times.
uint32_t seed_with_third_draw(uint32_t r3) {
    // Unsigned overflow supplies the modulus. For an odd multiplier the start value 1 is right in
    // at least its lowest bit, and each round doubles the number of right bits: 1, 2, 4, 8, 16,
    // 32. Five rounds therefore cover the whole word.
    uint32_t inverse = 1;  // 1664525^-1 mod 2^32 by Newton's iteration
    for (int i = 0; i < 5; ++i) inverse *= 2 - 1664525u * inverse;
    uint32_t v = r3;
    // One step multiplies and then adds, so the inverse has to subtract first and multiply second.
    for (int i = 0; i < 3; ++i) v = (v - 1013904223u) * inverse;
    return v;
}

bool has_part(const std::vector<ChieftainFaceLayer>& layers, int32_t part) {
    return std::any_of(layers.begin(), layers.end(), [&](const ChieftainFaceLayer& l) { return l.part == part; });
}

class ChieftainScreens : public testing::Test {
protected:
    // The part lists, the language table and game_state are globals, so each test starts by
    // setting them up again.
    void SetUp() override {
        init_content_tables();
        reset_localisation_for_tests();
        game_state = GameState{};
        fill_part_lists();
    }
    // The lists are left empty and the bindings at their defaults, because the bloodline text test
    // overwrites the global key_bindings.
    void TearDown() override {
        for (auto& list : chieftain_part_lists()) list.clear();
        set_default_key_bindings();
        game_state = GameState{};
    }
};

TEST_F(ChieftainScreens, OneSeedAlwaysChoosesTheSameLayersAndTheBackgroundAloneForAnEmptySlot) {
    // The seeds include both ends of the 32-bit range, 0 and 4294967295.
    for (uint32_t seed : {0u, 7u, 123456789u, 4294967295u}) {
        const auto a = chieftain_face_layers(seed, true), b = chieftain_face_layers(seed, true);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].part, b[i].part);
            EXPECT_EQ(a[i].index, b[i].index);
            EXPECT_EQ(a[i].colour.r, b[i].colour.r);
        }
        const auto empty_slot = chieftain_face_layers(seed, false);
        ASSERT_EQ(empty_slot.size(), 1u);
        EXPECT_EQ(empty_slot[0].part, chieftain_part_background);
        // The background is the first layer of a full face too, and its pick must not depend on
        // whether the slot holds a chieftain.
        EXPECT_EQ(empty_slot[0].index, a[0].index);
    }
}

TEST_F(ChieftainScreens, TheThirdDrawPicksFurBelowAFifthHelmetBelowTwoFifthsHairAbove) {
    struct Case {
        double p;
        int32_t style;
    } cases[] = {{0.19, chieftain_style_fur}, {0.2, chieftain_style_helmet}, {0.39, chieftain_style_helmet},
                 {0.4, chieftain_style_hair}, {0.95, chieftain_style_hair}};
    for (const Case& c : cases) {
        // The first value whose single-precision fraction reaches p.
        uint32_t r3 = uint32_t(c.p * 4294967295.0);
        while (float(double(r3) / 4294967295.0) < float(c.p)) ++r3;
        // The style hangs on the third draw alone, so the test works back from the wanted draw to
        // a seed. The cases at 0.2 and 0.4 sit on the limits and belong to the upper style, which
        // makes both comparisons strictly "below".
        const uint32_t seed = seed_with_third_draw(r3);
        // Proves the inversion against the real generator first. If its constants change, the test
        // stops here rather than reporting wrong styles.
        ASSERT_EQ(rng_step(rng_step(rng_step(seed))), r3);
        EXPECT_EQ(chieftain_face_style(seed), c.style) << c.p;
        const auto layers = chieftain_face_layers(seed, true);
        EXPECT_EQ(has_part(layers, chieftain_part_furcoat), c.style == chieftain_style_fur) << c.p;
        EXPECT_EQ(has_part(layers, chieftain_part_furteeth), c.style == chieftain_style_fur) << c.p;
        EXPECT_EQ(has_part(layers, chieftain_part_helmet), c.style == chieftain_style_helmet) << c.p;
        // This runs one way: fur and helmet rule hair out, but the hair style is not required to
        // show a hair layer.
        if (c.style != chieftain_style_hair) {
            EXPECT_FALSE(has_part(layers, chieftain_part_hair)) << c.p;
        }
        EXPECT_FALSE(has_part(layers, chieftain_part_headwear)) << c.p;
    }
}

TEST_F(ChieftainScreens, AnEmptyListDropsItsOwnLayerAndChangesNoOtherChoice) {
    for (uint32_t seed = 1; seed < 400; seed += 37) {
        auto before = chieftain_face_layers(seed, true);
        // A picker that skipped the random draw for an empty list would shift the picks of the
        // parts after it. Clearing one list in the middle of the plan would show that as a changed
        // index.
        chieftain_part_lists()[chieftain_part_eyes].clear();
        const auto after = chieftain_face_layers(seed, true);
        // Refilled before the next seed, whose "before" face needs the eyes list again.
        fill_part_lists();
        // Losing the eyes layer is the one difference allowed, so it is taken out of the full face
        // and the rest must match in order.
        before.erase(std::remove_if(before.begin(), before.end(),
                                    [](const ChieftainFaceLayer& l) { return l.part == chieftain_part_eyes; }),
                     before.end());
        ASSERT_EQ(before.size(), after.size()) << seed;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(before[i].part, after[i].part) << seed;
            EXPECT_EQ(before[i].index, after[i].index) << seed;
        }
    }
}

TEST_F(ChieftainScreens, OptionalPartsAreMissingAboutOnceInLengthPlusOneFaces) {
    // Four beards: no beard in about a fifth of the faces.
    int without = 0;
    const int faces = 5000;
    // With four beards and "none" as a fifth equal outcome, about 1000 of the 5000 faces lack one.
    // The tolerance of 0.03 is 150 faces, over five standard deviations of about 28, and the fixed
    // seeds make the count repeatable.
    for (int seed = 0; seed < faces; ++seed) without += !has_part(chieftain_face_layers(uint32_t(seed), true), chieftain_part_beard);
    EXPECT_NEAR(double(without) / faces, 0.2, 0.03);
}

TEST_F(ChieftainScreens, TheTitleNamesTheSeedsNamePartAndTheBloodline) {
    CardChieftain chieftain;
    chieftain.present = true;
    chieftain.ability = 2;
    chieftain.seed = 5;
    const auto& parts = game_content.enemy_chieftain_name_parts;
    // Guards the modulo below against a division by zero.
    ASSERT_FALSE(parts.empty());
    // Without a language table "chieftain-title" has no placeholders: fill a
    // table of its own to see both arguments land in order.
    active_language_table["chieftain-title"] = "{name} of {bloodline}";
    // The name part is picked by a single generator step from the seed, wrapped to the list's
    // length. Only the title is in the language table, so the bloodline appears as the plain
    // "narg" of ability 2.
    EXPECT_EQ(chieftain_title_text(chieftain), parts[rng_step(5) % parts.size()] + " of narg");
    active_language_table.clear();
}

TEST_F(ChieftainScreens, TheBloodlineTextNamesTheFirstSecondaryShotKeyOrUnbound) {
    CardChieftain chieftain;
    chieftain.present = true;
    active_language_table["gruk-description"] = "press {chieftain-binding}: {value1}";
    // Builds a new block for each call and returns the paragraph after the heading. Using at()
    // makes a missing paragraph throw instead of reading past the end.
    auto description = [&] {
        RichTextBlock block;
        append_bloodline_power_lines(chieftain, 11, 10, block);
        return block.paragraphs.at(1).text;
    };
    // Both entries serve the same action, so their order in the list decides which key is named.
    key_bindings = {KeyBinding{ACTION_SECONDARY_SHOOT, BINDING_KEY, 81}, KeyBinding{ACTION_SECONDARY_SHOOT, BINDING_KEY, 69}};
    // Finding the text at position 0 means the paragraph starts with it; the value after the colon
    // is left unchecked.
    EXPECT_EQ(description().find("press " + key_display_label(key_binding_to_name(key_bindings[0]))), 0u);
    key_bindings.erase(std::remove_if(key_bindings.begin(), key_bindings.end(),
                                      [](const KeyBinding& b) { return b.action == ACTION_SECONDARY_SHOOT; }),
                       key_bindings.end());
    EXPECT_EQ(description().find("press unb: "), 0u);
    active_language_table.clear();
}

// The shipped English texts: every placeholder of each bloodline's power is
// one its ability fills.
TEST_F(ChieftainScreens, EveryBloodlinePowerTextFillsAllItsPlaceholders) {
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = asset_source_archive;
    load_languages();
    current_language_code = "en-US";
    set_language();
    // The archive can be closed here because the loop below reads the texts from the language
    // table in memory.
    close_asset_paks();
    CardChieftain chieftain;
    chieftain.present = true;
    for (int32_t ability = 0; ability < chieftain_ability_count; ++ability) {
        chieftain.ability = ability;
        RichTextBlock block;
        append_bloodline_power_lines(chieftain, 11, 10, block);
        const std::string& text = block.paragraphs.at(1).text;
        // An unfilled placeholder would keep its brace. The search is for any opening brace, so
        // colour markup in the text would fail it as well.
        EXPECT_EQ(text.find('{'), std::string::npos) << bloodline_name(ability) << ": " << text;
    }
    reset_localisation_for_tests();
}

TEST_F(ChieftainScreens, MartyrdomShowsOneLinePerShownModifierOfEachEnabledEnchantment) {
    auto& enchantments = game_content.enchantment_definitions;
    // Row 0: a flat 2 with a range of 4; row 1: a multiplier that comes out
    // at exactly 1 and a zero that hides; row 2: disabled.
    AttributeModifier flat;
    flat.attribute = attribute_damage;
    flat.values = {2};
    flat.roll_offset = 4;
    AttributeModifier unit_multiplier;
    unit_multiplier.attribute = attribute_health;
    unit_multiplier.operation = modifier_multiplier;
    unit_multiplier.values = {1};
    AttributeModifier hidden_zero;
    hidden_zero.attribute = attribute_health;
    hidden_zero.values = {0};
    hidden_zero.show_when_zero = 0;
    enchantments[0].enabled = 1;
    enchantments[0].modifiers = {flat};
    enchantments[1].enabled = 1;
    enchantments[1].modifiers = {unit_multiplier, hidden_zero};
    enchantments[2].enabled = 0;
    enchantments[2].modifiers = {flat};

    // The roll works downwards: the range is scaled by one minus the roll, so a roll of 1 leaves
    // the base value.
    EXPECT_DOUBLE_EQ(enchantment_modifier_value(flat, 0.25), 5.0);  // 2 + 4 x 0.75
    EXPECT_DOUBLE_EQ(enchantment_modifier_value(flat, 1.0), 2.0);

    CardChieftain chieftain;
    RichTextBlock block;
    draw_martyrdom_panel(chieftain, 11, 10, block);
    ASSERT_EQ(block.paragraphs.size(), 1u);  // the heading alone
    EXPECT_EQ(block.paragraphs[0].text, "martyrdom");

    // Each entry is a row number with its rolls, and row 1 has none although it has two modifiers.
    // Row 0 gives one line, row 1 hides both of its modifiers and row 2 is disabled, so the
    // heading and one line remain.
    chieftain.enchantments = {{0, {0.25}}, {1, {}}, {2, {0.25}}};
    block = RichTextBlock{};
    draw_martyrdom_panel(chieftain, 11, 10, block);
    ASSERT_EQ(block.paragraphs.size(), 2u);
    // The roll of 0.25 makes the flat modifier 5, as worked out above.
    EXPECT_NE(block.paragraphs[1].text.find('5'), std::string::npos) << block.paragraphs[1].text;
    EXPECT_EQ(block.paragraphs[1].size, 10);
}

TEST_F(ChieftainScreens, APlayedCardFliesHalfASecondOpaqueUntilThreeQuartersAndEndsAtAFifth) {
    Card card;
    init_card(card);
    card.play_origin[0] = -100;
    card.play_origin[1] = 50;
    card.play_origin[2] = 9.5f;
    game_state.camera_position[0] = 480;
    game_state.camera_position[1] = 270;
    float scale = 0, alpha = 0;
    // The second argument is the time left, so 0.5 is the start of the flight. The play origin
    // comes back as it was stored, without the camera being subtracted, unlike the destination
    // below.
    Vec3 at = played_card_flight_point(card, 0.5f, &scale, &alpha);
    EXPECT_FLOAT_EQ(at.x, -100);
    EXPECT_FLOAT_EQ(scale, 1.5f);
    EXPECT_FLOAT_EQ(alpha, 1);
    // o = 0.75 at c = 0.6736: 0.5 - c / 2 seconds left.
    played_card_flight_point(card, 0.5f - 0.6736f / 2, &scale, &alpha);
    EXPECT_NEAR(alpha, 1, 0.002);
    // With 0.05 seconds left c is 0.9, well into the fade.
    played_card_flight_point(card, 0.05f, &scale, &alpha);
    EXPECT_LT(alpha, 0.5f);
    at = played_card_flight_point(card, 0, &scale, &alpha);
    EXPECT_FLOAT_EQ(scale, 0.2f);
    EXPECT_FLOAT_EQ(alpha, 0);
    // An orc warrior flies to the barracks door, seen from the camera.
    EXPECT_FLOAT_EQ(at.x, 89 - 480 - 10.6f);
    // The height comes to 48; the camera's position is taken off here as it is for x.
    EXPECT_FLOAT_EQ(at.y, 334 - 270 - 16);
    EXPECT_FLOAT_EQ(at.z, 11.9f);
    card.definition = 4;  // a shaman: the hut
    // Time below zero holds the card at its end point, and a caller that needs only the point may
    // pass null for scale and alpha.
    at = played_card_flight_point(card, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 112 - 480 - 10.6f);
}

TEST_F(ChieftainScreens, AUnitsTooltipNamesItWithItsNumbersAndATotemsOnlyItsName) {
    Unit unit;
    init_unit_record(unit);
    unit.kind = UnitOrTotem::unit;
    unit.definition = 0;
    unit.health = 12.4;
    unit.attributes[attribute_health].value = 20;
    unit.attributes[attribute_damage].value = 3.5;
    RichTextBlock block;
    // The builder must replace what the block holds. The later calls rely on this too, as they
    // reuse the block without clearing it.
    block.paragraphs.push_back(TextRun{"stale"});
    build_unit_tooltip(unit, block);
    ASSERT_EQ(block.paragraphs.size(), 2u);
    EXPECT_EQ(block.paragraphs[0].text, game_content.unit_definitions[0].id);
    // Both numbers are rounded to the nearest whole: 12.4 health shows as 12 and 3.5 damage as 4.
    EXPECT_EQ(block.paragraphs[1].text, "hp {{color=e3a027FF}}12/20{{/color}} - atk {{color=e3a027FF}}4{{/color}}");

    unit.kind = UnitOrTotem::totem;
    // A totem is looked up by its variant, while a unit is looked up by its definition.
    unit.variant = 3;
    build_unit_tooltip(unit, block);
    ASSERT_EQ(block.paragraphs.size(), 1u);
    EXPECT_EQ(block.paragraphs[0].text, game_content.totem_definitions[3].key + " totem");
    unit.variant = totem_scalecarved_totem;  // its name says "totem" already
    build_unit_tooltip(unit, block);
    EXPECT_EQ(block.paragraphs[0].text, game_content.totem_definitions[totem_scalecarved_totem].key);
    unit.kind = UnitOrTotem(5);  // neither: a save may hold any number
    build_unit_tooltip(unit, block);
    // An unknown kind still yields one paragraph, an empty one, so the block is never left without
    // a first line.
    ASSERT_EQ(block.paragraphs.size(), 1u);
    EXPECT_EQ(block.paragraphs[0].text, "");
}

}  // namespace
