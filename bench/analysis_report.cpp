// The whole analysis mode as a player runs it: the quillmarsh process with
// "--headless_report" and both outputs on /dev/shm (start-up, the seven
// purchase runs, both texts and both writes). Target: at most 12 s and
// 400 MB. Counters: the child's peak resident memory and the two file sizes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>

extern char** environ;
namespace fs = std::filesystem;

namespace {

void BM_HeadlessReportProcess(benchmark::State& state) {
    const std::string build_dir = QM_BUILD_DIR;
    const fs::path out = fs::exists("/dev/shm") ? fs::path("/dev/shm/qm-bench-analysis") : fs::temp_directory_path() / "qm-bench-analysis";
    fs::create_directories(out);
    std::string exe = build_dir + "/quillmarsh";
    std::string mode = "--headless_report";
    std::string page = "--output=" + (out / "report.html").string();
    std::string data = "--json_output=" + (out / "report.json").string();
    char* argv[] = {exe.data(), mode.data(), page.data(), data.data(), nullptr};
    long peak_kb = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, build_dir.c_str());
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("quillmarsh could not be started");
            return;
        }
        int status = 0;
        struct rusage usage = {};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the report failed");
            return;
        }
        peak_kb = std::max(peak_kb, usage.ru_maxrss);
    }
    state.counters["peak_rss_mb"] = double(peak_kb) / 1024.0;
    state.counters["page_mb"] = double(fs::file_size(out / "report.html")) / 1e6;
    state.counters["json_mb"] = double(fs::file_size(out / "report.json")) / 1e6;
    fs::remove_all(out);
}
BENCHMARK(BM_HeadlessReportProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
