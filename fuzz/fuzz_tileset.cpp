// A Tiled tileset (".tsj").
#include "content/tiled_tileset.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TiledTileset tileset;
    load_tileset_tsj(fuzz_bytes(data, size), "maps/fuzz.tsj", tileset);
    // The same raw bytes also go straight to the two tile-id decoders, without a valid tileset
    // around them.
    std::vector<uint32_t> ids;
    base64_to_gids(fuzz_bytes(data, size), ids);
    csv_to_gids(fuzz_bytes(data, size));
    return 0;
}
