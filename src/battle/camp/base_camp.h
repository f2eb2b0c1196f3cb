// The base camp: the warband's cards as camp units that come out of their
// training buildings, walk to the formation strip or wait beside it, and are
// kept within the power cap. Camp pixels: the 960 x 540 virtual area with the
// origin at its lower-left corner and y upward; camp_world uses pixels / 20.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/math.h"

struct Card;
struct Unit;

// The training buildings by the queue they own. The interface's
// selected_building is a SelectedBuilding, numbered differently.
enum CampBuilding : int32_t {
    camp_building_barracks = 0,
    camp_building_hut = 1,
    camp_building_den = 2,
    camp_building_factory = 3,
};
inline constexpr int32_t camp_building_count = 4;

struct CampBuildingGeometry {
    const char* key;     // "barracks", "hut", "den", "factory"
    Vec2 sprite_corner;  // top-left of the building sprite
    Vec2 door;           // where trained units come out
};
extern const std::array<CampBuildingGeometry, camp_building_count> camp_buildings;

// The diamond around the temple (whose sprite stands at (430, 160)).
extern const std::array<Vec2, 4> temple_area;

inline constexpr float strip_left = 554, strip_right = 724, strip_width = 170;
inline constexpr Vec2 waiting_spot = {395, 320};
inline constexpr Vec2 fast_simulation_arrival = {639, 320};

// The formation strip at the current zoom: x 554..724, y centred on 320.
Rect formation_strip();
// The building that trains a unit of that definition.
CampBuilding building_for_definition(uint32_t definition);
// The walk from a building's door to the waiting spot.
std::vector<Vec2> building_path(CampBuilding building);

// What a camp unit takes of the power cap, and the cap.
int64_t camp_unit_power_cost(const Unit& unit);
int64_t camp_power_cap();
// Distinct temple sacrifice slots the warband's cards hold, 0..3.
int32_t count_filled_warband_slots();
// No camp unit selected, and no building.
void clear_unit_selection();
// Pan of a camp sound at camp x.
double camp_pan(float x);

// One tick of the camp: in fast simulation only the training queues run.
void update_base_camp(double dt);
void update_spawn_queues(double dt);
// Picks the unit's destination: a free spot of the strip when its cost fits
// under the cap, else near the waiting spot. immediate puts it there at once.
bool choose_unit_destination(Unit& unit, bool immediate);
// A free point of the strip for the unit, clear of the obstacles (x, y, radius
// px), nearest the preferred column and the centre line.
struct CampObstacle {
    float x, y, radius;
};
Vec2 find_free_formation_spot(const Unit& unit, Rect strip, const std::vector<CampObstacle>& obstacles, bool centred);
// Creates the camp unit of one card (none for a card held by the temple).
void spawn_camp_unit(const Card& card);
// Placed flags within the cap and inside the strip, copied to the cards;
// true when a card's placed flag changed.
bool update_formation();
bool update_temple_offerings();
// Flags a unit offering reports.
struct TempleOffering {
    bool offered = false;
    bool was_selected = false;
};
bool offer_unit_to_temple(int64_t unit_id, TempleOffering& flags);
void update_building_sounds(double dt);
void start_totem_drag_sound(Unit& unit);
// Units pushed out of the field reappear near the waiting spot.
void recover_escaped_units();
