// Saving and loading a 256 KB game: write_revision into two folders that hold
// 10 revisions each (so every write also prunes one), and read_newest_revision,
// on /dev/shm and on the build folder's disk (target on /dev/shm: at most 1 ms each).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "progression/revision_store.h"

namespace fs = std::filesystem;

namespace {

std::string payload_of_size(size_t size) {
    std::string out(size, '\0');
    uint32_t x = 1;
    for (char& c : out) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return out;
}

// Two save folders under `base`, filled with 10 revisions of the name.
struct SaveFolders {
    explicit SaveFolders(const fs::path& base) {
        root = base / ("qm-bench-revisions-" + std::to_string(getpid()));
        fs::remove_all(root);
        folders = {(root / "CloudSave").string(), (root / "LocalSaveCopies").string()};
        for (int i = 0; i < 10; ++i) ok = write_revision(payload, "save0.gamesave", folders) && ok;
    }
    ~SaveFolders() { fs::remove_all(root); }
    fs::path root;
    std::vector<std::string> folders;
    std::string payload = payload_of_size(256 * 1024);
    bool ok = true;
};

fs::path base_folder(int on_disk) { return on_disk ? fs::path(QM_BUILD_DIR) : fs::path("/dev/shm"); }

void BM_WriteRevision(benchmark::State& state) {
    SaveFolders saves(base_folder(int(state.range(0))));
    for (auto _ : state) {
        if (!write_revision(saves.payload, "save0.gamesave", saves.folders)) state.SkipWithError("write failed");
    }
    if (!saves.ok) state.SkipWithError("could not fill the folders");
    state.SetLabel(state.range(0) ? "build folder" : "/dev/shm");
}

void BM_ReadNewestRevision(benchmark::State& state) {
    SaveFolders saves(base_folder(int(state.range(0))));
    std::string out;
    for (auto _ : state) {
        if (!read_newest_revision(out, "save0.gamesave", saves.folders) || out.size() != saves.payload.size()) {
            state.SkipWithError("read failed");
        }
    }
    if (!saves.ok) state.SkipWithError("could not fill the folders");
    state.SetLabel(state.range(0) ? "build folder" : "/dev/shm");
}

}  // namespace

BENCHMARK(BM_WriteRevision)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadNewestRevision)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
