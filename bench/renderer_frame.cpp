// CPU time of a whole frame on the GL renderer: record 20,000 sprites into the
// sprite batch, hand them to the GPU buffer allocator and draw_batch, merge
// and present at 1280 x 720 (vsync off). Run under Xvfb; the renderer string
// is printed so figures can be compared across drivers.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "render/batch_pipelines.h"
#include "render/renderer.h"
#include "render/sprite_batch.h"
#include "render/sprite_submit.h"
#include "render/texture_store.h"

namespace {

SpriteBatch bench_batch;
int sprite_count = 0;
uint64_t call_index = 0;
uint64_t record_ns = 0;  // CPU time spent emitting the quads

void draw_bench_scene() {
    uint64_t start = now_ns();
    clear_sprite_batch(bench_batch);
    current_batch = &bench_batch;
    bound_textures = {0, 0, 0};
    draw_flags = 0;
    for (int i = 0; i < sprite_count; ++i) {
        float x = float((uint64_t(i) * 37 + call_index) % 900) - 450.0f;
        float y = float((i * 91) % 500) - 250.0f;
        emit_quad({x, y, 10.0f + float(i % 50)}, {6, 6}, {1, 1, 1, 0.8f}, white_texel, 0);
    }
    close_draw_command();
    record_ns += now_ns() - start;
    SpriteBatch* batches[] = {&bench_batch};
    submit_sprite_batch(batches);
    current_batch = nullptr;
    ++call_index;
}

bool start_renderer() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    main_window = SDL_CreateWindow("renderer bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!main_window) return false;
    window_width = 1280;
    window_height = 720;
    window_aspect = 1280.0f / 720.0f;
    virtual_half_width = 480;
    virtual_half_height = 270;
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak") || !init_graphics()) return false;
    load_graphics_assets();
    create_batch_pipelines();
    const uint8_t white[4] = {255, 255, 255, 255};
    create_texture(1, 1, 0);
    upload_texture(white, 1, 1, 0);
    white_texel = {0.5f, 0.5f, 0, 0};
    vsync_enabled = false;
    scene_drawer = draw_bench_scene;
    std::printf("renderer: %s\n", graphics_renderer_name());
    return true;
}

void BM_RendererFrame(benchmark::State& state) {
    static bool started = start_renderer();
    if (!started) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    sprite_count = int(state.range(0));
    record_ns = 0;
    double render_ms = 0;
    for (auto _ : state) {
        render_frame();
        render_ms += render_time_ms;
    }
    double n = double(state.iterations());
    state.counters["emit_ms"] = double(record_ns) / 1e6 / n;  // quads into the batch
    state.counters["render_ms"] = render_ms / n;              // constants, batch to GL, merge (before the present)
    state.SetItemsProcessed(int64_t(state.iterations()) * sprite_count);
}
BENCHMARK(BM_RendererFrame)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
