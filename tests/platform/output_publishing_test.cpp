// Where an output lands and what a second stop signal leaves of it: a path
// with a detour through a missing folder, and the folders made for outputs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/output_publishing.h"
#include "second_signal_child.h"

namespace fs = std::filesystem;

namespace {

struct OutputFolder : testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::path(QM_BUILD_DIR) / "output-publishing-test" /
               (testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string at(const std::string& name) const { return (root / name).string(); }
    // Every path under the root, relative to it, sorted.
    std::vector<std::string> tree() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            names.push_back(fs::relative(entry.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

// "d/missing/../x" is written as "d/x" with no "missing" made, and whatever
// stands at "d/x" is taken as if "d/x" had been given: a link followed to
// its target, a folder refused, a FIFO or a descriptor written in place.
TEST_F(OutputFolder, ADetourIsTakenAsItsTidiedPath) {
    fs::create_directories(root / "d");
    const struct {
        const char* what;
        void (*make)(const fs::path& x);
        OutputKind kind;
    } cases[] = {
        {"nothing", [](const fs::path&) {}, OutputKind::file},
        {"a file", [](const fs::path& x) { ASSERT_TRUE(write_whole_file(x.string(), "old")); }, OutputKind::file},
        {"a link to a file",
         [](const fs::path& x) {
             ASSERT_TRUE(write_whole_file((x.parent_path() / "real.json").string(), "old"));
             fs::create_symlink("real.json", x);
         },
         OutputKind::file},
        {"a dangling link", [](const fs::path& x) { fs::create_symlink("later.json", x); }, OutputKind::file},
        {"a folder", [](const fs::path& x) { fs::create_directory(x); }, OutputKind::refused},
        {"a link to a folder",
         [](const fs::path& x) {
             fs::create_directory(x.parent_path() / "inner");
             fs::create_directory_symlink("inner", x);
         },
         OutputKind::refused},
        {"a FIFO", [](const fs::path& x) { ASSERT_EQ(mkfifo(x.c_str(), 0644), 0); }, OutputKind::stream},
        {"a link to the standard error", [](const fs::path& x) { fs::create_symlink("/dev/stderr", x); },
         OutputKind::stream},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(root / "d" / "x");
        const OutputTarget typed = output_target(at("d/x"));
        const OutputTarget detour = output_target(at("d/missing/../x"));
        EXPECT_EQ(detour.kind, c.kind);
        EXPECT_EQ(detour.kind, typed.kind);
        EXPECT_EQ(fs::path(detour.path).lexically_normal(), fs::path(typed.path).lexically_normal());
        EXPECT_EQ(detour.problem, typed.problem);
        EXPECT_EQ(detour.descriptor, typed.descriptor);
        EXPECT_FALSE(fs::exists(root / "d" / "missing"));
        for (const char* name : {"x", "real.json", "inner"}) fs::remove(root / "d" / name);
    }
}

// A folder the run made for an output (to try it at start, or to publish
// it) and that is still empty goes when a second stop signal ends the run,
// however soon after its making the signals come. A folder that was there
// before, or that holds anything besides the run's own unfinished file,
// stays.
TEST_F(OutputFolder, ASecondStopSignalRemovesTheEmptyFoldersTheRunMade) {
    const struct {
        const char* what;
        bool publish;  // else the start check
        FileStage stage;
        int after;
        bool there_before;
        const char* theirs;
        std::vector<std::string> left;
    } cases[] = {
        {"check: the temporary made", false, FileStage::made, 0, false, nullptr, {}},
        {"check: the first folder made", false, FileStage::folder_made, 0, false, nullptr, {}},
        {"check: the second folder made", false, FileStage::folder_made, 1, false, nullptr, {}},
        {"publish: the temporary made", true, FileStage::made, 0, false, nullptr, {}},
        {"publish: the second folder made", true, FileStage::folder_made, 1, false, nullptr, {}},
        {"publish: an outer folder there before", true, FileStage::made, 0, true, nullptr, {"o"}},
        {"publish: a file of another's in it", true, FileStage::folder_made, 1, false, "o/theirs", {"o", "o/theirs"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.there_before) fs::create_directory(root / "o");
        // Another process puts a file into the run's new folder just then.
        static std::string theirs;
        theirs = c.theirs ? at(c.theirs) : "";
        const SecondSignalAt signalled = {.stage = c.stage, .after = c.after, .just_before = [] {
            if (!theirs.empty()) close(open(theirs.c_str(), O_WRONLY | O_CREAT, 0644));
        }};
        const int status = status_of_child_signalled_at(signalled, [&] {
            std::string why;
            if (c.publish)
                publish_output(at("o/x/r.json"), "new", &why);
            else
                check_output(output_target(at("o/x/r.json")), why);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_EQ(tree(), c.left);
        fs::remove_all(root / "o");
    }
}

// The marks a second signal acts on are freed once done with: after more
// publishes into new folders, and more kept copies, than there are marks,
// a second signal still removes the last empty folder the run made and
// still names the last kept copy, and says no line twice.
TEST_F(OutputFolder, ASecondSignalStillActsOnTheLastOfManyFoldersAndCopies) {
    constexpr int many = 24;
    const std::string err = at("child.err");
    const auto line = [&](int number) {
        return "kept in " + at("r.undelivered-" + std::to_string(number) + ".json") + "\n";
    };
    const struct {
        const char* what;
        bool copies;  // else publishes, each into a folder of its own
        FileStage stage;
    } cases[] = {
        {"publishes into new folders", false, FileStage::folder_made},
        {"kept copies", true, FileStage::whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = status_of_child_signalled_at({.stage = c.stage, .after = many - 1}, [&] {
            for (int i = 0; i < many; ++i) {
                if (c.copies)
                    keep_undelivered_output(output_target(at("r.json")), "new", "r.json", nullptr,
                                            [](const std::string& kept) { return "kept in " + kept + "\n"; });
                else
                    publish_output(at("o-" + std::to_string(i) + "/r.json"), "new", nullptr);
            }
        }, err);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        std::string said;
        ASSERT_TRUE(read_whole_file(err, said));
        if (c.copies) {
            std::string expected;
            for (int number = 1; number <= many; ++number) expected += line(number);
            EXPECT_EQ(said, expected);
        } else {
            EXPECT_EQ(said, "");
            for (int i = 0; i < many - 1; ++i) EXPECT_TRUE(fs::exists(root / ("o-" + std::to_string(i)) / "r.json")) << i;
            EXPECT_FALSE(fs::exists(root / ("o-" + std::to_string(many - 1))));
        }
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    }
}
