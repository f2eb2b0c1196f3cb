// Start-up asset loading on the generated archive, and the real executable
// stopping with each step's own code when one of the files is broken.
#include "content/game_assets.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "content/game_content.h"
#include "content/tiled_map.h"
#include "generated_archive.h"
#include "logged_lines.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "render/fonts.h"
#include "render/sprite_atlas.h"
#include "render/sprite_batch.h"
#include "render/texture_store.h"

// POSIX leaves it to the program to declare this list. run_headless_game copies it so that the
// child starts with the same environment apart from one variable.
extern char** environ;
namespace fs = std::filesystem;

namespace {


// Returns a pointer into the vector, so it is good only until an entry is added or removed. A name
// that is not there gives null, and the cases below that use the result directly rely on the entry
// being in the generated archive.
PakFile* find_file(std::vector<PakFile>& files, const std::string& name) {
    for (PakFile& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

// A name that matches nothing changes nothing and reports nothing.
void remove_file(std::vector<PakFile>& files, const std::string& name) {
    std::erase_if(files, [&](const PakFile& f) { return f.name == name; });
}

// The loaded assets and the headless switch are globals shared by the tests in this process, so
// the load test empties them when it is done.
void clear_loaded_assets() {
    game_content.terrain_maps.clear();
    game_content.sprite_atlas = SpriteAtlas{};
    close_asset_paks();
    headless_mode = false;
}

// The code stays -1 when the program could not be started or ran past the time limit, so neither
// case can be mistaken for an exit code of the game.
struct RunResult {
    int exit_code = -1;
    std::string errors;
};

// Runs the executable headless in `cwd`, which holds the archive to test.
RunResult run_headless_game(const fs::path& cwd) {
    // The working directory is changed before the start, so a relative build folder would be
    // looked up under `cwd` instead.
    const std::string exe = std::string(QM_BUILD_DIR) + "/quillmarsh";
    const std::string errors_path = (cwd / "stderr.txt").string();
    std::vector<std::string> env;
    // rfind with position 0 is a prefix test. The inherited APPDATA is left out so that the entry
    // added below is the only one; with two, it would be unclear which one the child reads.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("APPDATA=", 0) != 0) env.push_back(*e);
    env.push_back("APPDATA=" + (cwd / "appdata").string());
    std::vector<char*> envp;
    // The pointers lead into the strings of `env`, so they are taken only once that vector is
    // complete: a later push_back could move the strings. `env` must also live until the child has
    // been started.
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    // argv takes pointers to writable characters, so the arguments are held in strings of their
    // own instead of being passed as literals.
    std::string arg0 = exe, arg1 = "--headless_sim";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Errors go to a file and not to a pipe, so the child cannot block on a full pipe while the
    // parent only polls for its end.
    posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const fs::path old = fs::current_path();
    // The child inherits the working directory of its parent, so the parent steps into `cwd` just
    // for the start. This moves the whole test process, hence the step back before the outcome is
    // even looked at.
    fs::current_path(cwd);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    fs::current_path(old);
    posix_spawn_file_actions_destroy(&actions);
    RunResult result;
    if (spawned != 0) return result;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // With WNOHANG the call returns 0 while the child still runs, so this polls about every 10 ms
    // and can give up after two minutes instead of hanging the test run.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // The second, blocking wait collects the killed child, which would otherwise stay
            // behind as a zombie process.
            waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A normal exit with 2 gives 2; an end by signal 11 gives 128 + 11 = 139, as shells report it.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has ended, when nothing more can be written to the file.
    read_whole_file(errors_path, result.errors);
    return result;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(GameAssets, HeadlessLoadOfTheGeneratedArchive) {
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(generated_pak));
    asset_source_mode = asset_source_archive;
    headless_mode = true;
    // Cleared first, so the checks below hold only if the load itself sets it.
    white_texel = {};
    // Each map's merge report goes to the log, not to standard output.
    const std::string merge_report = logged_lines(load_game_assets);

    const SpriteAtlas& atlas = game_content.sprite_atlas;
    EXPECT_TRUE(atlas.pixels.empty());  // never decoded headless
    EXPECT_TRUE(texture_store.textures.empty());
    EXPECT_TRUE(font_faces.empty());
    ASSERT_TRUE(atlas.sprite_animations.contains("white"));
    const UvRect w = atlas.sprite_animations.at("white").frames[0].uv;
    // The texel is the middle of the white sprite, away from its edges: with u 0.5 and width 0.25
    // it lies at 0.625. The width of 0 makes it a point and not an area.
    EXPECT_FLOAT_EQ(white_texel.u, w.u + w.w / 2);
    EXPECT_FLOAT_EQ(white_texel.v, w.v + w.h / 2);
    EXPECT_EQ(white_texel.w, 0.0f);
    const UvRect regular = atlas.sprite_animations.at("msdfatlas-regular").frames[0].uv;
    EXPECT_EQ(default_font_face_rect.u, regular.u);
    EXPECT_EQ(default_font_face_rect.h, regular.h);

    ASSERT_EQ(game_content.terrain_maps.size(), 3u);
    for (const char* key : terrain_keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(game_content.terrain_maps.contains(key));
        const TiledMap& map = game_content.terrain_maps.at(key);
        EXPECT_EQ(map.tilewidth, 40);
        EXPECT_EQ(map.tileheight, 40);
        EXPECT_GE(map.height, 22);
        ASSERT_EQ(map.tilesets.size(), 1u);
        // The image stem of a tileset is also the name of its animation in the atlas, and the
        // cells of the map must point into that rectangle.
        const UvRect r = atlas.sprite_animations.at(map.tilesets[0].image_stem).frames[0].uv;
        size_t tiles = 0, outside = 0;
        bool merged = false;
        for (const TiledLayer& layer : map.layers) {
            merged = merged || layer.name.find('+') != std::string::npos;
            for (const TiledCell& c : layer.cells) {
                // A negative index marks a cell without a tile, which has no rectangle to check.
                if (c.tileset_index < 0) continue;
                ++tiles;
                const float eps = 1e-6f;
                // The small margin absorbs float rounding at the edges. A rectangle without a
                // positive width and height counts as outside as well.
                if (c.uv[0] < r.u - eps || c.uv[1] < r.v - eps || c.uv[0] + c.uv[2] > r.u + r.w + eps ||
                    c.uv[1] + c.uv[3] > r.v + r.h + eps || c.uv[2] <= 0 || c.uv[3] <= 0)
                    ++outside;
            }
        }
        // One full layer has width x height tiles, so a larger number proves that tiles are left
        // on at least two layers.
        EXPECT_GT(tiles, size_t(map.width) * size_t(map.height));
        EXPECT_EQ(outside, 0u);
        // Every pass had work: layers merged (so hidden ground was removed
        // first), blocked and passable quarters, tile objects typed.
        EXPECT_TRUE(merged);
        EXPECT_NE(std::count(map.collision_grid.begin(), map.collision_grid.end(), 1), 0);
        EXPECT_NE(std::count(map.collision_grid.begin(), map.collision_grid.end(), 2), 0);
        ASSERT_TRUE(map.objects.contains("landmarks"));
        EXPECT_EQ(map.objects.at("landmarks").at("landmark-0").type, "landmark");
    }
    EXPECT_NE(merge_report.find("CAN be merged"), std::string::npos);

    // The terrains look different: the mean colours of their opaque tiles lie apart.
    std::vector<std::array<double, 3>> means;
    for (const char* key : terrain_keys) {
        std::vector<uint8_t> png;
        // The images are read and decoded here because the headless load leaves the atlas without
        // pixels.
        ASSERT_TRUE(read_asset(std::string("maps/") + key + ".png", png));
        int iw = 0, ih = 0, n = 0;
        uint8_t* rgba = stbi_load_from_memory(png.data(), int(png.size()), &iw, &ih, &n, 4);
        ASSERT_NE(rgba, nullptr);
        std::array<double, 3> sum{};
        double opaque = 0;
        for (int i = 0; i < iw * ih; ++i) {
            // Pixels that are not fully opaque are skipped, as their colour would pull the mean
            // away from what the terrain shows.
            if (rgba[i * 4 + 3] != 255) continue;
            opaque += 1;
            for (int c = 0; c < 3; ++c) sum[size_t(c)] += rgba[i * 4 + c];
        }
        stbi_image_free(rgba);
        // Guards the division below.
        ASSERT_GT(opaque, 0);
        for (double& v : sum) v /= opaque;
        means.push_back(sum);
    }
    for (size_t a = 0; a < 3; ++a)
        for (size_t b = a + 1; b < 3; ++b) {
            double d = 0;
            // The distance is the sum over the three channels: means of (100, 120, 80) and (90,
            // 140, 95) lie 10 + 20 + 15 = 45 apart, which passes.
            for (int c = 0; c < 3; ++c) d += std::abs(means[a][size_t(c)] - means[b][size_t(c)]);
            EXPECT_GT(d, 40.0) << terrain_keys[a] << " vs " << terrain_keys[b];
        }
    clear_loaded_assets();
}

// Every sprite name of the unit table names an animation of the generated
// atlas, so no unit is drawn from a missing sprite.
TEST(GameAssets, EveryUnitSpriteKeyHasAnAnimationInTheGeneratedAtlas) {
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(generated_pak));
    asset_source_mode = asset_source_archive;
    SpriteAtlas atlas;
    ASSERT_TRUE(load_atlas_cache("atlas", atlas, false));
    init_content_tables();
    for (const UnitDefinition& u : game_content.unit_definitions)
        if (u.kind != unit_kind_none && !u.sprite_key.empty()) {
            EXPECT_TRUE(atlas.sprite_animations.count(u.sprite_key)) << u.sprite_key;
        }
    init_definition_tables();
    close_asset_paks();
}

// The real executable, headless, on copies of the archive with one file
// removed or broken: each gives its own code, exactly one error message and
// a non-zero exit.
TEST(GameAssets, EachBrokenFileStopsTheStartUpWithItsOwnCode) {
    const std::vector<PakFile> original = generated_pak_files();
    // An archive that cannot be opened yields an empty list, and find_file would then return null
    // in the cases below.
    ASSERT_FALSE(original.empty());
    const std::string springlands = "maps/om-terrain-springlands";
    struct Case {
        const char* what;
        std::function<void(std::vector<PakFile>&)> change;
        const char* code;
    };
    // A code belongs to a step of the loading, not to one kind of damage: a corrupt map and a
    // missing tile image share one, and so do a missing and a corrupt atlas description.
    const Case cases[] = {
        {"tileset missing", [&](auto& f) { remove_file(f, springlands + ".tsj"); }, "Error 76804W00 Loading game assets."},
        {"tileset corrupt", [&](auto& f) { find_file(f, springlands + ".tsj")->bytes = "{\"tilewidth\": 4"; },
         "Error 76804W01 Loading game assets."},
        {"map missing", [&](auto& f) { remove_file(f, "maps/om-terrain-frostlands.json"); },
         "Error 7680411G Loading game assets."},
        {"map corrupt", [&](auto& f) { find_file(f, springlands + ".json")->bytes.resize(1000); },
         "Error 7680433H Loading game assets."},
        {"tile image missing", [&](auto& f) { remove_file(f, "maps/om-terrain-wastelands.png"); },
         "Error 7680433H Loading game assets."},
        {"atlas description missing", [&](auto& f) { remove_file(f, "atlas-cache.cmeta"); }, "32N4A"},
        {"atlas description corrupt", [&](auto& f) { find_file(f, "atlas-cache.cmeta")->bytes[3] = 'x'; }, "32N4A"},
        {"tile image not in the atlas",
         [&](auto& f) {
             // A reference into the entry, so the assignment at the end changes the file that gets
             // packed. The description is parsed, loses one animation and is written again, which
             // keeps it well formed: the failure has to come from the missing tile image and not
             // from the parsing.
             std::string& meta = find_file(f, "atlas-cache.cmeta")->bytes;
             uint32_t w = 0, h = 0;
             SpriteAnimationLibrary animations;
             std::vector<AtlasCacheGroup> groups;
             std::vector<AtlasCacheLink> links;
             std::vector<int64_t> values;
             ASSERT_TRUE(parse_atlas_cache_meta(meta, w, h, animations, groups, links, values));
             ASSERT_EQ(animations.erase("om-terrain-frostlands"), 1u);
             meta = format_atlas_cache_meta(w, h, animations);
         },
         "554JIJK"},
    };
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("qm-assets-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PakFile> files = original;
        c.change(files);
        // Starts each case from an empty folder, so no archive, error text or application data of
        // the case before is left.
        fs::remove_all(root);
        fs::create_directories(root);
        ASSERT_TRUE(write_whole_file((root / "gamedata.pak").string(), build_pak_image(files)));
        const RunResult run = run_headless_game(root);
        EXPECT_EQ(run.exit_code, 2) << run.errors;
        // Exactly one message shows that the start-up stops at the first failure instead of
        // running on into further errors.
        EXPECT_EQ(count_of(run.errors, "Sorry! A fatal error"), 1u) << run.errors;
        // The line break after the code makes the match end there, so a longer code that merely
        // begins the same way does not pass.
        EXPECT_NE(run.errors.find(std::string("this error code may help the developer fix it: ") + c.code + "\n"),
                  std::string::npos)
            << run.errors;
    }
    fs::remove_all(root);
}
