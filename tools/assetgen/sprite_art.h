// The generated art of the sprite atlas. Every sprite is drawn from its name
// and family: a unit name finds its row of the unit table (role, weapon, size,
// side, skin) and a pose from its last word ("-walk", "-attack", "-hit",
// "-death", "-idle"); an effect name picks its shape and colours from its
// words ("beam", "bolt", "arrow", "impact", "flame", "ice", "heal",
// "lightning", "potion", "placement", "teleport" ...); an icon name its
// symbol (upgrade rows show what their modifiers change). A new name thus
// gets fitting art without a change here. The content tables must be built
// (init_content_tables) while painting.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SpriteRequest {
    std::string name, family;
    int frames = 1, width = 64, height = 64;
};

// One frame (RGBA8, rows top to bottom) of the sprite.
std::vector<uint8_t> paint_sprite(const SpriteRequest& s, int frame);

// Units and bosses: the name's figure at its size. Families "unit" and "boss".
std::vector<uint8_t> paint_unit(const SpriteRequest& s, int frame);
// Card art of a unit's base key ("orc-warrior"): its figure on a backdrop.
std::vector<uint8_t> paint_card(const SpriteRequest& s, int frame);
std::vector<uint8_t> paint_effect(const SpriteRequest& s, int frame);
// Icons, upgrade icons, totems, trial icons.
std::vector<uint8_t> paint_icon(const SpriteRequest& s, int frame);

// Size and frame count the generator gives a content sprite it adds itself.
SpriteRequest unit_sprite_request(const std::string& name);  // from the unit table row
SpriteRequest effect_sprite_request(const std::string& name);  // from the name's words

// Words of a unit or boss name that choose its pose, and the name without them.
std::string strip_pose(const std::string& name, std::string* pose = nullptr);

// Contact sheets: PNGs in `dir` ("contact-units.png", "contact-effects.png"
// ...) with the first frame of every unit, boss, effect, totem, upgrade and
// icon sprite and its name, for looking at the art. `family_of` names each
// sprite's family. An empty `dir` writes nothing.
struct AtlasPicture;
bool write_contact_sheets(const std::string& dir, const std::vector<AtlasPicture>& pictures,
                          const std::map<std::string, std::string>& family_of);
