// Where an output lands and what a second stop signal leaves of it: a path
// with a detour through a missing folder, a folder on the way swapped for a
// link after the resolution, and the folders made for outputs.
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
    static std::string read_text_of(const fs::path& path) {
        std::string text;
        return read_whole_file(path.string(), text) ? text : "(unreadable)";
    }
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

// An output is written where its resolution found it: a folder on the way
// that is swapped for a link afterwards (another user's, in a shared folder)
// is never written through, whether the swap comes between the start check
// and the publishing or while the file is being written. What cannot be
// reached so fails, and nothing is made in the link's target.
TEST_F(OutputFolder, AFolderSwappedForALinkAfterTheResolutionIsNeverWrittenThrough) {
    static fs::path shared, victim;
    shared = root / "shared";
    victim = root / "victim";
    // Puts a link to the victim at `name` in shared, moving a folder there aside.
    static std::string swapped;
    static const auto swap = [] {
        if (fs::exists(fs::symlink_status(shared / swapped))) fs::rename(shared / swapped, shared / (swapped + ".moved"));
        fs::create_directory_symlink(victim, shared / swapped);
    };
    const struct {
        const char* what;
        const char* folder;        // in shared, swapped for a link
        bool there_before;         // else missing until the publishing makes it
        bool at_stage;             // else swapped between the check and the publishing
        FileStage stage;
        bool published;            // into the folder that was moved aside
    } cases[] = {
        {"a missing folder planted as a link after the check", "new", false, false, FileStage::made, false},
        {"an existing folder replaced by a link after the check", "old", true, false, FileStage::made, true},
        {"the folder made for it replaced by a link at once", "new", false, true, FileStage::folder_made, false},
        {"the folder replaced by a link while the temporary is written", "old", true, true, FileStage::made, true},
        {"the folder replaced by a link just before the rename", "old", true, true, FileStage::whole, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(victim);
        fs::create_directories(shared);
        if (c.there_before) fs::create_directory(shared / c.folder);
        swapped = c.folder;
        const OutputTarget target = output_target((shared / c.folder / "r.json").string());
        std::string why;
        ASSERT_EQ(check_output(target, why), OutputCheck::ok) << why;
        static FileStage swap_at;
        static bool armed;
        swap_at = c.stage;
        armed = c.at_stage;
        if (c.at_stage) {
            set_file_stage_hook([](FileStage stage) {
                if (!armed || stage != swap_at) return;
                armed = false;
                swap();
            });
        } else {
            swap();
        }
        const bool published = publish_output(target, "new", &why);
        set_file_stage_hook(nullptr);
        EXPECT_EQ(published, c.published) << why;
        EXPECT_TRUE(fs::is_empty(victim));
        if (c.published) {
            EXPECT_EQ(read_text_of(shared / (std::string(c.folder) + ".moved") / "r.json"), "new");
        } else {
            // Nor is the copy kept of what could not be delivered.
            const std::string kept = keep_undelivered_output(target, "new", "r.json", &why);
            EXPECT_FALSE(kept.empty()) << why;
            EXPECT_TRUE(fs::is_empty(victim));
            fs::remove(kept);
        }
        fs::remove_all(victim);
        fs::remove_all(shared);
    }
}

// A path through the kernel's own link to the working folder reaches that
// folder, not a path read off the link's text: in a working folder deleted
// meanwhile nothing can be made, and no folder named after its text
// ("gone (deleted)") is made beside it.
TEST_F(OutputFolder, AKernelLinkIsFollowedNotReadAsText) {
    const int back = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(back, 0);
    fs::create_directory(root / "gone");
    ASSERT_EQ(chdir((root / "gone").c_str()), 0);
    fs::remove(root / "gone");
    const OutputTarget target = output_target("/proc/self/cwd/x.json");
    std::string why;
    const OutputCheck checked = check_output(target, why);
    const bool published = publish_output(target, "new", &why);
    ASSERT_EQ(fchdir(back), 0);
    close(back);
    EXPECT_EQ(checked, OutputCheck::unwritable);
    EXPECT_FALSE(published);
    EXPECT_EQ(tree(), std::vector<std::string>{});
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
