// Every sprite name the battle, the base camp and their effects look up by
// name, in one list: the asset generator makes each of them and a test finds
// each in the generated atlas. Names derived from the content tables (the
// pose animations of every unit key and skin, the totem avatars) are part of
// it, so the content tables must be built before asking.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> battle_sprite_names();

// The pose suffixes the unit drawing appends to a unit's sprite key.
inline constexpr const char* unit_pose_suffixes[] = {"-walk", "-attack", "-death", "-hit"};
