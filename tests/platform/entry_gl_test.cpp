// The real executable, started as a player would start it.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that clash with its names.
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid = -1;
    std::string stderr_path;
};

// Starts quillmarsh in `cwd` with APPDATA set; `display` false removes DISPLAY.
Child start_game(const fs::path& cwd, const fs::path& appdata, std::vector<std::string> args, bool display) {
    Child child;
    child.stderr_path = (appdata / "stderr.txt").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        if (s.rfind("APPDATA=", 0) == 0 || (!display && s.rfind("DISPLAY=", 0) == 0)) continue;
        env.push_back(s);
    }
    env.push_back("APPDATA=" + appdata.string());
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = std::string(QM_BUILD_DIR) + "/quillmarsh";
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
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
int wait_for_exit(pid_t pid, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

bool window_titled(Display* display, Window w, const char* title, int depth = 0) {
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
        bool match = std::string(name) == title;
        XFree(name);
        if (match) return true;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (depth > 4 || !XQueryTree(display, w, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) found = window_titled(display, children[i], title, depth + 1);
    if (children) XFree(children);
    return found;
}

bool wait_for_window(const char* title, double seconds) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool found = false;
    while (!found && std::chrono::steady_clock::now() < until) {
        found = window_titled(display, DefaultRootWindow(display), title);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    return found;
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
    EXPECT_TRUE(wait_for_window("Quillmarsh", 60.0)) << slurp(game.stderr_path);
    EXPECT_EQ(wait_for_exit(game.pid, 0.5), -1) << "the game should keep running";
    kill(game.pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(game.pid, 60.0), 0) << slurp(game.stderr_path);
    EXPECT_TRUE(fs::exists(appdata / "Quillmarsh" / "CloudSave" / "Settings.txt"));
    fs::remove_all(appdata);
}

TEST(Entry, MissingArchiveIsFatal) {
    fs::path appdata = fresh_dir("nopak");
    fs::path empty = fresh_dir("nopak-cwd");
    Child game = start_game(empty, appdata, {}, false);
    int code = wait_for_exit(game.pid, 60.0);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_NE(slurp(game.stderr_path).find("Error 8001 Loading asset pak."), std::string::npos);
    fs::remove_all(appdata);
    fs::remove_all(empty);
}

TEST(Entry, HeadlessRunNeedsNoWindowAndSetsUpNoCrashFolder) {
    fs::path appdata = fresh_dir("headless");
    Child game = start_game(QM_BUILD_DIR, appdata, {"--headless_sim"}, false);
    EXPECT_EQ(wait_for_exit(game.pid, 60.0), 0) << slurp(game.stderr_path);
    EXPECT_FALSE(fs::exists(appdata / "Quillmarsh" / "CrashDumps"));
    fs::remove_all(appdata);

    appdata = fresh_dir("headless-logging");
    game = start_game(QM_BUILD_DIR, appdata, {"--headless_sim", "-enable_logging"}, false);
    EXPECT_EQ(wait_for_exit(game.pid, 60.0), 0) << slurp(game.stderr_path);
    EXPECT_TRUE(fs::exists(appdata / "Quillmarsh" / "CrashDumps"));
    fs::remove_all(appdata);
}
