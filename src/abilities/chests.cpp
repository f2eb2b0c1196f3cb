/*
 * Runs the treasure chests and the birds of a battle. Chests enter game_state.chests through
 * drop_chest or register_chest, which kill_bird calls; update_chests lets them fall, bounce, open
 * into coins and disappear. Birds live in game_state.birds, each paired with a Box2D sensor body
 * whose record carries a struck flag; update_birds moves bird and body together and turns a struck
 * bird into chests. The draw functions only read these lists. Here y grows upwards, and distances
 * are in pixels except where they are handed to Box2D.
 */
#include "abilities/chests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "abilities/ability_hooks.h"
#include "abilities/coins.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/collision_categories.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "platform/random.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

namespace {

constexpr float chest_gravity = 1000;  // px/s^2
constexpr uint32_t chest_last_bounce = 3;
constexpr float chest_open_delay = 0.3f;
constexpr float chest_fade_start = 2.5f;
// This leaves one second after chest_fade_start, the time alpha needs to fall from 1 to 0; a
// shorter gap would make chests vanish half faded.
constexpr float chest_life_after_landing = 3.5f;
constexpr float bird_climb_speed = 160;  // px/s
constexpr int32_t bird_pass_count = 3;

// Converts loop_length from milliseconds, to match the chest clocks, which count seconds.
double animation_loop_seconds(const SpriteAnimation& animation) { return animation.loop_length / 1000.0; }

void play_chest_sound(const char* entry, float x) {
    play_sound(sound_id_of(entry, 0), sound_group_battlefield, 1.0, stereo_pan_for_x(x));
}

// The left edge of the battle's level view.
double view_left() { return level_slot_x(slot_level()); }

// The bird's body and body record go; the body only while its world lives.
void release_bird(Bird& bird) {
    const GameState& g = game_state;
    if (b2World_IsValid(g.battle_world) && b2Body_IsValid(bird.body)) {
        // The body drops its pointer before the record is freed, so it never refers to freed
        // memory. If the world has gone, its bodies went with it and only the record is left to
        // delete.
        b2Body_SetUserData(bird.body, nullptr);
        b2DestroyBody(bird.body);
    }
    delete_body_user_data(bird.user_data);
    bird.user_data = nullptr;
    bird.body = b2_nullBodyId;
}

}  // namespace

void drop_chest(int32_t gold, float scale) {
    const double u1 = game_random_tempered(), u2 = game_random_tempered();
    const double w = battlefield_view_width(), h = battlefield_view_height();
    const double centre = terrain_centre_y();
    Chest chest;
    chest.position[0] = float(view_left() + w * (0.66 + 0.10 * u1));
    // In a view 1000 px high and centred on y 500, the chest starts at 1050, just above the top
    // edge, and its ground lies between 370 and 740 as u2 goes from 0 to 1.
    chest.position[1] = float(centre + h / 2 + 50);
    chest.ground = float(centre - h / 2 + h * (0.37 + 0.37 * u2));
    chest.gold = gold;
    chest.scale = scale;
    game_state.chests.push_back(chest);
}

// The caller chooses the ground height, and scale keeps the default of Chest.
void register_chest(int32_t gold, float x, float y, float ground) {
    Chest chest;
    chest.gold = gold;
    chest.position[0] = x;
    chest.position[1] = y;
    chest.ground = ground;
    game_state.chests.push_back(chest);
}

void update_chests(double dt) {
    std::vector<Chest>& chests = game_state.chests;
    const float fdt = float(dt);
    for (size_t i = 0; i < chests.size();) {
        // This reference points into the vector, so nothing called during the step may add a
        // chest.
        Chest& chest = chests[i];
        chest.fall_clock += fdt;
        // The third bounce ends the motion, and the chest rests where that bounce left it.
        if (chest.fall_clock > 0 && chest.bounces < chest_last_bounce) {
            chest.fall_speed -= chest_gravity * fdt;
            if (chest.position[1] <= chest.ground) {
                chest.bounces += 1;
                // Speed is positive upwards, so the chest leaves the ground at 30% of its impact
                // speed: -600 becomes 180. Moving it one step off the ground keeps the next step
                // from counting the same landing again.
                chest.fall_speed = -0.3f * chest.fall_speed;
                chest.position[1] = chest.ground + chest.fall_speed * fdt;
            } else {
                chest.position[1] += chest.fall_speed * fdt;
            }
            if (!chest.whoosh_played) {
                play_chest_sound("chest_whoosh", chest.position[0]);
                chest.whoosh_played = true;
            }
            if (!chest.landed && chest.bounces >= 1) {
                play_chest_sound("chest_impact", chest.position[0]);
                play_chest_sound("chest_open_sound", chest.position[0]);
                chest.landed = true;
            }
        }
        if (chest.landed) chest.time_landed += fdt;
        // The time stays above the delay for the rest of the chest's life, so the opened flag is
        // what keeps the gold from being paid out again every step.
        if (!chest.opened && chest.time_landed > chest_open_delay) {
            spawn_coins_for_gold(chest.gold, chest.position[0], chest.position[1]);
            chest.opened = true;
        }
        if (chest.time_landed > chest_life_after_landing) {
            // The last chest fills the gap and i stays put, so the moved chest still gets its
            // update in this step.
            chests[i] = chests.back();
            chests.pop_back();
            continue;
        }
        ++i;
    }
}

void draw_chests() {
    const SpriteAnimation idle = sprite_animation_named("chest-idle");
    const SpriteAnimation open = sprite_animation_named("chest-open");
    const double open_length = animation_loop_seconds(open);
    for (const Chest& chest : game_state.chests) {
        reset_current_sprite();
        const SpriteAnimation& animation = chest.landed ? open : idle;
        // The opening plays once and holds its last frame.
        const double t = chest.landed ? std::min(double(chest.time_landed), open_length - 1.1920929e-07)
                                      : double(chest.fall_clock);
        // Three seconds after landing, alpha is 1 - (3.0 - 2.5) = 0.5.
        const float alpha =
            chest.time_landed > chest_fade_start ? std::clamp(1 - (chest.time_landed - chest_fade_start), 0.0f, 1.0f)
                                                 : 1.0f;
        current_sprite.colour = {1, 1, 1, alpha};
        if (!animation.frames.empty()) {
            const double length = animation_loop_seconds(animation);
            const size_t n = animation.frames.size();
            size_t frame = 0;
            if (length > 0) {
                double m = std::fmod(t, length);
                if (m < 0) m += length;
                // With 10 frames over 1 s, t = 0.25 gives frame 2; the min covers a quotient that
                // rounds up to n.
                frame = std::min(size_t(std::floor(m / length * double(n))), n - 1);
            }
            set_sprite_frame(animation, frame, true);
            current_sprite.size.x *= chest.scale;
            current_sprite.size.y *= chest.scale;
        }
        current_sprite.position = {chest.position[0], chest.position[1], 166};
        draw_sprite();
    }
}

void spawn_bird() {
    GameState& g = game_state;
    const double b1 = game_random_unit(), b2 = game_random_unit();
    const double w = battlefield_view_width(), h = battlefield_view_height();
    Bird bird;
    bird.position[0] = bird.base_x = float(view_left() + w * (0.4 + 0.2 * b1));
    bird.position[1] = float(terrain_centre_y() - h / 2);
    bird.phase = float(1000 * b2);
    b2BodyDef def = b2DefaultBodyDef();
    // Gravity and contacts do not move a kinematic body, so the path set by update_birds is its
    // whole motion.
    def.type = b2_kinematicBody;
    def.position = {bird.position[0] / pixels_per_metre, bird.position[1] / pixels_per_metre};
    bird.body = b2CreateBody(g.battle_world, &def);
    if (b2Body_IsValid(bird.body)) {
        // Copying a Bird copies only this pointer, so the record lives until release_bird deletes
        // it.
        bird.user_data = new_body_user_data(UnitBodyUserData{BodyOwner::none, 0, 1, 0});
        b2Body_SetUserData(bird.body, bird.user_data);
        b2ShapeDef shape = b2DefaultShapeDef();
        shape.filter.categoryBits = collision_bird;
        shape.filter.maskBits = collision_query;
        // A sensor pushes nothing. The circle's radius is one metre, which is pixels_per_metre on
        // screen coordinates.
        shape.isSensor = true;
        const b2Circle circle{{0, 0}, 1.0f};
        b2CreateCircleShape(bird.body, &shape, &circle);
    }
    g.birds.push_back(bird);
}

void update_birds(double dt) {
    GameState& g = game_state;
    // The warpath holds the birds where they are.
    if (g.warpath_active) return;
    g.bird_spawn_timer -= float(dt);
    if (g.bird_spawn_timer < 0) {
        spawn_bird();
        // Infinity less a time step is still infinity, so no further bird comes until the timer is
        // set again elsewhere.
        g.bird_spawn_timer = std::numeric_limits<float>::infinity();
    }
    const float h = float(battlefield_view_height()), centre = float(terrain_centre_y());
    const float fdt = float(dt);
    for (size_t i = 0; i < g.birds.size();) {
        Bird& bird = g.birds[i];
        bird.clock += fdt;
        bird.position[0] = bird.base_x + 50 * std::sin(2 * bird.clock + bird.phase);
        if (bird.going_up) {
            bird.position[1] += bird_climb_speed * fdt;
            // In a view 1000 px high and centred on 500, the bird turns down above 1100 and up
            // below 100. Each turn counts as a pass, and the third removes the bird.
            if (bird.position[1] > centre + h / 2 + 100) {
                bird.going_up = false;
                bird.passes += 1;
            }
        } else {
            bird.position[1] -= bird_climb_speed * fdt;
            if (bird.position[1] < centre - 0.4f * h) {
                bird.going_up = true;
                bird.passes += 1;
            }
        }
        // Points along the direction of travel: 100 * cos is the rate of change of the 50 * sin
        // sway. On a climb with the cosine at 1, atan2(160, 100) gives about 1.01 radians.
        bird.heading = std::atan2(bird.going_up ? bird_climb_speed : -bird_climb_speed,
                                  100 * std::cos(2 * bird.clock + bird.phase));
        b2Body_SetTransform(bird.body, {bird.position[0] / pixels_per_metre, bird.position[1] / pixels_per_metre},
                            b2MakeRot(bird.heading));
        const auto* data = static_cast<const UnitBodyUserData*>(b2Body_GetUserData(bird.body));
        const bool struck = data && data->struck;
        if (struck) kill_bird(bird);
        if (bird.passes >= bird_pass_count || struck) {
            // The release comes before the overwrite below, which would otherwise lose the handles
            // to the body and its record.
            release_bird(bird);
            g.birds[i] = g.birds.back();
            g.birds.pop_back();
            continue;
        }
        ++i;
    }
}

void kill_bird(const Bird& bird) {
    const GameState& g = game_state;
    const float x = bird.position[0], y = bird.position[1];
    const double s1 = game_random_unit(), s2 = game_random_unit();
    const int32_t gold = g.wave_gold_value;
    // Each chest's ground lies 50 to 100 px below the bird.
    if (g.player_attributes[attribute_double_chest_chance].value < s1) {
        register_chest(gold, x, y, float(y - (50 + 50 * s2)));
    } else {
        // Reached when s1 is at most the attribute's value, so 0.25 needs a draw of 0.25 or less.
        // Both chests carry the full gold, which doubles the payout.
        register_chest(gold, x + 20, y, float(y - (50 + 50 * s2)));
        // This draw happens only for a pair, so the choice above also decides how far the random
        // sequence advances.
        const double s3 = game_random_unit();
        register_chest(gold, x - 20, y, float(y - (50 + 50 * s3)));
    }
    spawn_catapult_impact_effect({x, y}, 30, {1, 1, 1, 1}, false);
    ability_hooks.count_bird_kill();
}

void clear_birds() {
    // Clearing the list alone would leave the bodies in the world and their records allocated.
    for (Bird& bird : game_state.birds) release_bird(bird);
    game_state.birds.clear();
}

void draw_birds() {
    const SpriteAnimation& animation = sprite_animation_named("unit-owl-walk");
    if (animation.frames.empty()) return;
    reset_current_sprite();
    for (const Bird& bird : game_state.birds) {
        // The frame follows the bird's own clock, so the animation also stands still while the
        // warpath stops update_birds.
        set_sprite_frame(animation, frame_index_at_time(animation, bird.clock, true), true);
        current_sprite.position = {bird.position[0], bird.position[1], 116};
        current_sprite.rotation = bird.heading;
        scale_sprite_about_centre(0.5f, 0.5f);
        draw_sprite();
    }
}
