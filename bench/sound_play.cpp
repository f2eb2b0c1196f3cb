// Audio costs on the main thread.
// - BM_LoadSoundBank: start-up's load of the 214 generated sounds from the
//   archive (read and probe each file). It sits before the first frame, whose
//   target is 300 ms from process start (bench_start_up).
// - BM_BusyBattleAudioUpdate: one presentation update of a busy battle: 200
//   play requests over 20 short sounds (most refused by the limits), the
//   audio step, and the matching 1/60 s of mixing. Well under a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/decode_thread.h"
#include "audio/sound_bank.h"
#include "audio/sound_play.h"
#include "audio/sound_table.h"
#include "platform/asset_pak.h"
#include "platform/message_box.h"

static void BM_LoadSoundBank(benchmark::State& state) {
    close_asset_paks();
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak")) {
        state.SkipWithError("no generated archive");
        return;
    }
    asset_source_mode = asset_source_archive;
    size_t failed = 0;
    set_message_sink([&](const std::string&, const std::string&) { failed++; });
    for (auto _ : state) {
        load_sound_bank();
        state.PauseTiming();
        reset_sound_table();
        state.ResumeTiming();
    }
    if (failed) state.SkipWithError("a sound failed to load");
    set_message_sink({});
    close_asset_paks();
}
BENCHMARK(BM_LoadSoundBank)->Unit(benchmark::kMillisecond);

static void BM_BusyBattleAudioUpdate(benchmark::State& state) {
    AudioEngineOptions options;
    options.manual_mode = true;
    create_audio_engine(0.75f, options);
    // The generated archive's short effects stand in for a battle's hits.
    close_asset_paks();
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak")) {
        state.SkipWithError("no generated archive");
        return;
    }
    asset_source_mode = asset_source_archive;
    std::vector<int32_t> ids;
    for (std::string_view path : sound_bank_paths())
        if (path.starts_with("sounds/reviewed/") && ids.size() < 20) ids.push_back(load_sound(std::string(path)));
    const uint32_t frames = 800;  // 1/60 s at 48 kHz
    std::vector<float> out(2 * frames);
    int tick = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            play_sound(ids[size_t(i + tick) % ids.size()], sound_group_battlefield, 0.8, double(i % 9) / 4.0 - 1.0);
        update_audio(1.0 / 60.0);
        mix_audio_frames(out.data(), frames);
        ++tick;
    }
    state.counters["live_sounds"] = double(fire_and_forget_sounds.size());
    shutdown_audio();
    reset_sound_play();
    destroy_audio_engine();
    reset_sound_table();
    close_asset_paks();
}
BENCHMARK(BM_BusyBattleAudioUpdate)->Unit(benchmark::kMicrosecond);
