/*
 * Reads small Tiled tilesets and maps, given as JSON text, and checks the cells, objects, merged
 * layers, collision grid and error messages that come out. The fixture writes a pak holding one
 * image, opens it and loads one tileset before a test; its load() wraps layer text into a whole
 * map and keeps the log lines of that load in merge_report. The pak has to be open before the
 * tileset is read. Tests that need neither pak nor map use the plain TiledReaders suite. The last
 * groups bound memory, processor time and report size for large inputs.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include "caught_fatal_error.h"
#include "child_peak_memory.h"
#include "content/tiled_map.h"
#include "content/tiled_tileset.h"
#include "logged_lines.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"

namespace {

// Only the difference of two readings taken on the same thread is meaningful. Time the thread
// spends asleep or waiting for a processor is not in it.
double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Four tiles of 32 pixels in two columns fill the 64 x 64 image exactly. The maps give this
// tileset firstgid 1, so a gid here is the tile id plus one: gid 1 is the "full" tile, gid 2
// "pass", gid 3 "left". Tile 1 takes its class from "type" and tile 2 from a "class" property, so
// both ways are covered.
const char* tileset_json = R"({
  "tilewidth": 32, "tileheight": 32, "tilecount": 4, "columns": 2, "spacing": 0, "margin": 0,
  "image": "../art/tiles.png", "imagewidth": 64, "imageheight": 64,
  "tiles": [
    {"id": 0, "properties": [{"name": "collision", "type": "string", "value": "full"}]},
    {"id": 1, "type": "rock", "properties": [{"name": "collision", "type": "string", "value": "pass"},
                                             {"name": "z", "type": "int", "value": 3}]},
    {"id": 2, "properties": [{"name": "collision", "type": "string", "value": "left"},
                             {"name": "class", "type": "string", "value": "tree"}]},
    {"id": 3}
  ]
})";

// A 64 x 64 image: tiles 0 and 1 (top row) opaque, tiles 2 and 3 half transparent.
std::string tiles_png() {
    // The fill sets alpha to 200 as well; the two loops then overwrite the alpha byte of every
    // pixel, at offset 3 of its four bytes. Pixel (0, 32), the first translucent one, has its
    // alpha at (32 * 64 + 0) * 4 + 3 = 8195.
    std::vector<uint8_t> rgba(64 * 64 * 4, 200);
    for (int y = 32; y < 64; ++y)
        for (int x = 0; x < 64; ++x) rgba[size_t(y * 64 + x) * 4 + 3] = 128;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) rgba[size_t(y * 64 + x) * 4 + 3] = 255;
    std::string png;
    // The callback appends, so the PNG comes out whole even if the writer hands it over in several
    // pieces. The last argument is the length of a row in bytes, 64 * 4 = 256.
    stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append((char*)data, size_t(size)); },
                           &png, 64, 64, 4, rgba.data(), 64 * 4);
    return png;
}

// GoogleTest makes a new object of this class for each test, so tilesets and merge_report start
// empty and nothing a test changes in them reaches the next one.
class Tiled : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time from writing each other's
        // pak. Within one process the name repeats, which works because TearDown erases the file
        // after each test.
        pak = testing::TempDir() + "qm-tiled-" + std::to_string(getpid()) + ".pak";
        ASSERT_TRUE(write_whole_file(pak, build_pak_image({{"maps/tiles.png", tiles_png()}})));
        // Paks an earlier test may have left open are closed first, and archive mode is chosen
        // before the tileset is read, so that its image is looked for in the pak written above.
        close_asset_paks();
        ASSERT_TRUE(open_asset_pak(pak));
        asset_source_mode = asset_source_archive;
        // The key must be "terrain": the maps name their tileset by source "terrain.tsj", and the
        // reader finds it by that name without directory and extension.
        ASSERT_TRUE(load_tileset_tsj(tileset_json, "maps/terrain.tsj", tilesets["terrain"]));
    }
    // The pak is closed before its file is erased, so no open archive is left pointing at a
    // removed file.
    void TearDown() override {
        close_asset_paks();
        erase_file(pak);
    }
    // A map of `w` x `h` cells of 32 px whose layers are given as JSON text.
    bool load(int w, int h, const std::string& layers, TiledMap& map) {
        // The width and height given here are the map's alone; each layer states its own size in
        // its text, which lets a test make the two disagree.
        std::string text = "{\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) +
                           ",\"tilewidth\":32,\"tileheight\":32,\"tilesets\":[{\"firstgid\":1,\"source\":\"terrain.tsj\"}],"
                           "\"layers\":[" + layers + "]}";
        // The merge reports to the log, never to standard output.
        bool ok = false;
        // Each call replaces merge_report, so a test must read it before loading another map.
        merge_report = logged_lines([&] { ok = load_map_tmj(text, tilesets, map); });
        return ok;
    }
    // The size is fixed at 3 x 2, so `data` lists six gids, top row first, and the map has to be 3
    // x 2 too. `extra` goes straight after the data array and must begin with its own comma.
    // Nothing is escaped: a quote inside `name` would break the JSON.
    static std::string tile_layer(const std::string& name, const std::string& data, const std::string& extra = "") {
        return "{\"type\":\"tilelayer\",\"name\":\"" + name + "\",\"width\":" + "3,\"height\":2,\"data\":[" + data + "]" +
               extra + "}";
    }
    std::string pak;
    std::string merge_report;
    std::map<std::string, TiledTileset> tilesets;
};

}  // namespace

TEST(TiledReaders, Base64AndCsv) {
    std::vector<uint32_t> ids;
    // A gid takes four bytes, so two gids need eight.
    ASSERT_TRUE(base64_to_gids("AQAAAAIAAAA=", ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
    std::vector<uint8_t> bytes;
    base64_decode("AQAAAAIAAA==", bytes);
    EXPECT_EQ(bytes.size(), 7u);
    // Seven bytes are not a whole number of four-byte gids. The plain decoder accepts them, while
    // the gid reader refuses the text instead of dropping the odd bytes.
    EXPECT_FALSE(base64_to_gids("AQAAAAIAAA==", ids));
    base64_decode("QU\nJD!", bytes);  // other characters are skipped; "ABC"
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ABC");
    // Blanks, the empty field between two commas and the final newline give no gid, not even a 0,
    // so an empty field shortens the list.
    EXPECT_EQ(csv_to_gids(" 1, 2,,3\n"), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(csv_to_gids(""), std::vector<uint32_t>{});
}

TEST(TiledReaders, TilesetMembersTilesAndProperties) {
    TiledTileset t;
    // "columns" is left out here and has to be worked out from the image. With margin 1 and
    // spacing 2, two tiles reach pixel 1 + 32 + 2 + 32 = 67, and a third would need 67 + 2 + 32 =
    // 101 of the 100 available, hence 2. Ignoring margin and spacing would give 100 / 32 = 3.
    ASSERT_TRUE(load_tileset_tsj(R"({"tilewidth":32,"spacing":2,"margin":1,"imagewidth":100,"image":"../art/old.tiles.png",
        "tiles":[{"id":0,"type":"rock"},{"id":1},{"id":-1,"type":"x"},{"id":2,"type":"a",
        "properties":[{"name":"class","type":"string","value":"b"},{"name":"stretchable","type":"bool","value":true},
                      {"name":"collision","type":"string","value":"right"},{"name":"ground","type":"string","value":"grass"},
                      {"name":"animation_frame_count","type":"int","value":260}]}]})",
                                 "maps/x.tsj", t));
    EXPECT_EQ(t.columns, 2);
    // Only the last extension is cut, and the directory goes as well.
    EXPECT_EQ(t.image_stem, "old.tiles");
    EXPECT_EQ(t.path, "maps/x.tsj");
    // Ids 0 and 2 remain. Id 1 has neither type nor properties and gets no entry, and the negative
    // id is dropped although it has a type.
    ASSERT_EQ(t.tiles.size(), 2u);
    EXPECT_STREQ(t.tiles[0].class_name, "rock");
    EXPECT_EQ(t.tiles[0].animation_frame_count, 1);
    // The "class" property wins over the tile's own type "a".
    EXPECT_STREQ(t.tiles[2].class_name, "b");
    EXPECT_EQ(t.tiles[2].stretchable, 0);  // the bool reads as the text "true", a 0
    EXPECT_EQ(t.tiles[2].collision, tile_collision_right);
    EXPECT_EQ(t.tiles[2].is_grass, 1);
    EXPECT_EQ(t.tiles[2].animation_frame_count, 4);  // low 8 bits of 260

    // A copy to compare with after two failures of different kinds: text that is not JSON, and
    // valid JSON whose root is an array instead of an object.
    TiledTileset same = t;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_tileset_tsj("{\"tilewidth\": }", "y", t));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("TSJ parse error: ", 0), 0u);
    EXPECT_FALSE(load_tileset_tsj("[1, 2]", "y", t));
    EXPECT_EQ(t.path, same.path);  // untouched on failure

    ASSERT_TRUE(load_tileset_tsj(R"({"image":"plain"})", "p", t));
    EXPECT_EQ(t.image_stem, "plain");
    // A dot that begins the file name starts no extension, so the whole name is the stem.
    ASSERT_TRUE(load_tileset_tsj(R"({"image":"dir/.hidden"})", "p", t));
    EXPECT_EQ(t.image_stem, ".hidden");
}

TEST_F(Tiled, TileDataBecomesBottomUpCellsWithTileData) {
    const TiledTileset& t = tilesets["terrain"];
    EXPECT_EQ(t.image_stem, "tiles");
    EXPECT_EQ(t.tiles.at(1).z, 3.0f);
    EXPECT_EQ(t.tiles.at(1).has_z, 1);
    EXPECT_EQ(t.tiles.count(3), 0u);  // neither type nor properties

    TiledMap map;
    // Tiled lists rows from the top, while the cells run from the bottom row up: the cell at
    // column c of listed row r lands at (height - 1 - r) * width + c. Gid 1, listed first,
    // therefore ends at (2 - 1 - 0) * 3 + 0 = 3, and the second row's 4, 5, 99 come first.
    ASSERT_TRUE(load(3, 2, tile_layer("ground", "1,2,3,4,5,99"), map));
    ASSERT_EQ(map.layers.size(), 1u);
    const auto& cells = map.layers[0].cells;
    std::vector<uint32_t> gids;
    for (const TiledCell& c : cells) gids.push_back(c.gid);
    EXPECT_EQ(gids, (std::vector<uint32_t>{4, 5, 99, 1, 2, 3}));
    EXPECT_EQ(cells[3].tile.collision, tile_collision_full);  // gid 1 = tile 0
    // Texture coordinates are fractions of the image: column 1 starts at 32 / 64 = 0.5. Rows are
    // counted from the top of the image, so gid 4, tile 3, in row 1 gives 0.5 too.
    EXPECT_FLOAT_EQ(cells[4].uv[0], 0.5f);                     // gid 2 = column 1
    EXPECT_FLOAT_EQ(cells[0].uv[1], 0.5f);                     // gid 4 = row 1
    // A gid no tileset covers is kept as it is, but the cell gets index -1, an empty texture
    // rectangle and the default of one animation frame. Code that uses tileset_index has to check
    // for -1 first.
    EXPECT_EQ(cells[2].tileset_index, -1);                     // gid 99: no tileset
    EXPECT_EQ(cells[2].uv[2], 0.0f);
    EXPECT_EQ(cells[2].tile.animation_frame_count, 1);
}

// The top three bits of a Tiled gid are flip flags: horizontal, vertical, diagonal from the
// highest down. Diagonal with one other flag is a quarter turn one way or the other (1 or 3),
// horizontal with vertical is a half turn, and all three count as 2. A single flag is a mirror
// image, not a turn, and gives 0.
TEST(TiledReaders, QuarterTurnCodes) {
    struct Case {
        uint32_t bits;
        uint8_t turns;
    } cases[] = {{0xA0000000u, 3}, {0x60000000u, 1}, {0xC0000000u, 2}, {0xE0000000u, 2},
                 {0x80000000u, 0}, {0x40000000u, 0}, {0x20000000u, 0}, {0, 0}};
    // A low id of 5 is mixed in to show that the tile id has no influence on the result.
    for (const Case& c : cases) EXPECT_EQ(quarter_turns_of(c.bits | 5), c.turns) << std::hex << c.bits;
}

TEST_F(Tiled, LayerFlagsIgnoredLayersAndObjects) {
    TiledMap map;
    std::string objects = R"({"type":"objectgroup","name":"spawns","objects":[
        {"name":"gate","gid":2,"x":10,"y":100,"width":32,"height":32},
        {"name":"area","x":10,"y":100,"width":32,"height":32,"type":"zone"},
        {"name":"area","x":20,"y":100,"width":32,"height":32,"type":"zone2"},
        {"x":1,"y":1}]})";
    // Flags are read from the words of the layer's name that start with "!", and the stored name
    // keeps them. The "!ignore" layer disappears altogether, which is why one layer remains of
    // two.
    ASSERT_TRUE(load(3, 2,
                     tile_layer("ground !drop_shadow !z=150", "1,0,0,0,0,0") + "," +
                         tile_layer("junk !ignore", "1,1,1,1,1,1") + "," + objects,
                     map));
    ASSERT_EQ(map.layers.size(), 1u);
    EXPECT_EQ(map.layers[0].name, "ground !drop_shadow !z=150");
    EXPECT_TRUE(map.layers[0].drop_shadow);
    EXPECT_EQ(map.layers[0].z, 150.0);
    const auto& spawns = map.objects.at("spawns");
    // Four objects give two entries: the two called "area" share a key and the nameless one is
    // left out.
    ASSERT_EQ(spawns.size(), 2u);
    // Object y is turned to point upwards, from a map height of 2 * 32 = 64. A plain rectangle is
    // placed by its top edge, so its lower edge is at 64 - 100 - 32 = -68. Tiled places an object
    // with a gid by its bottom edge, so its height is added back: -36.
    EXPECT_EQ(spawns.at("gate").y, 2 * 32 - 32 - 100 + 32);
    EXPECT_EQ(spawns.at("gate").type, "rock");  // from its tile
    EXPECT_EQ(spawns.at("area").y, 2 * 32 - 32 - 100);
    EXPECT_EQ(spawns.at("area").x, 20);  // the later object of that name
    // The left edge plus half the width: 20 + 32 / 2 = 36.
    EXPECT_EQ(spawns.at("area").center_x, 36);
}

TEST_F(Tiled, ObjectTypeComesFromTheTileClass) {
    TiledMap map;
    ASSERT_TRUE(load(3, 2, R"({"type":"objectgroup","name":"o","objects":[{"name":"r","gid":2},{"name":"t","gid":3,"type":"own"}]})", map));
    EXPECT_EQ(map.objects.at("o").at("r").type, "rock");
    // The object's own type wins even though gid 3 is a tile with a class, "tree".
    EXPECT_EQ(map.objects.at("o").at("t").type, "own");
}

TEST_F(Tiled, LayersMergeUnlessTheyOverlapOrDiffer) {
    TiledMap map;
    // All cells use the translucent gid 3. With an opaque gid, layer c could hide the cell of a
    // beneath it and leave no overlap to find. Layers a and b fill different cells and join; c
    // then meets the joined "a+b", not b alone, and overlaps in the first cell.
    ASSERT_TRUE(load(3, 2,
                     tile_layer("a", "3,0,0,0,0,0") + "," + tile_layer("b", "0,3,0,0,0,0") + "," +
                         tile_layer("c", "3,0,0,0,0,0") + "," + tile_layer("d !solid", "0,0,3,0,0,0"),
                     map));
    ASSERT_EQ(map.layers.size(), 3u);
    EXPECT_EQ(map.layers[0].name, "a+b");
    EXPECT_EQ(map.layers[1].name, "c");
    EXPECT_NE(merge_report.find("Before: 4 layers\n  [0] a\n"), std::string::npos) << merge_report;
    EXPECT_NE(merge_report.find("* 'a' CAN be merged with 'b'\n"), std::string::npos);
    EXPECT_NE(merge_report.find("Overlap found comparing 'a+b' and 'c'\n"), std::string::npos);
    // The filled cells of c and "d !solid" do not overlap, so the differing flags alone keep these
    // two apart.
    EXPECT_NE(merge_report.find("* 'c' cant be merged with 'd !solid' due to metadata\n"), std::string::npos);
    EXPECT_NE(merge_report.find("After : 3 layers\n"), std::string::npos);
}

TEST_F(Tiled, OpaqueTilesHideCellsOfEligibleLayersBelow) {
    TiledMap map;
    // Bottom layers first; tile 0 (gid 1) is opaque, tile 2 (gid 3) is not.
    ASSERT_TRUE(load(3, 2,
                     tile_layer("low", "3,3,3,0,0,0", ",\"properties\":[{\"name\":\"p\",\"value\":1}]") + "," +
                         tile_layer("top", "1,3,0,0,0,0") + "," +
                         tile_layer("faint", "0,0,1,0,0,0", ",\"opacity\":0.5"),
                     map));
    // low's cell under the opaque tile is emptied; under the translucent tile it stays;
    // the half-opaque layer covers nothing.
    const TiledLayer& low = map.layers[0];
    // The listed top row is stored as cells 3, 4 and 5, so these checks read columns 0, 1 and 2 of
    // it. A hidden cell loses its tileset index together with its gid.
    EXPECT_EQ(low.cells[3].gid, 0u);
    EXPECT_EQ(low.cells[3].tileset_index, -1);
    EXPECT_EQ(low.cells[4].gid, 3u);
    EXPECT_EQ(low.cells[5].gid, 3u);
}

TEST_F(Tiled, CollisionGridPassableWins) {
    TiledMap map;
    // gid 1 full, gid 2 pass, gid 3 left; a horizontally+diagonally flipped "left" (3 turns).
    ASSERT_TRUE(load(3, 2,
                     tile_layer("a", "2,1,3,0,0,0") + "," +
                         tile_layer("b !solid", "1,2,2684354563,0,0,0"),
                     map));
    // Each map cell is split into 2 x 2 grid cells, so the 3 x 2 map gives a grid 6 wide and 4
    // high, 24 entries. Map row 1, the one listed first, covers grid rows 2 and 3. An entry is 0
    // for nothing, 1 for blocked and 2 for passable.
    auto grid = [&](size_t row, size_t col) { return map.collision_grid[row * 6 + col]; };
    ASSERT_EQ(map.collision_grid.size(), 24u);
    // Cell (row 1, column 0): pass first, full later: stays 2.
    EXPECT_EQ(grid(2, 0), 2);
    EXPECT_EQ(grid(3, 1), 2);
    // Cell (row 1, column 1): full first, pass later: 2.
    EXPECT_EQ(grid(2, 2), 2);
    // Cell (row 1, column 2): "left" then "left" turned three times -> also the bottom row.
    EXPECT_EQ(grid(2, 4), 1);
    // Entry (2, 4) can come only from the unturned "left" and (3, 5) only from the turned one, so
    // together they show that both layers count, the "!solid" one included, and that the turn is
    // applied.
    EXPECT_EQ(grid(3, 4), 1);
    EXPECT_EQ(grid(3, 5), 1);
    EXPECT_EQ(grid(0, 0), 0);
}

TEST_F(Tiled, MalformedMapsFailWithTheirMessages) {
    struct Case {
        int w, h;
        std::string layers;
        std::string message;
    } cases[] = {
        {3, 2, R"({"type":"tilelayer","name":"z","width":3,"height":2,"encoding":"base64","compression":"zlib","data":"AAAA"})",
         "Layer 'z': base64 compression 'zlib' not supported.\n"},
        {3, 2, R"({"type":"tilelayer","name":"z","width":3,"height":2,"encoding":"base64","data":"AQAAAAIAAA=="})",
         "Layer 'z': failed to parse base64 data.\n"},
        {3, 2, R"({"type":"tilelayer","name":"z","width":3,"height":2,"encoding":"csv","data":[1]})",
         "Layer 'z': csv requires string 'data'.\n"},
        {3, 2, R"({"type":"tilelayer","name":"z","width":3,"height":2})",
         "Invalid tile layer 'z': missing array 'data' or unsupported encoding.\n"},
        {3, 2, R"({"type":"objectgroup","name":"o"})", "Invalid object layer 'o'.\n"},
        // A layer larger than the map would be read past the map's end by the passes.
        {3, 2, R"({"type":"tilelayer","name":"big","width":300,"height":2000,"data":[]})",
         "Layer 'big': size 300 x 2000 differs from the map's 3 x 2.\n"},
        {100000, 100000, "", "Map size 100000 x 100000 is out of range.\n"},
    };
    // The captured text is compared whole, so a further message on standard error fails the case
    // as well. In the last case the map has no layers: its size alone, 10,000,000,000 cells, more
    // than 32 bits can count, is enough to refuse it.
    for (const Case& c : cases) {
        TiledMap map;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load(c.w, c.h, c.layers, map)) << c.message;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    TiledMap map;
    testing::internal::CaptureStderr();
    // A wrong entry among the gids is only a warning, with its index counted from 0, and the map
    // still loads.
    EXPECT_TRUE(load(3, 2, tile_layer("x", "1,\"a\",1,1,1,1"), map));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Non-uint in data array index 1.\n");
    std::map<std::string, TiledTileset> none;
    testing::internal::CaptureStderr();
    // The message names the tileset by its source without directory and extension, the same name
    // that keys the tileset map.
    EXPECT_FALSE(load_map_tmj(R"({"tilesets":[{"firstgid":1,"source":"../dir/other.tsj"}]})", none, map));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tileset 'other' missing!\n");
}

// Each layer covers the whole map, so a short file of many layers would make
// the reader hold gigabytes of cells: the cells of all tile layers together
// are bounded, and a map past the bound is refused before its cells are made.
TEST_F(Tiled, TheCellsOfAllLayersTogetherAreBounded) {
    // The data arrays stay empty: the cells counted against the bound come from the stated width
    // and height, so a few bytes of text can ask for a very large map.
    const auto layers = [](int count, int side) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + "{\"type\":\"tilelayer\",\"name\":\"l" + std::to_string(i) +
                    "\",\"width\":" + std::to_string(side) + ",\"height\":" + std::to_string(side) + ",\"data\":[]}";
        return text;
    };
    // At the bound: four layers of 256 x 256 cells.
    TiledMap map;
    // 4 * 256 * 256 = 262144, exactly the bound, which is still allowed.
    ASSERT_TRUE(load(256, 256, layers(4, 256), map));
    // One layer more, and the short file of the hundred 512 x 512 layers.
    const struct {
        int count, side;
        const char* message;
    } cases[] = {
        {5, 256,
         "Layer 'l4': the map's tile layers would hold 327680 cells together, more than the 262144 a map may have.\n"},
        {100, 512,
         "Layer 'l1': the map's tile layers would hold 524288 cells together, more than the 262144 a map may have.\n"},
    };
    // The count runs layer by layer and stops at the first one past the bound. A fifth layer of
    // 256 x 256 makes 327680, blamed on "l4"; one layer of 512 x 512 already fills the bound, so
    // the second, "l1", is refused at 524288 and the other 98 are not added up.
    for (const auto& c : cases) {
        const std::string text = layers(c.count, c.side);
        SCOPED_TRACE(std::to_string(c.count) + " layers, " + std::to_string(text.size()) + " bytes");
        // The child gives this load a peak memory figure of its own. It returns true when the map
        // was refused, so run.done stands for the refusal. The message it captures is thrown away
        // there, which is why the same map is loaded again below to compare the text.
        const ChildRun run = run_in_child([&] {
            TiledMap many;
            testing::internal::CaptureStderr();
            const bool loaded = load(c.side, c.side, text, many);
            testing::internal::GetCapturedStderr();
            return !loaded;
        });
        std::printf("%d layers of %d x %d cells (%zu bytes): refused: %s, peak %ld KB\n", c.count, c.side, c.side,
                    text.size(), run.done ? "yes" : "no", run.peak_kb);
        EXPECT_TRUE(run.done);
        EXPECT_LT(run.peak_kb, reader_peak_bound_kb);
        TiledMap many;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load(c.side, c.side, text, many));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

// Layers of every kind are bounded, and up to the bound the passes and the
// merge report cost what the map holds: a layer of no cells never costs a pass
// over the map's cells, and a merged layer's growing name is not written out
// again at each merge. Past the bound a map is refused before a layer is read.
TEST_F(Tiled, ManyLayersAreBoundedAndCostWhatTheMapHolds) {
    const auto many = [](uint32_t count, const std::function<std::string(uint32_t)>& layer) {
        std::string text = tile_layer("ground", "1");
        // The 20 characters replaced are exactly the size that tile_layer writes; a change to its
        // text has to be followed here, or find() gives npos and replace() throws. The ground
        // layer counts as the first, so the loop adds count - 1 more.
        text.replace(text.find("\"width\":3,\"height\":2"), 20, "\"width\":512,\"height\":512");
        for (uint32_t i = 1; i < count; ++i) text += "," + layer(i);
        return text;
    };
    const std::string long_name(2000, 'n');
    // In the second case the types alternate, so neighbours always differ and none can join. In
    // the first the names add up to about 255 * 2000 = 510,000 characters.
    const struct {
        const char* what;
        std::string layers;
        const char* refusal;  // nullptr: loaded
    } cases[] = {
        {"256 layers that merge, with long names", many(tiled_max_layers, [&](uint32_t) {
             return "{\"name\":\"" + long_name + "\"}";
         }), nullptr},
        {"256 layers none of which merge", many(tiled_max_layers, [](uint32_t i) {
             return std::string(i % 2 ? "{\"type\":\"a\"}" : "{\"type\":\"b\"}");
         }), nullptr},
        {"257 layers", many(tiled_max_layers + 1, [](uint32_t) { return std::string("{}"); }),
         "The map has 257 layers, more than the 256 a map may have.\n"},
        {"21,800 bare layers", many(21'800, [](uint32_t) { return std::string("{}"); }),
         "The map has 21800 layers, more than the 256 a map may have.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TiledMap map;
        testing::internal::CaptureStderr();
        // This thread's processor time: neither a machine busy with other
        // work nor a thread an earlier test left running may fail the test.
        const double start = thread_cpu_seconds();
        const bool loaded = load(512, 512, c.layers, map);
        const double seconds = thread_cpu_seconds() - start;
        const std::string refusal = testing::internal::GetCapturedStderr();
        std::printf("%s: %s in %.3f s of processor time, merge report %zu bytes\n", c.what,
                    loaded ? "loaded" : "refused", seconds, merge_report.size());
        EXPECT_EQ(loaded, c.refusal == nullptr);
        // A map within the bound must load without writing anything to standard error.
        EXPECT_EQ(refusal, c.refusal ? c.refusal : "");
        // Most of the second goes to the cells of the one 512 x 512 layer,
        // which the address sanitizer makes slower.
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(seconds, 4.0);
#else
        EXPECT_LT(seconds, 1.0);
#endif
        // Writing the joined name again at each of some 255 merges would take about 2000 * (1 + 2
        // + ... + 255), or 65 million characters, far above this limit of 1,048,576 bytes.
        EXPECT_LT(merge_report.size(), size_t(1) << 20);
    }
}

TEST_F(Tiled, RemapMovesTextureCoordinatesIntoTheAtlas) {
    TiledMap map;
    ASSERT_TRUE(load(3, 2, tile_layer("g", "2,0,0,0,0,0"), map));
    SpriteAnimationLibrary atlas;
    SpriteFrame frame;
    // The frame's rectangle is x, y, width, height within the atlas, and it is found under the
    // tileset's image stem, "tiles". Gid 2 starts as (0.5, 0, 0.5, 0.5) in its own image:
    // positions are scaled by the frame's size and then shifted, sizes only scaled, so v becomes 0
    // * 0.25 + 0.5 and the height 0.5 * 0.25 = 0.125.
    frame.uv = {0.25f, 0.5f, 0.5f, 0.25f};
    atlas["tiles"].frames.push_back(frame);
    remap_tiles_to_atlas(map, atlas);
    const TiledCell& cell = map.layers[0].cells[3];
    EXPECT_FLOAT_EQ(cell.uv[0], 0.5f * 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(cell.uv[1], 0.5f);
    EXPECT_FLOAT_EQ(cell.uv[2], 0.25f);
    EXPECT_FLOAT_EQ(cell.uv[3], 0.125f);

    // An atlas without the tileset's image is a fatal error, not a tile left as it was. Only the
    // last seven characters of the text are compared, so the wording before them may change
    // freely.
    const std::string text = caught_fatal_error_text([&] { remap_tiles_to_atlas(map, {}); });
    EXPECT_EQ(text.substr(text.size() - 7), "554JIJK");
}
