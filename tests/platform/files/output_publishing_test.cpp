// Where an output lands and what a second stop signal leaves of it: a path
// with a detour through a missing folder, a folder on the way swapped for a
// link after the resolution, and the folders made for outputs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/app_data.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/output_publishing.h"
#include "other_user.h"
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
            names.push_back(entry.path().lexically_relative(root).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A file of `mode` with some text at `path`, as the calling user.
bool make_file(const fs::path& path, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    const bool ok = write(fd, "old", 3) == 3 && fchmod(fd, mode) == 0;
    return close(fd) == 0 && ok;
}

// Another process that holds a file open on its descriptor 3 while this
// lives; its kernel link to it is "/proc/<id>/fd/3".
struct DescriptorHolder {
    pid_t pid = -1;
    int release = -1;  // closed, it ends the holder
    explicit DescriptorHolder(const fs::path& file) {
        const int held = open(file.c_str(), O_WRONLY | O_CLOEXEC);
        int ends[2], ready[2];
        if (held < 0 || pipe(ends) != 0 || pipe(ready) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(held, 3);
            close(ends[1]);
            char byte = 0;
            (void)!write(ready[1], &byte, 1);
            (void)!read(ends[0], &byte, 1);
            _exit(0);
        }
        close(held);
        close(ends[0]);
        close(ready[1]);
        release = ends[1];
        char byte;
        (void)!read(ready[0], &byte, 1);
        close(ready[0]);
    }
    ~DescriptorHolder() {
        close(release);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    std::string link() const { return "/proc/" + std::to_string(pid) + "/fd/3"; }
};

// Acts as user 65534 in this process for as long as it lives (needs root,
// which it takes back after): for what that user writes over a file of their own.
struct ActingAsOtherUser {
    const uid_t user = geteuid();
    const gid_t group = getegid();
    std::vector<gid_t> groups;
    ActingAsOtherUser() : groups(size_t(std::max(getgroups(0, nullptr), 0))) {
        groups.resize(size_t(std::max(getgroups(int(groups.size()), groups.data()), 0)));
        EXPECT_TRUE(setgroups(0, nullptr) == 0 && setegid(other_user) == 0 && seteuid(other_user) == 0);
    }
    ~ActingAsOtherUser() {
        EXPECT_TRUE(seteuid(user) == 0 && setegid(group) == 0 && setgroups(groups.size(), groups.data()) == 0);
    }
};

// An ACL as the system stores it in "system.posix_acl_access" or
// "system.posix_acl_default": its entries as {tag, perm, id}, sorted by tag
// (1 the owner, 2 a user, 4 the owning group, 0x10 the mask, 0x20 others).
struct AclEntry {
    uint16_t tag, perm;
    uint32_t id = uint32_t(-1);
};
std::string stored_acl(std::initializer_list<AclEntry> entries) {
    std::string value = {2, 0, 0, 0};
    for (const AclEntry& entry : entries)
        for (const uint32_t field : {uint32_t(entry.tag | entry.perm << 16), entry.id})
            for (int byte = 0; byte < 4; ++byte) value += char(field >> (8 * byte) & 0xFF);
    return value;
}
// The access ACL of `path` as stored; empty when it has none.
std::string access_acl_of(const fs::path& path) {
    std::string value(4096, '\0');
    const ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size());
    value.resize(size_t(std::max<ssize_t>(size, 0)));
    return value;
}

// Sets the process's umask for as long as it lives.
struct UmaskSet {
    mode_t previous;
    explicit UmaskSet(mode_t mask) : previous(umask(mask)) {}
    ~UmaskSet() { umask(previous); }
};

}  // namespace

// A file written over one that stands at the output's name takes its mode,
// group and ACL only from a regular file of the user's own with no second
// name, and never a set-id bit: another user's file planted in a shared
// folder (before the run or during it, named directly or through a link),
// their second name for a file of root's, or a link at the name is replaced
// as a new file is made, so root's report never comes out set-user-id, nor in
// that user's group, nor writable by them. The rights kept are exactly those
// the file had: its ACL whole, none where it had none (whatever the folder's
// default ACL), and no group bits for a group it could not keep. The copy
// kept of an output that could not be delivered follows the same rule, never
// executable. A folder another user made on the way during the run is never
// entered; one that was there at start, or the user's own made meanwhile, is.
TEST_F(OutputFolder, AnOutputTakesNoRightsFromAnotherUsersFileAndEntersNoFolderTheyMadeDuringTheRun) {
    const UmaskSet mask(022);
    const fs::path shared = root / "shared";
    static const auto other_file = [](const fs::path& path, mode_t mode) {
        return [=] { ASSERT_TRUE(as_other_user([&] { return make_file(path, mode); })); };
    };
    static const auto other_folder = [](const fs::path& path) {
        return [=] { ASSERT_TRUE(as_other_user([&] { return mkdir(path.c_str(), 0777) == 0 && chmod(path.c_str(), 0777) == 0; })); };
    };
    static const auto own_file = [](const fs::path& path, mode_t mode, gid_t group) {
        return [=] {
            ASSERT_TRUE(make_file(path, 0600));
            ASSERT_EQ(chown(path.c_str(), uid_t(-1), group), 0);
            ASSERT_EQ(chmod(path.c_str(), mode), 0);  // after the group, which clears set-id bits
        };
    };
    static const auto with_acl = [](const fs::path& path, const char* which, const std::string& acl) {
        ASSERT_EQ(setxattr(path.c_str(), which, acl.data(), acl.size(), 0), 0) << path << ": " << std::strerror(errno);
    };
    const gid_t own_group = getegid(), other_group = geteuid() == 0 ? 4242 : getegid();
    constexpr gid_t folder_group = 4343;
    // User 65534's file in group 4242, not one of theirs, in their folder
    // "g", whose set-group-id bit gives its new files group 4343.
    const auto in_group_not_theirs = [&](mode_t mode, std::string acl) {
        return [=] {
            const fs::path folder = shared / "g", file = folder / "r.json";
            fs::create_directory(folder);
            ASSERT_EQ(chown(folder.c_str(), other_user, folder_group), 0);
            ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
            ASSERT_TRUE(make_file(file, 0600));
            ASSERT_EQ(chown(file.c_str(), other_user, other_group), 0);
            ASSERT_EQ(chmod(file.c_str(), mode), 0);
            if (!acl.empty()) with_acl(file, "system.posix_acl_access", acl);
        };
    };
    constexpr unsigned new_file = 0644;  // 0666 less the umask
    // user 65534 may read and write; the mask makes the group bits rw-.
    const std::string granting = stored_acl({{1, 6}, {2, 6, other_user}, {4, 4}, {0x10, 6}, {0x20, 0}});
    const std::string granting_user_1234 = stored_acl({{1, 6}, {2, 6, 1234}, {4, 4}, {0x10, 6}, {0x20, 0}});
    const std::string granting_by_default = stored_acl({{1, 7}, {2, 7, other_user}, {4, 5}, {0x10, 7}, {0x20, 5}});
    // What a file made with 0666 gets from it.
    const std::string granted_by_default = stored_acl({{1, 6}, {2, 7, other_user}, {4, 5}, {0x10, 6}, {0x20, 4}});
    const struct {
        const char* what;
        bool needs_root;
        std::string output;                 // under the root
        std::function<void()> before, during;  // during: between the start check and the publishing
        bool fails_write;                   // the write fails, and a copy is kept
        std::string lands;                  // where the file or kept copy is; empty: not published
        unsigned mode;
        gid_t group;
        std::string acl = {};               // its access ACL as stored; empty: none
        bool by_other_user = false;         // user 65534 writes, the file theirs
    } cases[] = {
        {"another user's 06777 file", true, "shared/r.json", other_file(shared / "r.json", 06777), {}, false,
         "shared/r.json", new_file, own_group},
        {"another user's 0666 file", true, "shared/r.json", other_file(shared / "r.json", 0666), {}, false,
         "shared/r.json", new_file, own_group},
        {"another user's 06777 file planted during the run", true, "shared/r.json", {},
         other_file(shared / "r.json", 06777), false, "shared/r.json", new_file, own_group},
        {"another user's 0666 file planted during the run", true, "shared/r.json", {},
         other_file(shared / "r.json", 0666), false, "shared/r.json", new_file, own_group},
        {"another user's 06777 file through the user's own link", true, "mine.json",
         [&] {
             other_file(shared / "theirs.json", 06777)();
             fs::create_symlink(shared / "theirs.json", root / "mine.json");
         },
         {}, false, "shared/theirs.json", new_file, own_group},
        {"another user's 0600 file, the write failing: the copy as a new file", true, "shared/r.json",
         other_file(shared / "r.json", 0600), {}, true, "shared/r.undelivered-1.json", new_file, own_group},
        {"the user's own 0600 file keeps its mode and group", false, "shared/r.json",
         own_file(shared / "r.json", 0600, other_group), {}, false, "shared/r.json", 0600, other_group},
        {"the user's own 04755 file loses its set-user-id bit", false, "shared/r.json",
         own_file(shared / "r.json", 04755, own_group), {}, false, "shared/r.json", 0755, own_group},
        {"the user's own 0600 file, the write failing: the copy as private", false, "shared/r.json",
         own_file(shared / "r.json", 0600, own_group), {}, true, "shared/r.undelivered-1.json", 0600, own_group},
        {"a folder of another user's made during the run", true, "shared/new/r.json", {},
         other_folder(shared / "new"), false, "", 0, 0},
        {"a folder of the user's own made during the run", false, "shared/new/r.json", {},
         [&] { fs::create_directory(shared / "new"); }, false, "shared/new/r.json", new_file, own_group},
        {"a folder of another user's there at start", true, "shared/new/r.json", other_folder(shared / "new"), {},
         false, "shared/new/r.json", new_file, own_group},
        {"the user's own 0640 file with an entry for user 65534 keeps its ACL whole", false, "shared/r.json",
         [&] {
             own_file(shared / "r.json", 0640, other_group)();
             with_acl(shared / "r.json", "system.posix_acl_access", granting);
         },
         {}, false, "shared/r.json", 0660, other_group, granting},
        {"the user's own 0664 file without an ACL gets none from the folder's default ACL", false, "shared/r.json",
         [&] {
             own_file(shared / "r.json", 0664, own_group)();
             with_acl(shared, "system.posix_acl_default", granting_by_default);
         },
         {}, false, "shared/r.json", 0664, own_group},
        {"a new file gets the folder's default ACL, as any new file", false, "shared/r.json",
         [&] { with_acl(shared, "system.posix_acl_default", granting_by_default); }, {}, false, "shared/r.json", 0664,
         own_group, granted_by_default},
        {"another user's second name for the user's own 0666 file: as a new file", true, "shared/r.json",
         [&] {
             own_file(shared / "world", 0666, own_group)();
             ASSERT_TRUE(as_other_user([&] { return link((shared / "world").c_str(), (shared / "r.json").c_str()) == 0; }));
         },
         {}, false, "shared/r.json", new_file, own_group},
        {"the user's own 0660 file in a group not theirs, in a setgid folder of another: no group bits", true,
         "shared/g/r.json", in_group_not_theirs(0660, ""), {}, false, "shared/g/r.json", 0600, folder_group, {}, true},
        {"the same with an ACL: its owning-group entry gives nothing", true, "shared/g/r.json",
         in_group_not_theirs(0640, granting_user_1234), {}, false, "shared/g/r.json", 0660, folder_group,
         stored_acl({{1, 6}, {2, 6, 1234}, {4, 0}, {0x10, 6}, {0x20, 0}}), true},
        {"the user's own link to their own 0600 file put at the name: as a new file", false, "shared/r.json", {},
         [&] {
             own_file(shared / "own.json", 0600, own_group)();
             fs::create_symlink("own.json", shared / "r.json");
         },
         false, "shared/r.json", new_file, own_group},
        {"the user's own 0755 file, the write failing: the copy not executable", false, "shared/r.json",
         own_file(shared / "r.json", 0755, own_group), {}, true, "shared/r.undelivered-1.json", 0644, own_group},
        {"the user's own file with an ACL, the write failing: the copy keeps it", false, "shared/r.json",
         [&] {
             own_file(shared / "r.json", 0640, other_group)();
             with_acl(shared / "r.json", "system.posix_acl_access", granting);
         },
         {}, true, "shared/r.undelivered-1.json", 0660, other_group, granting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && geteuid() != 0) {
            std::cout << "skipped \"" << c.what << "\": needs root, to act as another user\n";
            continue;
        }
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        if (c.before) c.before();
        std::optional<ActingAsOtherUser> acting;
        if (c.by_other_user) acting.emplace();
        const OutputTarget target = output_target(at(c.output));
        std::string why;
        ASSERT_EQ(check_output(target, why), OutputCheck::ok) << why;
        if (c.during) c.during();
        if (c.fails_write) set_write_fault_after_bytes(0, 1);
        const bool published = publish_output(target, "new", &why);
        set_write_fault_after_bytes(-1);
        EXPECT_EQ(published, !c.lands.empty() && !c.fails_write) << why;
        std::string kept;
        if (!published) kept = keep_undelivered_output(target, "new", "r.json", &why);
        acting.reset();
        if (c.lands.empty()) {
            // Never written into, nor the copy kept there: it went to the
            // application-data folder, and the message names the folder and whose it is.
            EXPECT_TRUE(fs::is_empty(shared / "new"));
            EXPECT_NE(why.find((shared / "new").string() + ": a folder of user 65534"), std::string::npos) << why;
            EXPECT_FALSE(kept.empty());
            EXPECT_NE(kept.find(app_data_dir_path()), std::string::npos) << kept;
        } else {
            if (c.fails_write) {
                EXPECT_EQ(kept, at(c.lands));
            }
            struct stat st {};
            ASSERT_EQ(stat(at(c.lands).c_str(), &st), 0);
            EXPECT_EQ(read_text_of(at(c.lands)), "new");
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(st.st_uid, c.by_other_user ? other_user : geteuid());
            EXPECT_EQ(st.st_gid, c.group);
            EXPECT_EQ(access_acl_of(at(c.lands)), c.acl);
        }
        if (!kept.empty()) fs::remove(kept);
        fs::remove_all(shared);
        fs::remove(root / "mine.json");
    }
}

// A file whose rights cannot be given to its replacement (here the
// temporary is made immutable, so the system refuses) is not replaced: the
// old file stays as it was, and the message says the permissions could not
// be preserved and why.
TEST_F(OutputFolder, AFileWhoseRightsCannotBeKeptIsNotReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a file immutable";
    static const auto set_immutable = [](const fs::path& path, bool on) {
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        int flags = 0;
        bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) close(fd);
        return set;
    };
    static fs::path folder;
    folder = root;
    ASSERT_TRUE(make_file(root / "r.json", 0664));
    set_file_stage_hook([](FileStage stage) {
        if (stage != FileStage::made) return;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with(".r.json.quillmarsh-")) {
                EXPECT_TRUE(set_immutable(entry.path(), true));
            }
        }
    });
    std::string why;
    const bool published = publish_output(at("r.json"), "new", &why);
    set_file_stage_hook(nullptr);
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename() != "r.json" && set_immutable(entry.path(), false)) fs::remove(entry.path());
    EXPECT_FALSE(published);
    EXPECT_EQ(why, "Failed to write file: preserving permissions for \"" + at("r.json") + "\": " + std::strerror(EPERM));
    struct stat st {};
    ASSERT_EQ(stat(at("r.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(read_text_of(root / "r.json"), "old");
    EXPECT_EQ(tree(), std::vector<std::string>{"r.json"});
}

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
         OutputKind::own_descriptor},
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
// and the publishing or while the file is being written; nor is a FIFO
// swapped for a link to another FIFO. What cannot be reached so fails, and
// nothing is made in the link's target. A copy kept of what failed lands in
// the folder that was held, wherever it was moved, and its line says where
// that is now.
TEST_F(OutputFolder, AFolderSwappedForALinkAfterTheResolutionIsNeverWrittenThrough) {
    static fs::path shared, victim;
    shared = root / "shared";
    victim = root / "victim";
    // Puts a link to the victim at `name` in shared, moving what stands there aside.
    static std::string swapped;
    static fs::path link_to;
    static const auto swap = [] {
        if (fs::exists(fs::symlink_status(shared / swapped))) fs::rename(shared / swapped, shared / (swapped + ".moved"));
        fs::create_symlink(link_to, shared / swapped);
    };
    enum When { before_check, after_check, at_stage };
    const struct {
        const char* what;
        const char* output;    // in shared
        const char* swapped;   // its first part, swapped for a link
        bool there_before;     // else missing until the publishing makes it
        When when;
        FileStage stage;
        bool published;        // into the folder that was moved aside
        bool fails_write = false;  // the write fails, and a copy is kept beside it
        bool fifo = false;     // the output is a FIFO, the link leads to the victim's FIFO
    } cases[] = {
        {"a missing folder planted as a link after the check", "new/r.json", "new", false, after_check, FileStage::made,
         false},
        {"an existing folder replaced by a link after the check", "old/r.json", "old", true, after_check,
         FileStage::made, true},
        {"the folder made for it replaced by a link at once", "new/r.json", "new", false, at_stage,
         FileStage::folder_made, false},
        {"the folder replaced by a link while the temporary is written", "old/r.json", "old", true, at_stage,
         FileStage::made, true},
        {"the folder replaced by a link just before the rename", "old/r.json", "old", true, at_stage, FileStage::whole,
         true},
        {"an existing folder replaced by a link, then the write fails", "old/r.json", "old", true, after_check,
         FileStage::made, false, true},
        {"a FIFO replaced by a link to another FIFO with a reader", "out.fifo", "out.fifo", true, before_check,
         FileStage::made, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(victim);
        fs::create_directories(shared);
        if (c.fifo) {
            ASSERT_EQ(mkfifo((shared / c.swapped).c_str(), 0644), 0);
            ASSERT_EQ(mkfifo((root / "victim.fifo").c_str(), 0644), 0);
        } else if (c.there_before) {
            fs::create_directory(shared / c.swapped);
        }
        swapped = c.swapped;
        link_to = c.fifo ? root / "victim.fifo" : victim;
        // The victim FIFO's reader, which would take whatever reached it.
        const int reader = c.fifo ? open((root / "victim.fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const OutputTarget target = output_target((shared / c.output).string());
        if (c.when == before_check) swap();
        std::string why;
        ASSERT_EQ(check_output(target, why), OutputCheck::ok) << why;
        static FileStage swap_at;
        static bool armed;
        swap_at = c.stage;
        armed = c.when == at_stage;
        if (armed) {
            set_file_stage_hook([](FileStage stage) {
                if (!armed || stage != swap_at) return;
                armed = false;
                swap();
            });
        } else if (c.when == after_check) {
            swap();
        }
        if (c.fails_write) set_write_fault_after_bytes(0, 1);
        const bool published = publish_output(target, "new", &why);
        set_write_fault_after_bytes(-1);
        set_file_stage_hook(nullptr);
        EXPECT_EQ(published, c.published) << why;
        EXPECT_TRUE(fs::is_empty(victim));
        if (reader >= 0) {
            char byte;
            EXPECT_LE(read(reader, &byte, 1), 0) << "the victim's FIFO received the output";
            EXPECT_NE(why.find(std::strerror(ELOOP)), std::string::npos) << why;
            close(reader);
        }
        const fs::path moved = shared / (std::string(c.swapped) + ".moved");
        if (c.published) {
            EXPECT_EQ(read_text_of(moved / "r.json"), "new");
        } else {
            // Nor is the copy kept of what could not be delivered; one
            // kept beside the output is in the folder held, which moved.
            std::string line;
            const std::string kept = keep_undelivered_output(target, "new", "r.json", &why,
                                                             [&](const std::string& at) { line = at; return std::string(); });
            EXPECT_FALSE(kept.empty()) << why;
            EXPECT_TRUE(fs::is_empty(victim));
            if (c.fails_write) {
                EXPECT_EQ(kept, (moved / "r.undelivered-1.json").string());
                EXPECT_NE(line.find(kept + " (its folder was at \"" + (shared / c.swapped).string() + "\""),
                          std::string::npos)
                    << line;
            }
            fs::remove(kept);
        }
        fs::remove_all(victim);
        fs::remove_all(shared);
        fs::remove(root / "victim.fifo");
    }
}

// Another user moves their folder on the output's way aside during the run,
// puts a link to an empty folder of theirs in its place, and a folder at the
// output's name in the one moved: the copy kept in the moved folder is named
// by a path that leads to it, never through their link.
TEST_F(OutputFolder, AKeptCopyIsNamedWhereItIsAfterItsFolderWasMoved) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
    const fs::path shared = root / "shared", theirs = shared / "theirs";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(as_other_user([&] {
        return mkdir(theirs.c_str(), 0755) == 0 && mkdir((theirs / "sub").c_str(), 0777) == 0 &&
               chmod((theirs / "sub").c_str(), 0777) == 0;
    }));
    const OutputTarget target = output_target((theirs / "sub/r.json").string());
    std::string why;
    ASSERT_EQ(check_output(target, why), OutputCheck::ok) << why;
    ASSERT_TRUE(as_other_user([&] {
        const fs::path old = shared / "theirs.old", empty = shared / "empty";
        return rename(theirs.c_str(), old.c_str()) == 0 && mkdir(empty.c_str(), 0755) == 0 &&
               symlink(empty.c_str(), theirs.c_str()) == 0 && mkdir((old / "sub/r.json").c_str(), 0755) == 0;
    }));
    EXPECT_FALSE(publish_output(target, "new", &why));
    std::string line;
    const std::string kept =
        keep_undelivered_output(target, "new", "r.json", &why, [&](const std::string& at) { line = at; return std::string(); });
    const std::string where = (shared / "theirs.old/sub/r.undelivered-1.json").string();
    EXPECT_EQ(kept, where);
    EXPECT_EQ(read_text_of(where), "new");
    EXPECT_EQ(line, where + " (its folder was at \"" + (theirs / "sub").string() +
                        "\" when the run started, and was moved during the run)");
    EXPECT_TRUE(fs::is_empty(shared / "empty"));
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
        bool moved = false;
    } cases[] = {
        {"check: the temporary made", false, FileStage::made, 0, false, nullptr, {}},
        {"check: the first folder made", false, FileStage::folder_made, 0, false, nullptr, {}},
        {"check: the second folder made", false, FileStage::folder_made, 1, false, nullptr, {}},
        {"publish: the temporary made", true, FileStage::made, 0, false, nullptr, {}},
        {"publish: the second folder made", true, FileStage::folder_made, 1, false, nullptr, {}},
        {"publish: an outer folder there before", true, FileStage::made, 0, true, nullptr, {"o"}},
        {"publish: a file of another's in it", true, FileStage::folder_made, 1, false, "o/theirs", {"o", "o/theirs"}},
        // The output's folder moved aside and a link put in its place: what
        // is removed is the run's own, in the folder moved, never through the link.
        {"publish: the folder moved, the temporary whole", true, FileStage::whole, 0, true, nullptr,
         {"o", "o.moved", "victim", "victim/x"}, true},
        {"publish: the folder moved, a folder just made", true, FileStage::folder_made, 0, true, nullptr,
         {"o", "o.moved", "victim", "victim/x"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.there_before) fs::create_directory(root / "o");
        // Another process puts a file into the run's new folder just then,
        // or moves the output's folder aside for a link to a folder of its own.
        static std::string theirs, moved;
        theirs = c.theirs ? at(c.theirs) : "";
        moved = c.moved ? at("o") : "";
        if (c.moved) fs::create_directories(root / "victim" / "x");
        const SecondSignalAt signalled = {.stage = c.stage, .after = c.after, .just_before = [] {
            if (!theirs.empty()) close(open(theirs.c_str(), O_WRONLY | O_CREAT, 0644));
            if (!moved.empty() && (rename(moved.c_str(), (moved + ".moved").c_str()) != 0 ||
                                   symlink("victim", moved.c_str()) != 0))
                _exit(4);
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
        for (const char* made : {"o", "o.moved", "victim"}) fs::remove_all(root / made);
    }
}

// The marks a second signal acts on are freed once done with: after more
// publishes into new folders, start checks (each makes and removes its
// folders and temporary) and kept copies than there are marks, a second
// signal still removes the last temporary and empty folder the run made,
// leaves a folder the user made since under a name the run once made and
// removed, still names the last kept copy, and says no line twice. A copy's
// line too long for a notice's slot is said at once; the last one, which
// the signal cuts short, is not.
TEST_F(OutputFolder, ASecondSignalStillActsOnTheLastOfManyFoldersAndCopies) {
    constexpr int many = 24;
    const std::string err = at("child.err");
    static std::string padding;
    // A kept copy's line: relative to the working folder for the long ones,
    // whose folder is "." and was never moved.
    const auto line = [&](const std::string& kept) { return "kept in " + kept + padding + "\n"; };
    enum Acts { publishes, checks, copies };
    const struct {
        const char* what;
        Acts acts;  // publishes and checks each go into folders of their own
        FileStage stage;
        size_t padding = 0;
    } cases[] = {
        {"publishes into new folders", publishes, FileStage::folder_made},
        {"checks in new folders", checks, FileStage::made},
        {"kept copies", copies, FileStage::whole},
        {"kept copies whose lines pass a notice's slot", copies, FileStage::whole, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        padding = std::string(c.padding, '.');
        // A check's two folders are removed again, inner first; a publish's one stays.
        const auto output = [&](int i) { return at("o-" + std::to_string(i) + (c.acts == checks ? "/x/r.json" : "/r.json")); };
        const int status = status_of_child_signalled_at({.stage = c.stage, .after = many - 1}, [&] {
            if (c.padding > 0 && chdir(root.c_str()) != 0) return;
            for (int i = 0; i < many; ++i) {
                if (c.acts == copies) {
                    keep_undelivered_output(output_target(c.padding > 0 ? "r.json" : at("r.json")), "new", "r.json",
                                            nullptr, line);
                } else if (c.acts == publishes) {
                    publish_output(output(i), "new", nullptr);
                } else {
                    if (i == many - 1) fs::create_directory(root / "o-0");  // the user's own, made since
                    std::string why;
                    check_output(output_target(output(i)), why);
                }
            }
        }, err);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        std::string said;
        ASSERT_TRUE(read_whole_file(err, said));
        if (c.acts == copies) {
            std::string expected;
            const int named = c.padding > 0 ? many - 1 : many;
            for (int number = 1; number <= named; ++number) {
                const std::string name = "r.undelivered-" + std::to_string(number) + ".json";
                expected += line(c.padding > 0 ? path_join(".", name) : at(name));
            }
            EXPECT_EQ(said, expected);
        } else {
            EXPECT_EQ(said, "");
            for (int i = 0; i < many - 1; ++i)
                EXPECT_EQ(fs::exists(output(i)), c.acts == publishes) << i;
            EXPECT_FALSE(fs::exists(root / ("o-" + std::to_string(many - 1))));
            if (c.acts == checks) {
                EXPECT_EQ(tree(), (std::vector<std::string>{"child.err", "o-0"}));
            }
        }
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    }
}

// What stood at the output's end at start and is put aside during the run is
// not written, nor what took its place, and the message says what happened:
// a file another process's descriptor held, named by the kernel's link
// ("/proc/<id>/fd/3"), moved or deleted, a link put at its name or not; a
// FIFO replaced by a regular file. Left where it was, the file is replaced,
// and the FIFO written and closed after each whole output: its reader is
// left at its end.
TEST_F(OutputFolder, WhatStoodAtTheOutputIsWrittenOnlyWhileItIsStillThere) {
    const fs::path output = root / "r.json", victim = root / "victim.json";
    const auto moved = [](const fs::path& file) { fs::rename(file, file.string() + ".moved"); };
    const auto linked = [](const fs::path& file) { fs::create_symlink("victim.json", file); };
    const std::string gone = "(deleted or moved during the run)";
    const struct {
        const char* what;
        bool fifo;
        std::function<void(const fs::path&)> during;
        std::string says;  // empty: published
    } cases[] = {
        {"the held file left where it was", false, [](const fs::path&) {}, ""},
        {"the held file moved", false, moved, gone},
        {"the held file moved, a link put at its name", false, [&](const fs::path& f) { moved(f), linked(f); }, gone},
        {"the held file deleted, a link put at its name", false,
         [&](const fs::path& f) { fs::remove(f), linked(f); }, gone},
        {"a FIFO left where it was", true, [](const fs::path&) {}, ""},
        {"a FIFO replaced by a regular file", true,
         [](const fs::path& f) { fs::remove(f), make_file(f, 0644); },
         output.string() + ": a regular file now stands where the resolution found a FIFO or device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_whole_file(victim.string(), "mine"));
        if (c.fifo)
            ASSERT_EQ(mkfifo(output.c_str(), 0644), 0);
        else
            ASSERT_TRUE(make_file(output, 0644));
        const int reader = c.fifo ? open(output.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        std::optional<DescriptorHolder> holder;
        if (!c.fifo) holder.emplace(output);
        const OutputTarget target = output_target(c.fifo ? output.string() : holder->link());
        std::string why;
        ASSERT_EQ(check_output(target, why), OutputCheck::ok) << why;
        // A run's report at a checkpoint takes the FIFO's end the check held:
        // the next is opened afresh.
        if (c.fifo) {
            ASSERT_TRUE(publish_output(target, "checkpoint", &why)) << why;
        }
        c.during(output);
        EXPECT_EQ(publish_output(target, "new", &why), c.says.empty()) << why;
        if (c.says.empty() && c.fifo) {
            char buffer[64];
            const ssize_t got = read(reader, buffer, sizeof buffer);
            EXPECT_EQ(std::string(buffer, size_t(std::max<ssize_t>(got, 0))), "checkpointnew");
            EXPECT_EQ(read(reader, buffer, sizeof buffer), 0) << "a writer's end is still open";
        } else if (c.says.empty()) {
            EXPECT_EQ(read_text_of(output), "new");
        } else {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            EXPECT_NE(read_text_of(output), "new");
            if (fs::exists(output.string() + ".moved")) {
                EXPECT_EQ(read_text_of(output.string() + ".moved"), "old");
            }
        }
        EXPECT_EQ(read_text_of(victim), "mine");
        if (reader >= 0) close(reader);
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    }
}

// A temporary that cannot be locked (ENOLCK, where a network file system's
// lock service is down) could not be told from a leftover: it is removed at
// once, with the folders made for it, and the check and the write fail with
// the lock's reason.
TEST_F(OutputFolder, ATemporaryThatCannotBeLockedIsRemovedAndTheWriteSaysWhy) {
    set_lock_fault_for_tests(ENOLCK);
    std::string checked_why, why;
    const OutputCheck checked = check_output(output_target(at("new/r.json")), checked_why);
    const bool published = publish_output(at("r.json"), "new", &why);
    set_lock_fault_for_tests(0);
    EXPECT_EQ(checked, OutputCheck::unwritable);
    EXPECT_EQ(checked_why, at("new/r.json") + ": " + std::strerror(ENOLCK));
    EXPECT_FALSE(published);
    EXPECT_NE(why.find(at("r.json") + ": " + std::strerror(ENOLCK)), std::string::npos) << why;
    EXPECT_EQ(tree(), std::vector<std::string>{});
}

// The end a start check opened belongs to the output it resolved: it closes
// with it, and a later resolution of the same path (a FIFO put there since)
// writes what stands there now, never the end held for another.
TEST_F(OutputFolder, AHeldStreamBelongsToItsResolution) {
    const fs::path fifo = root / "r.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int first_reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    std::string why;
    {
        const OutputTarget checked = output_target(fifo.string());
        ASSERT_EQ(check_output(checked, why), OutputCheck::ok) << why;
    }
    char buffer[64];
    EXPECT_EQ(read(first_reader, buffer, sizeof buffer), 0) << "the end the check held is still open";
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int second_reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_TRUE(publish_output(fifo.string(), "new", &why)) << why;
    const ssize_t got = read(second_reader, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, size_t(std::max<ssize_t>(got, 0))), "new");
    close(first_reader);
    close(second_reader);
}
