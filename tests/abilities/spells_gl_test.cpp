// The player's fireball in flight and falling blizzard shards, drawn through
// the game's draw pass, sprite batch and renderer on Mesa under Xvfb from the
// generated archive. The frame is written as a PNG under the build folder for
// a look by eye; the checks compare it with the same view without the
// fireball and the shards. (The spell bar's own frame is tested with the
// interface.)
#include <cmath>
#include <string>
#include <vector>

#include "abilities/player_fireball.h"
#include "abilities/spells.h"
#include "state/game_state.h"
#include "battle_gl_frame.h"

namespace {

using battle_gl::Rgb;
std::vector<uint8_t> spell_frame, calm_frame;
Vec2 centre;  // the view's centre in world pixels

int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
// How many pixels within `radius` of the drawing point pass the test.
template <typename Test>
int count_near(float x, float y, float radius, Test test) {
    int n = 0;
    for (float dy = -radius; dy <= radius; dy += 1)
        for (float dx = -radius; dx <= radius; dx += 1)
            n += test(battle_gl::pixel(spell_frame, x + dx, y + dy), battle_gl::pixel(calm_frame, x + dx, y + dy));
    return n;
}

// Drawing points (from the view centre) of the fireball's sprite centre and of the shards.
constexpr float fireball_heading = 0.3f;
constexpr Vec2 fireball_point{-120, 40};
constexpr Vec2 shard_points[] = {{120, 120}, {200, 60}, {260, 150}};

class SpellsGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_battle_view("spells frame test", centre));
        mouse_in_client = false;
        GameState& g = game_state;

        calm_frame = battle_gl::draw_battle_frame("spells_frame_calm");

        PlayerFireball fireball;
        fireball.heading = fireball_heading;
        fireball.age = 0.1f;
        // The sprite is drawn 80 px behind the fireball's point.
        fireball.position[0] = centre.x + fireball_point.x + 80 * std::cos(fireball_heading);
        fireball.position[1] = centre.y + fireball_point.y + 80 * std::sin(fireball_heading);
        g.player_fireballs.push_back(fireball);
        for (Vec2 p : shard_points) {
            BlizzardShard shard;
            shard.heading = float(std::atan2(-400.0, 100.0));
            shard.position[0] = centre.x + p.x + 36 * std::cos(shard.heading);
            shard.position[1] = centre.y + p.y + 36 * std::sin(shard.heading);
            shard.target[0] = shard.position[0] + 50;
            shard.target[1] = shard.position[1] - 200;
            g.blizzard_shards.push_back(shard);
        }
        spell_frame = battle_gl::draw_battle_frame("spells_frame");
        game_state = GameState{};
        game_mode = GameMode::title;
    }
    void SetUp() override {
        ASSERT_EQ(spell_frame.size(), size_t(battle_gl::width) * battle_gl::height * 4) << "no frame was drawn";
        ASSERT_EQ(calm_frame.size(), spell_frame.size());
    }
};

TEST_F(SpellsGl, TheFireballBurnsWarmAlongItsHeading) {
    const int warm = count_near(fireball_point.x, fireball_point.y, 12, [](Rgb c, Rgb calm) {
        return difference(c, calm) > 40 && c.r > c.b + 40;
    });
    EXPECT_GT(warm, 60);
    // Nothing drawn far off its line.
    EXPECT_LT(difference(battle_gl::pixel(spell_frame, fireball_point.x, fireball_point.y - 90),
                         battle_gl::pixel(calm_frame, fireball_point.x, fireball_point.y - 90)), 6);
}

TEST_F(SpellsGl, EachShardShowsIcyWhereItFalls) {
    for (Vec2 p : shard_points) {
        const int icy = count_near(p.x, p.y, 8, [](Rgb c, Rgb calm) {
            return difference(c, calm) > 30 && c.b > c.r;
        });
        EXPECT_GT(icy, 20) << p.x << ", " << p.y;
    }
}

}  // namespace
