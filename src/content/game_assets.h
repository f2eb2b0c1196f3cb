// Start-up loading of the file-based assets the game content needs besides
// the definition tables: the three terrain tilesets and maps (Tiled files),
// the sprite atlas with its animation library, and the four font faces. Runs
// once per process, after the archive is open and the definition tables are
// built, before the first frame. Headless runs send nothing to the GPU and
// load no font. Every failure is a fatal error with the code of its step.
#pragma once
#include <array>
#include <cstdint>

// The terrains in loading order; a map names its tileset by one of these keys.
enum Terrain : int32_t { terrain_wastelands = 0, terrain_springlands = 1, terrain_frostlands = 2 };
inline constexpr std::array<const char*, 3> terrain_keys = {"om-terrain-wastelands", "om-terrain-springlands",
                                                            "om-terrain-frostlands"};

// Fills game_content.terrain_maps, game_content.sprite_atlas (pixels released
// after the upload) and atlas_texture_id, white_texel, default_font_face_rect
// and, in a normal run, the font slots. Relies on headless_mode and
// asset_source_mode being set and, in a normal run, on the renderer running.
void load_game_assets();

// Reads the terrain tilesets and maps now and builds the maps on a worker
// thread; the next load_game_assets takes them, and their failure codes, from
// there instead of building them itself.
void start_terrain_map_parse();
