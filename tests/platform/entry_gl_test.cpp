// The real executable, started as a player would start it.
#include <gtest/gtest.h>
#include <signal.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game_windows.h"
#include "wait_until.h"
#include "platform/fatal_error.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid = -1;
    std::string stderr_path;
};

// Starts quillmarsh in `cwd` with APPDATA and the `extra` variables (each
// "NAME=value") set; `display` false removes DISPLAY. WAYLAND_DISPLAY is
// always removed: the tests watch the X server at DISPLAY, and a game run from
// a desktop session would open its window (or box) on the desktop instead.
// With a `user` (a user id) other than this process's, the game runs as that
// user.
Child start_game(const fs::path& cwd, const fs::path& appdata, std::vector<std::string> args, bool display,
                 std::vector<std::string> extra = {}, uid_t user = geteuid()) {
    // Each child its own file: two games writing one file at their own offsets
    // would overwrite each other's lines.
    static int started = 0;
    Child child;
    child.stderr_path = (appdata / ("stderr-" + std::to_string(++started) + ".txt")).string();
    extra.push_back("APPDATA=" + appdata.string());
    auto replaced = [&](const std::string& s) {
        if (!display && s.rfind("DISPLAY=", 0) == 0) return true;
        if (s.rfind("WAYLAND_DISPLAY=", 0) == 0) return true;
        for (const std::string& x : extra)
            if (s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = std::string(QM_BUILD_DIR) + "/quillmarsh";
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (user != geteuid()) {
        // posix_spawn cannot change the user: fork, drop the rights, exec.
        const int err = open(child.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open("/dev/null", O_WRONLY);
        child.pid = fork();
        if (child.pid == 0) {
            if (dup2(err, 2) < 0 || dup2(out, 1) < 0 || chdir(cwd.c_str()) != 0 || setgroups(0, nullptr) != 0 ||
                setgid(user) != 0 || setuid(user) != 0)
                _exit(126);
            execve(exe.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(err);
        close(out);
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, child.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string old = fs::current_path();
    fs::current_path(cwd);
    posix_spawn(&child.pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    fs::current_path(old);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Waits up to `seconds`; returns the exit status, or -1 when still running.
// The long waits of these tests (180 s) only stop a game that hangs: a
// sanitized game starting beside a full ctest run can take a minute to
// reach its window, and as long to go away.
int wait_for_exit(pid_t pid, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Waits up to `seconds` for `pid` to start ending: its main thread gone (a
// zombie), as when a signal ends the process, while the rest of it may still
// be going away. True too when it has already been reaped.
bool wait_for_exit_to_begin(pid_t pid, double seconds) {
    return wait_until([&] { return process_has_gone_or_is_a_zombie(pid); }, seconds);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path fresh_dir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string("qm-entry-") + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(Entry, WindowedRunOpensItsWindowAndEndsCleanlyOnSigterm) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    fs::path appdata = fresh_dir("window");
    Child game = start_game(QM_BUILD_DIR, appdata, {}, true);
    ASSERT_GT(game.pid, 0);
    EXPECT_TRUE(wait_for_game_window("Quillmarsh", game.pid, 180.0)) << slurp(game.stderr_path);
    EXPECT_EQ(wait_for_exit(game.pid, 0.5), -1) << "the game should keep running";
    kill(game.pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(game.pid, 180.0), 0) << slurp(game.stderr_path);
    EXPECT_TRUE(fs::exists(appdata / "Quillmarsh" / "CloudSave" / "Settings.txt"));
    fs::remove_all(appdata);
}

// Two games on one application-data folder would bury each other's saves:
// the second stops at once and says why, before it touches the folder (the
// first game's log is still whole); a headless run reads and writes no save
// and runs beside the game.
TEST(Entry, ASecondGameOnTheSameSavesStopsAndSaysWhy) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    fs::path appdata = fresh_dir("two-games");
    Child first = start_game(QM_BUILD_DIR, appdata, {}, true);
    ASSERT_TRUE(wait_for_game_window("Quillmarsh", first.pid, 180.0)) << slurp(first.stderr_path);
    const std::string log_before = slurp((appdata / "Quillmarsh" / "log.txt").string());

    // Without a display the message goes to standard error, where it can be read.
    Child second = start_game(QM_BUILD_DIR, appdata, {}, false);
    const int code = wait_for_exit(second.pid, 30.0);
    if (code == -1) kill(second.pid, SIGKILL);
    EXPECT_EQ(code, 1);
    EXPECT_NE(slurp(second.stderr_path).find("Quillmarsh is already running with the saves in " +
                                             (appdata / "Quillmarsh").string()),
              std::string::npos)
        << slurp(second.stderr_path);
    EXPECT_EQ(slurp((appdata / "Quillmarsh" / "log.txt").string()).substr(0, log_before.size()), log_before);

    Child headless = start_game(QM_BUILD_DIR, appdata, {"--headless_sim", "--duration_seconds=60"}, false);
    EXPECT_EQ(wait_for_exit(headless.pid, 180.0), 0) << slurp(headless.stderr_path);
    EXPECT_EQ(wait_for_exit(first.pid, 0.2), -1) << "the first game should keep running";
    kill(first.pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(first.pid, 180.0), 0);
    fs::remove_all(appdata);
}

// The GL driver's big buffers are backed by huge pages: the windowed game runs
// itself again, in the same process, with glibc's tunable set. (Which value
// it restarts with for other settings is a unit test of huge_page_tunables:
// glibc cuts the variable's text at the first colon as it reads it, so the
// process's environment shows the first tunable only.)
TEST(Entry, WindowedRunRestartsInPlaceWithHugePageMalloc) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' allocator is not glibc's, so the game does not restart";
#endif
    if (slurp("/sys/kernel/mm/transparent_hugepage/enabled").find("[never]") != std::string::npos)
        GTEST_SKIP() << "huge pages are turned off on this system";
    fs::path appdata = fresh_dir("huge-pages");
    Child game = start_game(QM_BUILD_DIR, appdata, {}, true, {"GLIBC_TUNABLES="});
    ASSERT_GT(game.pid, 0);
    // The window belongs to the spawned process id: the restart replaced the
    // program in place rather than starting another.
    EXPECT_TRUE(wait_for_game_window("Quillmarsh", game.pid, 180.0)) << slurp(game.stderr_path);
    std::string environment = slurp("/proc/" + std::to_string(game.pid) + "/environ");
    std::vector<std::string> tunables;
    for (size_t at = 0; at < environment.size();) {
        size_t end = environment.find('\0', at);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(at, 15, "GLIBC_TUNABLES=") == 0) tunables.push_back(environment.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(tunables, std::vector<std::string>{"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"});
    kill(game.pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(game.pid, 180.0), 0) << slurp(game.stderr_path);
    fs::remove_all(appdata);
}

namespace {

// What a fatal error with `code` puts on standard error, box or no box: the
// player who started the game from a terminal reads it there.
std::string printed_fatal_error(const std::string& code) { return "Error: " + fatal_error_text(0, code); }

// The environment of a game whose fatal error brings up the box: the dialog
// stand-in in `stand_in` first on the PATH, and no sound device. SDL draws
// its X11 box in a process it forks; where a sound server answers, its
// client's threads allocate all the time, and under the sanitizers a fork
// taken while one of them holds the allocator's lock leaves the box's process
// waiting on it for ever (GCC 12's AddressSanitizer does not take its locks
// around a fork). Without a device the game starts as on a machine without
// a sound server, whatever this one has.
std::vector<std::string> box_environment(const fs::path& stand_in) {
    return {"PATH=" + path_with_dialog_stand_in(stand_in), "SDL_AUDIODRIVER=no_sound_device_here"};
}

// With a display and the stand-in on the PATH one of the two boxes always
// comes: a game that ended with its text on standard error alone showed none.
bool a_box_came(const ErrorBox& box) {
    return box.kind == ErrorBoxKind::x11_window || box.kind == ErrorBoxKind::dialog_program;
}

// Waits for the box of `game` and closes it, as a player pressing OK would;
// which box it was. A game still running with no box to close is killed.
ErrorBox close_the_box_that_came(const Child& game, const fs::path& stand_in, double seconds) {
    const ErrorBox box = wait_for_error_box(game.pid, stand_in, seconds);
    if (box.kind == ErrorBoxKind::none) kill(game.pid, SIGKILL);
    close_error_box(box, stand_in);
    return box;
}

}  // namespace

// A saves folder its owner may not enter (mode 000), as a player who copied
// it from elsewhere might have: the start stops with CW03 and the system's
// reason, and what the folder holds is not touched. Root may enter any
// folder, so a root test runs the game as "nobody".
TEST(Entry, ASavesFolderWithoutRightsStopsWithTheSystemsReason) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    fs::path appdata = fresh_dir("no-rights");
    const fs::path cloud = appdata / "Quillmarsh" / "CloudSave";
    fs::create_directories(cloud);
    std::ofstream(cloud / "save0-T1700000000000.gamesave", std::ios::binary) << "the player's save";
    std::vector<std::string> extra = box_environment(appdata / "box");
    if (const char* authority = std::getenv("XAUTHORITY")) {
        // The display's key, readable by the user the game runs as.
        fs::copy_file(authority, appdata / "Xauthority");
        extra.push_back("XAUTHORITY=" + (appdata / "Xauthority").string());
    }
    for (const auto& entry : fs::recursive_directory_iterator(appdata)) ASSERT_EQ(chown(entry.path().c_str(), user, user), 0);
    ASSERT_EQ(chown(appdata.c_str(), user, user), 0);
    fs::permissions(cloud, fs::perms::none);

    Child game = start_game(QM_BUILD_DIR, appdata, {}, true, extra, user);
    ASSERT_GT(game.pid, 0);
    const ErrorBox box = close_the_box_that_came(game, appdata / "box", 180.0);
    const int code = wait_for_exit(game.pid, 180.0);
    if (code == -1) kill(game.pid, SIGKILL), wait_for_exit(game.pid, 10.0);
    fs::permissions(cloud, fs::perms::owner_all);
    // Where that user may not run this build or use this display, the test
    // has nothing to show.
    if (code == 126 || code == 127 || slurp(game.stderr_path).find("does not answer") != std::string::npos) {
        fs::remove_all(appdata);
        GTEST_SKIP() << "the game cannot run as user " << user << " here (exit " << code << ")";
    }
    std::printf("Fatal error box, closed as it came: %s\n", error_box_kind_name(box.kind));
    EXPECT_TRUE(a_box_came(box)) << "no box came up: " << error_box_kind_name(box.kind);
    EXPECT_EQ(code, 1) << slurp(game.stderr_path);
    const std::string code_text = "Error CW03 while testing access to the saves folder. Directory: " + cloud.string() +
                                  ": Permission denied";
    const std::string log = slurp((appdata / "Quillmarsh" / "log.txt").string());
    EXPECT_NE(log.find("Fatal error: " + code_text + "\n"), std::string::npos) << log << slurp(game.stderr_path);
    EXPECT_NE(slurp(game.stderr_path).find(printed_fatal_error(code_text)), std::string::npos)
        << slurp(game.stderr_path);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cloud)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"save0-T1700000000000.gamesave"});
    EXPECT_EQ(slurp((cloud / "save0-T1700000000000.gamesave").string()), "the player's save");
    fs::remove_all(appdata);
}

namespace {

// A file where the saves folder should be: the start stops with CW02.
void put_a_file_where_the_saves_folder_goes(const fs::path& appdata) {
    fs::create_directories(appdata / "Quillmarsh");
    std::ofstream(appdata / "Quillmarsh" / "CloudSave") << "a file where the saves folder should be";
}

}  // namespace

// A stop asked for while the fatal error box is up (a logout, `timeout`) ends
// the game at once: the box holds the main loop that would otherwise act on
// it. Whichever box came stays up, as for a player still reading it; its text
// is on standard error already.
TEST(Entry, TermWhileTheFatalErrorBoxIsUpEndsTheGameAtOnce) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    fs::path appdata = fresh_dir("term-at-box");
    put_a_file_where_the_saves_folder_goes(appdata);
    const fs::path stand_in = appdata / "box";
    Child game = start_game(QM_BUILD_DIR, appdata, {}, true, box_environment(stand_in));
    ASSERT_GT(game.pid, 0);
    const ErrorBox box = wait_for_error_box(game.pid, stand_in, 180.0);
    std::printf("Fatal error box, left up for the TERM: %s\n", error_box_kind_name(box.kind));
    const bool up = a_box_came(box);
    if (!up) kill(game.pid, SIGKILL), wait_for_exit(game.pid, 10.0);
    ASSERT_TRUE(up) << "no box came up\n" << slurp(game.stderr_path);
    const std::string log = slurp((appdata / "Quillmarsh" / "log.txt").string());
    EXPECT_NE(log.find("Fatal error: Error CW02"), std::string::npos) << log;
    EXPECT_NE(slurp(game.stderr_path).find(printed_fatal_error("Error CW02")), std::string::npos)
        << "the text is on standard error while the box is up\n"
        << slurp(game.stderr_path);
    EXPECT_EQ(wait_for_exit(game.pid, 0.5), -1) << "the box holds the game";
    kill(game.pid, SIGTERM);
    EXPECT_TRUE(wait_for_exit_to_begin(game.pid, 10.0)) << "the first TERM ends the game at once";
    // Tearing down the sanitizers' shadow memory can take many seconds on a
    // loaded machine: the end began at once, the reaping may wait.
    const int code = wait_for_exit(game.pid, 120.0);
    if (code == -1) kill(game.pid, SIGKILL), wait_for_exit(game.pid, 10.0);
    EXPECT_EQ(code, 128 + SIGTERM) << "the TERM, and nothing else, ends the game";
    // The box's process ends with the game (or waits, a zombie, to be reaped).
    const bool box_gone = wait_for_exit_to_begin(box.process, 120);
    EXPECT_TRUE(box_gone);
    if (!box_gone) kill(box.process, SIGKILL);
    EXPECT_EQ(slurp((appdata / "Quillmarsh" / "CloudSave").string()), "a file where the saves folder should be");
    fs::remove_all(appdata);
}

// A fatal error at start comes while the start-up's workers are busy: the
// atlas decode, the memory warm-up it starts and the texture upload on the
// second GL context. The exit ends them in order, every time, rather than
// freeing what they use under them (a crash) or joining one worker twice (a
// hang). One start shows a fault only now and then: many run at once. Each
// box closes as soon as it comes, as for a player who presses OK at once.
TEST(Entry, AFatalErrorAtStartEndsWithExitOneEveryTime) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    const fs::path dir = fresh_dir("early-fatal");
    std::vector<Child> games;
    for (int i = 0; i < 20; ++i) {
        const fs::path appdata = dir / std::to_string(i);
        put_a_file_where_the_saves_folder_goes(appdata);
        games.push_back(start_game(QM_BUILD_DIR, appdata, {}, true, box_environment(appdata / "box")));
        ASSERT_GT(games.back().pid, 0);
    }
    // Only a game that hangs runs out this time: twenty sanitized games
    // starting beside a loaded ctest run have taken three minutes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    const auto left = [&] {
        return std::max(std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count(), 0.1);
    };
    // Every box first, as it comes, so that the games end side by side.
    std::vector<ErrorBox> boxes;
    std::map<std::string, int> closed;
    for (size_t i = 0; i < games.size(); ++i) {
        boxes.push_back(close_the_box_that_came(games[i], dir / std::to_string(i) / "box", left()));
        ++closed[error_box_kind_name(boxes.back().kind)];
    }
    // A game whose box was closed ends in seconds, even after another game
    // used up the time: its own failure is not put on the others.
    for (size_t i = 0; i < games.size(); ++i) {
        const int code = wait_for_exit(games[i].pid, std::max(left(), 60.0));
        if (code == -1) kill(games[i].pid, SIGKILL), wait_for_exit(games[i].pid, 10.0);
        const std::string printed = slurp(games[i].stderr_path);
        EXPECT_TRUE(a_box_came(boxes[i])) << "start " << i << ": no box came up (" << error_box_kind_name(boxes[i].kind)
                                          << ")\n"
                                          << printed;
        EXPECT_EQ(code, 1) << "start " << i << " (-1: still running)\n" << printed;
        EXPECT_NE(printed.find(printed_fatal_error("Error CW02")), std::string::npos) << "start " << i << "\n" << printed;
    }
    std::printf("Fatal error boxes of %zu starts, closed as they came:", games.size());
    for (const auto& [kind, count] : closed) std::printf(" %s %d", kind.c_str(), count);
    std::printf("\n");
    fs::remove_all(dir);
}

TEST(Entry, MissingArchiveIsFatal) {
    fs::path appdata = fresh_dir("nopak");
    fs::path empty = fresh_dir("nopak-cwd");
    Child game = start_game(empty, appdata, {}, false);
    int code = wait_for_exit(game.pid, 180.0);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    const std::string printed = slurp(game.stderr_path);
    EXPECT_NE(printed.find("Error 8001 Loading asset pak."), std::string::npos) << printed;
    // The known cause and its remedy, and no generic advice after them.
    EXPECT_NE(printed.find("No readable game archive at " + (empty / "gamedata.pak").string()), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("Restarting the computer"), std::string::npos) << printed;
    fs::remove_all(appdata);
    fs::remove_all(empty);
}

// Without a display that answers SDL would fall back to a driver that shows
// nothing and the game would run unseen for ever: it stops instead and names
// the display it tried.
TEST(Entry, WindowedStartWithoutAnAnsweringDisplayStopsAndSaysWhy) {
    struct Case {
        const char* name;
        bool display;
        std::vector<std::string> extra;
        const char* message;
    } cases[] = {
        {"display-unset", false, {}, "no display is set"},
        {"display-silent", true, {"DISPLAY=:55"}, "the display DISPLAY=:55 does not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path appdata = fresh_dir(c.name);
        Child game = start_game(QM_BUILD_DIR, appdata, {}, c.display, c.extra);
        int code = wait_for_exit(game.pid, 180.0);
        if (code == -1) kill(game.pid, SIGKILL);
        EXPECT_NE(code, -1) << "the game should have stopped";
        EXPECT_NE(code, 0);
        EXPECT_NE(slurp(game.stderr_path).find(c.message), std::string::npos) << slurp(game.stderr_path);
        fs::remove_all(appdata);
    }
}

// ./run.sh picks the window only when the display answers; otherwise it runs
// the headless start-up. Its check, with the display this test runs under.
TEST(Entry, RunScriptChoosesTheWindowOnlyForADisplayThatAnswers) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    struct Case {
        const char* environment;  // for env(1)
        bool answers;
    } cases[] = {
        {"", true},
        {"DISPLAY=:55", false},
        {"-u DISPLAY", false},
    };
    for (const Case& c : cases) {
        const std::string command = std::string("env -u WAYLAND_DISPLAY ") + c.environment + " bash -c 'source \"" +
                                    QM_SOURCE_DIR + "/scripts/setup.sh\" && qm_display_answers'";
        int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.answers) << command;
    }
}

TEST(Entry, HeadlessRunNeedsNoWindowAndSetsUpNoCrashFolder) {
    fs::path appdata = fresh_dir("headless");
    Child game = start_game(QM_BUILD_DIR, appdata, {"--headless_sim", "--duration_seconds=60"}, false);
    EXPECT_EQ(wait_for_exit(game.pid, 180.0), 0) << slurp(game.stderr_path);
    EXPECT_FALSE(fs::exists(appdata / "Quillmarsh" / "CrashDumps"));
    fs::remove_all(appdata);

    appdata = fresh_dir("headless-logging");
    game = start_game(QM_BUILD_DIR, appdata, {"--headless_sim", "--duration_seconds=60", "-enable_logging"}, false);
    EXPECT_EQ(wait_for_exit(game.pid, 180.0), 0) << slurp(game.stderr_path);
    EXPECT_TRUE(fs::exists(appdata / "Quillmarsh" / "CrashDumps"));
    fs::remove_all(appdata);
}

// SDL's disk driver writes the mixed output (32-bit float stereo) to a file in
// real time: the title music must be in it, and nothing at master volume 0.
TEST(Entry, WindowedRunPlaysTheTitleMusicAtTheSavedMasterVolume) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    struct Case {
        const char* name;
        const char* settings;  // null: a first start without a settings file
        bool audible;
    } cases[] = {{"audio", nullptr, true}, {"audio-muted", "volume_master 0\r\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path appdata = fresh_dir(c.name);
        if (c.settings) {
            fs::create_directories(appdata / "Quillmarsh" / "CloudSave");
            std::ofstream(appdata / "Quillmarsh" / "CloudSave" / "Settings.txt", std::ios::binary) << c.settings;
        }
        const fs::path raw = appdata / "output.raw";
        Child game = start_game(QM_BUILD_DIR, appdata, {}, true,
                                {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()});
        ASSERT_GT(game.pid, 0);
        // The first frame comes after start-up has started the music (other
        // games may share the display, so the window title proves nothing);
        // then frames keep it fed until the file holds a second and a half
        // of output (48 kHz stereo), however slowly a busy machine plays it.
        const std::string log = (appdata / "Quillmarsh" / "log.txt").string();
        EXPECT_TRUE(wait_until([&] { return slurp(log).find("First frame presented") != std::string::npos; }, 180))
            << slurp(game.stderr_path);
        const uintmax_t enough = 48000 * 2 * sizeof(float) * 3 / 2;
        EXPECT_TRUE(wait_until(
            [&] {
                std::error_code error;
                const uintmax_t size = fs::file_size(raw, error);
                return !error && size >= enough;
            },
            180))
            << slurp(game.stderr_path);
        kill(game.pid, SIGTERM);
        EXPECT_EQ(wait_for_exit(game.pid, 180.0), 0) << slurp(game.stderr_path);

        std::string bytes = slurp(raw.string());
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        ASSERT_GT(samples.size(), 48000u) << "at least half a second of output";
        size_t loud = 0;
        for (float s : samples) loud += std::fabs(s) > 0.01f;
        if (c.audible)
            EXPECT_GT(loud, 4800u) << "the title music";
        else
            EXPECT_EQ(loud, 0u);
        fs::remove_all(appdata);
    }
}
