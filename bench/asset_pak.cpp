// Opening a 10,000-entry archive and looking every name up once (target: under
// 5 ms for both together).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/asset_pak.h"
#include "platform/files/files.h"

// Writes the archive to disk once, before the timing loop, so that an iteration times only the
// open and one index lookup per name. The index is a global, so it is emptied with the timer
// paused before the next iteration opens the file again.
static void BM_OpenAndLookUpTenThousandEntries(benchmark::State& state) {
    std::vector<PakFile> files;
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        std::string name = "sounds/effects/group" + std::to_string(i % 37) + "/effect-" + std::to_string(i) + ".ogg";
        names.push_back(name);
        // Contents are 16 to 79 bytes long: entry 100 gets 16 + 36 = 52.
        files.push_back({name, std::string(size_t(16 + i % 64), char('a' + i % 26))});
    }
    const std::string path = "/tmp/qm_bench_" + std::to_string(getpid()) + ".pak";
    if (!write_whole_file(path, build_pak_image(files))) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    for (auto _ : state) {
        bool ok = open_asset_pak(path);
        size_t found = 0;
        for (const std::string& name : names) found += asset_pak_index.count(name);
        // The names all differ through i, so a full index finds 10,000.
        if (!ok || found != names.size()) state.SkipWithError("archive did not open");
        state.PauseTiming();
        close_asset_paks();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenAndLookUpTenThousandEntries)->Unit(benchmark::kMillisecond);
