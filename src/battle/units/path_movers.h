// Points that walk a polyline at a constant speed: the base camp's walkers
// coming out of their buildings (smoothed curves) and the title screen's
// ambient units (straight paths followed as given). A set is advanced once per
// update by its owner, which then reads each mover's position, heading,
// finished flag and progress. Pixels, pixels per second, radians.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "platform/math.h"
#include "state/battle_records.h"

// The next mover id; ids are unique across every set and never reused.
extern uint64_t path_mover_id_counter;

uint64_t add_path_mover(PathMoverSet& set, const std::vector<Vec2>& points, float speed);
// Erases the mover and its per-mover side data; an unknown id only clears side data.
void remove_path_mover(PathMoverSet& set, uint64_t id);
// Removes every mover of the set with its side data.
void clear_path_movers(PathMoverSet& set);
// Advances every mover of the set; nothing happens for dt 0 or less.
void update_path_movers(PathMoverSet& set, double dt);
// The mover of that id, null when the set has none.
const PathMover* find_path_mover(const PathMoverSet& set, uint64_t id);

// Smoothing steps, exposed for the tests and the smooth set.
// Keeps a point only when it is at least 0.5 px from the last kept one; when
// fewer than two survive, {first, last} of the input. Lists under two points stay.
std::vector<Vec2> drop_close_points(const std::vector<Vec2>& points);
// One corner-cutting pass: each segment p..q gives the points at `ratio` and
// 1 - `ratio` along it, between the first point and the last.
std::vector<Vec2> cut_path_corners(const std::vector<Vec2>& points, float ratio);
// The smoothed curve of a polyline, also stored as the mover's side data.
std::vector<Vec2> smoothed_path_of(const std::vector<Vec2>& points);
void build_smoothed_path(uint64_t id, const std::vector<Vec2>& points);
// Share of a polyline covered at `position` on segment `segment` - 1 .. `segment`.
float path_progress(const std::vector<Vec2>& path, const std::vector<float>& lengths, float total, Vec2 position,
                    uint32_t segment);
// Turns angle a toward b by the fraction f of the shortest difference, into -pi..pi.
float blend_angle(float a, float b, float f);
