// A Tiled map (".json") against one terrain tileset whose image is missing,
// so the reader and its passes run up to the opacity pass's image read. The
// merge report goes to the log (log.txt in the application-data folder, at
// most log_run_ceiling_bytes a run), the read errors to the standard error.
#include "content/tiled_map.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::map<std::string, TiledTileset> tilesets = [] {
        std::map<std::string, TiledTileset> t;
        load_tileset_tsj(R"({"tilewidth":40,"tileheight":40,"tilecount":16,"columns":4,"image":"terrain.png",
            "imagewidth":160,"imageheight":160,"tiles":[{"id":0,"type":"rock",
            "properties":[{"name":"collision","type":"string","value":"full"}]}]})",
                         "maps/terrain.tsj", t["terrain"]);
        return t;
    }();
    TiledMap map;
    if (load_map_tmj(fuzz_bytes(data, size), tilesets, map)) {
        merge_tile_layers(map);
        build_collision_grid(map);
        assign_object_types_from_tiles(map);
    }
    return 0;
}
