// The simulation runner as a player starts it: the real executable in fresh
// processes, its exit codes, messages, report, progress file and stop signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/files/files.h"
#include "platform/strings.h"
#include "report_files.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;  // -1: killed by a signal, or stopped by the test at its deadline
    std::string out, err;
    double seconds = 0;      // from the start to the exit
    double cpu_seconds = 0;  // the child's own CPU time, user and system
    long peak_kb = 0;        // the game's own peak resident memory (measure_peak), else 0
    double after_signal = 0;  // from the signal to the exit (signal_and_finish)
};

struct SimulationRunner : testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = fs::path(QM_BUILD_DIR) / "simulation-runner-test" /
                 (testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder);  // kept to look at when it failed
    }

    // Starts the game headless from the build folder (which holds the
    // archive) with its own application-data folder; output goes to files.
    pid_t start(const std::vector<std::string>& options, const std::string& name) {
        started = std::chrono::steady_clock::now();
        const std::string out = (folder / (name + ".out")).string(), err = (folder / (name + ".err")).string();
        const std::string appdata = appdata_folder.empty() ? (folder / "appdata").string() : appdata_folder;
        std::vector<std::string> args = {program_folder + "/quillmarsh"};
        if (measure_peak)
            args.insert(args.begin(), {std::string(QM_BUILD_DIR) + "/peak_memory_of", peak_file(name)});
        if (with_mode_flag) args.push_back("--headless_sim");
        args.insert(args.end(), options.begin(), options.end());
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(program_folder.c_str()) != 0) _exit(120);
            // No controlling terminal: "/dev/tty" names none.
            if (new_session) setsid();
            if (file_size_limit >= 0) {
                const rlimit limit = {rlim_t(file_size_limit), rlim_t(file_size_limit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            setenv("APPDATA", appdata.c_str(), 1);
            // No terminal to read from: the standard input is read-only.
            const int in = open("/dev/null", O_RDONLY);
            dup2(in, 0);
            if (child_umask >= 0) umask(mode_t(child_umask));
            // ">> out" or "> out", as a shell redirects.
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | (append_output ? O_APPEND : O_TRUNC), 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(standard_output >= 0 ? standard_output : o, 1);
            dup2(e, 2);
            // ">&-", "2>&-": a caller that gives the run no such descriptor.
            for (const int descriptor : closed_descriptors) close(descriptor);
            // Root reads any file whatever its mode: as root the child runs as
            // "nobody" where a test needs a file it cannot read.
            if (unprivileged && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                _exit(122);
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(121);
        }
        return pid;
    }
    // Waits for the child; one still running after `deadline` seconds (a run
    // that went on with the whole simulation) is killed.
    Outcome finish(pid_t pid, const std::string& name, double deadline = 1e9) {
        Outcome outcome;
        int status = 0;
        rusage usage{};
        for (;;) {
            const pid_t done = wait4(pid, &status, WNOHANG, &usage);
            if (done == pid) break;
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (done < 0) return outcome;
            if (elapsed > deadline) kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        outcome.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (measure_peak) outcome.peak_kb = std::atol(read_text(peak_file(name)).c_str());
        if (WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
        outcome.out = read_text(folder / (name + ".out"));
        outcome.err = read_text(folder / (name + ".err"));
        return outcome;
    }
    // Sends the child a signal, then waits for it as finish does.
    Outcome signal_and_finish(pid_t pid, const std::string& name, int signal_number, double deadline = 1e9) {
        if (kill(pid, signal_number) != 0) ADD_FAILURE() << "the signal could not be sent";
        const auto signalled = std::chrono::steady_clock::now();
        Outcome outcome = finish(pid, name, deadline);
        outcome.after_signal = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        return outcome;
    }
    Outcome run(const std::vector<std::string>& options, const std::string& name = "run", double deadline = 1e9) {
        return finish(start(options, name), name, deadline);
    }
    std::chrono::steady_clock::time_point started;
    long file_size_limit = -1;  // bytes a child may write to one file (ulimit -f); -1: no limit
    bool with_mode_flag = true;  // "--headless_sim" before the options
    bool unprivileged = false;   // the child never runs as root
    bool append_output = false;  // the standard output file is appended to, not emptied
    int child_umask = -1;        // the child's umask; -1: this process's
    int standard_output = -1;    // the child's standard output (a pipe's end); -1: the ".out" file
    bool new_session = false;    // the child has no controlling terminal
    bool measure_peak = false;   // the game starts through peak_memory_of, which writes its peak
    std::vector<int> closed_descriptors;  // closed in the child before the game starts
    std::string appdata_folder;           // the child's APPDATA; empty: the test folder's "appdata"
    std::string peak_file(const std::string& name) const { return (folder / (name + ".peak")).string(); }
    // Where the child runs, beside the archive, and whose executable it runs.
    std::string program_folder = QM_BUILD_DIR;
    // Two fresh processes side by side, "a" and "b", each with the options
    // `with` gives for its name.
    std::pair<Outcome, Outcome> run_side_by_side(
        const std::function<std::vector<std::string>(const std::string&)>& with) {
        const pid_t a = start(with("a"), "a");
        const pid_t b = start(with("b"), "b");
        Outcome first = finish(a, "a");
        return {std::move(first), finish(b, "b")};
    }
    std::string at(const std::string& name) const { return (folder / name).string(); }
    // Each output of every mode, given last (`option` then its path), after
    // the options the mode needs; the battle suite's fixture file must be
    // there.
    struct RunOutput {
        std::vector<std::string> options;
        std::string option;
        int unwritable;  // the code of an output that cannot be written
        bool json() const { return !(option == "--output=" && options[0] == "--headless_report"); }
    };
    std::vector<RunOutput> every_output() const {
        return {
            {{"--duration_seconds=1"}, "--output=", 3},
            {{"--duration_seconds=1", "--output=" + at("report.json")}, "--progress=", 3},
            {{"--battle_suite=" + at("fixtures.json")}, "--output=", 3},
            {{"--headless_report"}, "--output=", 4},
            {{"--headless_report", "--output=" + at("page.html")}, "--json_output=", 4},
        };
    }
};

// Reads a FIFO from before a run starts until the run has ended: opened
// without waiting for a writer, so the run finds its reader there at once.
struct FifoReader {
    int fd = -1;
    std::atomic<bool> ended{false};
    std::string received;
    std::thread thread;
    explicit FifoReader(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
        thread = std::thread([this] {
            char buffer[65536];
            for (;;) {
                const bool last = ended.load();  // read once more after the run has ended
                ssize_t n;
                while ((n = read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, size_t(n));
                if (last) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    std::string finish() {
        ended = true;
        thread.join();
        close(fd);
        return received;
    }
};

// The CPU seconds a child has used so far, all its threads together: a
// measure of its own progress that a busy machine does not stretch.
double cpu_seconds_of(pid_t pid) {
    // Read as a stream: the system's files give no size to read by.
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// The "steps=" figure of a summary line.
std::string summary_steps(const std::string& summary) {
    std::smatch match;
    return std::regex_search(summary, match, std::regex(" steps=(\\d+) ")) ? match[1].str() : "";
}

// The entries of `folder` that are temporaries of an output there.
std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".quillmarsh-") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

std::string without_wall_time(const std::string& report) {
    return std::regex_replace(report, std::regex("\"wall_time_seconds\":[-0-9.eE+]+"), "");
}

}  // namespace

TEST_F(SimulationRunner, RefusedDurationsWriteNothing) {
    const std::vector<std::string> refused = {"--hours_per_run=-3",    "--hours_per_run=nan",    "--hours_per_run=inf",
                                              "--duration_seconds=-3", "--duration_seconds=nan", "--duration_seconds=inf",
                                              "--hours_per_run=0"};
    for (const std::string& option : refused) {
        SCOPED_TRACE(option);
        const Outcome r = run({option, "--output=" + at("out/report.json"), "--progress=" + at("progress/p.json")});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("headless simulation"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder / "out"));
        EXPECT_FALSE(fs::exists(folder / "progress"));
    }
}

TEST_F(SimulationRunner, OneSeedGivesOneReportInFreshProcesses) {
    const std::vector<std::string> options = {"--duration_seconds=600", "--seed=5"};
    auto with = [&](const std::string& name) {
        std::vector<std::string> all = options;
        all.push_back("--output=" + at(name + ".json"));
        all.push_back("--progress=" + at(name + "-progress.json"));
        return all;
    };
    const auto [first, second] = run_side_by_side(with);
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    std::printf("%s", first.out.c_str());

    // The summary line is all the standard output holds: the start-up's
    // messages go to the log.
    EXPECT_EQ(first.out.rfind("headless run 0: seed=5 sim_seconds=600.0", 0), 0u) << first.out;
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1) << first.out;
    EXPECT_NE(first.out.find(" output=" + at("a.json") + "\n"), std::string::npos) << first.out;
    const std::string report = read_text(at("a.json"));
    EXPECT_EQ(without_wall_time(report), without_wall_time(read_text(at("b.json"))));
    const rapidjson::Document document = parse(report);
    EXPECT_TRUE(document["complete"].GetBool());
    EXPECT_EQ(document["hours_per_run"].GetInt(), 1);
    const rapidjson::Value& run = document["simulations"][0];
    EXPECT_GE(run["balance_points"].Size(), 2u);  // the first and the closing point
    EXPECT_EQ(run["events"][run["events"].Size() - 1]["battle_level"].GetInt(), 0);  // the closing event

    const rapidjson::Document progress = parse(read_text(at("a-progress.json")));
    EXPECT_EQ(std::to_string(progress["steps"].GetUint64()), summary_steps(first.out));
    EXPECT_NEAR(progress["simulated_seconds"].GetDouble(), document["simulations"][0]["balance_points"]
                                                                    [run["balance_points"].Size() - 1]["time"]
                                                                        .GetDouble(),
                1e-6);  // written with six decimals
}

TEST_F(SimulationRunner, TheAutoPlayerClimbsTheSameHourInEveryProcess) {
    auto with = [&](const std::string& name) {
        return std::vector<std::string>{"--duration_seconds=3600", "--seed=1", "--output=" + at(name + ".json")};
    };
    const auto [first, second] = run_side_by_side(with);
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    std::printf("%s", first.out.c_str());
    const std::string report = read_text(at("a.json"));
    EXPECT_EQ(without_wall_time(report), without_wall_time(read_text(at("b.json"))));

    const rapidjson::Document document = parse(report);
    const rapidjson::Value& run = document["simulations"][0];
    int32_t highest = 0;
    for (const rapidjson::Value& point : run["balance_points"].GetArray())
        highest = std::max(highest, point["level"].GetInt());
    EXPECT_GT(highest, 1);
    int32_t upgrades = 0;
    for (const rapidjson::Value& line : run["log"].GetArray())
        upgrades += std::string(line["message"].GetString()).rfind("[UPGRADE] Bought ", 0) == 0;
    EXPECT_GT(upgrades, 0);
    // The closing event holds the whole warband in the order it was played:
    // the starting card, then the first two plays.
    const rapidjson::Value& events = run["events"];
    const rapidjson::Value& cards = events[events.Size() - 1]["cards"];
    ASSERT_GE(cards.Size(), 3u);
    for (rapidjson::SizeType i = 1; i <= 2; ++i) {
        EXPECT_EQ(cards[i]["type"].GetInt(), 0) << i;
        const std::string kind = cards[i]["unit_subtype"].GetString();
        EXPECT_TRUE(kind == "0-orc-warrior" || kind == "4-shaman") << kind;
    }
}

TEST_F(SimulationRunner, UnpublishedReportExitsThreeAndSaysWhy) {
    // 30 steps of 1/30 s sum to just under a second: the run takes a 31st.
    const Outcome r = run({"--duration_seconds=1", "--output=/dev/full"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("/dev/full: No space left on device"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("headless run 0: seed=2654435769 sim_seconds=1.033 steps=31 "), std::string::npos) << r.err;
}

// Every headless mode (the run, the battle suite, the analysis report) treats
// its output alike: a device or FIFO is written in place and stays what it
// is, a folder is refused, and a path where no file can be made is found
// before anything is simulated.
TEST_F(SimulationRunner, OutputsNeverReplaceWhatIsNotAFile) {
    std::string levels;
    for (int i = 0; i < 201; ++i) levels += i ? ",0" : "0";
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[{\"id\":\"f\",\"seed\":1,\"level\":3,\"allies\":[{\"subtype\":"
                                                      "\"orc-warrior\",\"x\":0.5,\"y\":0.5}],\"upgrade_levels\":[" +
                                                          levels + "],\"seconds\":1}]"));
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    fs::create_directories(folder / "folder");
    ASSERT_TRUE(write_whole_file(at("folder/kept"), "kept"));
    ASSERT_TRUE(write_whole_file(at("plain"), "plain"));
    ASSERT_TRUE(write_whole_file(at("earlier.json"), "earlier"));
    const std::vector<std::string> run_options = {"--duration_seconds=1"};
    const std::vector<std::string> suite_options = {"--battle_suite=" + at("fixtures.json")};
    const std::vector<std::string> report_options = {"--headless_report"};
    const struct {
        const std::vector<std::string>* mode;
        std::string output, extra;
        int code;
        std::string says;  // on the standard error
    } cases[] = {
        {&run_options, at("fifo"), "", 0, ""},
        {&suite_options, at("fifo"), "", 0, ""},
        {&report_options, at("fifo"), "", 0, ""},
        {&run_options, "/dev/full", "", 3, "No space left on device"},
        {&suite_options, "/dev/full", "", 3, "No space left on device"},
        {&report_options, "/dev/full", "", 4, "No space left on device"},
        {&run_options, at("folder"), "", 2, "is a folder"},
        {&suite_options, at("folder"), "", 2, "is a folder"},
        {&report_options, at("folder"), "", 2, "is a folder"},
        {&run_options, at("plain") + "/new/r.json", "", 3, "Not a directory"},
        {&suite_options, at("plain") + "/r.json", "", 3, "Not a directory"},
        {&report_options, at("plain") + "/r.html", "", 4, "Not a directory"},
        {&run_options, at("earlier.json"), "--progress=" + at(".") + "/./earlier.json", 2, "--progress"},
        {&run_options, at("r.json"), "--progress=" + at("folder"), 2, "is a folder"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options = *c.mode;
        options.push_back("--output=" + c.output);
        if (!c.extra.empty()) options.push_back(c.extra);
        SCOPED_TRACE(options[0] + " " + options[1] + " " + c.extra);
        // The FIFO's reader, there before the run starts.
        FifoReader reader(at("fifo"));
        const Outcome r = run(options);
        const std::string received = reader.finish();

        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code == 0) {
            EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
            EXPECT_NE(received.find(*c.mode == report_options ? "</html>" : "}"), std::string::npos) << received;
        } else {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(received, "");
        }
        // Refused at start: nothing was simulated.
        if (c.code != 0 && c.output != "/dev/full") {
            EXPECT_EQ(r.err.find("headless run 0:"), std::string::npos) << r.err;
        }
        EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
        EXPECT_EQ(read_text(at("folder/kept")), "kept");
        EXPECT_EQ(read_text(at("plain")), "plain");
        EXPECT_EQ(read_text(at("earlier.json")), "earlier");
        EXPECT_FALSE(fs::exists(folder / "r.json"));
    }
}

TEST_F(SimulationRunner, AStopSignalEndsTheRunAndPublishes) {
    const pid_t pid = start({"--max_level=100000", "--duration_seconds=0", "--output=" + at("r.json"),
                             "--progress=" + at("p.json")},
                            "stopped");
    // The signal goes once the run has simulated something: its progress file
    // shows steps. A fixed wait could signal a start-up still under way on a
    // loaded machine, before the run's handler is there.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    for (;;) {
        rapidjson::Document progress;
        progress.Parse(read_text(at("p.json")).c_str());
        if (!progress.HasParseError() && progress.IsObject() && progress.HasMember("steps") &&
            progress["steps"].IsUint64() && progress["steps"].GetUint64() > 0)
            break;
        if (std::chrono::steady_clock::now() > patience) {
            kill(pid, SIGKILL);
            const Outcome r = finish(pid, "stopped");
            FAIL() << "the run showed no progress in 180 s: " << r.err;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const Outcome r = signal_and_finish(pid, "stopped", SIGINT);
    std::printf("exit %.3f s after the signal\n", r.after_signal);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(parse(read_text(at("r.json")))["complete"].GetBool());
    const std::string steps = summary_steps(r.out);
    ASSERT_FALSE(steps.empty()) << r.out;
    EXPECT_EQ(std::to_string(parse(read_text(at("p.json")))["steps"].GetUint64()), steps);
}

// A run refused for its input stops before it simulates anything: far
// sooner than this, where a run that went on would take many minutes. A
// sanitized start on a busy two-core machine has taken over 20 s by itself.
constexpr double stops_at_once = 60;

TEST_F(SimulationRunner, DeeplyNestedFixturesAreRefusedAsMalformed) {
    ASSERT_TRUE(write_whole_file(at("deep.json"), std::string(2'000'000, '[') + std::string(2'000'000, ']')));
    const Outcome r = run({"--battle_suite=" + at("deep.json"), "--output=" + at("r.json")}, "deep", stops_at_once);
    std::printf("deep fixtures: exit %d after %.2f s\n", r.code, r.seconds);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_LT(r.seconds, stops_at_once);
    EXPECT_NE(r.err.find("nested deeper than 64 levels"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder / "r.json"));
}

// Every option is known, read whole and given once, or the run stops before
// it starts and names the argument; the windowed game's options are no
// headless options.
TEST_F(SimulationRunner, OptionsThatDoNotReadStopTheRunAtOnce) {
    const std::string out = "--output=" + at("r.json");
    const struct {
        std::vector<std::string> options;
        std::string says;
    } cases[] = {
        {{"--duration_seconds=60s", out}, "--duration_seconds expects a decimal number after \"=\", not \"--duration_seconds=60s\""},
        {{"--duration_seconds=abc", out}, "--duration_seconds expects a decimal number"},
        {{"--duration_seconds=", out}, "--duration_seconds expects a decimal number"},
        {{"--duration_secs=60", out}, "unknown option --duration_secs=60"},
        {{"--duration_seconds=60", "--duration_seconds=60", out}, "--duration_seconds is given more than once"},
        {{"--duration_seconds=60", out, out}, "--output is given more than once"},
        {{"--duration_seconds=60", "--seed=abc", out}, "--seed expects a whole decimal number from 0 to 4294967295"},
        {{"--duration_seconds=60", "--seed=4294967296", out}, "--seed expects a whole decimal number"},
        {{"--duration_seconds=60", "--seed=-1", out}, "--seed expects a whole decimal number"},
        {{"--max_level=12x", out}, "--max_level expects a whole decimal number"},
        {{"--duration_seconds=60", "--run_index=1.5", out}, "--run_index expects a whole decimal number"},
        {{"--duration_seconds=60", "--dt=fast", out}, "--dt expects a decimal number"},
        // A value option given bare is known, in whichever mode: it needs its value.
        {{"--duration_seconds=60", "--auto_prestige", out},
         "headless simulation: --auto_prestige needs a value: --auto_prestige=1 (1, true, yes, on, 0, false, no or "
         "off)\n"},
        {{"--duration_seconds", out},
         "headless simulation: --duration_seconds needs a value: --duration_seconds=S (a decimal number)\n"},
        {{"--battle_suite", out}, "--battle_suite needs a value: --battle_suite=FILE\n"},
        {{"--battle_suite=" + at("f.json"), "--output"}, "battle suite: --output needs a value: --output=PATH\n"},
        {{"--headless_report", "--seed", out}, "headless analysis report: unknown option --seed (its options: "},
        {{"--headless_report", "--json_output", out},
         "headless analysis report: --json_output needs a value: --json_output=PATH\n"},
        // The list names every option the mode takes, its flags among them.
        {{"--duration_seconds=60", "--nap=1", out},
         "headless simulation: unknown option --nap=1 (its options: --headless_sim, -headless_sim, -enable_logging, "
         "-hidewip, --hours_per_run, --duration_seconds, --max_level, --run_index, --seed, --auto_prestige, --dt, "
         "--progress, --output)\n"},
        {{"--battle_suite=" + at("f.json"), "--seed=5", out},
         "battle suite: unknown option --seed=5 (its options: --headless_sim, -headless_sim, -enable_logging, "
         "-hidewip, --battle_suite, --output)\n"},
        {{"--headless_report", "--seed=5", out},
         "headless analysis report: unknown option --seed=5 (its options: --headless_sim, -headless_sim, "
         "--headless_report, -enable_logging, -hidewip, --output, --json_output)\n"},
        {{"--duration_seconds=60", "--auto_prestige=maybe", out}, "--auto_prestige expects 1, true, yes, on"},
        {{"--duration_seconds=60", "--progress=", out}, "--progress expects a path"},
        {{"--duration_seconds=60", "--output="}, "--output expects a path"},
        {{"--duration_seconds=60", "--headless_sim", out}, "--headless_sim is given more than once"},
        {{"--duration_seconds=60", "-skip_menu", out}, "unknown option -skip_menu"},
        {{"--duration_seconds=60", "--json_output=" + at("d.json"), out}, "unknown option --json_output="},
        {{"--battle_suite=", out}, "battle suite: --battle_suite expects a path"},
        {{"--headless_report", "--json_output=", out}, "--json_output expects a path"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& option : c.options) line += option + " ";
        SCOPED_TRACE(line);
        const Outcome r = run(c.options, "options", stops_at_once);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_LT(r.seconds, stops_at_once);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(folder / "r.json"));
    }
    // Every kind of value that does read, and the flags every mode takes.
    const Outcome r = run({"--hours_per_run=0", "--duration_seconds=1.0", "--max_level=-2", "--run_index=1",
                           "--seed=007", "--auto_prestige=Off", "--dt=0.05", "-enable_logging", "-hidewip", out},
                          "reads", stops_at_once);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("headless run 1: seed=7 sim_seconds=1."), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "headless simulation: --max_level=-2 is below 0; the run uses 0\n");
}

// One battle-suite fixture whose `allies` all stand at one point.
std::string crowded_fixture(int allies) {
    std::string levels, crowd;
    for (int i = 0; i < 201; ++i) levels += i ? ",0" : "0";
    for (int i = 0; i < allies; ++i) crowd += std::string(i ? "," : "") + "{\"subtype\":\"orc-warrior\",\"x\":0.5,\"y\":0.5}";
    return "{\"id\":\"crowd\",\"seed\":1,\"level\":3,\"allies\":[" + crowd + "],\"upgrade_levels\":[" + levels +
           "],\"seconds\":5}";
}

// A fixture file too big to read, or a fight too crowded to finish in
// reasonable time, is refused before anything is read or fought.
TEST_F(SimulationRunner, FixturesPastTheirBoundsAreRefusedAtOnce) {
    // 120 MB that the system holds no blocks for.
    {
        const int fd = open(at("huge.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 120'000'000), 0);
        close(fd);
    }
    ASSERT_TRUE(write_whole_file(at("crowd.json"), "[" + crowded_fixture(1000) + "]"));
    // The peak is the game's own, whatever this test process holds: here
    // 96 MB in small blocks, as a whole run of these tests gathers.
    std::vector<std::unique_ptr<char[]>> held(96 * 1024);
    for (auto& block : held) {
        block = std::make_unique<char[]>(1024);
        std::memset(block.get(), 1, 1024);
    }
    measure_peak = true;
    const struct {
        std::string file, says;
    } cases[] = {
        {at("huge.json"), "is larger than 16 MiB, the most a fixture file may be"},
        {at("crowd.json"), "fixture 1 (id \"crowd\") has 1000 allies; a fixture may have at most 256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome r = run({"--battle_suite=" + c.file, "--output=" + at("r.json")}, "bounds", stops_at_once);
        std::printf("%s: exit %d after %.2f s, peak %ld KB\n", c.file.c_str(), r.code, r.seconds, r.peak_kb);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_LT(r.seconds, stops_at_once);
        // A refused run holds its start-up's tables, not the file (120 MB).
        // Under the address sanitizer a bare start already peaks near 100 MB.
#if defined(__SANITIZE_ADDRESS__)
        constexpr long refused_peak_kb = 160 * 1024;
#else
        constexpr long refused_peak_kb = 64 * 1024;
#endif
        EXPECT_LT(r.peak_kb, refused_peak_kb);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder / "r.json"));
    }
    // The bound itself is a fixture that runs.
    ASSERT_TRUE(write_whole_file(at("crowd.json"), "[" + crowded_fixture(256) + "]"));
    const Outcome r = run({"--battle_suite=" + at("crowd.json"), "--output=" + at("r.json")}, "bound");
    std::printf("256 allies at one point, 5 s: exit %d after %.2f s, peak %ld KB\n", r.code, r.seconds, r.peak_kb);
    EXPECT_EQ(r.code, 0) << r.err;
}

// Every file and folder under `root`, with the bytes of each regular file
// (a FIFO is not opened) except those `skipped` names.
std::map<std::string, std::string> tree_of(const fs::path& root,
                                           const std::function<bool(const std::string&)>& skipped = nullptr) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (skipped && skipped(name)) continue;
        tree[name] = entry.is_directory()         ? "(folder)"
                     : entry.is_regular_file()    ? read_text(entry.path())
                                                  : "(neither file nor folder)";
    }
    return tree;
}

// The offset of the first byte a terminal would not just print: a control
// character other than a line's end, DEL, or a byte of no UTF-8 character.
size_t first_raw_byte(const std::string& printed) {
    for (size_t i = 0; i < printed.size(); ++i)
        if ((static_cast<unsigned char>(printed[i]) < 0x20 && printed[i] != '\n') || printed[i] == 0x7f) return i;
    return invalid_utf8_offset(printed);
}

// Values, flags, fixture files and output paths a run cannot take: each is
// refused at once, saying what and why (naming the option, file, fixture and
// field), with everything from outside that it echoes escaped, and the
// application-data folder, with a game's saves, settings, logs and crash
// folder in it, is byte for byte as it was (no log line, no crash folder
// text, no lock, nothing), as are the earlier output and the fixture files.
TEST_F(SimulationRunner, InputsARunCannotTakeAreRefusedAtOnceAndTouchNothing) {
    const fs::path app = folder / "appdata" / "Quillmarsh";
    fs::create_directories(app / "CloudSave");
    fs::create_directories(app / "CrashDumps");
    ASSERT_TRUE(write_whole_file((app / "log.txt").string(), "[game] its log\n"));
    ASSERT_TRUE(write_whole_file((app / "headless-log.txt").string(), "[earlier] run\n"));
    ASSERT_TRUE(write_whole_file((app / "Settings.txt").string(), "volume_master 0.5\r\n"));
    ASSERT_TRUE(write_whole_file((app / "CloudSave" / "save0-T1000.gamesave").string(), "slot 0"));
    ASSERT_TRUE(write_whole_file((app / "CrashDumps" / "README.txt").string(), "an older text"));

    // Fixture files: none, a folder, a FIFO, a device, empty, unreadable,
    // fields of the wrong type, an id that is not UTF-8.
    fs::create_directories(folder / "a-folder.json");
    ASSERT_EQ(mkfifo(at("fifo.json").c_str(), 0644), 0);
    ASSERT_TRUE(write_whole_file(at("empty.json"), ""));
    ASSERT_TRUE(write_whole_file(at("unreadable.json"), "[" + crowded_fixture(1) + "]"));
    fs::permissions(at("unreadable.json"), fs::perms::none);
    const auto fixture_with = [&](const std::string& name, const std::string& from, const std::string& to) {
        std::string text = "[" + crowded_fixture(1) + "]";
        text.replace(text.find(from), from.size(), to);
        EXPECT_TRUE(write_whole_file(at(name), text));
        return "--battle_suite=" + at(name);
    };
    const std::string seed_text = fixture_with("seed.json", "\"seed\":1", "\"seed\":\"11\"");
    const std::string half_level = fixture_with("level.json", "\"level\":3", "\"level\":1.5");
    const std::string endless = fixture_with("seconds.json", "\"seconds\":5", "\"seconds\":1e308");
    const std::string not_utf8 = fixture_with("id.json", "\"crowd\"", "\"cr\xffowd\"");
    const std::string seed_written = fixture_with("seed-written.json", "\"seed\":1", "\"seed\":1.0");
    const std::string nul_id = fixture_with("nul-id.json", "\"crowd\"", "\"early\\u0000win\"");
    const std::string control_id = fixture_with("control-id.json", "\"id\":\"crowd\",\"seed\":1",
                                                "\"id\":\"cr\\u001b]0;x\\u0007owd\",\"seed\":-1");
    const std::string ally_far = fixture_with("ally-far.json", "\"x\":0.5", "\"x\":2");
    const std::string ally_unknown = fixture_with("ally-unknown.json", "orc-warrior", "orc-wizard");
    const std::string ally_enemy = fixture_with("ally-enemy.json", "orc-warrior", "peasant");
    const std::string ally_control = fixture_with("ally-control.json", "orc-warrior", "orc\\u001b[5m\\u009b");
    const std::string ally_missing = fixture_with("ally-missing.json", ",\"y\":0.5", "");
    const std::string rank = fixture_with("rank.json", "\"upgrade_levels\":[0,", "\"upgrade_levels\":[1.0,");
    ASSERT_TRUE(write_whole_file(at("crowd.json"), "[" + crowded_fixture(300) + "]"));
    // A folder whose name is not UTF-8, with a fixture file to run, and a
    // link to that file under a name with a line end in it.
    const std::string odd = at("odd-\xff"), odd_shown = at("odd-\\xff");
    fs::create_directories(odd);
    ASSERT_TRUE(write_whole_file(at("good.json"), "[" + crowded_fixture(1) + "]"));
    fs::create_symlink("good.json", at("same\n.json"));
    // A file that ends before its size: the system's files give a page as
    // their size and hold a few bytes.
    const std::string shrinking = "/sys/devices/system/cpu/online";
    // The runs start in a folder of their own that holds the game's archive
    // and executable, linked to the build's: an output naming either, by
    // any name, is refused, and were it not, the build's would stay.
    fs::create_directories(folder / "game");
    for (const char* name : {"quillmarsh", "gamedata.pak"}) {
        std::error_code linked;
        fs::create_hard_link(fs::path(QM_BUILD_DIR) / name, folder / "game" / name, linked);
        if (linked) fs::copy_file(fs::path(QM_BUILD_DIR) / name, folder / "game" / name);
    }
    program_folder = at("game");
    fs::create_symlink("game/gamedata.pak", folder / "archive-link");
    fs::create_symlink("game/quillmarsh", folder / "program-link");
    const std::string archive = fs::canonical(folder / "game" / "gamedata.pak").string();
    const std::string executable = fs::canonical(folder / "game" / "quillmarsh").string();
    // The default report of run 7 (no --output) leads to the archive.
    fs::create_symlink(folder / "game" / "gamedata.pak", app / "headless-run-7.json");
    const auto before = tree_of(folder / "appdata");
    const auto game_files = [&] {
        std::vector<std::tuple<ino_t, off_t, int64_t>> state;
        for (const char* name : {"gamedata.pak", "quillmarsh"}) {
            struct stat st {};
            stat(at(std::string("game/") + name).c_str(), &st);
            state.emplace_back(st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
        }
        return state;
    };
    const auto game_files_before = game_files();
    // What a refused run must leave as it was: an earlier output, and every
    // file here but the run's own standard output and error.
    ASSERT_TRUE(write_whole_file(at("r.json"), "earlier results\n"));
    const auto kept_files = [&] {
        return tree_of(folder, [](const std::string& name) {
            return name.rfind("refused.", 0) == 0 || name.rfind("game/", 0) == 0;
        });
    };
    const auto files_before = kept_files();

    const std::string out = "--output=" + at("r.json");
    const std::string suite = "suite: cannot read the fixture file ";
    const std::string stop = "headless simulation requires --hours_per_run, --duration_seconds, or --max_level\n"
                             "headless simulation: ";
    const auto place = [&](const std::string& file) {
        return "the fixture file " + at(file) + ", fixture 1 (id \"crowd\")";
    };
    const struct {
        std::vector<std::string> args;
        int code;
        std::string says;
        bool unprivileged = false;
    } cases[] = {
        // 1: numbers are plain decimals, and a run has an end.
        {{"--headless_sim", "--duration_seconds=0x10", out}, 2,
         "--duration_seconds expects a decimal number after \"=\", not \"--duration_seconds=0x10\" (digits with an "
         "optional fraction, as 600 or 0.5)"},
        {{"--headless_sim", "--duration_seconds= 60", out}, 2, "not \"--duration_seconds= 60\""},
        {{"--headless_sim", "--duration_seconds=1e9", out}, 2, "not \"--duration_seconds=1e9\""},
        {{"--headless_sim", "--duration_seconds=99999999999999999999", out}, 2,
         "--duration_seconds=99999999999999999999 is out of range: it takes 0 to 360000000"},
        {{"--headless_sim", "--hours_per_run=100001", out}, 2,
         "--hours_per_run=100001 is out of range: it takes 0 to 100000"},
        // 2: values past what the run takes.
        {{"--headless_sim", "--max_level=99999999999999999999", out}, 2,
         "--max_level=99999999999999999999 is out of range: it takes 0 to 2147483647"},
        {{"--headless_sim", "--duration_seconds=60", "--run_index=2147483648", out}, 2,
         "--run_index=2147483648 is out of range: it takes 0 to 2147483647"},
        {{"--headless_sim", "--duration_seconds=60", "--dt=nan", out}, 2, "--dt expects a decimal number"},
        // 3: a headless flag with a value is no windowed game.
        {{"--headless_sim=1"}, 2, "--headless_sim expects no value, not \"--headless_sim=1\""},
        {{"-headless_sim=yes", "--duration_seconds=60", out}, 2, "-headless_sim expects no value"},
        {{"--headless_report=1", "--output=" + at("r.html")}, 2, "--headless_report expects no value"},
        // 4: one option in two spellings.
        {{"-headless_sim", "--headless_sim", "--duration_seconds=60", out}, 2,
         "--headless_sim is given more than once (as -headless_sim and --headless_sim"},
        // 5: fixture files that cannot be read, with the system's reason.
        {{"--headless_sim", "--battle_suite=" + at("missing.json"), out}, 2,
         suite + at("missing.json") + ": No such file or directory"},
        {{"--headless_sim", "--battle_suite=" + at("a-folder.json"), out}, 2, suite + at("a-folder.json") + ": is a folder"},
        {{"--headless_sim", "--battle_suite=" + at("fifo.json"), out}, 2, suite + at("fifo.json") + ": is a FIFO"},
        {{"--headless_sim", "--battle_suite=/dev/zero", out}, 2, suite + "/dev/zero: is a device"},
        {{"--headless_sim", "--battle_suite=" + at("empty.json"), out}, 2,
         "suite: the fixture file " + at("empty.json") + " is empty"},
        {{"--headless_sim", "--battle_suite=" + at("unreadable.json"), out}, 2,
         suite + at("unreadable.json") + ": Permission denied", true},
        // 6: fields of the wrong type, by fixture, field and what it takes.
        {{"--headless_sim", seed_text, out}, 2,
         "fixture 1 (id \"crowd\"): \"seed\" takes a whole number from 0 to 4294967295, not the text \"11\""},
        {{"--headless_sim", half_level, out}, 2,
         "fixture 1 (id \"crowd\"): \"level\" takes a whole number from 1 to 2147483647, not 1.5"},
        {{"--headless_sim", endless, out}, 2,
         "fixture 1 (id \"crowd\"): \"seconds\" takes a number of seconds above 0 and at most 600, not 1e308"},
        // 7: text that is not UTF-8, by file and offset.
        {{"--headless_sim", not_utf8, out}, 2,
         "the fixture file " + at("id.json") + " is not valid JSON: not valid UTF-8 (offset 10)"},
        // 8: an output in a folder whose name is not UTF-8, in every mode.
        {{"--headless_sim", "--duration_seconds=60", "--output=" + odd + "/r.json"}, 2,
         "the output " + odd_shown + "/r.json is not valid UTF-8"},
        {{"--headless_sim", "--duration_seconds=60", out, "--progress=" + odd + "/p.json"}, 2,
         "the progress file " + odd_shown + "/p.json is not valid UTF-8"},
        {{"--headless_sim", "--battle_suite=" + at("good.json"), "--output=" + odd + "/r.json"}, 2,
         "cannot write the results to " + odd_shown + "/r.json (is not valid UTF-8"},
        {{"--headless_report", "--output=" + odd + "/r.html"}, 2, odd_shown + "/r.html (is not valid UTF-8"},
        // 9: a mode flag misspelt by letter case or dashes starts no windowed game.
        {{"--HEADLESS_SIM", "--duration_seconds=60", out}, 2,
         "unknown option --HEADLESS_SIM (did you mean --headless_sim?)"},
        {{"---headless_sim", "--duration_seconds=60", out}, 2,
         "unknown option ---headless_sim (did you mean --headless_sim?)"},
        {{"-Headless-Report", "--output=" + at("r.html")}, 2,
         "unknown option -Headless-Report (did you mean --headless_report?)"},
        {{"--headless_sim", "--duration_seconds=60", "--headless_sim_=1", out}, 2, "unknown option --headless_sim_=1"},
        {{"--headless_sim", "--Headless_Sim", "--duration_seconds=60", out}, 2, "(did you mean --headless_sim?)"},
        // 10: what is echoed from outside is escaped: a title change, a line
        // that looks like a finished run, bytes of no character.
        {{"--headless_sim", "--duration_seconds=60\x1b]0;owned\x07", out}, 2,
         "not \"--duration_seconds=60\\x1b]0;owned\\x07\""},
        {{"--headless_sim", "--duration_seconds=60", out, "--nap=1\nheadless run 0: seed=5 sim_seconds=60.000"}, 2,
         "unknown option --nap=1\\nheadless run 0: seed=5"},
        {{"--headless_sim", "--duration_seconds=60", "--bad=\xff\xfe\xc2\x9b", out}, 2,
         "unknown option --bad=\\xff\\xfe\\u009b"},
        {{"--headless_sim", "--battle_suite=" + at("gone\x1b[2J.json"), out}, 2,
         suite + at("gone\\x1b[2J.json") + ": No such file or directory"},
        {{"--headless_sim", control_id, out}, 2, "fixture 1 (id \"cr\\x1b]0;x\\x07owd\"): \"seed\" takes"},
        {{"--headless_sim", ally_control, out}, 2, "Invalid ally: orc\\x1b[5m\\u009b\n"},
        {{"--headless_sim", "--duration_seconds=60", "--progress=" + odd + "\t/p.json", out}, 2,
         "the progress file " + odd_shown + "\\t/p.json is not valid UTF-8"},
        // 11: each refusal names the file, the fixture, the member and what
        // it takes; the lines scripts look for come first.
        {{"--headless_sim", ally_far, out}, 2,
         "Invalid ally: orc-warrior\nbattle suite: " + place("ally-far.json") +
             ", \"allies\" index 0: \"x\" takes a number from 0 to 1, not 2\n"},
        {{"--headless_sim", ally_unknown, out}, 2,
         "Invalid ally: orc-wizard\nbattle suite: " + place("ally-unknown.json") +
             ", \"allies\" index 0: \"subtype\" takes the id of a player-side unit, not the text \"orc-wizard\" (no unit "
             "has that id)\n"},
        {{"--headless_sim", ally_enemy, out}, 2,
         "Invalid ally: peasant\nbattle suite: " + place("ally-enemy.json") +
             ", \"allies\" index 0: \"subtype\" takes the id of a player-side unit, not the text \"peasant\" (an enemy)\n"},
        {{"--headless_sim", ally_missing, out}, 2,
         "battle suite: " + place("ally-missing.json") + ", \"allies\" index 0: \"y\" is missing; it takes a number from 0 "
                                                         "to 1\n"},
        {{"--headless_sim", rank, out}, 2,
         "Invalid upgrade rank: fixture crowd index 0 cap 1\nbattle suite: " + place("rank.json") +
             ": \"upgrade_levels\" index 0 (upgrade \"portal-plateau\") takes a whole number from 0 to 1 (its highest "
             "rank), not 1.0\n"},
        {{"--headless_sim", "--battle_suite=" + at("crowd.json"), out}, 2,
         "battle suite: " + place("crowd.json") + " has 300 allies; a fixture may have at most 256\n"},
        {{"--headless_sim", "--battle_suite=" + at("good.json"), "--output=" + at("same\n.json")}, 2,
         "battle suite output must not be the fixture file: --output=" + at("same\\n.json") + " names the fixture file " +
             at("good.json") + "\n"},
        {{"--headless_sim", "--duration_seconds=0", out}, 2,
         stop + "--duration_seconds=0 sets no stop condition: a run needs a duration above 0 or a level limit above 0\n"},
        {{"--headless_sim", "--hours_per_run=0", "--max_level=0", out}, 2,
         stop + "--hours_per_run=0 and --max_level=0 set no stop condition"},
        {{"--headless_sim", seed_written, out}, 2,
         place("seed-written.json") + ": \"seed\" takes a whole number from 0 to 4294967295, not 1.0\n"},
        {{"--headless_sim", "--battle_suite=" + shrinking, out}, 2,
         suite + shrinking + ": it changed while being read (it ended before the size it had when opened)\n"},
        {{"--headless_sim", nul_id, out}, 2,
         "the fixture file " + at("nul-id.json") + ", fixture 1 (id \"early\\x00win\"): \"id\" takes a text without NUL "
                                                  "characters, not the text \"early\\x00win\"\n"},
        // 12: an output that is the game's archive or its executable, through
        // every option that names an output, the default report that none
        // names, and by any name.
        {{"--headless_sim", "--duration_seconds=60", "--output=gamedata.pak"}, 2,
         "headless simulation: --output=gamedata.pak names the game's archive " + archive +
             ", which an output must never replace\n"},
        {{"--headless_sim", "--duration_seconds=60", out, "--progress=./gamedata.pak"}, 2,
         "headless simulation: --progress=./gamedata.pak names the game's archive " + archive},
        {{"--headless_sim", "--battle_suite=" + at("good.json"), "--output=" + at("archive-link")}, 2,
         "battle suite: --output=" + at("archive-link") + " names the game's archive " + archive},
        {{"--headless_report", "--output=" + at("r.html"), "--json_output=gamedata.pak"}, 2,
         "headless analysis report failed: --json_output=gamedata.pak names the game's archive " + archive},
        // Every mode judges its outputs in one order: the game's files before
        // two outputs on one file, and the battle suite's fixtures before both.
        {{"--headless_report", "--output=gamedata.pak", "--json_output=./gamedata.pak"}, 2,
         "headless analysis report failed: --output=gamedata.pak names the game's archive " + archive},
        {{"--headless_sim", ally_missing, "--output=" + at("archive-link")}, 2,
         "battle suite: " + place("ally-missing.json") + ", \"allies\" index 0: \"y\" is missing"},
        {{"--headless_sim", "--duration_seconds=60", "--run_index=7"}, 2,
         "headless simulation: the default report " + (app / "headless-run-7.json").string() +
             " names the game's archive " + archive + ", which an output must never replace\n"},
        {{"--headless_sim", "--duration_seconds=60", "--output=quillmarsh"}, 2,
         "headless simulation: --output=quillmarsh names the game's executable " + executable},
        {{"--headless_report", "--output=" + at("program-link")}, 2,
         "headless analysis report failed: --output=" + at("program-link") + " names the game's executable " + executable},
    };
    with_mode_flag = false;
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& option : c.args) line += option + " ";
        SCOPED_TRACE(line);
        unprivileged = c.unprivileged;
        const Outcome r = run(c.args, "refused", stops_at_once);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_LT(r.seconds, stops_at_once);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(first_raw_byte(r.err), std::string::npos) << r.err;
        EXPECT_EQ(tree_of(folder / "appdata"), before);
        EXPECT_EQ(kept_files(), files_before);
        EXPECT_EQ(game_files(), game_files_before);
    }
    fs::permissions(at("unreadable.json"), fs::perms::owner_read | fs::perms::owner_write);
}

// A game playing on the same application-data folder keeps its log whole: a
// headless run appends to a log of its own, which every run adds to.
TEST_F(SimulationRunner, HeadlessRunsLeaveTheGamesLogAlone) {
    const fs::path logs = folder / "appdata" / "Quillmarsh";
    fs::create_directories(logs);
    // The game's log as the game writes it: opened once, written at its own offset.
    const int game = open((logs / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(game, 0);
    const std::string first = "[game] first line\n", second = "[game] second line\n";
    ASSERT_EQ(write(game, first.data(), first.size()), ssize_t(first.size()));
    for (const char* name : {"one", "two"}) {
        const Outcome r = run({"--duration_seconds=1", "--output=" + at(std::string(name) + ".json")}, name, 120);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    ASSERT_EQ(write(game, second.data(), second.size()), ssize_t(second.size()));
    close(game);
    EXPECT_EQ(read_text(logs / "log.txt"), first + second);
    // Both runs' lines, each stamped with its process.
    const std::string headless = read_text(logs / "headless-log.txt");
    std::set<std::string> processes;
    const std::regex stamped("\\[[-0-9 :.]+\\] \\[(\\d+)\\] ");
    for (auto it = std::sregex_iterator(headless.begin(), headless.end(), stamped); it != std::sregex_iterator(); ++it)
        processes.insert((*it)[1].str());
    EXPECT_EQ(processes.size(), 2u) << headless.substr(0, 400);
    EXPECT_EQ(std::count(headless.begin(), headless.end(), '\0'), 0);
}

// An application-data folder another user owns is not used: a run with an
// output of its own goes on without its log, writing nothing of root's
// through the link planted at the log's name; one whose report would go
// there stops as for a folder that cannot be made, and says whose it is.
TEST_F(SimulationRunner, AnApplicationDataFolderOfAnotherUserIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the folder another owner";
    const fs::path theirs = folder / "theirs", victim = folder / "victim";
    fs::create_directories(theirs / "Quillmarsh");
    const std::string secret(200, 's');
    ASSERT_TRUE(write_whole_file(victim.string(), secret));
    fs::create_symlink(victim, theirs / "Quillmarsh" / "headless-log.txt");
    for (const fs::path& made : {theirs, theirs / "Quillmarsh", theirs / "Quillmarsh" / "headless-log.txt"})
        ASSERT_EQ(lchown(made.c_str(), 65534, 65534), 0);
    appdata_folder = theirs.string();
    const std::string says = "The application-data folder " + (theirs / "Quillmarsh").string() +
                             " (from APPDATA) is not used: it is a folder of user 65534 (nobody); give APPDATA a "
                             "folder of your own that only you can write to.";
    const Outcome own = run({"--duration_seconds=60", "--output=" + at("r.json")}, "own");
    EXPECT_EQ(own.code, 0) << own.err;
    EXPECT_TRUE(fs::exists(at("r.json")));
    const Outcome default_report = run({"--duration_seconds=60"}, "default");
    EXPECT_EQ(default_report.code, 3);
    EXPECT_NE(default_report.err.find("cannot write the report " + (theirs / "Quillmarsh/headless-run-0.json").string() +
                                      " (" + says + ")"),
              std::string::npos)
        << default_report.err;
    EXPECT_EQ(read_text(victim), secret);
    EXPECT_FALSE(fs::exists(theirs / "Quillmarsh" / "headless-run-0.json"));
    appdata_folder.clear();
}

// Whatever can be known at the start about an output is found there, by
// trying what publishing it will need: making the output's temporary file,
// a name the folder takes, leave to replace the file there (a sticky folder
// lets only a file's owner do so), opening a FIFO (none without a reader)
// or a device for writing. A run of hours never ends in a report that
// cannot be written.
TEST_F(SimulationRunner, OutputsThatCannotBeMadeStopTheRunAtOnce) {
    ASSERT_TRUE(write_whole_file(at("plain"), "plain"));
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[" + crowded_fixture(1) + "]"));
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    // One byte past the longest name a folder takes.
    const std::string long_name = at(std::string(256, 'n'));
    // A folder all may write in, with the sticky bit, and a file there of an
    // owner that is not the run's: the run (as "nobody") may make its
    // temporary beside it, but not rename it over the file.
    fs::create_directories(folder / "sticky");
    ASSERT_EQ(chmod(at("sticky").c_str(), 01777), 0);
    for (const char* name : {"r.json", "p.json", "r.html"}) ASSERT_TRUE(write_whole_file(at("sticky/") + name, "theirs"));
    // A folder only its owner may write in: the run (as "nobody") may make no
    // folder there.
    fs::create_directories(folder / "ro");
    ASSERT_EQ(chmod(at("ro").c_str(), 0755), 0);
    // A device only its owner may open (this one discards what it is given).
    const bool device = mknod(at("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const bool as_nobody = geteuid() == 0;
    const std::vector<std::string> run_mode = {"--duration_seconds=36000"};
    const std::vector<std::string> suite_mode = {"--battle_suite=" + at("fixtures.json")};
    const std::vector<std::string> report_mode = {"--headless_report"};
    const std::string sticky = "(a file of another owner in a folder with the sticky bit, which only its owner may replace)";
    const struct {
        const std::vector<std::string>* mode;
        std::string output, extra;  // extra: another output option
        int code;
        std::string says;
        bool unprivileged = false, new_session = false;
    } cases[] = {
        {&run_mode, long_name, "", 3, long_name + ": File name too long"},
        {&suite_mode, long_name, "", 3, long_name + ": File name too long"},
        {&report_mode, long_name, "", 4, long_name + ": File name too long"},
        {&report_mode, at("r.html"), "--json_output=" + long_name, 4, long_name + ": File name too long"},
        {&run_mode, at("\xff\xfe/r.json"), "", 2, at("\\xff\\xfe/r.json") + " is not valid UTF-8"},
        {&run_mode, "/sys/qm-output-test/r.json", "", 3, "cannot write the report /sys/qm-output-test/r.json (/sys"},
        {&run_mode, at("fifo"), "", 3, "(the FIFO has no reader)"},
        {&suite_mode, at("fifo"), "", 3, "(the FIFO has no reader)"},
        {&report_mode, at("fifo"), "", 4, "(the FIFO has no reader)"},
        {&run_mode, at("r.json"), "--progress=" + at("plain") + "/p.json", 3, "cannot write the progress file"},
        {&run_mode, at("r.json"), "--progress=/dev/full", 3, "/dev/full: No space left on device"},
        {&run_mode, at("r.json"), "--progress=" + at("fifo"), 3, "(the FIFO has no reader)"},
        {&run_mode, at("r.json"), "--progress=" + long_name, 3, long_name + ": File name too long"},
        {&run_mode, at("sticky/r.json"), "", 3, at("sticky/r.json") + ": Operation not permitted " + sticky, true},
        {&suite_mode, at("sticky/r.json"), "", 3, at("sticky/r.json") + ": Operation not permitted", true},
        {&report_mode, at("sticky/new.html"), "--json_output=" + at("sticky/r.json"), 4, at("sticky/r.json") + ": Operation",
         true},
        {&run_mode, at("sticky/new.json"), "--progress=" + at("sticky/p.json"), 3, at("sticky/p.json") + ": Operation",
         true},
        {&run_mode, at("device"), "", 3, at("device") + ": Permission denied", true},
        // The folder that refused to have one made in it is named, not the missing one.
        {&run_mode, at("ro/a/b/r.json"), "", 3, "b/r.json (" + at("ro") + ": Permission denied)", true},
        {&report_mode, at("sticky/new.html"), "--json_output=" + at("device"), 4, at("device") + ": Permission denied",
         true},
        {&suite_mode, "/dev/tty", "", 3, "/dev/tty: No such device or address", false, true},
        {&report_mode, "/dev/tty", "", 4, "/dev/tty: No such device or address", false, true},
        {&run_mode, at("r.json"), "--progress=/dev/tty", 3, "/dev/tty: No such device or address", false, true},
        // A name that can only be a folder's: refused as one, with nothing made.
        {&run_mode, at("odd/new/"), "", 2, at("odd/new/") + " names a folder"},
        {&suite_mode, at("odd/new/"), "", 2, at("odd/new/") + " (names a folder"},
        {&report_mode, at("odd/new/"), "", 2, at("odd/new/") + " (names a folder"},
        {&report_mode, at("r.html"), "--json_output=" + at("odd/"), 2, at("odd/") + " (names a folder"},
        {&run_mode, at("r.json"), "--progress=" + at("odd/p/"), 2, at("odd/p/") + " names a folder"},
        {&suite_mode, at("odd/.."), "", 2, at("odd/..") + " (names a folder"},
        {&run_mode, at("odd/."), "", 2, at("odd/.") + " names a folder"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options = *c.mode;
        options.push_back("--output=" + c.output);
        if (!c.extra.empty()) options.push_back(c.extra);
        SCOPED_TRACE(options[0] + " " + c.output.substr(c.output.size() > 40 ? c.output.size() - 40 : 0) + " " +
                     c.extra.substr(c.extra.size() > 60 ? c.extra.size() - 60 : 0));
        // A file of another owner needs a run that is not root, which only
        // root can arrange (by running it as "nobody").
        const bool on_device = (c.output + c.extra).find(at("device")) != std::string::npos;
        if (c.unprivileged && (!as_nobody || (on_device && !device))) {
            std::printf("skipped (needs root, to run as \"nobody\", and a device node of its own): %s\n",
                        c.says.c_str());
            continue;
        }
        unprivileged = c.unprivileged;
        new_session = c.new_session;
        const Outcome r = run(options, "unwritable", stops_at_once);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_LT(r.seconds, stops_at_once);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find("headless run 0:"), std::string::npos) << r.err;  // nothing was simulated
        EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
        EXPECT_EQ(read_text(at("plain")), "plain");
        for (const char* name : {"r.json", "p.json", "r.html"}) EXPECT_EQ(read_text(at("sticky/") + name), "theirs");
        // Nothing left behind: no temporary, no folder made for the output.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        for (const std::string& name : left)
            EXPECT_TRUE(name == "appdata" || name == "fifo" || name == "fixtures.json" || name == "plain" ||
                        name == "sticky" || name == "device" || name == "ro" || name.rfind("unwritable.", 0) == 0)
                << name;
        EXPECT_FALSE(fs::exists(folder / "sticky" / "new.json"));
        EXPECT_FALSE(fs::exists(folder / "sticky" / "new.html"));
        EXPECT_TRUE(temporaries_in(folder / "sticky").empty());
        EXPECT_TRUE(fs::is_empty(folder / "ro"));
    }
    unprivileged = new_session = false;
}

// Every output is judged by its name before any is tried: a refused one
// leaves nothing made anywhere, not even for a while (a folder for another
// output, a temporary tried in it, the application-data folder for the
// default report). Seen as it happens, through inotify.
TEST_F(SimulationRunner, ARefusedOutputMakesNothingFirst) {
    fs::create_directories(folder / "a-folder");
    fs::create_symlink("nowhere", folder / "dangling");
    const struct {
        std::vector<std::string> options;
        std::string says;
    } cases[] = {
        // Refused before the link to nowhere on the other's way is found unreachable.
        {{"--duration_seconds=60", "--output=" + at("dangling/r.json"), "--progress=" + at("p/")}, "names a folder"},
        {{"--duration_seconds=60", "--output=" + at("newo/r.json"), "--progress=" + at("newd/x/")}, "names a folder"},
        {{"--duration_seconds=60", "--output=" + at("newo/r.json"), "--progress=" + at("a-folder")}, "is a folder"},
        {{"--duration_seconds=60", "--output=" + at("newo/r.json"), "--progress=" + at("\xff.json")}, "not valid UTF-8"},
        {{"--duration_seconds=60", "--progress=" + at("p/")}, "names a folder"},
        {{"--headless_report", "--output=" + at("newh/r.html"), "--json_output=" + at("y/..")}, "names a folder"},
        {{"--headless_report", "--output=" + at("newh/r.html"), "--json_output=" + at("a-folder")}, "is a folder"},
    };
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    // The names made in the test's folder since the last call.
    const auto made = [&] {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                names.push_back(reinterpret_cast<inotify_event*>(at)->name);
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        made();
        // The run's own standard output and error are made by the test.
        const Outcome r = run(c.options, "refused", stops_at_once);
        std::vector<std::string> names = made();
        std::erase_if(names, [](const std::string& name) { return name == "refused.out" || name == "refused.err"; });
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(names, std::vector<std::string>()) << r.err;
        EXPECT_FALSE(fs::exists(folder / "appdata" / "Quillmarsh"));
    }
    close(watch);
}

// A run started without standard input, output or error writes no message
// into its outputs: the descriptors it was not given are taken at start, so
// that no FIFO, device or log it opens becomes one of them. An output naming
// a descriptor the run was not given is refused, not written into what now
// holds that number.
TEST_F(SimulationRunner, ClosedStandardDescriptorsTakeNoMessageAndNoReport) {
    for (const char* name : {"report", "progress", "page"}) ASSERT_EQ(mkfifo(at(name).c_str(), 0644), 0);
    const std::vector<std::string> short_run = {"--duration_seconds=60", "--seed=1"};
    {
        SCOPED_TRACE("standard error closed, a message to give");
        // No application-data folder can be made: the run says so on its
        // standard error, and goes on.
        ASSERT_TRUE(write_whole_file(at("plain"), "plain"));
        appdata_folder = at("plain") + "/sub";
        closed_descriptors = {2};
        FifoReader report(at("report")), progress(at("progress"));
        const Outcome r = run({short_run[0], short_run[1], "--output=" + at("report"), "--progress=" + at("progress")});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(parse(report.finish())["complete"].GetBool());
        std::istringstream lines(progress.finish());
        for (std::string line; std::getline(lines, line);) EXPECT_TRUE(parse(line).IsObject()) << line;
        appdata_folder.clear();
    }
    {
        SCOPED_TRACE("standard output and error closed");
        closed_descriptors = {1, 2};
        FifoReader report(at("report")), progress(at("progress"));
        const Outcome r = run({short_run[0], short_run[1], "--output=" + at("report"), "--progress=" + at("progress")});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(parse(report.finish())["complete"].GetBool());
        std::istringstream lines(progress.finish());
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(parse(line).IsObject()) << line;
        EXPECT_GE(count, 2);
        // The log keeps its own lines, each with its time and process.
        std::istringstream log(read_text(folder / "appdata" / "Quillmarsh" / "headless-log.txt"));
        for (std::string line; std::getline(log, line);) EXPECT_EQ(line.rfind("[", 0), 0u) << line;
    }
    const struct {
        std::vector<std::string> options;
        std::vector<int> closed;
        int code;
        std::string says;
    } refused[] = {
        {{short_run[0], "--output=/dev/stdout"}, {1}, 3, "/dev/stdout: descriptor 1 is not open"},
        {{short_run[0], "--output=" + at("r.json"), "--progress=/dev/fd/1"}, {1}, 3, "descriptor 1 is not open"},
        // The page's FIFO, opened first, would take the number of the data's.
        {{"--headless_report", "--output=" + at("page"), "--json_output=/dev/fd/3"}, {3}, 4,
         "/dev/fd/3: descriptor 3 is not open"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.options.back());
        closed_descriptors = c.closed;
        FifoReader page(at("page"));
        const Outcome r = run(c.options, "refused", stops_at_once);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(page.finish(), "");
    }
    closed_descriptors.clear();
}

// The analysis report's page and data are published each on its own: data
// its reader stops taking ("| head -c 100") is kept under a new name, the page
// is written all the same, and the message names the output that failed.
TEST_F(SimulationRunner, TheReportsPageIsWrittenWhenItsDataCannotBeDelivered) {
    // Neither end passes to the run but as its standard output: its reader
    // is this test's alone.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    standard_output = ends[1];
    const pid_t pid = start({"--headless_report", "--output=" + at("r.html"), "--json_output=/dev/stdout"}, "report");
    standard_output = -1;
    close(ends[1]);
    std::string head;
    char buffer[100];
    while (head.size() < 100) {
        const ssize_t n = read(ends[0], buffer, 100 - head.size());
        if (n <= 0) break;
        head.append(buffer, size_t(n));
    }
    close(ends[0]);
    const Outcome r = finish(pid, "report");
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_EQ(head.size(), 100u);
    const std::string page = read_text(at("r.html"));
    EXPECT_TRUE(page.ends_with("</html>\n")) << page.size();
    const fs::path kept = folder / "appdata" / "Quillmarsh" / "analysis-data.undelivered-1.json";
    EXPECT_NE(r.err.find("headless analysis report failed: /dev/stdout (Failed to write: /dev/stdout: Broken pipe; it "
                         "could not be delivered and is kept in " + kept.string() + ")\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("failed: " + at("r.html")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Analysis report: " + at("r.html")), std::string::npos) << r.err;
    const std::string data = read_text(kept);
    EXPECT_TRUE(parse(data).IsObject());
    EXPECT_EQ(data.substr(0, 100), head);
}

// A progress line a terminal took only part of waits for the rest as long
// as no stop has come; a stop ends that wait too, about a second after it,
// as it ends any write its reader stalls.
TEST_F(SimulationRunner, AProgressLineATerminalTookPartOfEndsAtTheStop) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string side = ptsname(terminal);
    // Filled by this test until it takes nothing, then read from once: what
    // room that frees takes one line of the run's only in part.
    const int filler = open(side.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(filler, 0);
    const std::string chunk(64, 'x'), block(330, 'y');
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    char one;
    ASSERT_EQ(read(terminal, &one, 1), 1);
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (write(filler, block.data(), block.size()) < 0 && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const pid_t pid = start({"--max_level=100000", "--duration_seconds=0", "--output=" + at("r.json"),
                             "--progress=" + side},
                            "terminal");
    // The run waits for the terminal once it sleeps in poll (nothing else it
    // does before its first line polls).
    const auto in_poll = [&] {
        std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
        long number = -1;
        file >> number;
#ifdef SYS_poll
        if (number == SYS_poll) return true;
#endif
        return number == SYS_ppoll;
    };
    const auto waiting = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!in_poll()) {
        if (std::chrono::steady_clock::now() > waiting || waitpid(pid, nullptr, WNOHANG) != 0) {
            kill(pid, SIGKILL);
            FAIL() << "the run did not come to wait on the terminal: " << finish(pid, "terminal").err;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Outcome r = signal_and_finish(pid, "terminal", SIGTERM, 60);
    std::printf("exit %d %.3f s after SIGTERM: %s", r.code, r.after_signal, r.err.c_str());
    // Stuck in its first line, the run cannot start (3); stuck in a later
    // one, it publishes its report (0).
    EXPECT_TRUE(r.code == 0 || r.code == 3) << r.code << " " << r.err;
    EXPECT_LT(r.after_signal, 10);
    close(filler);
    close(terminal);
}

// An output named by a dangling link is written where the link points, and
// the link stays; a progress file naming the same place is refused, as is an
// analysis page and data naming one file.
TEST_F(SimulationRunner, DanglingLinksNameTheirTargets) {
    fs::create_directories(folder / "reports");
    fs::create_symlink("reports/r.json", folder / "link.json");
    Outcome r = run({"--duration_seconds=36000", "--output=" + at("link.json"), "--progress=" + at("reports/r.json")},
                    "same", stops_at_once);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_LT(r.seconds, stops_at_once);
    EXPECT_NE(r.err.find("--progress must not name the output file"), std::string::npos) << r.err;

    fs::create_symlink("page.html", folder / "data.json");
    r = run({"--headless_report", "--output=" + at("page.html"), "--json_output=" + at("data.json")}, "report",
            stops_at_once);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_LT(r.seconds, stops_at_once);
    EXPECT_NE(r.err.find("the page and the data name one file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder / "page.html"));

    r = run({"--duration_seconds=1", "--output=" + at("link.json")}, "linked");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
    EXPECT_TRUE(parse(read_text(at("reports/r.json")))["complete"].GetBool());
}

// A report that fails at the end (here a file-size limit) names the reason
// and no temporary report that is not there.
TEST_F(SimulationRunner, AFailedPublishNamesOnlyFilesThatExist) {
    file_size_limit = 1024;
    const Outcome r = run({"--duration_seconds=1", "--output=" + at("r.json")}, "limited");
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("temporary report"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder / "r.json.tmp"));
    EXPECT_FALSE(fs::exists(folder / "r.json"));
}

// "--output=/dev/stdout >> results.log": the process's own descriptors are
// written through, so what the file held stays and the report follows it, in
// the same file (inode and mode unchanged). Behind ">" the report is written
// at the descriptor's offset. The standard output then holds the output
// alone ("--output=/dev/stdout | python3 -m json.tool" parses): the summary
// line goes to the standard error, in every mode.
TEST_F(SimulationRunner, OwnDescriptorsAreWrittenThroughInPlace) {
    std::string fixture = crowded_fixture(1);
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[" + fixture + "]"));
    fs::create_symlink("/dev/stdout", folder / "to-stdout");
    const std::vector<std::string> run_mode = {"--duration_seconds=1"};
    const std::vector<std::string> suite_mode = {"--battle_suite=" + at("fixtures.json")};
    const std::vector<std::string> report_mode = {"--headless_report"};
    const std::vector<std::string> data_mode = {"--headless_report", "--output=" + at("page.html")};
    const struct {
        const std::vector<std::string>* mode;
        std::string option, output;
        bool append;
        std::string summary;  // on the standard error
    } cases[] = {
        {&run_mode, "--output", "/dev/stdout", true, "headless run 0: seed="},
        {&suite_mode, "--output", "/dev/stdout", true, "battle suite: 1 fixtures completed"},
        {&run_mode, "--output", "/dev/fd/1", false, "headless run 0: seed="},
        {&suite_mode, "--output", "/proc/self/fd/1", true, "battle suite: 1 fixtures completed"},
        {&run_mode, "--output", at("to-stdout"), true, "headless run 0: seed="},
        {&report_mode, "--output", "/dev/stdout", true, "Analysis report: /dev/stdout\n"},
        {&data_mode, "--json_output", "/dev/stdout", false,
         "Analysis report: " + at("page.html") + "\nAnalysis data: /dev/stdout\n"},
    };
    const std::string earlier = "earlier results\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option + "=" + c.output + (c.append ? " appended" : " emptied"));
        ASSERT_TRUE(write_whole_file(at("log.out"), earlier));
        ASSERT_EQ(chmod(at("log.out").c_str(), 0640), 0);
        struct stat before {}, after {};
        ASSERT_EQ(stat(at("log.out").c_str(), &before), 0);
        append_output = c.append;
        std::vector<std::string> options = *c.mode;
        options.push_back(c.option + "=" + c.output);
        const Outcome r = run(options, "log");
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(stat(at("log.out").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        const std::string kept = c.append ? earlier : "";
        ASSERT_EQ(r.out.substr(0, kept.size()), kept) << r.out.substr(0, 200);
        const std::string output = r.out.substr(kept.size());
        if (c.mode == &report_mode) {
            EXPECT_EQ(output.rfind("<!DOCTYPE html>", 0), 0u) << output.substr(0, 200);
            EXPECT_EQ(output.substr(output.size() - 8), "</html>\n");
        } else {
            EXPECT_TRUE(parse(output).IsObject()) << output.substr(output.size() > 200 ? output.size() - 200 : 0);
        }
        EXPECT_NE(r.err.find(c.summary), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.output + "\n")) << r.err;
        EXPECT_TRUE(fs::is_symlink(folder / "to-stdout"));
        EXPECT_TRUE(temporaries_in(folder).empty());
    }
    // A descriptor that is not open, or open only for reading, takes no
    // report: the run stops before it starts.
    for (const std::string output : {"/dev/fd/987", "/dev/stdin"}) {
        SCOPED_TRACE(output);
        const Outcome r = run({"--duration_seconds=36000", "--output=" + output}, "closed", stops_at_once);
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_NE(r.err.find("cannot write the report " + output), std::string::npos) << r.err;
    }
}

// A replaced output keeps its permissions and group, also where a link
// names it from elsewhere (the link stays); a new one takes the umask.
TEST_F(SimulationRunner, AReplacedOutputKeepsItsModeAndANewOneTakesTheUmask) {
    fs::create_directories(folder / "elsewhere");
    ASSERT_TRUE(write_whole_file(at("elsewhere/r.json"), "old"));
    ASSERT_EQ(chmod(at("elsewhere/r.json").c_str(), 0600), 0);
    // Root may give the file any group: one that is not its own must stay.
    const bool other_group = geteuid() == 0 && chown(at("elsewhere/r.json").c_str(), uid_t(-1), 4242) == 0;
    fs::create_symlink("elsewhere/r.json", folder / "link.json");
    ASSERT_TRUE(write_whole_file(at("direct.json"), "old"));
    ASSERT_EQ(chmod(at("direct.json").c_str(), 0604), 0);
    child_umask = 027;
    const struct {
        std::string output, written;
        unsigned mode;
    } cases[] = {
        {"link.json", "elsewhere/r.json", 0600},
        {"direct.json", "direct.json", 0604},
        {"new.json", "new.json", 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const Outcome r = run({"--duration_seconds=1", "--output=" + at(c.output)});
        ASSERT_EQ(r.code, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(stat(at(c.written).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (other_group && c.output == "link.json") {
            EXPECT_EQ(st.st_gid, 4242u);
        }
        EXPECT_TRUE(parse(read_text(at(c.written)))["complete"].GetBool());
    }
    EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
    EXPECT_TRUE(temporaries_in(folder).empty());
    EXPECT_TRUE(temporaries_in(folder / "elsewhere").empty());
}

// The outputs of one run of each mode: the report and progress file of a
// simulation, the battle suite's results, the analysis page and data.
struct EveryOutput {
    std::string report, progress, results, page, data;
};

// Runs each mode once in `test`, writing `to`; each must succeed.
void run_each_mode(SimulationRunner& test, const EveryOutput& to) {
    ASSERT_TRUE(write_whole_file(test.at("fixtures.json"), "[" + crowded_fixture(1) + "]"));
    const std::vector<std::vector<std::string>> runs = {
        {"--duration_seconds=1", "--output=" + to.report, "--progress=" + to.progress},
        {"--battle_suite=" + test.at("fixtures.json"), "--output=" + to.results},
        {"--headless_report", "--output=" + to.page, "--json_output=" + to.data},
    };
    for (const std::vector<std::string>& options : runs) {
        SCOPED_TRACE(options[0]);
        const Outcome r = test.run(options);
        ASSERT_EQ(r.code, 0) << r.err;
    }
}

// Any name the folder takes can be written, the longest too: the
// temporary beside it then takes a short name of its own.
TEST_F(SimulationRunner, TheLongestNamesAFolderTakesAreWritten) {
    const auto longest = [&](char letter) {
        std::string name(250, letter);
        name.append(".json");
        return at(name);
    };
    ASSERT_TRUE(write_whole_file(longest('o'), "old"));  // one replaced, the others made
    run_each_mode(*this, {longest('o'), longest('p'), longest('s'), at("page.html"), longest('d')});
    for (char letter : {'o', 'p', 's', 'd'}) EXPECT_TRUE(parse(read_text(longest(letter))).IsObject()) << letter;
    EXPECT_TRUE(temporaries_in(folder).empty());
}

// A folder on the way to an output that does not exist, left again by "..",
// is not made: writing "x/../r.json" writes "r.json" and leaves no x.
TEST_F(SimulationRunner, ADetourThroughAMissingFolderMakesNoFolder) {
    run_each_mode(*this, {at("a/../r.json"), at("b/../p.json"), at("c/d/../../s.json"), at("e/./../page.html"),
                          at("f/../data.json")});
    for (const char* name : {"r.json", "p.json", "s.json", "page.html", "data.json"})
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    for (const char* name : {"a", "b", "c", "e", "f"}) EXPECT_FALSE(fs::exists(folder / name)) << name;
}

// A detour through a missing folder is tidied away by its words, and what
// then stands at the tidied path is taken exactly as if that path had been
// given: a link is written through and stays, a folder is refused at once,
// a FIFO is written in place. Every mode and every kind of output alike.
TEST_F(SimulationRunner, ADetourLandsOnWhatStandsAtTheTidiedPath) {
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[" + crowded_fixture(1) + "]"));
    fs::create_directories(folder / "d");
    const struct {
        std::vector<std::string> options;  // the output option comes last
        std::string option;
    } modes[] = {
        {{"--battle_suite=" + at("fixtures.json")}, "--output="},
        {{"--duration_seconds=1", "--output=" + at("r.json")}, "--progress="},
        {{"--headless_report", "--output=" + at("r.html")}, "--json_output="},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.options[0] + " " + mode.option);
        std::vector<std::string> options = mode.options;
        options.push_back(mode.option + at("d/missing/../x"));

        fs::create_symlink("real.json", folder / "d" / "x");
        Outcome r = run(options, "link");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(folder / "d" / "x"));
        EXPECT_TRUE(parse(read_text(at("d/real.json"))).IsObject()) << read_text(at("d/real.json"));
        fs::remove(folder / "d" / "x");
        fs::remove(folder / "d" / "real.json");

        fs::create_directories(folder / "d" / "x");
        r = run(options, "folder", stops_at_once);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
        EXPECT_LT(r.seconds, stops_at_once);
        EXPECT_TRUE(fs::is_empty(folder / "d" / "x"));
        fs::remove(folder / "d" / "x");

        ASSERT_EQ(mkfifo(at("d/x").c_str(), 0644), 0);
        FifoReader reader(at("d/x"));
        r = run(options, "fifo");
        const std::string received = reader.finish();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::is_fifo(folder / "d" / "x"));
        // A progress stream carries one line per write; the others one document.
        const bool lines = mode.option == "--progress=";
        EXPECT_TRUE(parse(lines ? received.substr(0, received.find('\n')) : received).IsObject())
            << received.substr(0, 200);
        fs::remove(folder / "d" / "x");

        EXPECT_FALSE(fs::exists(folder / "d" / "missing"));
        EXPECT_EQ(std::vector<std::string>(), temporaries_in(folder / "d"));
        EXPECT_TRUE(fs::is_empty(folder / "d"));
    }
}

// Every output, in every mode, is judged by what its path resolves to, as
// writing it would reach it: a detour onto a link to the game's archive or
// executable is refused as the file itself is; a detour through a link that
// leads nowhere stops the run at start, the file at the tidied path left as
// it was; a link whose text holds a detour is written at the tidied target
// and makes no folder. Nothing of the refused spellings is made.
TEST_F(SimulationRunner, AnOutputIsJudgedByWhatItsPathResolvesTo) {
    const fs::path game = folder / "game";
    fs::create_directories(game / "sub");
    fs::create_directories(game / "d");
    for (const char* name : {"quillmarsh", "gamedata.pak"}) {
        std::error_code linked;
        fs::create_hard_link(fs::path(QM_BUILD_DIR) / name, game / name, linked);
        if (linked) fs::copy_file(fs::path(QM_BUILD_DIR) / name, game / name);
    }
    program_folder = game.string();
    fs::create_symlink("gamedata.pak", game / "pak_link");
    fs::create_symlink("quillmarsh", game / "exe_link");
    fs::create_symlink("nowhere/sub", game / "d" / "ln");
    ASSERT_TRUE(write_whole_file((game / "d" / "x").string(), "mine"));
    fs::create_symlink("d/missing/../t.json", game / "r.json");
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[" + crowded_fixture(1) + "]"));
    const auto game_files = [&] {
        std::vector<std::tuple<ino_t, off_t, int64_t>> state;
        for (const char* name : {"gamedata.pak", "quillmarsh"}) {
            struct stat st {};
            stat((game / name).c_str(), &st);
            state.emplace_back(st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
        }
        return state;
    };
    const auto game_files_before = game_files();

    const std::vector<RunOutput> outputs = every_output();
    const struct {
        std::string path;
        int code;  // -1: the output's own code for an output that cannot be written
        std::string says;
    } spellings[] = {
        {"m/../pak_link", 2, "names the game's archive"},
        {"m1/../m2/../pak_link", 2, "names the game's archive"},
        {"sub/m/../../pak_link", 2, "names the game's archive"},
        {"m/../exe_link", 2, "names the game's executable"},
        {"d/ln/../x", -1, "d/ln: a link to \"nowhere/sub\", which does not exist"},
        {"r.json", 0, ""},
    };
    for (const auto& output : outputs) {
        for (const auto& spelling : spellings) {
            SCOPED_TRACE(output.option + spelling.path + " after " + output.options[0]);
            std::vector<std::string> options = output.options;
            options.push_back(output.option + spelling.path);
            const Outcome r = run(options, "resolved", stops_at_once);
            EXPECT_EQ(r.code, spelling.code < 0 ? output.unwritable : spelling.code) << r.err;
            EXPECT_NE(r.err.find(spelling.says), std::string::npos) << r.err;
            EXPECT_EQ(game_files(), game_files_before);
            EXPECT_EQ(read_text(game / "d" / "x"), "mine");
            for (const char* made : {"m", "m1", "m2", "sub/m", "d/missing", "d/nowhere", "nowhere"})
                EXPECT_FALSE(fs::exists(fs::symlink_status(game / made))) << made;
            if (spelling.code == 0) {
                EXPECT_TRUE(fs::is_symlink(game / "r.json"));
                const std::string written = read_text(game / "d" / "t.json");
                EXPECT_FALSE(written.empty());
                if (output.json()) {
                    EXPECT_TRUE(parse(written).IsObject()) << written.substr(0, 200);
                }
                fs::remove(game / "d" / "t.json");
            }
        }
    }
}

// A link in a sticky folder every user may write to (/tmp) that another
// user put there is never followed, however the path reaches it: it could
// point at any file of whoever runs the game. The run stops at start, says
// which link, whose and where, and touches nothing. A link of the run's own
// user there, or of the folder's owner, is followed as anywhere else.
TEST_F(SimulationRunner, AnOutputNeverFollowsALinkAnotherUserPlantedInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the planted links and a folder another owner (lchown)";
    const uid_t other = 65534;
    const fs::path victim = folder / "victim", shared = folder / "shared", theirs = folder / "shared-of-another";
    // Not shared so: writable by all without the sticky bit, or sticky but
    // writable only by a group (a team's folder). The system follows another
    // user's link in either, and so does the run.
    const fs::path open = folder / "open", team = folder / "team";
    fs::create_directories(victim / "folder");
    ASSERT_TRUE(write_whole_file((victim / "dotfile").string(), "mine"));
    for (const auto& [made, mode] : {std::pair{shared, 01777}, {theirs, 01777}, {open, 0777}, {team, 01775}}) {
        fs::create_directory(made);
        ASSERT_EQ(chmod(made.c_str(), mode_t(mode)), 0);
    }
    ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
    const auto link = [](const fs::path& to, const fs::path& at, uid_t owner) {
        fs::create_symlink(to, at);
        ASSERT_EQ(lchown(at.c_str(), owner, owner), 0);
    };
    const auto fifo = [](const fs::path& at, uid_t owner) {
        ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
        ASSERT_EQ(chown(at.c_str(), owner, owner), 0);
    };
    link(victim / "dotfile", shared / "report.json", other);
    link(victim / "folder", shared / "dl", other);
    link(victim / "own.json", shared / "own.json", 0);
    link(victim / "theirs.json", theirs / "theirs.json", other);
    link(victim / "mine-there.json", theirs / "mine.json", 0);  // the user's own, in another's sticky folder
    link(victim / "open.json", open / "theirs.json", other);
    link(victim / "team.json", team / "theirs.json", other);
    link(shared / "report.json", folder / "mine.json", 0);  // the user's own link to the planted one
    fifo(shared / "fifo.json", other);                      // another user reads all that is written into it
    fifo(shared / "own-fifo.json", 0);
    fifo(theirs / "fifo.json", other);                      // the folder's owner's
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[" + crowded_fixture(1) + "]"));

    const struct {
        std::string path;
        std::string says;    // empty: followed and written
        fs::path written{};  // where, when followed; a FIFO is read as the run writes it
    } spellings[] = {
        {at("shared/report.json"), "shared/report.json: a link of user 65534"},
        {at("mine.json"), "shared/report.json: a link of user 65534"},
        {at("shared/dl/new.json"), "shared/dl: a link of user 65534"},
        {at("shared/../shared/./dl/../report.json"), "shared/dl: a link of user 65534"},
        {at("shared/fifo.json"), "shared/fifo.json: a FIFO of user 65534"},
        {at("shared/own.json"), "", victim / "own.json"},
        {at("shared-of-another/theirs.json"), "", victim / "theirs.json"},
        {at("shared-of-another/mine.json"), "", victim / "mine-there.json"},
        {at("open/theirs.json"), "", victim / "open.json"},
        {at("team/theirs.json"), "", victim / "team.json"},
        {at("shared/own-fifo.json"), "", shared / "own-fifo.json"},
        {at("shared-of-another/fifo.json"), "", theirs / "fifo.json"},
    };
    for (const RunOutput& output : every_output()) {
        for (const auto& spelling : spellings) {
            SCOPED_TRACE(output.option + spelling.path + " after " + output.options[0]);
            std::vector<std::string> options = output.options;
            options.push_back(output.option + spelling.path);
            const bool to_fifo = fs::is_fifo(spelling.written);
            std::optional<FifoReader> reader;
            if (to_fifo) reader.emplace(spelling.written.string());
            const Outcome r = run(options, "planted", stops_at_once);
            const std::string received = reader ? reader->finish() : "";
            EXPECT_EQ(read_text(victim / "dotfile"), "mine");
            EXPECT_FALSE(fs::exists(victim / "folder" / "new.json"));
            if (spelling.says.empty()) {
                EXPECT_EQ(r.code, 0) << r.err;
                // A stream takes each progress line as it comes: the first is whole.
                const std::string written = !to_fifo ? read_text(spelling.written)
                                            : output.option == "--progress=" ? received.substr(0, received.find('\n'))
                                                                             : received;
                EXPECT_FALSE(written.empty());
                if (output.json()) {
                    EXPECT_TRUE(parse(written).IsObject()) << written.substr(0, 200);
                }
                if (!to_fifo) fs::remove(spelling.written);
                continue;
            }
            EXPECT_EQ(r.code, output.unwritable) << r.err;
            EXPECT_NE(r.err.find(spelling.says), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("in \"" + shared.string() + "\""), std::string::npos) << r.err;
            EXPECT_EQ(std::distance(fs::directory_iterator(victim), fs::directory_iterator()), 2);
        }
    }

    // What the resolution alone finds stops the run before the other output
    // is tried: its folder and temporary are never made, not even for a moment.
    fs::create_directory(folder / "quiet");
    const std::vector<std::string> both_outputs[] = {
        {"--duration_seconds=1", "--output=" + at("quiet/new/r.json"), "--progress=" + at("shared/report.json")},
        {"--duration_seconds=1", "--output=" + at("quiet/new/r.json"), "--progress=" + at("shared/fifo.json")},
        {"--headless_report", "--output=" + at("quiet/new/page.html"), "--json_output=" + at("shared/report.json")},
    };
    for (const auto& options : both_outputs) {
        SCOPED_TRACE(options.back());
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, (folder / "quiet").c_str(), IN_CREATE | IN_DELETE), 0);
        const Outcome r = run(options, "planted", stops_at_once);
        char events[4096];
        const ssize_t seen = read(watch, events, sizeof events);
        close(watch);
        EXPECT_EQ(r.code, options[0] == "--headless_report" ? 4 : 3) << r.err;
        EXPECT_NE(r.err.find("of user 65534"), std::string::npos) << r.err;
        EXPECT_LT(seen, 0) << "something was made in the other output's folder";
    }
}

// Two runs started together on one output each write a temporary of their
// own: whichever renames last wins, both say truthfully that they
// published, and no temporary is left.
TEST_F(SimulationRunner, TwoRunsOnOneOutputBothPublishWhole) {
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[" + crowded_fixture(1) + "]"));
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const bool suite = round % 2 == 1;
        const auto [a, b] = run_side_by_side([&](const std::string&) {
            return suite ? std::vector<std::string>{"--battle_suite=" + at("fixtures.json"), "--output=" + at("r.json")}
                         : std::vector<std::string>{"--duration_seconds=1", "--output=" + at("r.json")};
        });
        EXPECT_EQ(a.code, 0) << a.err;
        EXPECT_EQ(b.code, 0) << b.err;
        const rapidjson::Document document = parse(read_text(at("r.json")));
        EXPECT_TRUE(suite ? document["results"].Size() == 1 : document["complete"].GetBool());
        EXPECT_TRUE(temporaries_in(folder).empty());
    }
}

// The first SIGINT or SIGTERM ends the battle suite within seconds, the fight
// under way dropped: the results of the fixtures finished before it are
// written whole, or (none finished) the earlier results stay. It exits as a
// shell reports a process the signal ended.
TEST_F(SimulationRunner, OneStopSignalEndsTheBattleSuite) {
    // Minutes of fights: 300 crowded fixtures.
    std::string fixtures;
    for (int i = 0; i < 300; ++i) {
        std::string one = crowded_fixture(40);
        one.replace(one.find("\"crowd\""), 7, "\"crowd-" + std::to_string(i) + "\"");
        fixtures += (i ? "," : "") + one;
    }
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[" + fixtures + "]"));
    const fs::path log = folder / "appdata" / "Quillmarsh" / "headless-log.txt";
    const fs::path app = folder / "appdata" / "Quillmarsh";
    const struct {
        int signal_number;
        bool stalled;  // the results go to a standard output whose reader takes nothing
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGINT, true}};
    for (const auto& [signal_number, stalled] : cases) {
        SCOPED_TRACE(std::to_string(signal_number) + (stalled ? ", a stalled reader" : ""));
        const int code = 128 + signal_number;
        ASSERT_TRUE(write_whole_file(at("r.json"), "earlier"));
        fs::remove(log);
        // A pipe already full: the reader takes nothing more.
        int ends[2] = {-1, -1};
        if (stalled) {
            ASSERT_EQ(pipe(ends), 0);
            ASSERT_GE(fcntl(ends[0], F_SETPIPE_SZ, 4096), 0);
            const std::string full(size_t(fcntl(ends[0], F_GETPIPE_SZ)), 'x');
            ASSERT_EQ(write(ends[1], full.data(), full.size()), ssize_t(full.size()));
            standard_output = ends[1];
        }
        const std::string output = stalled ? "/dev/stdout" : at("r.json");
        const pid_t pid = start({"--battle_suite=" + at("fixtures.json"), "--output=" + output}, "suite");
        if (stalled) {
            close(ends[1]);
            standard_output = -1;
        }
        // The signal goes once the fights have begun (the start-up before
        // them is no fight to stop), and once the suite has fought for a
        // second and a half of its own CPU time, so that some fixtures may
        // have finished however busy the machine is.
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        double fighting_since = -1;
        for (;;) {
            if (fighting_since < 0 && read_text(log).find("Battle suite: fighting 300 fixtures") != std::string::npos)
                fighting_since = cpu_seconds_of(pid);
            if (fighting_since >= 0 && cpu_seconds_of(pid) >= fighting_since + 1.5) break;
            siginfo_t ended{};
            if (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid)
                FAIL() << "the suite ended before the signal: " << finish(pid, "suite").err;
            if (std::chrono::steady_clock::now() > patience) {
                kill(pid, SIGKILL);
                FAIL() << "the fights did not begin, or took no time, in 180 s: " << finish(pid, "suite").err;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double cpu_at_signal = cpu_seconds_of(pid);
        ASSERT_EQ(kill(pid, signal_number), 0);
        // A suite that fought on would take minutes: it is stopped then.
        const Outcome r = finish(pid, "suite", 180);
        // What it did after the signal, in its own CPU time: writing the
        // results and ending, not more fights.
        const double after = r.cpu_seconds - cpu_at_signal;
        std::printf("signal %d: exit %d, %.3f s of CPU time after it: %s", signal_number, r.code, after, r.err.c_str());
        EXPECT_LT(after, 10);
        EXPECT_NE(r.err.find("battle suite: stopped by a signal after "), std::string::npos) << r.err;
        if (stalled) {
            close(ends[0]);
            // Stopped, and the results of what it finished could not be
            // delivered: it says both, keeps them, and exits as an
            // undelivered output does, the code that wins over the stop's.
            std::smatch said;
            ASSERT_TRUE(std::regex_search(r.err, said, std::regex("stopped by a signal after (\\d+) of 300 fixtures")))
                << r.err;
            const unsigned finished = unsigned(std::stoul(said[1].str()));
            const fs::path kept = app / "battle-suite-results.undelivered-1.json";
            if (finished == 0) {
                EXPECT_EQ(r.code, code) << r.err;
                EXPECT_FALSE(fs::exists(kept));
                continue;
            }
            EXPECT_EQ(r.code, 3) << r.err;
            EXPECT_NE(r.err.find("of 300 fixtures, whose results could not be delivered to /dev/stdout"),
                      std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("they are kept in " + kept.string()), std::string::npos) << r.err;
            EXPECT_EQ(parse(read_text(kept))["results"].Size(), finished);
            continue;
        }
        EXPECT_EQ(r.code, code) << r.err;
        const std::string written = read_text(at("r.json"));
        if (written != "earlier") {
            const rapidjson::Document results = parse(written);
            ASSERT_TRUE(results.IsObject());
            EXPECT_GT(results["results"].Size(), 0u);
            EXPECT_LT(results["results"].Size(), 300u);
            for (const rapidjson::Value& result : results["results"].GetArray()) EXPECT_TRUE(result.HasMember("victory"));
        }
        EXPECT_TRUE(temporaries_in(folder).empty());
    }
}

// A run removes nothing of the user's: only a temporary of the program's
// own form (hidden, the output's name, ".quillmarsh-", a process id and
// twelve letters or digits) is ever swept away, and only one that no live
// write holds. Names that merely look like one stay, beside every output
// of every mode.
TEST_F(SimulationRunner, OnlyTheProgramsOwnLeftoverTemporariesAreRemoved) {
    const std::vector<std::string> outputs = {"r.json", "p.json", "s.json", "page.html", "data.json"};
    const auto look_alikes = [](const std::string& name) {
        return std::vector<std::string>{
            name + ".tmp-backup",
            name + ".tmp-v2-old",
            name + ".tmp-123456",
            name + ".tmp-ABCDEF",
            name + ".tmp",
            "." + name + ".quillmarsh-1234-ABCDEFGHIJK",     // eleven letters
            "." + name + ".quillmarsh-1234-ABCDEFGHIJKLM",   // thirteen
            "." + name + ".quillmarsh-1234-ABCDEFGHIJK_",    // not a letter or digit
            "." + name + ".quillmarsh-01234-ABCDEFGHIJKL",   // no process id
            "." + name + ".quillmarsh--ABCDEFGHIJKL",
            "." + name + ".quillmarsh-1234-ABCDEFGHIJKL.bak",
            name + ".quillmarsh-1234-ABCDEFGHIJKL",          // not hidden
            ".quillmarsh-1234-ABCDEFGHIJKL-" + name,
        };
    };
    for (const std::string& output : outputs)
        for (const std::string& name : look_alikes(output)) ASSERT_TRUE(write_whole_file(at(name), "mine"));
    // What a run killed between writing and renaming leaves, in both forms.
    const std::vector<std::string> leftovers = {".r.json.quillmarsh-99999-AbCdEfGhIjKl", ".quillmarsh-7-0123456789az"};
    for (const std::string& name : leftovers) ASSERT_TRUE(write_whole_file(at(name), "{\"half"));
    run_each_mode(*this, {at("r.json"), at("p.json"), at("s.json"), at("page.html"), at("data.json")});
    for (const std::string& output : outputs) {
        EXPECT_TRUE(fs::is_regular_file(folder / output)) << output;
        for (const std::string& name : look_alikes(output)) EXPECT_EQ(read_text(at(name)), "mine") << name;
    }
    for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(folder / name)) << name;
}

// Bytes waiting in a pipe, asked of its reading end.
int bytes_in_pipe(int fd) {
    int bytes = 0;
    return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// A reader that stops reading never holds a run. A progress line it cannot
// take is skipped while the run goes on, and the stop comes at once. A
// whole output it does not take is given up about a second after a stop
// signal: the run says the output could not be delivered, keeps it under a
// new name in the application-data folder (never over a file there), and
// exits non-zero.
TEST_F(SimulationRunner, AStalledReaderNeitherHoldsTheRunNorItsStop) {
    std::string fixtures;
    for (int i = 0; i < 4; ++i) fixtures += (i ? "," : "") + crowded_fixture(20);
    ASSERT_TRUE(write_whole_file(at("fixtures.json"), "[" + fixtures + "]"));
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    const fs::path app = folder / "appdata" / "Quillmarsh";
    fs::create_directories(app);
    const std::vector<std::string> endless = {"--max_level=100000", "--duration_seconds=0", "--output=" + at("r.json")};
    const struct {
        std::vector<std::string> options;
        bool stalled_progress;  // else the standard output stalls
        int code;
        std::string kept;  // the name the output is kept under, numbered
    } cases[] = {
        {{"--duration_seconds=60", "--output=/dev/stdout"}, false, 3, "headless.json"},
        {{"--battle_suite=" + at("fixtures.json"), "--output=/dev/stdout"}, false, 3, "battle-suite-results.json"},
        // An output kept elsewhere decides the code, over the stop's.
        {{"--headless_report", "--output=/dev/stdout"}, false, 4, "analysis-report.html"},
        {{"--headless_report", "--output=" + at("page.html"), "--json_output=/dev/stdout"}, false, 4,
         "analysis-data.json"},
        {{endless[0], endless[1], endless[2], "--progress=" + at("fifo")}, true, 0, ""},
        {{endless[0], endless[1], endless[2], "--progress=/dev/stdout"}, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options.back());
        // The reader: a pipe of one page, so that a few lines fill it. It
        // never reads while the run lasts.
        int ends[2] = {-1, -1};
        const bool fifo = c.options.back() == "--progress=" + at("fifo");
        if (fifo) {
            ends[0] = open(at("fifo").c_str(), O_RDONLY | O_NONBLOCK);
        } else {
            ASSERT_EQ(pipe(ends), 0);
            standard_output = ends[1];
        }
        ASSERT_GE(fcntl(ends[0], F_SETPIPE_SZ, 4096), 0);
        // A file of the user's where the output would be kept first.
        const size_t dot = std::min(c.kept.rfind('.'), c.kept.size());
        const std::string stem = c.kept.substr(0, dot), extension = c.kept.substr(dot);
        if (!c.kept.empty()) {
            ASSERT_TRUE(write_whole_file((app / (stem + ".undelivered-1" + extension)).string(), "mine"));
        }

        const pid_t pid = start(c.options, "stalled");
        if (ends[1] >= 0) close(ends[1]);
        standard_output = -1;
        // Stalled: the pipe is full, or, for the progress, the run has used
        // seconds of processor time since the reader first had a line.
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        double cpu_at_first_line = -1;
        for (;;) {
            const int waiting = bytes_in_pipe(ends[0]);
            if (!c.stalled_progress && waiting >= fcntl(ends[0], F_GETPIPE_SZ)) break;
            if (c.stalled_progress && waiting > 0 && cpu_at_first_line < 0) cpu_at_first_line = cpu_seconds_of(pid);
            if (cpu_at_first_line >= 0 && cpu_seconds_of(pid) > cpu_at_first_line + 4) break;
            if (std::chrono::steady_clock::now() > patience || waitpid(pid, nullptr, WNOHANG) != 0) {
                kill(pid, SIGKILL);
                FAIL() << "the run did not come to a stalled reader in 180 s: " << finish(pid, "stalled").err;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const Outcome r = signal_and_finish(pid, "stalled", SIGTERM, 120);
        const double seconds = r.after_signal;
        std::printf("%s %s: exit %d %.3f s after SIGTERM\n", c.options[0].c_str(), c.options.back().c_str(), r.code,
                    seconds);
        std::string received(size_t(std::max(bytes_in_pipe(ends[0]), 0)), '\0');
        received.resize(size_t(std::max<ssize_t>(read(ends[0], received.data(), received.size()), 0)));
        close(ends[0]);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_LT(seconds, 10);
        if (c.stalled_progress) {
            // The run went on past the last line the reader was given.
            EXPECT_TRUE(parse(read_text(at("r.json")))["complete"].GetBool());
            const size_t last = received.rfind("{\"run_index\"");
            ASSERT_NE(last, std::string::npos) << received;
            const uint64_t line_steps = parse(received.substr(last, received.find('\n', last) - last))["steps"].GetUint64();
            EXPECT_GT(std::stoull("0" + summary_steps(r.out + r.err)), line_steps) << r.err;
            continue;
        }
        const std::string kept = (app / (stem + ".undelivered-2" + extension)).string();
        EXPECT_NE(r.err.find("could not be delivered"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("kept in " + kept), std::string::npos) << r.err;
        EXPECT_EQ(read_text((app / (stem + ".undelivered-1" + extension)).string()), "mine");
        const std::string text = read_text(kept);
        if (extension == ".html") {
            EXPECT_EQ(text.substr(text.size() - 8), "</html>\n");
        } else {
            EXPECT_TRUE(parse(text).IsObject());
        }
        // What the reader was given is the start of it.
        EXPECT_EQ(text.substr(0, received.size()), received);
        fs::remove(kept);
        // The page beside data that could not be delivered is written all the same.
        if (c.kept == "analysis-data.json") {
            EXPECT_TRUE(read_text(at("page.html")).ends_with("</html>\n"));
        }
    }
}
