// Measuring and drawing a 300-character tooltip in three colours, the way the
// interface does every frame, with the generated glyph tables loaded.
// Target: under 20 microseconds for measure + draw.
#include <benchmark/benchmark.h>

#include "platform/asset_pak.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "render/sprite_atlas.h"
#include "render/sprite_batch.h"

namespace {

std::string tooltip() {
    std::string words = "Summons a ";
    words += color_markup_amber("swarm of ember wisps", 1.0f);
    words += " that orbit the caster and strike the nearest foe for ";
    words += color_markup_rose("120% of attack damage", 1.0f);
    words += " each second. Wisps last eight seconds and refresh when an enemy falls nearby; "
             "stacks up to three times while the chieftain stands within the circle of stones.";
    return words;
}

void rich_text_tooltip(benchmark::State& state) {
    SpriteAtlas atlas;
    close_asset_paks();
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak") || !load_atlas_cache("atlas", atlas, false)) {
        state.SkipWithError("gamedata.pak with the atlas is needed");
        return;
    }
    // The fonts are built from the atlas's sprite animations, so the atlas cache has to be loaded
    // before this call.
    load_game_fonts(atlas.sprite_animations, 1);
    SpriteBatch batch;
    // The drawing call takes no batch argument; it records into current_batch. The pointer is
    // cleared again after the loop because this batch is a local that dies with the function.
    current_batch = &batch;
    bound_textures = {1, 1, 1};
    RichTextBlock block;
    make_text_run(block, tooltip(), 14);
    // The block is drawn from x = -130, half of 260, so its full width is centred on x = 0.
    block.max_width = 260;
    for (auto _ : state) {
        // Without this, each pass would append to the last one's vertices, and later passes would
        // run on an ever larger batch.
        clear_sprite_batch(batch);
        measure_rich_text(block);
        draw_rich_text(block, {-130, 0, 0.5f});
        benchmark::DoNotOptimize(batch.vertex_count);
    }
    current_batch = nullptr;
}
BENCHMARK(rich_text_tooltip);

}  // namespace
