// The simulation runner as a player starts it: the real executable in fresh
// processes, its exit codes, messages, report, progress file and stop signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "report_files.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out, err;
};

struct SimulationRunner : testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = fs::path(QM_BUILD_DIR) / "simulation-runner-test" /
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // Starts the game headless from the build folder (which holds the
    // archive) with its own application-data folder; output goes to files.
    pid_t start(const std::vector<std::string>& options, const std::string& name) {
        const std::string out = (folder / (name + ".out")).string(), err = (folder / (name + ".err")).string();
        const std::string appdata = (folder / "appdata").string();
        std::vector<std::string> args = {std::string(QM_BUILD_DIR) + "/quillmarsh", "--headless_sim"};
        args.insert(args.end(), options.begin(), options.end());
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(QM_BUILD_DIR) != 0) _exit(120);
            setenv("APPDATA", appdata.c_str(), 1);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(121);
        }
        return pid;
    }
    Outcome finish(pid_t pid, const std::string& name) {
        Outcome outcome;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
        outcome.out = read_text(folder / (name + ".out"));
        outcome.err = read_text(folder / (name + ".err"));
        return outcome;
    }
    Outcome run(const std::vector<std::string>& options, const std::string& name = "run") {
        return finish(start(options, name), name);
    }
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
};

// The "steps=" figure of a summary line.
std::string summary_steps(const std::string& summary) {
    std::smatch match;
    return std::regex_search(summary, match, std::regex(" steps=(\\d+) ")) ? match[1].str() : "";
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

    // The start-up's map reports come first; the summary line is the last.
    EXPECT_NE(first.out.find("\nheadless run 0: seed=5 sim_seconds=600.0"), std::string::npos) << first.out;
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

TEST_F(SimulationRunner, UnpublishedReportExitsThreeAndNamesTheTemporaryFile) {
    ASSERT_TRUE(write_whole_file(at("plain-file"), "x"));
    const std::string output = at("plain-file") + "/report.json";
    // 30 steps of 1/30 s sum to just under a second: the run takes a 31st.
    const Outcome r = run({"--duration_seconds=1", "--output=" + output});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out.find("headless run"), std::string::npos);
    EXPECT_NE(r.err.find(output + ".tmp"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("headless run 0: seed=2654435769 sim_seconds=1.033 steps=31 "), std::string::npos) << r.err;
}

TEST_F(SimulationRunner, AStopSignalEndsTheRunAndPublishes) {
    const pid_t pid = start({"--max_level=100000", "--duration_seconds=0", "--output=" + at("r.json"),
                             "--progress=" + at("p.json")},
                            "stopped");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(kill(pid, SIGINT), 0);
    const auto signalled = std::chrono::steady_clock::now();
    const Outcome r = finish(pid, "stopped");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    std::printf("exit %.3f s after the signal\n", seconds);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(parse(read_text(at("r.json")))["complete"].GetBool());
    const std::string steps = summary_steps(r.out);
    ASSERT_FALSE(steps.empty()) << r.out;
    EXPECT_EQ(std::to_string(parse(read_text(at("p.json")))["steps"].GetUint64()), steps);
}
