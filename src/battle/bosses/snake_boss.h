// The snake boss: during its first 6.75 s it emerges along a fixed curved
// path (its body disabled, nothing attacks), then it stays in place, sways,
// turns its head a little toward its target and fights with its two eyes:
// beam patterns (two beams converging on the target's spot, or two beams
// sweeping the field together or crossing) and, on its own cooldown, a long
// eye laser that chases the densest group of player units. Its body is a
// chain of 44 segments behind the head, laid along the path and relaxed near
// the head. The battle tick runs every snake once per tick after the
// projectiles; the draw pass paints them after the projectiles.
#pragma once
#include <cstdint>
#include <vector>

#include "physics/physics.h"

struct Unit;

inline constexpr float snake_emergence_seconds = 6.75f;

void update_snake_boss(double dt);
// The target of this tick; while idle it re-picks the nearest opponent and
// starts a beam pattern at once (unless the laser's turn has come). Null when
// there is none.
Unit* choose_snake_target(Unit& snake);
void start_snake_pattern(Unit& snake, const Unit& target);
void apply_snake_pattern_hits(Unit& snake, double dt);
// Context of the beam queries: the snake and the damage of one beam hit.
struct SnakeBeamContext {
    Unit* snake = nullptr;
    double damage = 0;
};
bool snake_beam_hit(Unit& victim, void* context);
// The context is the snake.
bool snake_laser_hit(Unit& victim, void* context);
// The centroid of the densest group of player units that are not fleeing
// (within 135 px of one of them); ties go to the group nearer the snake, then
// to the first in id order. False when there is none.
bool find_snake_laser_cluster(const Unit& snake, b2Vec2& out);
void start_snake_laser(Unit& snake);
void update_snake_laser(Unit& snake, double dt);
void move_snake_laser_point(Unit& snake, b2Vec2 target, float speed, double dt);

// A point of the snake's frame in world pixels (its sprites face left).
b2Vec2 snake_local_point(const Unit& snake, b2Vec2 local);
// The far ends of the two sweeping beams (patterns 1 and 2).
void snake_sweep_beam_ends(const Unit& snake, b2Vec2& upper, b2Vec2& lower);

// The emergence path: 193 points of a Catmull-Rom spline through nine control
// points, with their cumulative lengths.
struct SnakePath {
    std::vector<b2Vec2> points;
    std::vector<float> lengths;  // from the first point; the last is the total
};
const SnakePath& snake_path();
// The point at arc length s, continued straight beyond either end.
b2Vec2 point_on_path(const SnakePath& path, float s);

// One sprite of the body: the head first, then the segments toward the tail.
struct SnakeSegment {
    const char* sprite = "";
    float length = 0;  // px
    b2Vec2 centre{0, 0};
    float angle = 0;
};
std::vector<SnakeSegment> snake_body_layout(const Unit& snake);

void draw_snake_bosses();
void draw_snake_body(const Unit& snake, const std::vector<SnakeSegment>& segments);
void draw_snake_eye_cloud(const Unit& snake, b2Vec2 eye, bool mirrored);
void draw_red_laser(b2Vec2 from, b2Vec2 to);
