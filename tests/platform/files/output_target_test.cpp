// What an output path resolves to, and when two name one file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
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

// What a child process makes of the path `prepare` gives, once that has set
// the child up: its kind, path and problem (no path: the set-up failed). The
// resolution runs in a grandchild, so that a descriptor the child holds is
// another process's.
OutputTarget resolved_in_child(const std::string& named, std::string (*prepare)(const std::string& named)) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const std::string path = prepare(named);
        if (path.empty()) _exit(1);
        const pid_t resolver = fork();
        if (resolver == 0) {
            const OutputTarget target = output_target(path);
            const std::string said = std::to_string(int(target.kind)) + "\n" + target.path + "\n" + target.problem;
            _exit(write(ends[1], said.data(), said.size()) == ssize_t(said.size()) ? 0 : 1);
        }
        int status = 0;
        _exit(waitpid(resolver, &status, 0) == resolver && WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    close(ends[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    close(ends[0]);
    waitpid(child, nullptr, 0);
    OutputTarget target;
    target.named = named;
    const size_t first = said.find('\n'), second = said.find('\n', first + 1);
    if (second == std::string::npos) return target;
    target.kind = OutputKind(std::stoi(said.substr(0, first)));
    target.path = said.substr(first + 1, second - first - 1);
    target.problem = said.substr(second + 1);
    return target;
}

// As user 65534.
std::string as_another_user(const std::string& path) {
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 ? path : "";
}

// A file held on a descriptor and deleted, then a tmpfs mounted over its
// folder with a file at the name the kernel's link gives ("gone.json
// (deleted)"): one with the same inode number, on another device. The
// mounts are the child's own. `folder` is the deleted file's folder.
std::string deleted_under_a_tmpfs(const std::string& folder) {
    const std::string gone = folder + "/gone.json";
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr) != 0)
        return "";
    const int held = open(gone.c_str(), O_WRONLY | O_CREAT, 0644);
    if (held < 0 || unlink(gone.c_str()) != 0 || mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr) != 0) return "";
    const int other = open((gone + " (deleted)").c_str(), O_WRONLY | O_CREAT, 0644);
    struct stat a, b;
    if (other < 0 || fstat(held, &a) != 0 || fstat(other, &b) != 0 || a.st_ino != b.st_ino) return "";
    close(other);
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(held);
}

// How a path of a table is resolved: by this process; by this process after
// a set-up that needs root; by user 65534 in a child; in a child with the
// deleted file of its folder under a tmpfs (deleted_under_a_tmpfs). All but
// the first need root.
enum class ResolvedBy { here, needs_root, another_user, under_a_tmpfs };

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
    // path ("gone.json (deleted)") that leads to no such file. On 5 a file
    // renamed before the resolution, which the link names by its new name;
    // on 6 one deleted, where a file stands at the name its link gives.
    const int gone = open((root / "gone.json").c_str(), O_WRONLY | O_CREAT, 0644);
    const int kept = open((root / "kept.json").c_str(), O_WRONLY | O_CREAT, 0644);
    const int renamed = open((root / "renamed.json").c_str(), O_WRONLY | O_CREAT, 0644);
    const int also_gone = open((root / "also-gone.json").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_TRUE(gone >= 0 && kept >= 0 && renamed >= 0 && also_gone >= 0);
    int holding[2], ready[2];
    ASSERT_EQ(pipe(holding), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        dup2(gone, 3);
        dup2(kept, 4);
        dup2(renamed, 5);
        dup2(also_gone, 6);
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
    for (const int held : {gone, kept, renamed, also_gone}) close(held);
    fs::remove(root / "gone.json");
    fs::rename(root / "renamed.json", root / "renamed-now.json");
    fs::remove(root / "also-gone.json");
    ASSERT_TRUE(write_whole_file((root / "also-gone.json (deleted)").string(), "another file"));
    // Sticky folders every user may write to: one of user 65534's, where
    // their link is the folder owner's; one of root's whose group is
    // 65534's, where it is not. A tmpfs is mounted over "mounted" in a child.
    const bool as_root = geteuid() == 0;
    fs::create_directory(root / "mounted");
    if (as_root) {
        for (const auto& [folder, group] : {std::pair{"theirs-sticky", 65534}, {"group-sticky", 0}}) {
            fs::create_directory(root / folder);
            ASSERT_EQ(chmod((root / folder).c_str(), 01777), 0);
            ASSERT_EQ(chown((root / folder).c_str(), uid_t(group ? 65534 : 0), 65534), 0);
            fs::create_symlink(root / "d" / "from-link.json", root / folder / "link");
            ASSERT_EQ(lchown((root / folder / "link").c_str(), 65534, 65534), 0);
        }
    }
    const std::string held_by_another = "/proc/" + std::to_string(holder) + "/fd/";
    fs::current_path(root);
    const struct {
        std::string path;
        OutputKind kind;
        std::string lands;  // the target's path, for a file or stream; a part of the problem otherwise
        int descriptor = -1;
        ResolvedBy by = ResolvedBy::here;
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
        {"/dev/missing/../stdout", OutputKind::own_descriptor, "/dev/stdout", 1},
        {"/dev/fd/02", OutputKind::file, "/proc/" + std::to_string(getpid()) + "/fd/02"},  // no such name
        {"/proc/self/fd/2", OutputKind::own_descriptor, "/proc/" + std::to_string(getpid()) + "/fd/2", 2},
        {"new\xff.json", OutputKind::refused, "not valid UTF-8"},
        {held_by_another + "3", OutputKind::unreachable, held_by_another + "3: the file this link of the kernel's names"},
        {held_by_another + "4", OutputKind::file, root.string() + "/kept.json"},
        {held_by_another + "5", OutputKind::file, root.string() + "/renamed-now.json"},
        {held_by_another + "6", OutputKind::unreachable, held_by_another + "6: the file this link of the kernel's names"},
        // The path is the folder that holds the file; the file of the same
        // inode number on the tmpfs over it is another.
        {(root / "mounted").string(), OutputKind::unreachable, "the file this link of the kernel's names", -1,
         ResolvedBy::under_a_tmpfs},
        {"theirs-sticky/link", OutputKind::file, root.string() + "/d/from-link.json", -1, ResolvedBy::needs_root},
        {"group-sticky/link", OutputKind::unreachable, "group-sticky/link: a link of user 65534", -1, ResolvedBy::needs_root},
        // ".." is looked up in the folder itself, which that user may not search.
        {"locked/../r.json", OutputKind::unreachable, "locked: Permission denied", -1, ResolvedBy::another_user},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.by != ResolvedBy::here && !as_root) {
            std::cout << "skipped " << c.path << ": needs root, for another user's files or a mount\n";
            continue;
        }
        const OutputTarget target = c.by == ResolvedBy::another_user ? resolved_in_child(c.path, as_another_user)
                                    : c.by == ResolvedBy::under_a_tmpfs
                                        ? resolved_in_child(c.path, deleted_under_a_tmpfs)
                                        : output_target(c.path);
        // Some machines let no one mount; an older kernel numbers a tmpfs's
        // inodes across all of them.
        if (c.by == ResolvedBy::under_a_tmpfs && target.path.empty()) {
            std::cout << "skipped " << c.path << ": no tmpfs with the deleted file's inode number could be mounted\n";
            continue;
        }
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.named, c.path);
        if (c.kind == OutputKind::file || c.kind == OutputKind::stream || c.kind == OutputKind::own_descriptor)
            EXPECT_EQ(target.path, c.lands);
        else
            EXPECT_NE(target.problem.find(c.lands), std::string::npos) << target.problem;
        EXPECT_EQ(target.descriptor, c.descriptor);
    }
    close(holding[1]);
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(fs::exists(root / "gone.json (deleted)"));
    EXPECT_FALSE(fs::exists(root / "mounted" / "gone.json (deleted)"));
    // Every refusal is judged before what the resolution alone found
    // unreachable, whichever output comes first.
    const OutputTarget dangling = output_target("d/ln/x"), a_folder = output_target("p/");
    for (const auto& [first, second] : {std::pair{&dangling, &a_folder}, {&a_folder, &dangling}}) {
        const OutputsChecked checked = check_outputs({first, second});
        EXPECT_EQ(checked.failed, &a_folder);
        EXPECT_EQ(checked.check, OutputCheck::refused);
    }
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
