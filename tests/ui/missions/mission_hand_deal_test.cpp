/*
 * Runs deal_mission_hand on a three-card pool with different pick sets, then reads the phase and
 * the warband back from the global game_state.
 */
#include "ui/missions/mission_hand_deal.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "state/game_state.h"

namespace {

Card pool_card(uint32_t definition) {
    Card card;
    card.definition = definition;
    return card;
}

}  // namespace

TEST(DealMissionHand, PickedPoolCardsBecomeTheWarbandInPoolOrder) {
    struct Case {
        const char* name;
        std::set<int64_t> picks;
        std::vector<uint32_t> warband;  // definitions, by ascending card id
    };
    const Case cases[] = {
        {"picks in ascending order", {2, 0}, {10, 12}},
        {"a pick beyond the pool is skipped", {1, 3, 9}, {11}},
        {"a negative pick is skipped", {-1, 2}, {12}},
        {"no picks: an empty warband", {}, {}},
    };
    for (const Case& c : cases) {
        game_state = GameState{};
        game_state.mission_card_pool = {pool_card(10), pool_card(11), pool_card(12)};
        // Picks are zero-based pool indexes, so with three cards 3 is the first one out of range:
        // {1, 3, 9} leaves only index 1, definition 11.
        game_state.mission_card_ids = c.picks;
        game_state.warband[77] = pool_card(99);  // whatever was fielded before goes
        deal_mission_hand();
        EXPECT_EQ(game_state.mission_phase, MissionPhase::hand) << c.name;
        std::vector<uint32_t> dealt;
        for (const auto& [id, card] : game_state.warband) {
            EXPECT_EQ(card.id, id) << c.name;
            dealt.push_back(card.definition);
        }
        // The loop above walks the warband by key, so this also fails if ids were handed out in
        // another order than the pool's.
        EXPECT_EQ(dealt, c.warband) << c.name;
    }
    // The state is global and would otherwise carry the last case into later tests.
    game_state = GameState{};
}
