// Recording sprites on the CPU: select a frame by time, paint it under a clip
// rectangle (so every quad goes through the clipping test) and close its
// command. Target: at least 20 million quads per second on one core.
#include <benchmark/benchmark.h>

#include "render/current_sprite.h"
#include "render/sprite_batch.h"

namespace {

SpriteAnimation make_animation() {
    SpriteAnimation a;
    a.width = a.height = 64;
    a.loop_length = 800;
    for (int i = 0; i < 8; ++i)
        a.frames.push_back({{0.0625f * float(i), 0.5f, 0.0625f, 0.0625f}, 100, 4, 6, 56, 52});
    return a;
}

void record_sprites(benchmark::State& state, bool rotated) {
    const int sprites = int(state.range(0));
    const SpriteAnimation animation = make_animation();
    SpriteBatch batch;
    current_batch = &batch;
    bound_textures = {0, 0, 0};
    push_clip_rect({-480, -270, 960, 540});
    double t = 0;
    for (auto _ : state) {
        clear_sprite_batch(batch);
        for (int i = 0; i < sprites; ++i) {
            t += 0.0001;
            set_sprite_frame_at_time_nine_slice(animation, t);
            // A grid wider than the clip rectangle: some quads are cut, some dropped.
            current_sprite.position = {float(i % 120) * 9.0f - 540.0f, float(i / 120 % 70) * 8.5f - 300.0f, 1.0f};
            current_sprite.rotation = rotated ? 0.3f : 0.0f;
            draw_flags = uint64_t(i & 3) << 16;  // flag changes never split a command
            draw_sprite();
        }
        benchmark::DoNotOptimize(batch.vertices);
        benchmark::ClobberMemory();
    }
    pop_clip_rect();
    current_batch = nullptr;
    state.SetItemsProcessed(state.iterations() * sprites);
    state.counters["commands"] = double(batch.commands.size());
}

void BM_RecordSprites(benchmark::State& state) { record_sprites(state, false); }
void BM_RecordRotatedSprites(benchmark::State& state) { record_sprites(state, true); }

}  // namespace

BENCHMARK(BM_RecordSprites)->Arg(1000)->Arg(20000);
BENCHMARK(BM_RecordRotatedSprites)->Arg(20000);
