// Start-up speed with the generated archive, under Xvfb. Target: the first
// frame within 300 ms of process start on a quiet machine.
// - BM_StartUpToFirstFrame: the real executable, windowed, from the spawn to
//   the log line of its first presented frame (wall time); the counter
//   in_process_ms is the time the game itself logs from its entry point.
// - BM_BareGlWindowFirstPresent: the same span for a program that only opens
//   a GL 3.3 window and presents one cleared frame, the floor the platform
//   sets; the game's own share is the difference.
// - BM_LoadGameAssets/0 headless (no GPU, no fonts), /1 a normal run on the
//   GL renderer (atlas decode and upload, fonts).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "content/game_assets.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "render/texture_store.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string build_dir = QM_BUILD_DIR;

// Starts `exe` from the build folder with standard error silenced and
// standard output to `stdout_fd` (-1: silenced too).
pid_t spawn_program(std::string exe, std::vector<std::string> env, int stdout_fd) {
    // envp and argv only point into the strings of env and exe. Both are taken by value, so the
    // pointers stay good until posix_spawn returns.
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    char* argv[] = {exe.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made as descriptor 1 does not inherit close-on-exec, so a pipe opened with
    // O_CLOEXEC still reaches the child as its standard output. The caller keeps its own stdout_fd
    // and has to close it.
    if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, build_dir.c_str());
    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1, so any non-zero result is turned into
    // the -1 that callers test for.
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The inherited APPDATA entry is dropped before the new one is added, since with two entries of
// one name the game could pick up the old folder.
pid_t spawn_game(const fs::path& appdata) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("APPDATA=", 0) != 0) env.push_back(*e);
    env.push_back("APPDATA=" + appdata.string());
    return spawn_program(build_dir + "/quillmarsh", std::move(env), -1);
}

// Each pass starts the game with an empty data folder and polls its log every 500 microseconds
// until the first-frame line is there, so the wall time can be late by about one poll and one file
// read.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    const fs::path appdata = fs::temp_directory_path() / ("qm-bench-start-" + std::to_string(getpid()));
    const std::string marker = "First frame presented after ";
    double in_process_ms = 0;
    for (auto _ : state) {
        // A log left by the previous pass already holds the marker and would end the wait at once.
        fs::remove_all(appdata);
        fs::create_directories(appdata);
        const fs::path log = appdata / "Quillmarsh" / "log.txt";
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = spawn_game(appdata);
        if (pid < 0) {
            state.SkipWithError("cannot start the game");
            break;
        }
        std::string text;
        size_t at = std::string::npos;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            // The line break is required as well as the marker, because the log can be read while
            // the line is half written: "after 21" of a line meant to say 212 would otherwise be
            // parsed as 21.
            if (read_whole_file(log.string(), text) && (at = text.find(marker)) != std::string::npos &&
                text.find('\n', at) != std::string::npos)
                break;
            // A game that exits early ends the wait here instead of using up the 60 seconds.
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // Taken before the game is told to stop, so its shutdown is not part of the figure.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (at == std::string::npos) {
            state.SkipWithError("the game presented no frame");
            break;
        }
        state.SetIterationTime(seconds);
        // stod reads the number right behind the marker and ignores whatever follows it. The sum
        // is divided by the iteration count through kAvgIterations.
        in_process_ms += std::stod(text.substr(at + marker.size()));
    }
    state.counters["in_process_ms"] = benchmark::Counter(in_process_ms, benchmark::Counter::kAvgIterations);
    fs::remove_all(appdata);
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The helper reports through a pipe instead of a log, so the read wakes as soon as its line
// arrives and no polling delay is added.
void BM_BareGlWindowFirstPresent(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    // Has to match the line printed by bare_gl_window.cpp, line break included.
    const std::string marker = "First frame presented\n";
    for (auto _ : state) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = spawn_program(build_dir + "/bench_bare_gl_window", env, out[1]);
        // The parent must give up its write end: while it stays open, read never reports end of
        // file, and a helper that exits without printing would leave the loop below blocked for
        // good. After a failed spawn, it makes the first read return 0.
        close(out[1]);
        std::string text;
        char buffer[256];
        ssize_t got = 0;
        // The text is gathered across reads because the marker may arrive in pieces.
        while (text.find(marker) == std::string::npos && (got = read(out[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(got));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        close(out[0]);
        // No signal is needed, as the helper exits by itself after its one frame.
        if (pid > 0) waitpid(pid, nullptr, 0);
        if (pid < 0 || text.find(marker) == std::string::npos) {
            state.SkipWithError("the bare window presented no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_BareGlWindowFirstPresent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

bool start_renderer() {
    if (!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    main_window = SDL_CreateWindow("start-up bench", 0, 0, 854, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!main_window) return false;
    window_width = 854;
    window_height = 480;
    window_aspect = 854.0f / 480.0f;
    if (!init_graphics()) return false;
    load_graphics_assets();
    return true;
}

void BM_LoadGameAssets(benchmark::State& state) {
    // Function statics keep the archive and the renderer across calls, so both arguments share one
    // open archive.
    static bool pak_open = open_asset_pak(build_dir + "/gamedata.pak");
    const bool windowed = state.range(0) == 1;
    static bool renderer = false, renderer_tried = false;
    // The renderer is started only when the windowed case runs, so the headless case needs no
    // display. A failed start is remembered and not tried again.
    if (windowed && !renderer_tried) {
        renderer_tried = true;
        renderer = start_renderer();
    }
    if (!pak_open || (windowed && !renderer)) {
        state.SkipWithError(pak_open ? "no GL context (run under xvfb-run)" : "no gamedata.pak");
        return;
    }
    asset_source_mode = asset_source_archive;
    headless_mode = !windowed;
    set_message_sink([](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    // The map reader prints its merge report on stdout; keep it out of the results.
    std::fflush(stdout);
    // The swap is made on descriptor 1 itself, so it catches everything written to standard
    // output. The saved duplicate is the only way back to the real one.
    const int saved_stdout = dup(1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    for (auto _ : state) {
        load_game_assets();
        state.PauseTiming();
        // Done with the timer paused, so only loading is measured. Without the release, each
        // windowed pass would leave one more atlas texture behind.
        if (windowed) release_texture(game_content.atlas_texture_id);
        game_content.terrain_maps.clear();
        state.ResumeTiming();
    }
    std::fflush(stdout);
    // Buffered output has to be flushed before this point, while descriptor 1 still leads to
    // /dev/null, or it would come out among the results.
    dup2(saved_stdout, 1);
    close(saved_stdout);
    close(null_fd);
    set_message_sink({});
}
BENCHMARK(BM_LoadGameAssets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
