// The player's own attack: fireballs thrown from the view's left edge toward
// the mouse (or the oversurge lock point, or in fast simulation the nearest
// enemy) at 600 px/s. They bounce off the field's ceiling and floor while
// bounces remain, pass through up to `max_hits` units and birds, and hurt
// (or, with the healing upgrade, heal) each unit once. The firing clock and
// the list of flying fireballs live in the game state.
#pragma once
#include <cstdint>
#include <vector>

#include "physics/physics.h"
#include "platform/math.h"
#include "render/effects.h"
#include "state/ability_records.h"

// One shape reported by the fireball's cast: a unit (its id) or a bird (id 0).
struct FireballCastHit {
    int64_t unit_id = 0;
    b2BodyId body = b2_nullBodyId;
    float point[2] = {0, 0};  // world pixels
};

// Firing, then the flight of every fireball; once per battle tick.
void update_player_fireball(double dt);
// One launch from the view's left edge; aims at the oversurge lock point when asked.
void spawn_player_fireball(bool aim_at_lock);
// The cast's callback: collects units and birds into the std::vector<FireballCastHit>
// behind `context` and returns 1 so the cast goes on past every shape.
float fireball_overlap_hit(b2ShapeId shape, b2Vec2 point, b2Vec2 normal, float fraction, void* context);
// One of the six fire-hit sounds, chosen by a draw taken even when nothing plays.
void play_fireball_sound(Vec2 point);
// The splash at the point (into the battle's effects) and the burn that
// follows the struck unit (into its own effects).
void spawn_fireball_impact(EffectSystem& unit_effects, Vec2 direction, Vec2 point);
void draw_fireball_projectiles();
