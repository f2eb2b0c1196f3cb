// What an output path resolves to, and when two name one file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "platform/files/files.h"
#include "platform/files/output_publishing.h"

namespace {

namespace fs = std::filesystem;

struct OutputTargetTest : testing::Test {
    fs::path root;
    fs::path old_cwd = fs::current_path();
    void SetUp() override {
        root = fs::path(QM_BUILD_DIR) / "output-target-test" /
               (testing::UnitTest::GetInstance()->current_test_info()->name() + ("-" + std::to_string(getpid())));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        fs::remove_all(root);
    }
};

// What user 65534 makes of `path`, resolved in a child process: its kind,
// path and problem.
OutputTarget resolved_by_another_user(const std::string& path) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        const OutputTarget target = output_target(path);
        const std::string said = std::to_string(int(target.kind)) + "\n" + target.path + "\n" + target.problem;
        _exit(write(ends[1], said.data(), said.size()) == ssize_t(said.size()) ? 0 : 1);
    }
    close(ends[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    close(ends[0]);
    waitpid(child, nullptr, 0);
    OutputTarget target;
    target.named = path;
    const size_t first = said.find('\n'), second = said.find('\n', first + 1);
    if (second == std::string::npos) return target;
    target.kind = OutputKind(std::stoi(said.substr(0, first)));
    target.path = said.substr(first + 1, second - first - 1);
    target.problem = said.substr(second + 1);
    return target;
}

bool same(const std::string& a, const std::string& b) { return same_output_file(output_target(a), output_target(b)); }

TEST_F(OutputTargetTest, NamesOfOneFile) {
    fs::create_directories(root / "folder");
    ASSERT_TRUE(write_whole_file((root / "folder/a.txt").string(), "a"));
    ASSERT_TRUE(write_whole_file((root / "b.txt").string(), "b"));
    fs::create_symlink(root / "folder/a.txt", root / "link.txt");
    fs::create_hard_link(root / "folder/a.txt", root / "hard.txt");
    fs::create_directory_symlink(root / "folder", root / "folder-link");
    fs::create_symlink(root / "missing.txt", root / "dangling.txt");
    fs::create_symlink("nowhere/sub", root / "dangling-folder");

    const std::string r = root.string() + "/";
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {r + "folder/a.txt", r + "folder/./a.txt", true},
        {r + "folder/a.txt", r + "link.txt", true},
        {r + "folder/a.txt", r + "hard.txt", true},
        {r + "folder/a.txt", r + "b.txt", false},
        {r + "new.txt", r + "folder/../new.txt", true},          // neither exists yet
        {r + "new.txt", r + "nowhere/../new.txt", true},         // a folder that is not there
        {r + "folder/new.txt", r + "folder-link/new.txt", true},  // a linked folder
        {r + "new.txt", r + "folder-link/../new.txt", true},     // ".." of a linked folder is its target's parent
        {r + "new.txt", r + "other.txt", false},
        {r + "b.txt", r + "B.txt", false},
        // Writing through the dangling link makes its target.
        {r + "dangling.txt", r + "missing.txt", true},
        // A link to nowhere on the way leads to no file at all.
        {r + "dangling-folder/../x", r + "x", false},
        {r + "dangling-folder/../x", r + "dangling-folder/../x", false},
        {"", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(same(c.a, c.b), c.same) << c.a << " | " << c.b;

    // Relative names against the working folder.
    fs::current_path(root);
    EXPECT_TRUE(same("b.txt", "./b.txt"));
    EXPECT_TRUE(same("r.html", "./r.html"));
    EXPECT_TRUE(same("r.html", r + "r.html"));
}

// A path is read part by part as the system reads it; only from a missing
// folder on is it tidied by its words. Whatever the spelling, the target is
// what the system would find, or would make, at the end.
TEST_F(OutputTargetTest, APathResolvesToWhatItsWritingWouldReach) {
    fs::create_directories(root / "d" / "inner");
    fs::create_directories(root / "sub");
    ASSERT_TRUE(write_whole_file((root / "game.pak").string(), "archive"));
    fs::create_symlink("game.pak", root / "pak_link");
    fs::create_symlink("nowhere/sub", root / "d" / "ln");               // a link to a folder that is not there
    fs::create_directory_symlink("d/inner", root / "linked");            // ".." of it is d
    fs::create_symlink("d/missing/../t.json", root / "r.json");         // a link whose target has a detour
    fs::create_symlink("loop-b", root / "loop-a");
    fs::create_symlink("loop-a", root / "loop-b");
    fs::create_symlink("x/../self-through-missing", root / "self-through-missing");
    fs::create_symlink("d/" + std::string(300, 'n') + "/../t.json", root / "too-long");  // the system's answer: ENAMETOOLONG
    for (int i = 0; i <= 40; ++i)
        fs::create_symlink(i < 40 ? "deep-chain-" + std::to_string(i + 1) : "f.json", root / ("deep-chain-" + std::to_string(i)));
    ASSERT_TRUE(write_whole_file((root / "f.json").string(), "a file"));
    fs::create_directory(root / "locked");  // root's alone: another user may not search it
    ASSERT_EQ(chmod((root / "locked").c_str(), 0700), 0);
    fs::create_directory(root / "back\\");
    ASSERT_TRUE(write_whole_file((root / "back\\r.json").string(), "beside"));
    // Another process holds a file deleted since on its descriptor 3, and
    // one still there on 4: the kernel's link to the deleted one gives a
    // path ("gone.json (deleted)") that leads to no such file.
    const int gone = open((root / "gone.json").c_str(), O_WRONLY | O_CREAT, 0644);
    const int kept = open((root / "kept.json").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_TRUE(gone >= 0 && kept >= 0);
    int holding[2], ready[2];
    ASSERT_EQ(pipe(holding), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        dup2(gone, 3);
        dup2(kept, 4);
        close(holding[1]);
        char byte = 0;
        (void)!write(ready[1], &byte, 1);
        (void)!read(holding[0], &byte, 1);  // until the test ends
        _exit(0);
    }
    close(holding[0]);
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(gone);
    close(kept);
    fs::remove(root / "gone.json");
    const std::string held_by_another = "/proc/" + std::to_string(holder) + "/fd/";
    fs::current_path(root);
    const struct {
        std::string path;
        OutputKind kind;
        std::string lands;  // the target's path, for a file or stream; a part of the problem otherwise
        int descriptor = -1;
        bool as_another_user = false;  // resolved by user 65534, in a child (needs root)
    } cases[] = {
        {"m/../pak_link", OutputKind::file, "game.pak"},
        {"m1/../m2/../pak_link", OutputKind::file, "game.pak"},
        {"sub/m/../../pak_link", OutputKind::file, "game.pak"},
        {root.string() + "/sub/m/../../pak_link", OutputKind::file, root.string() + "/game.pak"},
        {"m/../game.pak", OutputKind::file, "game.pak"},
        {"d/ln/../x", OutputKind::unreachable, "d/ln: a link to \"nowhere/sub\", which does not exist"},
        {"d/ln/x", OutputKind::unreachable, "d/ln: a link to \"nowhere/sub\""},
        {"linked/../x", OutputKind::file, "d/x"},
        {"linked/m/../x", OutputKind::file, "d/inner/x"},
        {"r.json", OutputKind::file, "d/t.json"},
        {"a/m/../../new/r.json", OutputKind::file, "new/r.json"},
        {"f.json/x", OutputKind::unreachable, "f.json: Not a directory"},
        {"f.json/../x", OutputKind::unreachable, "f.json: Not a directory"},
        {"loop-a", OutputKind::refused, "is a loop of symbolic links"},
        {"loop-a/x", OutputKind::refused, "is a loop of symbolic links"},
        {"self-through-missing", OutputKind::refused, "is a loop of symbolic links"},
        {"deep-chain-0", OutputKind::refused, "is a loop of symbolic links"},  // 41 links, no loop
        {"d/inner", OutputKind::refused, "is a folder"},
        {"m/../d/./inner", OutputKind::refused, "is a folder"},
        {"d/x/", OutputKind::refused, "names a folder"},
        {"d/..", OutputKind::refused, "names a folder"},
        {"back\\/r.json", OutputKind::file, "back\\/r.json"},  // a backslash is a letter like any other
        {"d/" + std::string(300, 'n') + "/../r.json", OutputKind::unreachable, "File name too long"},
        {"too-long", OutputKind::unreachable, "too-long: File name too long"},
        {"/dev/missing/../null", OutputKind::stream, "/dev/null"},
        {"/../../dev/null", OutputKind::stream, "/dev/null"},
        {"/dev/missing/../stdout", OutputKind::stream, "/dev/stdout", 1},
        {"/dev/fd/02", OutputKind::file, "/proc/" + std::to_string(getpid()) + "/fd/02"},  // no such name
        {"/proc/self/fd/2", OutputKind::stream, "/proc/" + std::to_string(getpid()) + "/fd/2", 2},
        {"new\xff.json", OutputKind::refused, "not valid UTF-8"},
        {held_by_another + "3", OutputKind::unreachable, held_by_another + "3: the file this link of the kernel's names"},
        {held_by_another + "4", OutputKind::file, root.string() + "/kept.json"},
        // ".." is looked up in the folder itself, which that user may not search.
        {"locked/../r.json", OutputKind::unreachable, "locked: Permission denied", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.as_another_user && geteuid() != 0) {
            std::cout << "skipped " << c.path << ": needs root, to resolve it as another user\n";
            continue;
        }
        const OutputTarget target = c.as_another_user ? resolved_by_another_user(c.path) : output_target(c.path);
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.named, c.path);
        if (c.kind == OutputKind::file || c.kind == OutputKind::stream)
            EXPECT_EQ(target.path, c.lands);
        else
            EXPECT_NE(target.problem.find(c.lands), std::string::npos) << target.problem;
        EXPECT_EQ(target.descriptor, c.descriptor);
    }
    close(holding[1]);
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(fs::exists(root / "gone.json (deleted)"));
    // Nothing was made on the way, and the check of a link's target makes
    // only what the file needs.
    std::string why;
    EXPECT_EQ(check_output(output_target("r.json"), why), OutputCheck::ok) << why;
    EXPECT_EQ(check_output(output_target("d/ln/../x"), why), OutputCheck::unwritable);
    EXPECT_NE(why.find("d/ln"), std::string::npos) << why;
    for (const char* made : {"m", "m1", "m2", "sub/m", "a", "new", "d/missing", "d/nowhere", "nowhere", "x", "d/x"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / made))) << made;
}

}  // namespace
