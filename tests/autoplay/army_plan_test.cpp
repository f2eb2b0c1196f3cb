// The auto-player's army plan on hand-made warbands: what the power budget
// buys, the bonus of a unit kind's first member, the totem limit, the altar,
// the change flag and the column.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "autoplay/army_plan.h"
#include "autoplay/auto_player.h"
#include "autoplay/run_records.h"
#include "content/game_content.h"
#include "state/game_state.h"

namespace {

constexpr uint32_t orc = 0, shaman = 4, totem_row = 27;

struct ArmyPlan : testing::Test {
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        current_run = RunRecord{};
        current_run.cards_changed = false;
        power(100);
    }
    void TearDown() override {
        destroy_game_state(game_state);
        current_run = RunRecord{};
    }
    static void power(double value) { game_state.player_attributes[attribute_power].value = value; }
    // A warband card whose camp unit stands in the camp and costs `cost`.
    static Card& add(int64_t id, UnitOrTotem kind, uint32_t definition, double cost, int32_t totem = 0) {
        Card& card = game_state.warband[id];
        init_card(card);
        card.id = id;
        card.kind = kind;
        card.definition = definition;
        card.variant = totem;
        card.placed = true;
        Unit& unit = game_state.camp_units[100 + id];
        unit.id = 100 + id;
        unit.kind = kind;
        unit.definition = definition;
        unit.variant = totem;
        unit.source_card_id = id;
        unit.in_camp = true;
        unit.attributes[attribute_power_cost].value = cost;
        return card;
    }
    static std::vector<int64_t> active() {
        std::vector<int64_t> ids;
        for (const auto& [id, card] : game_state.warband)
            if (card.active) ids.push_back(id);
        return ids;
    }
    static float y_of(int64_t id) { return game_state.warband[id].camp_position[1]; }
};

}  // namespace

TEST_F(ArmyPlan, ThePowerBudgetBuysTheBestValueAndAMix) {
    power(0);
    add(1, UnitOrTotem::unit, orc, 2);
    add(2, UnitOrTotem::unit, orc, 0);
    auto_plan_army();
    EXPECT_EQ(active(), std::vector<int64_t>{2});  // only what costs nothing

    // Equal cards of one kind: the first takes the kind's bonus and the
    // first place; an equal card of another kind then beats the second.
    UnitDefinition& twin = game_content.unit_definitions[shaman];
    twin = game_content.unit_definitions[orc];
    twin.kind = unit_kind_shaman;
    game_state.warband.clear();
    game_state.camp_units.clear();
    power(4);
    add(1, UnitOrTotem::unit, orc, 1);
    add(2, UnitOrTotem::unit, orc, 1);
    add(3, UnitOrTotem::unit, shaman, 1);
    add(4, UnitOrTotem::unit, shaman, 5);  // never fits
    auto_plan_army();
    EXPECT_EQ(active(), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_LT(y_of(1), y_of(3));
    EXPECT_LT(y_of(3), y_of(2));
    EXPECT_TRUE(game_state.camp_units[101].placed);
    EXPECT_FALSE(game_state.camp_units[104].placed);
}

TEST_F(ArmyPlan, TotemsUpToThoseActiveBeforeAndPassingOverTheDear) {
    // A totem kind whose power factor is 1, so a totem costs its camp unit's cost.
    const auto& totems = game_content.totem_definitions;
    int32_t kind = -1;
    for (int32_t i = 0; i < int32_t(totems.size()) && kind < 0; ++i)
        if (totems[size_t(i)].power_cost == 1.0f) kind = i;
    ASSERT_GE(kind, 0);
    struct Case {
        int32_t active_before;
        int32_t chosen;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const Case& c : cases) {
        game_state.warband.clear();
        game_state.camp_units.clear();
        power(100);
        for (int64_t id = 1; id <= 4; ++id) add(id, UnitOrTotem::totem, totem_row, 1, kind).active = id <= c.active_before;
        auto_plan_army();
        EXPECT_EQ(int32_t(active().size()), c.chosen) << c.active_before;
    }

    // A totem too dear for what is left is passed over for a cheaper one.
    game_state.warband.clear();
    game_state.camp_units.clear();
    power(3);
    add(1, UnitOrTotem::unit, orc, 1);
    add(2, UnitOrTotem::totem, totem_row, 100, kind).active = true;
    add(3, UnitOrTotem::totem, totem_row, 100, kind).active = true;
    add(4, UnitOrTotem::totem, totem_row, 1, kind);
    auto_plan_army();
    const std::vector<int64_t> chosen = active();
    EXPECT_EQ(chosen, (std::vector<int64_t>{1, 4}));
}

TEST_F(ArmyPlan, TheAltarAndUnplacedUnitsStayOutAndAnUnchangedPlanChangesNothing) {
    add(1, UnitOrTotem::unit, orc, 1);
    Card& altar = add(2, UnitOrTotem::unit, orc, 1);
    altar.sacrifice_slot = 1;
    altar.active = true;
    Card& walking = add(3, UnitOrTotem::unit, shaman, 1);
    game_state.camp_units[103].in_camp = false;  // still on its way out of the building
    walking.active = true;
    auto_plan_army();
    EXPECT_EQ(active(), (std::vector<int64_t>{1, 2}));  // the altar card keeps its flag
    EXPECT_FALSE(game_state.warband[3].active);
    EXPECT_TRUE(current_run.cards_changed);

    current_run.cards_changed = false;
    auto_plan_army();
    EXPECT_FALSE(current_run.cards_changed);
}

TEST_F(ArmyPlan, TheColumnSpansTheFieldAtTheLevelsZoom) {
    game_state.zoom = 1.6f;
    add(1, UnitOrTotem::unit, orc, 1);
    add(2, UnitOrTotem::unit, shaman, 1);
    add(3, UnitOrTotem::unit, 8, 1);  // witch doctor
    auto_plan_army();
    std::vector<float> ys;
    for (const auto& [id, card] : game_state.warband) ys.push_back(card.camp_position[1]);
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<float>{227.5f, 320.0f, 412.5f}));
    EXPECT_EQ(army_column_y(1.6f, 0, 3), 135.0f);
    EXPECT_EQ(army_column_y(1.6f, 4, 3), 505.0f);
    const float depth = game_content.unit_definitions[orc].formation_position;
    EXPECT_EQ(game_state.warband[1].camp_position[0], 554.0f + 170.0f * (1.0f - depth));
}
