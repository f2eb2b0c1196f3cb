#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "caught_fatal_error.h"
#include "other_user.h"
#include "platform/asset_pak.h"
#include "platform/files/app_data.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/output_publishing.h"
#include "platform/files/stop_signals.h"
#include "platform/log.h"
#include "platform/program_threads.h"
#include "platform/files/output_target.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "second_signal_child.h"
#include "wait_until.h"

namespace fs = std::filesystem;

namespace {

// A private application-data folder per test, restored afterwards.
class AppDataFolder : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("qm-files-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        setenv("APPDATA", root.c_str(), 1);
        reset_log_for_tests();
    }
    void TearDown() override {
        reset_log_for_tests();
        set_write_fault_after_bytes(-1);
        fs::remove_all(root);
    }
    std::string app() const { return (root / "Quillmarsh").string(); }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
};

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        if (!e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Files, PathJoin) {
    EXPECT_EQ(path_join("", "name"), "name");
    EXPECT_EQ(path_join("dir/", "name"), "dir/name");
    EXPECT_EQ(path_join("dir", "name"), "dir/name");
    EXPECT_EQ(path_join("dir", ""), "dir");
}

// A path's folder and name, and the name's stem and extension: what a file
// written beside another is named after. The dot rule applies to the name,
// never to a folder above it.
TEST(Files, PathParts) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* stem;
        const char* extension;
    } cases[] = {
        {"dir/x.json", "dir", "x.json", "x", ".json"},
        {"a.b.c", ".", "a.b.c", "a.b", ".c"},
        {"noext", ".", "noext", "noext", ""},
        {".hidden", ".", ".hidden", ".hidden", ""},
        {"dir/.hidden", "dir", ".hidden", ".hidden", ""},
        {"a.b/c", "a.b", "c", "c", ""},
        {"/r.json", "/", "r.json", "r", ".json"},
        {"out/", "out", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(folder_of(c.path), c.folder);
        const std::string name = file_name_of(c.path);
        EXPECT_EQ(name, c.name);
        const auto [stem, extension] = stem_and_extension(name);
        EXPECT_EQ(stem, c.stem);
        EXPECT_EQ(extension, c.extension);
    }
}

TEST_F(AppDataFolder, ApplicationDataFolderFallsBackToXdgThenHome) {
    EXPECT_EQ(make_app_data_dir(), app());
    EXPECT_EQ(cloud_save_dir(), app() + "/CloudSave");
    EXPECT_TRUE(fs::is_directory(app() + "/CloudSave"));
    unsetenv("APPDATA");
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    EXPECT_EQ(app_data_dir_path(), (root / "xdg" / "Quillmarsh").string());
    unsetenv("XDG_DATA_HOME");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(app_data_dir_path(), (root / ".local/share/Quillmarsh").string());
    setenv("HOME", home.c_str(), 1);
}

TEST_F(AppDataFolder, ReadWriteEraseAndDirectories) {
    std::string nested = (root / "a" / "b").string() + "//";
    EXPECT_TRUE(ensure_directory(nested));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    EXPECT_FALSE(ensure_directory(""));
    EXPECT_FALSE(ensure_directory((root / "bad\xC3").string()));

    std::string path = (root / "f.bin").string(), data;
    EXPECT_FALSE(read_whole_file(path, data));
    ASSERT_TRUE(write_whole_file(path, "", 0));
    EXPECT_TRUE(read_whole_file(path, data));
    EXPECT_TRUE(data.empty());
    std::string payload(100000, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 7);
    ASSERT_TRUE(write_whole_file(path, payload));
    EXPECT_TRUE(read_whole_file(path, data));
    EXPECT_EQ(data, payload);
    EXPECT_FALSE(write_whole_file("", "x"));
    EXPECT_FALSE(write_whole_file(path, nullptr, 3));
    EXPECT_TRUE(erase_file(path));
    EXPECT_FALSE(erase_file(path));
}

TEST_F(AppDataFolder, FailedWriteKeepsTheOldContentAndLeavesNoTemporaryFile) {
    std::string path = (root / "Settings.txt").string();
    ASSERT_TRUE(write_whole_file(path, "old content"));
    for (int64_t after : {0, 5}) {
        set_write_fault_after_bytes(after);
        EXPECT_FALSE(write_whole_file(path, "new content that is longer"));
        set_write_fault_after_bytes(-1);
        EXPECT_EQ(slurp(path), "old content");
        EXPECT_EQ(files_in(root), std::vector<std::string>{"Settings.txt"});
    }
    // A folder that does not exist: nothing is created.
    EXPECT_FALSE(write_whole_file((root / "missing" / "x.txt").string(), "x"));
    EXPECT_FALSE(fs::exists(root / "missing"));
}

// A process killed between writing and renaming leaves its temporary; the
// next start of the program clears it, one of the short form, and those of
// the form earlier versions made, and keeps the file's old content. A
// temporary a live write holds, another file's, and names that only look like
// temporaries (the player's own files) stay.
TEST_F(AppDataFolder, TemporaryOfAKilledWriteGoesAtTheNextStart) {
    struct Case {
        std::string folder, name;
        std::function<void()> start;
    };
    const Case cases[] = {
        {app() + "/CloudSave", "Settings.txt",
         [] {
             reset_settings_for_tests();
             register_settings_keys();
             load_settings();
         }},
        {app(), "store_stats.json",
         [] {
             reset_store_for_tests();
             init_steam();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ensure_directory(c.folder));
        const std::string path = c.folder + "/" + c.name;
        const std::string old_text = c.name == "Settings.txt" ? "vsync 0\r\n" : "{\"stats\": {}}\n";
        ASSERT_TRUE(write_whole_file(path, old_text));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            set_file_stage_hook([](FileStage stage) {
                if (stage == FileStage::whole) raise(SIGKILL);
            });
            write_whole_file(path, "new content");
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_EQ(files_in(c.folder).size(), 2u) << "the killed write left its temporary";

        const std::string live_name = "." + c.name + ".quillmarsh-4242-LiveWrite123";  // a write still under way
        const std::string live = c.folder + "/" + live_name;
        std::ofstream(live) << "half";
        int live_fd = open(live.c_str(), O_RDONLY);
        ASSERT_EQ(flock(live_fd, LOCK_EX), 0);
        std::ofstream(c.folder + "/.quillmarsh-4242-ShortForm123") << "left by a killed write";
        // What earlier versions left: the file's name, ".tmp-" and six
        // letters or digits. In the program's own folder only its own file's
        // go (a user's folder keeps such names: the headless outputs' tests).
        for (const std::string& earlier : {c.name + ".tmp-123456", c.name + ".tmp-aB3xYz"})
            std::ofstream(c.folder + "/" + earlier) << "left by an earlier version";
        const std::vector<std::string> kept = {
            c.name + ".tmp-12345",
            c.name + ".tmp-1234567",
            c.name + ".tmp-12345_",
            c.name + ".tmp-123456.bak",
            "other.txt.tmp-123456",
            c.name + ".tmp",
            "." + c.name + ".quillmarsh-4242-ABCDEFGHIJK",    // eleven letters
            "." + c.name + ".quillmarsh-4242-ABCDEFGHIJK-",   // not a letter or digit
            "." + c.name + ".quillmarsh-04242-ABCDEFGHIJKL",  // no process id
            "." + c.name + ".quillmarsh-4242-ABCDEFGHIJKL~",
            c.name + ".quillmarsh-4242-ABCDEFGHIJKL",         // not hidden
            ".other.txt.quillmarsh-4242-ABCDEFGHIJKL",        // another file's
        };
        for (const std::string& other : kept) std::ofstream(c.folder + "/" + other) << "not a temporary of the file";

        testing::internal::CaptureStdout();
        c.start();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(slurp(path), old_text);
        std::vector<std::string> expected = kept;
        expected.push_back(c.name);
        expected.push_back(live_name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_in(c.folder), expected);

        // Once its writer is gone, the next write of the file removes it too.
        close(live_fd);
        ASSERT_TRUE(write_whole_file(path, old_text));
        EXPECT_FALSE(fs::exists(live));
        for (const std::string& other : kept) fs::remove(c.folder + "/" + other);
        reset_store_for_tests();
        reset_settings_for_tests();
    }
}

// The second of two stop signals ends the process at once, by that signal,
// even in the middle of writing a file: a temporary or a kept copy it has
// made and not finished goes with it, however soon after its making the
// signals come, and the old file stays whole. A kept copy already whole (the
// report of a finished run) stays. The first alone ends nothing.
TEST_F(AppDataFolder, ASecondStopSignalLeavesNoUnfinishedFileAndKeepsAWholeCopy) {
    ASSERT_TRUE(ensure_directory(app()));
    const std::string path = app() + "/r.json";
    ASSERT_TRUE(write_whole_file(path, "old"));
    const std::string named = "kept in " + app() + "/r.undelivered-1.json\n";
    const struct {
        bool keep;  // a kept copy, else a temporary that replaces the file
        FileStage stage;
        int second;
        std::vector<std::string> left;
        std::string says;  // on the standard error: a copy that stays is named
    } cases[] = {
        {false, FileStage::whole, SIGINT, {"r.json"}, ""},
        {false, FileStage::whole, SIGTERM, {"r.json"}, ""},
        {false, FileStage::made, SIGTERM, {"r.json"}, ""},
        {true, FileStage::made, SIGTERM, {"r.json"}, ""},
        {true, FileStage::whole, SIGTERM, {"r.json", "r.undelivered-1.json"}, named},
    };
    const std::string err = (root / "child.err").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keep ? "kept copy " : "temporary ") + (c.stage == FileStage::made ? "made" : "whole") +
                     ", then signal " + std::to_string(c.second));
        const int status = status_of_child_signalled_at({.stage = c.stage, .second = c.second}, [&] {
            if (c.keep)
                keep_undelivered_output(output_target(path), "new", "r.json", nullptr,
                                        [](const std::string& kept) { return "kept in " + kept + "\n"; });
            else
                write_whole_file(path, "new");
        }, err);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.second) << status;
        EXPECT_EQ(slurp(path), "old");
        EXPECT_EQ(files_in(app()), c.left);
        EXPECT_EQ(slurp(err), c.says);
        if (c.left.size() > 1) {
            EXPECT_EQ(slurp(app() + "/" + c.left[1]), "new");
        }
        fs::remove(app() + "/r.undelivered-1.json");
    }
}

// Stop signals are taken one at a time, on the main thread: neither handler
// runs while the other does, and a signal the kernel hands to a thread that
// does not block it (a library's own) waits for the main thread, which may be
// marking a file just then. The program's own threads block both.
TEST(StopSignals, AreTakenOneAtATimeOnTheMainThread) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        install_stop_signals();
        for (const int signal_number : {SIGINT, SIGTERM}) {
            struct sigaction action = {};
            sigaction(signal_number, nullptr, &action);
            if (!sigismember(&action.sa_mask, SIGINT) || !sigismember(&action.sa_mask, SIGTERM)) _exit(10);
        }
        bool own_thread_blocks = false;
        start_thread([&] {
            sigset_t mask;
            pthread_sigmask(SIG_BLOCK, nullptr, &mask);
            own_thread_blocks = sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM);
        }).join();
        if (!own_thread_blocks) _exit(11);
        // The main thread holds the signals, as while it marks a file; a
        // thread of the kind a library starts does not.
        std::atomic<bool> done{false};
        std::thread library([&] {
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        // The signals pending for the process ("ShdPnd") or for this thread
        // alone ("SigPnd"), as the kernel lists them.
        const auto pending = [](const std::string& field) {
            std::ifstream status("/proc/thread-self/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
            return 0ull;
        };
        const unsigned long long interrupt = 1ull << (SIGINT - 1);
        {
            StopSignalsHeld held;
            kill(getpid(), SIGINT);
            // The library's thread takes it from the process and passes it
            // on: pending for the main thread alone. Handled there instead,
            // it would have set the flag.
            for (int i = 0; i < 10000 && stop_signal == 0 && !(pending("SigPnd") & interrupt); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (stop_signal != 0) _exit(12);  // handled on the other thread
            if (!(pending("SigPnd") & interrupt) || (pending("ShdPnd") & interrupt)) _exit(13);
        }
        done = true;
        library.join();
        _exit(stop_signal == SIGINT ? 0 : 14);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A process forked from the program after its handlers are in (a message
// box's, a helper's before its exec) takes a stop signal itself: the main
// thread the handler passes signals to is its parent's. A second one ends
// it, leaving the files its parent marked unfinished to the parent.
TEST(StopSignals, AForkedChildTakesItsSignalsItself) {
    const std::string parents = std::string(QM_BUILD_DIR) + "/stop-signals-parents-" + std::to_string(getpid());
    ASSERT_TRUE(write_whole_file(parents, "being written"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        install_stop_signals();
        note_unfinished_file(AT_FDCWD, parents);
        const pid_t first = fork();
        if (first == 0) {
            kill(getpid(), SIGTERM);  // taken before kill returns, on this only thread
            _exit(stop_signal == SIGTERM ? 0 : 1);
        }
        const pid_t second = fork();
        if (second == 0) {
            kill(getpid(), SIGINT);
            kill(getpid(), SIGTERM);
            _exit(1);
        }
        int first_status = 0, second_status = 0;
        waitpid(first, &first_status, 0);
        waitpid(second, &second_status, 0);
        if (!WIFEXITED(first_status) || WEXITSTATUS(first_status) != 0) _exit(10);
        if (!WIFSIGNALED(second_status) || WTERMSIG(second_status) != SIGTERM) _exit(11);
        _exit(fs::is_regular_file(parents) ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    fs::remove(parents);
}

// A standard error whose reader has stalled, with room for less than the
// line a kept copy owes it, never keeps a stop from ending the process: the
// second signal's handler says the line only as far as the pipe takes it at
// once, and the run's own writing of it is not taken up again after a stop.
TEST(StopSignals, AStalledStandardErrorNeverHoldsTheStop) {
    const struct {
        const char* what;
        bool stopped_before;  // the first signal came before the line was said
        int sent;             // while the line waits on the pipe
        bool ends_by_signal;  // else the run goes on past the line
    } cases[] = {
        {"a second signal while the line waits", true, SIGINT, true},
        {"the first signal while the line waits", false, SIGTERM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
        // Filled to a few bytes short of full; its reader never reads.
        const std::string fill(4096 - 24, 'x');
        ASSERT_EQ(write(ends[1], fill.data(), fill.size()), ssize_t(fill.size()));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(ends[1], STDERR_FILENO);
            install_stop_signals();
            if (c.stopped_before) raise(SIGTERM);
            int slot;
            {
                StopSignalsHeld held;
                slot = arm_stop_notice("kept in " + std::string(200, 'k') + "\n");
            }
            say_stop_notice(slot);
            _exit(0);
        }
        close(ends[1]);
        // Until the child waits in its write of the line to descriptor 2.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto writing = [&] {
            std::ifstream call("/proc/" + std::to_string(child) + "/syscall");
            std::string number, descriptor;
            call >> number >> descriptor;
            return number == std::to_string(SYS_write) && descriptor == "0x2";
        };
        while (!writing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(writing());
        kill(child, c.sent);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the process was still writing to its stalled standard error";
        } else if (c.ends_by_signal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sent) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        close(ends[0]);
    }
}

// The second signal's handler never changes the flags of the standard error
// the process was given: that description may be a shell's terminal or the
// pipe of the program that started the run, shared with other writers. Where
// the run may not open its standard error afresh (here: run as another user
// on a pipe of root's), a pipe gets the line only when it has room for it,
// and a terminal nothing. The child may not set any description's flags at
// all: it is killed (SIGSYS) at the first try.
TEST(StopSignals, ASecondSignalNeverChangesTheFlagsOfTheStandardErrorItWasGiven) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the handler as another user on a pipe of root's";
    const std::string line = "kept in r.undelivered-1.json\n";
    const struct {
        const char* what;
        bool terminal;      // else a pipe
        bool another_user;  // the reopen of /proc/self/fd/2 fails
        size_t room;        // in the pipe, in bytes
        bool line_arrives;
    } cases[] = {
        {"a pipe with room, as another user", false, true, 65536, true},
        {"a full pipe, as another user", false, true, 0, false},
        {"a terminal, as another user", true, true, 0, false},
        {"a terminal, reopened", true, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int reader = -1, writer = -1;
        if (c.terminal) {
            reader = posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(reader, 0);
            ASSERT_EQ(grantpt(reader), 0);
            ASSERT_EQ(unlockpt(reader), 0);
            writer = open(ptsname(reader), O_RDWR | O_NOCTTY);
        } else {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            reader = ends[0], writer = ends[1];
            ASSERT_GE(fcntl(writer, F_SETPIPE_SZ, 4096), 0);
            if (c.room < 4096) {
                const std::string fill(4096 - c.room, 'x');
                ASSERT_EQ(write(writer, fill.data(), fill.size()), ssize_t(fill.size()));
            }
        }
        ASSERT_GE(writer, 0);
        const int flags_before = fcntl(writer, F_GETFL);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(writer, STDERR_FILENO);
            if (c.another_user) {
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(20);
                if (open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK) >= 0) _exit(21);  // the reopen must fail
            }
            // Any F_SETFL kills the process.
            struct sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 0, 3),
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETFL, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            struct sock_fprog program = {std::size(filter), filter};
            if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
                _exit(22);
            install_stop_signals();
            {
                StopSignalsHeld held;
                arm_stop_notice(line);
            }
            raise(SIGTERM);
            raise(SIGINT);
            _exit(23);
        }
        // A handler that blocks in its write (on the full pipe) would hold
        // the child for ever: it gets a few seconds, then is killed.
        int status = 0;
        const bool ended = wait_until([&] { return waitpid(child, &status, WNOHANG) == child; }, 10);
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            close(writer);
            close(reader);
            FAIL() << "the child was still running after 10 s: its handler blocked";
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
            << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status)));
        // The description the child was given is still open here.
        EXPECT_EQ(fcntl(writer, F_GETFL), flags_before);
        close(writer);
        std::string arrived;
        fcntl(reader, F_SETFL, O_NONBLOCK);
        char buffer[8192];
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) arrived.append(buffer, size_t(n));
        EXPECT_EQ(arrived.find("kept in r.undelivered-1.json") != std::string::npos, c.line_arrives) << arrived.size();
        close(reader);
    }
}

// A stream whose reader takes nothing (a full pipe named by one of this
// process's descriptors) never holds a write for long: a progress line is
// skipped at once, and a whole output is given up about a second after the
// stop flag is set while it waits, saying why. Until then it waits.
TEST_F(AppDataFolder, AStalledReaderHoldsNoGaugeAndNoStoppedWrite) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
    const std::string path = "/proc/self/fd/" + std::to_string(ends[1]);
    const auto waiting = [&] {
        int bytes = 0;
        ioctl(ends[0], FIONREAD, &bytes);
        return bytes;
    };
    std::string why;
    ASSERT_TRUE(publish_output(path, std::string(4096, 'a'), &why)) << why;
    ASSERT_EQ(waiting(), 4096);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(publish_output(path, "{\"steps\":64}\n", &why, {.repeated = true})) << why;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5);
    EXPECT_EQ(waiting(), 4096);  // the line was skipped

    // The stop comes while the write waits: the reader has emptied the pipe
    // once and taken nothing since.
    static volatile int stop = 0;
    stop = 0;
    std::chrono::steady_clock::time_point stopped;
    std::thread reader([&] {
        char buffer[4096];
        while (waiting() < 4096) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(read(ends[0], buffer, sizeof buffer), 4096);
        while (waiting() < 4096) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopped = std::chrono::steady_clock::now();
        stop = SIGTERM;
    });
    const bool written = publish_output(path, std::string(20000, 'b'), &why, {.stop = &stop});
    const auto given_up = std::chrono::steady_clock::now();
    reader.join();  // `stopped` is the reader's until then
    const double seconds = std::chrono::duration<double>(given_up - stopped).count();
    std::printf("given up %.3f s after the stop\n", seconds);
    EXPECT_FALSE(written);
    EXPECT_EQ(why, "Failed to write: " + path + ": its reader took nothing for a second after the stop signal");
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 5);
    close(ends[0]);
    close(ends[1]);
}

// A FIFO where a player or game file belongs: start-up neither blocks on it
// (the alarm ends a blocked test) nor replaces it, and says what it says about
// any unreadable file.
TEST_F(AppDataFolder, FifoInPlaceOfAFileIsUnreadableAndStaysAFifo) {
    struct Case {
        std::string path;
        std::function<std::string()> start_and_exit;  // what is reported
        std::string message;
    };
    const std::string settings = app() + "/CloudSave/Settings.txt";
    const std::string stats = app() + "/store_stats.json";
    const std::string pak = (root / "gamedata.pak").string();
    const Case cases[] = {
        {settings,
         [&] {
             reset_settings_for_tests();
             load_and_apply_settings();
             save_settings_at_exit();
             return slurp(app() + "/log.txt");
         },
         "Failed to open file for reading: " + settings},
        {stats,
         [&] {
             reset_store_for_tests();
             init_steam();
             run_store_callbacks();
             shutdown_steam();
             return slurp(app() + "/log.txt");
         },
         "Failed to read store statistics: " + stats},
        {pak,
         [&] {
             fs::path cwd = fs::current_path();
             fs::current_path(root);
             const std::string text = caught_fatal_error_text(open_asset_archive);
             fs::current_path(cwd);
             return text;
         },
         "Error 8001 Loading asset pak."},
    };
    alarm(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(ensure_directory(fs::path(c.path).parent_path().string()));
        ASSERT_EQ(mkfifo(c.path.c_str(), 0644), 0);
        EXPECT_NE(c.start_and_exit().find(c.message), std::string::npos);
        EXPECT_TRUE(fs::is_fifo(c.path));
    }
    // A save asked for later (the settings window) refuses to replace it too.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(save_settings());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Could not open settings file for writing.\n");
    EXPECT_TRUE(fs::is_fifo(settings));
    EXPECT_NE(slurp(app() + "/log.txt").find("Error: Could not open settings file for writing. File: " + settings),
              std::string::npos);
    alarm(0);
    reset_settings_for_tests();
    reset_store_for_tests();
}

TEST_F(AppDataFolder, ListDirectoryListsFilesSortedByBytes) {
    fs::create_directories(root / "list" / "sub");
    for (const char* name : {"b.txt", "B.txt", "a", "ab"}) std::ofstream(root / "list" / name) << name;
    std::vector<DirEntry> entries;
    ASSERT_TRUE(list_directory((root / "list").string() + "/", entries));
    std::vector<std::string> names;
    for (auto& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "a", "ab", "b.txt"}));
    EXPECT_EQ(entries[0].path, (root / "list" / "B.txt").string());
    EXPECT_GT(entries[0].last_write_time, 116444736000000000ull);

    ASSERT_TRUE(list_directory((root / "list" / "sub").string(), entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(list_directory((root / "list" / "a").string(), entries));
    EXPECT_FALSE(list_directory((root / "nope").string(), entries));
}

TEST_F(AppDataFolder, LogStartsEachRunAfreshWithTimeStamps) {
    ASSERT_TRUE(fs::create_directories(app()));
    std::ofstream(app() + "/log.txt") << "previous run\n";
    log_line("first");
    log_line("second\nline");
    std::string text = slurp(app() + "/log.txt");
    std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6}\] first\n\[[^\]]+\] second\nline\n)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

// A headless run appends to its own log, which it starts afresh only when it
// has grown past its bound and no other run has it open.
TEST_F(AppDataFolder, HeadlessLogIsAppendedAndTrimmedOnlyWhenNoRunHoldsIt) {
    ASSERT_TRUE(fs::create_directories(app()));
    std::ofstream(app() + "/log.txt") << "the game's line\n";
    const std::string path = app() + "/headless-log.txt";
    std::ofstream(path) << "an earlier run\n";
    use_headless_log();
    log_line("this run");
    const std::string pid = std::to_string(getpid());
    EXPECT_TRUE(std::regex_match(slurp(path), std::regex("an earlier run\n\\[[^\\]]+\\] \\[" + pid + "\\] this run\n")))
        << slurp(path);
    EXPECT_EQ(slurp(app() + "/log.txt"), "the game's line\n");

    const std::string overgrown(size_t(headless_log_trim_bytes) + 1, 'x');
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held by another run" : "held by none");
        reset_log_for_tests();
        use_headless_log();
        std::ofstream(path, std::ios::trunc) << overgrown;
        const int other = open(path.c_str(), O_RDONLY);
        ASSERT_GE(other, 0);
        if (held) {
            ASSERT_EQ(flock(other, LOCK_SH), 0);
        }
        log_line("next run");
        close(other);
        const std::string text = slurp(path);
        EXPECT_EQ(text.size() > overgrown.size(), held);
        EXPECT_EQ(text.substr(text.size() - 9), "next run\n");
    }
}

// A run that logs in a loop stops at the ceiling with one line that says so;
// the next run (here: after the reset) logs again.
TEST_F(AppDataFolder, ARunsLogStopsAtItsCeilingWithOneLineThatSaysSo) {
    const std::string kilobyte(1000, 'x');
    const long lines = log_run_ceiling_bytes / 1000 + 10;
    for (long i = 0; i < lines; ++i) log_line(kilobyte);
    log_line("short, but after the ceiling");
    const std::string text = slurp(app() + "/log.txt");
    EXPECT_LE(long(text.size()), log_run_ceiling_bytes + 200);  // the ceiling's own line may pass it
    EXPECT_GT(long(text.size()), log_run_ceiling_bytes - 2000);
    const size_t last = text.rfind('\n', text.size() - 2) + 1;
    EXPECT_TRUE(text.ends_with("the most a run writes: the rest of this run's lines are left out.\n")) << text.substr(last);
    EXPECT_EQ(text.find("left out"), text.rfind("left out"));  // one such line
    EXPECT_EQ(text.find("short, but"), std::string::npos);
    reset_log_for_tests();
    log_line("the next run");
    EXPECT_TRUE(slurp(app() + "/log.txt").ends_with("] the next run\n"));
}

TEST_F(AppDataFolder, LogFromFourThreadsLosesAndInterleavesNothing) {
    const int per_thread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i)
                log_line("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + std::string(60, 'x'));
        });
    for (auto& th : threads) th.join();
    std::ifstream in(app() + "/log.txt");
    std::regex line(R"(\[[0-9 :.-]+\] thread ([0-3]) line (\d+) x{60})");
    std::vector<int> next(4, 0);
    std::string s;
    int count = 0;
    while (std::getline(in, s)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(s, m, line)) << s;
        int t = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), next[t]++);  // each thread's lines in order, none lost
        ++count;
    }
    EXPECT_EQ(count, 4 * per_thread);
}

// However many lines are lost, the log says once on standard error why it
// cannot open: the variables tried, or the folder or file that failed.
TEST_F(AppDataFolder, LogThatCannotOpenSaysWhyOnce) {
    const std::string under_file = (root / "file" / "Quillmarsh").string();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string printed;
    } cases[] = {
        {"no variable",
         [] {
             unsetenv("APPDATA");
             unsetenv("XDG_DATA_HOME");
             unsetenv("HOME");
         },
         "No application-data folder: APPDATA, XDG_DATA_HOME and HOME are all unset. Nothing is logged.\n"},
        {"folder under a file",
         [&] {
             std::ofstream(root / "file") << "x";
             setenv("APPDATA", (root / "file").c_str(), 1);
         },
         "No application-data folder: " + under_file + " (from APPDATA) cannot be created. Nothing is logged.\n"},
        {"log file is a FIFO",
         [&] {
             ASSERT_TRUE(ensure_directory(app()));
             ASSERT_EQ(mkfifo((app() + "/log.txt").c_str(), 0644), 0);
         },
         "Failed to open log file: " + app() + "/log.txt\n"},
    };
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        reset_log_for_tests();
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) log_line("lost");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
        setenv("HOME", home.c_str(), 1);
        setenv("APPDATA", root.c_str(), 1);
    }
}

// The game writes in its folder only when that folder is the user's alone.
// Another user's folder, one others may write to, or one reached through
// another user's link is not used: the log, the settings and a kept copy go
// nowhere, nothing of root's is touched through the links and second names
// planted there, and the log says once why. The user's own link to a folder
// of theirs, and a folder writable by the user's private group, are used.
TEST_F(AppDataFolder, AFolderAnotherUserCouldSteerIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as another user (65534) needs root";
    // Root's files and folder that what 65534 plants leads to.
    const fs::path secret = root / "secret", victim = secret / "victim", world = root / "world";
    fs::create_directories(secret);
    std::ofstream(victim) << "root's";
    std::ofstream(world) << "root's";
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    ASSERT_EQ(chmod(world.c_str(), 0666), 0);
    const auto folder_of_theirs = [](const fs::path& path) {
        fs::create_directories(path);
        return chown(path.c_str(), other_user, other_user) == 0;
    };
    // In `app`, where 65534 may write: a link to root's file at the logs',
    // the settings' and a kept copy's names, and a second name of root's
    // 0666 file at the store's.
    const auto plant = [&](const fs::path& app) {
        return as_other_user([&] {
            fs::create_directories(app / "CloudSave");
            for (const char* name : {"headless-log.txt", "log.txt", "CloudSave/Settings.txt", "headless.undelivered-1.json"})
                if (symlink(victim.c_str(), (app / name).c_str()) != 0) return false;
            return link(world.c_str(), (app / "store_stats.json").c_str()) == 0;
        });
    };
    const std::string remedy = "; give APPDATA a folder of your own that only you can write to.";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string app_data, says;  // says empty: the folder is used
    } cases[] = {
        {"another user's folder",
         [&] {
             ASSERT_TRUE(folder_of_theirs(root / "theirs"));
             ASSERT_TRUE(as_other_user([&] { return mkdir((root / "theirs/Quillmarsh").c_str(), 0755) == 0; }));
             ASSERT_TRUE(plant(root / "theirs/Quillmarsh"));
         },
         (root / "theirs").string(), "it is a folder of user 65534 (nobody)"},
        {"another user's link to a folder of root's, in a shared folder",
         [&] {
             fs::create_directories(root / "shared");
             ASSERT_EQ(chmod((root / "shared").c_str(), 01777), 0);
             ASSERT_TRUE(as_other_user([&] { return symlink(secret.c_str(), (root / "shared/Quillmarsh").c_str()) == 0; }));
         },
         (root / "shared").string(), "it is a link of user 65534 (nobody), and no link of another user's is followed on its way"},
        {"another user's link on the way",
         [&] {
             ASSERT_TRUE(folder_of_theirs(root / "theirs2"));
             fs::create_directories(secret / "Quillmarsh");
             ASSERT_TRUE(as_other_user([&] { return symlink(secret.c_str(), (root / "theirs2/way").c_str()) == 0; }));
         },
         (root / "theirs2/way").string(),
         (root / "theirs2/way").string() + " on its way: it is a link of user 65534 (nobody), and no link of another user's is followed on its way"},
        {"root's folder that every user may write to",
         [&] {
             fs::create_directories(root / "open/Quillmarsh");
             ASSERT_EQ(chmod((root / "open/Quillmarsh").c_str(), 0777), 0);
             ASSERT_TRUE(plant(root / "open/Quillmarsh"));
         },
         (root / "open").string(), "every user may write to it (its mode is 0777)"},
        {"root's folder that a group with no such entry may write to",
         [&] {
             fs::create_directories(root / "group/Quillmarsh");
             ASSERT_EQ(chown((root / "group/Quillmarsh").c_str(), 0, 4242), 0);
             ASSERT_EQ(chmod((root / "group/Quillmarsh").c_str(), 0770), 0);
         },
         (root / "group").string(), "the members of group 4242 may write to it (its mode is 0770)"},
        {"root's own link to a folder of root's", [&] { fs::create_directory_symlink(secret, root / "mine"); },
         (root / "mine").string(), ""},
        {"root's folder writable by root's private group",
         [&] {
             fs::create_directories(root / "private/Quillmarsh");
             ASSERT_EQ(chmod((root / "private/Quillmarsh").c_str(), 0775), 0);
         },
         (root / "private").string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        setenv("APPDATA", c.app_data.c_str(), 1);
        reset_log_for_tests();
        use_headless_log();
        testing::internal::CaptureStderr();
        log_line("a line");
        log_line("another");
        save_settings_at_exit();
        std::string why;
        const std::string kept = keep_undelivered_output(output_target("/dev/null"), "report", "headless.json", &why);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string app = c.app_data + "/Quillmarsh";
        if (c.says.empty()) {
            EXPECT_EQ(said, "");
            EXPECT_NE(slurp(app + "/headless-log.txt").find("another"), std::string::npos);
            EXPECT_EQ(kept, app + "/headless.undelivered-1.json");
        } else {
            const std::string sentence = "The application-data folder " + app + " (from APPDATA) is not used: " + c.says + remedy;
            EXPECT_EQ(said, sentence + " Nothing is logged.\n");
            EXPECT_EQ(kept, "");
            EXPECT_EQ(why, sentence);
        }
        EXPECT_EQ(slurp(victim), "root's");
        EXPECT_EQ(slurp(world), "root's");
        if (c.says.empty()) fs::remove_all(secret / "Quillmarsh");
        EXPECT_EQ(files_in(secret), std::vector<std::string>{"victim"});
    }
    {
        SCOPED_TRACE("root's folder in another user's, swapped for their link once in use");
        ASSERT_TRUE(folder_of_theirs(root / "theirs3"));
        fs::create_directories(root / "theirs3/Quillmarsh");
        setenv("APPDATA", (root / "theirs3").c_str(), 1);
        reset_log_for_tests();
        use_headless_log();
        log_line("before");
        ASSERT_TRUE(as_other_user([&] {
            return rename((root / "theirs3/Quillmarsh").c_str(), (root / "theirs3/moved").c_str()) == 0 &&
                   symlink(secret.c_str(), (root / "theirs3/Quillmarsh").c_str()) == 0;
        }));
        log_line("after");
        std::string why;
        EXPECT_EQ(keep_undelivered_output(output_target("/dev/null"), "report", "headless.json", &why), "");
        EXPECT_NE(why.find("it is a link of user 65534 (nobody)"), std::string::npos) << why;
        EXPECT_EQ(files_in(secret), std::vector<std::string>{"victim"});
        // The log opened before goes on in the folder it was opened in.
        EXPECT_NE(slurp(root / "theirs3/moved/headless-log.txt").find("after"), std::string::npos);
    }
}
