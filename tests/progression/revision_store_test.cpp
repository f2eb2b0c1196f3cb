#include "progression/revision_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <atomic>
#include <sys/resource.h>

#include "platform/clock.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/log.h"
#include "unreadable_path.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t T = 1700000000000;  // a fixed wall clock, in milliseconds

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Revision numbers of save0.gamesave in a folder, ascending.
std::vector<uint64_t> revisions_in(const fs::path& dir) {
    std::vector<uint64_t> out;
    for (const std::string& name : names_in(dir)) {
        uint64_t n = 0;
        if (parse_revision_number(n, name, "save0.gamesave")) out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool has_temporary(const fs::path& dir) {
    for (const std::string& name : names_in(dir)) {
        if (name.find(".revtmp-") != std::string::npos) return true;
    }
    return false;
}

std::string rev(uint64_t n) { return "save0-T" + std::to_string(n) + ".gamesave"; }

// A private folder pair (and application-data folder for the log) per test.
// Folders on /dev/shm when it exists keep the many fsyncs of the process tests cheap.
class RevisionStore : public testing::Test {
protected:
    void SetUp() override {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / ("qm-revisions-" + std::to_string(getpid()) + "-" +
                       testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        setenv("APPDATA", root.c_str(), 1);
        reset_log_for_tests();
        a = root / "CloudSave";
        b = root / "LocalSaveCopies";
        folders = {a.string(), b.string()};
        set_wall_clock_ms_for_tests(int64_t(T));
    }
    void TearDown() override {
        set_wall_clock_ms_for_tests(-1);
        set_write_fault_after_bytes(-1);
        reset_log_for_tests();
        fs::remove_all(root);
    }
    std::string log_text() const { return slurp(root / "Quillmarsh" / "log.txt"); }
    std::string read() const {
        std::string out;
        EXPECT_TRUE(read_newest_revision(out, "save0.gamesave", folders));
        return out;
    }
    bool write(std::string_view payload, RevisionWriteReport* report = nullptr) {
        return write_revision(payload, "save0.gamesave", folders, report);
    }
    fs::path root, a, b;
    std::vector<std::string> folders;
};

// The CRC rule computed bit by bit.
uint32_t reference_crc(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Payload k: its number, then bytes that follow from it, so a torn or mixed
// file is told apart from a whole one.
std::string numbered_payload(uint64_t k, size_t size) {
    std::string out(size, '\0');
    std::memcpy(out.data(), &k, sizeof k);
    uint32_t x = uint32_t(k * 2654435761u + 1);
    for (size_t i = sizeof k; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = char(x >> 24);
    }
    return out;
}

uint64_t payload_number(const std::string& payload) {
    uint64_t k = UINT64_MAX;
    if (payload.size() >= sizeof k) std::memcpy(&k, payload.data(), sizeof k);
    return k;
}

}  // namespace

TEST(RevisionNames, ParseAndMake) {
    struct Parse {
        const char* candidate;
        const char* base;
        bool ok;
        uint64_t number;
    };
    const Parse parses[] = {
        {"save0.gamesave", "save0.gamesave", true, 0},
        {"save0-T12.gamesave", "save0.gamesave", true, 12},
        {"save0-T007.gamesave", "save0.gamesave", true, 7},
        {"save0-T18446744073709551615.gamesave", "save0.gamesave", true, UINT64_MAX},
        {"save0-T.gamesave", "save0.gamesave", false, 0},
        {"save0-Tx1.gamesave", "save0.gamesave", false, 0},
        {"save0-T1x.gamesave", "save0.gamesave", false, 0},
        {"Save0-T5.gamesave", "save0.gamesave", false, 0},
        {"save0-t5.gamesave", "save0.gamesave", false, 0},
        {"save0-T5.gamesav", "save0.gamesave", false, 0},
        {"save0-T18446744073709551616.gamesave", "save0.gamesave", false, 0},
        {"save0-T5.gamesave.revtmp-a1B2c3", "save0.gamesave", false, 0},
        {"save00-T5.gamesave", "save0.gamesave", false, 0},
        {"notes-T5", "notes", true, 5},
        {"notes-T5.txt", "notes", false, 0},
        {".hidden-T3", ".hidden", true, 3},
        {".hidden", ".hidden", true, 0},
    };
    for (const Parse& p : parses) {
        SCOPED_TRACE(std::string(p.candidate) + " of " + p.base);
        uint64_t n = 99;
        EXPECT_EQ(parse_revision_number(n, p.candidate, p.base), p.ok);
        EXPECT_EQ(n, p.number);
    }

    struct Make {
        const char* path;
        uint64_t number;
        const char* expected;
    };
    const Make makes[] = {
        {"save0.gamesave", 12, "save0-T12.gamesave"},
        {"dir/sub/save0.gamesave", 1700000000000, "dir/sub/save0-T1700000000000.gamesave"},
        {"notes", 5, "notes-T5"},
        {".hidden", 3, ".hidden-T3"},
        {"a.b/c", 1, "a.b/c-T1"},
        {"dir\\x.y", 2, "dir\\x-T2.y"},  // '\' is part of the name here
        {"/save.g", 0, "/save-T0.g"},
    };
    for (const Make& m : makes) EXPECT_EQ(make_revision_path(m.path, m.number), m.expected);
}

TEST(RevisionNames, Crc32) {
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32("", 0), 0u);
    std::mt19937 rng(7);
    for (size_t size : {1u, 3u, 64u, 1000u, 65537u}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = char(rng());
        EXPECT_EQ(crc32(bytes.data(), bytes.size()), reference_crc(bytes)) << size;
    }
}

TEST_F(RevisionStore, FoldersAndPlainFiles) {
    EXPECT_TRUE(ensure_parent_directory("no-folder-part"));
    EXPECT_TRUE(ensure_parent_directory((root / "x" / "y" / "file").string()));
    EXPECT_TRUE(fs::is_directory(root / "x" / "y"));

    std::string plain = (root / "reports" / "run.json").string();
    EXPECT_TRUE(write_file_creating_dirs("{}", plain));
    EXPECT_EQ(slurp(plain), "{}");

    put(root / "blocker", "a file");
    std::string under_file = (root / "blocker" / "sub" / "f.txt").string();
    EXPECT_FALSE(write_file_creating_dirs("x", under_file));
    EXPECT_FALSE(write_checksummed_file("x", under_file));
    EXPECT_NE(log_text().find("Failed to create directories for: " + under_file), std::string::npos);

    std::string checked = (root / "c" / "one.bin").string();
    ASSERT_TRUE(write_checksummed_file("abc", checked));
    std::string payload;
    EXPECT_TRUE(checksummed_payload(slurp(checked), payload));
    EXPECT_EQ(payload, "abc");
}

TEST_F(RevisionStore, WriteReadAndPrune) {
    EXPECT_FALSE(write_revision("x", "save0.gamesave", {}));
    std::string none = "stale";
    EXPECT_FALSE(read_newest_revision(none, "save0.gamesave", folders));
    EXPECT_EQ(none, "");

    // Two writes in one millisecond: n, then n + 1, in both folders.
    RevisionWriteReport report;
    ASSERT_TRUE(write("first", &report));
    EXPECT_EQ(report.folders_written, 2u);
    EXPECT_EQ(report.numbers, (std::vector<uint64_t>{T, T}));
    ASSERT_TRUE(write("second", &report));
    EXPECT_EQ(report.numbers, (std::vector<uint64_t>{T + 1, T + 1}));
    EXPECT_EQ(revisions_in(a), (std::vector<uint64_t>{T, T + 1}));
    EXPECT_EQ(revisions_in(b), revisions_in(a));
    EXPECT_EQ(slurp(a / rev(T)).substr(4), "first");
    EXPECT_EQ(read(), "second");

    // A folder in the way of a number is passed over, never written into.
    fs::create_directory(a / rev(T + 2));
    ASSERT_TRUE(write("third", &report));
    EXPECT_EQ(report.numbers, (std::vector<uint64_t>{T + 3, T + 3}));
    EXPECT_EQ(read(), "third");
    fs::remove(a / rev(T + 2));

    // The same number in both folders: the first folder's copy wins.
    ASSERT_TRUE(write_checksummed_file("from a", (a / rev(T + 10)).string()));
    ASSERT_TRUE(write_checksummed_file("from b", (b / rev(T + 10)).string()));
    EXPECT_EQ(read(), "from a");

    // Exactly 4 zero bytes are an empty payload.
    put(b / rev(2 * T), std::string(4, '\0'));
    EXPECT_EQ(read(), "");

    // Numeric order, not text order.
    fs::path order = root / "order";
    ASSERT_TRUE(write_checksummed_file("nine", (order / rev(9)).string()));
    ASSERT_TRUE(write_checksummed_file("twelve", (order / rev(12)).string()));
    std::string newest;
    EXPECT_TRUE(read_newest_revision(newest, "save0.gamesave", {order.string()}));
    EXPECT_EQ(newest, "twelve");

    // With 11 revisions, the bare name (revision 0) first: a write leaves the 10 newest.
    fs::remove_all(a);
    fs::create_directories(a);
    put(a / "save0.gamesave", make_checksummed_bytes("bare"));
    for (uint64_t n = 1; n <= 10; ++n) put(a / rev(n), make_checksummed_bytes("old"));
    ASSERT_TRUE(write_revision("newest", "save0.gamesave", {a.string()}, &report));
    EXPECT_EQ(revisions_in(a), (std::vector<uint64_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, T}));
    EXPECT_FALSE(fs::exists(a / "save0.gamesave"));
    // Pruning on its own does the same and leaves other names alone.
    for (uint64_t n = 11; n <= 13; ++n) put(a / rev(n), make_checksummed_bytes("old"));
    put(a / "save1-T1.gamesave", "other name");
    prune_revisions((a / "save0.gamesave").string());
    EXPECT_EQ(revisions_in(a), (std::vector<uint64_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, T}));
    EXPECT_TRUE(fs::exists(a / "save1-T1.gamesave"));

    // A name with folder parts keeps its revisions in that sub-folder.
    ASSERT_TRUE(write_revision("custom", "custom_save/my save.gamesave", folders));
    EXPECT_TRUE(fs::exists(b / "custom_save" / ("my save-T" + std::to_string(T) + ".gamesave")));
    std::string custom;
    EXPECT_TRUE(read_newest_revision(custom, "custom_save/my save.gamesave", folders));
    EXPECT_EQ(custom, "custom");
}

TEST_F(RevisionStore, RemoveAllRevisions) {
    ASSERT_TRUE(write("one"));
    ASSERT_TRUE(write("two"));
    put(a / "other.gamesave", "keep");

    // A missing folder is no error: the other folders are cleared.
    // A killed writer's temporary goes too; another name's stays.
    put(a / "save0.gamesave.revtmp-Ab12Cd", "torn");
    put(a / "other.gamesave.revtmp-Ab12Cd", "torn");
    std::vector<std::string> with_missing = {(root / "missing").string(), a.string()};
    EXPECT_TRUE(remove_all_revisions("save0.gamesave", with_missing));
    EXPECT_TRUE(fs::exists(a / "other.gamesave.revtmp-Ab12Cd"));
    fs::remove(a / "other.gamesave.revtmp-Ab12Cd");
    EXPECT_EQ(names_in(a), (std::vector<std::string>{".revisions.lock", "other.gamesave"}));
    EXPECT_EQ(revisions_in(b).size(), 2u);

    // A folder that exists but cannot be listed: nothing is erased. Root lists
    // any folder, so the check runs as an unprivileged user in a child.
    fs::path closed = root / "closed";
    fs::create_directories(closed);
    put(closed / rev(5), make_checksummed_bytes("x"));
    fs::permissions(closed, fs::perms::none);
    fs::permissions(b, fs::perms::all);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        bool removed = remove_all_revisions("save0.gamesave", {b.string(), closed.string()});
        _exit(removed ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(closed, fs::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(revisions_in(b).size(), 2u);
    EXPECT_TRUE(fs::exists(closed / rev(5)));
}

TEST_F(RevisionStore, DamagedNewestFallsBack) {
    const std::string previous = numbered_payload(1, 300), newest = numbered_payload(2, 300);
    const uint64_t length = 4 + newest.size();
    for (uint64_t cut : {uint64_t(0), uint64_t(3), uint64_t(4), uint64_t(5), uint64_t(12), length / 2, length - 1}) {
        SCOPED_TRACE(cut);
        fs::remove_all(a);
        fs::remove_all(b);
        ASSERT_TRUE(write(previous));
        ASSERT_TRUE(write(newest));
        for (const fs::path& dir : {a, b}) fs::resize_file(dir / rev(T + 1), cut);
        EXPECT_EQ(read(), previous);
    }

    // Only the first folder's copy of the newest number is damaged: the second's is read.
    fs::remove_all(a);
    fs::remove_all(b);
    ASSERT_TRUE(write(previous));
    ASSERT_TRUE(write(newest));
    fs::resize_file(a / rev(T + 1), length - 1);
    EXPECT_EQ(read(), newest);

    // A flipped bit anywhere in the newest file on disk.
    for (uint64_t bit : {uint64_t(0), uint64_t(31), uint64_t(32), 8 * length - 1}) {
        for (const fs::path& dir : {a, b}) {
            std::string bytes = make_checksummed_bytes(newest);
            bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
            put(dir / rev(T + 1), bytes);
        }
        EXPECT_EQ(read(), previous) << bit;
    }
}

TEST(RevisionChecksum, EverySingleBitFlipIsRefused) {
    const std::string file = make_checksummed_bytes(numbered_payload(3, 4092));
    ASSERT_EQ(file.size(), 4096u);
    std::string payload;
    ASSERT_TRUE(checksummed_payload(file, payload));
    std::string flipped = file;
    int accepted = 0;
    for (size_t bit = 0; bit < 8 * file.size(); ++bit) {
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        accepted += checksummed_payload(flipped, payload);
        flipped[bit / 8] = file[bit / 8];
    }
    EXPECT_EQ(accepted, 0);
}

TEST_F(RevisionStore, FullDiskLeavesEverythingAsItWas) {
    const std::string payload = numbered_payload(7, 1000);
    const int64_t length = 4 + int64_t(payload.size());
    for (int64_t fault : {int64_t(0), int64_t(1), int64_t(4), length - 1}) {
        SCOPED_TRACE(fault);
        fs::remove_all(a);
        fs::remove_all(b);
        // One older revision only: with two, the full disk would make room (below).
        ASSERT_TRUE(write("older one"));
        std::map<std::string, std::string> before;
        for (const std::string& name : names_in(a)) before[name] = slurp(a / name);
        reset_log_for_tests();

        // The first folder's write fails; the second folder's goes through.
        set_write_fault_after_bytes(fault, 1);
        RevisionWriteReport report;
        EXPECT_FALSE(write(payload, &report));
        set_write_fault_after_bytes(-1);
        EXPECT_EQ(report.folders_written, 1u);
        EXPECT_EQ(report.numbers, (std::vector<uint64_t>{0, T + 1}));
        EXPECT_NE(log_text().find("Failed to write file: " + (a / rev(T + 1)).string() + ": No space left on device"),
                  std::string::npos);
        std::map<std::string, std::string> after;
        for (const std::string& name : names_in(a)) after[name] = slurp(a / name);
        EXPECT_EQ(after, before);
        EXPECT_FALSE(has_temporary(a));
        EXPECT_EQ(revisions_in(b).back(), T + 1);
        EXPECT_EQ(read(), payload);  // the newest number now lives in the second folder only
    }

    // Faulted everywhere: saved nowhere, and the report says so.
    set_write_fault_after_bytes(0);
    RevisionWriteReport report;
    EXPECT_FALSE(write("lost", &report));
    set_write_fault_after_bytes(-1);
    EXPECT_EQ(report.folders_written, 0u);
    EXPECT_EQ(read(), payload);
    EXPECT_FALSE(has_temporary(a) || has_temporary(b));
}

TEST_F(RevisionStore, ClockSetBackStillWritesTheNewest) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(write("at T " + std::to_string(i)));
    set_wall_clock_ms_for_tests(int64_t(T - 3600 * 1000));
    RevisionWriteReport report;
    ASSERT_TRUE(write("an hour earlier", &report));
    EXPECT_EQ(report.numbers, (std::vector<uint64_t>{T + 10, T + 10}));
    EXPECT_EQ(read(), "an hour earlier");
    for (const fs::path& dir : {a, b}) {
        EXPECT_EQ(revisions_in(dir).size(), 10u);
        EXPECT_EQ(revisions_in(dir).back(), T + 10);
    }
    // A number taken in only one folder still raises both.
    put(b / rev(T + 20), make_checksummed_bytes("elsewhere"));
    ASSERT_TRUE(write("later", &report));
    EXPECT_EQ(report.numbers, (std::vector<uint64_t>{T + 21, T + 21}));

    // A file at the last number of the range, whatever it holds, is no
    // newer than anything: the next write is numbered by the clock as before,
    // reads take it, the log names the file, and it is pruned as the oldest.
    for (const fs::path& dir : {a, b}) put(dir / rev(UINT64_MAX), make_checksummed_bytes("junk at the end"));
    reset_log_for_tests();
    ASSERT_TRUE(write("after the junk", &report));
    EXPECT_EQ(report.numbers, (std::vector<uint64_t>{T + 22, T + 22}));
    EXPECT_EQ(read(), "after the junk");
    EXPECT_NE(log_text().find("Passed over a revision at the highest number: " + (a / rev(UINT64_MAX)).string()),
              std::string::npos);
    for (const fs::path& dir : {a, b}) {
        EXPECT_FALSE(fs::exists(dir / rev(UINT64_MAX)));
        EXPECT_EQ(revisions_in(dir).size(), 10u);
    }
}

// A child writes payloads 1, 2, 3 ... and reports each finished write; it is
// killed at random moments. Each time the newest readable payload must be the
// last reported or the one after, whole.
TEST_F(RevisionStore, KilledWriterLosesNothingReported) {
    set_wall_clock_ms_for_tests(-1);
    const size_t size = 64 * 1024;
    uint64_t next = 1;
    ASSERT_TRUE(write(numbered_payload(next++, size)));
    std::mt19937 rng(12345);
    int temporaries_seen = 0;
    // At least 100 kills; on a busy machine more, until one has landed inside
    // a write, so the test always covers a torn temporary.
    for (int round = 0; round < 100 || (temporaries_seen == 0 && round < 400); ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const uint64_t first = next;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            for (uint64_t k = first; k < first + 100000; ++k) {
                if (!write(numbered_payload(k, size))) _exit(3);
                if (::write(fds[1], &k, sizeof k) != sizeof k) _exit(4);
            }
            _exit(0);
        }
        close(fds[1]);
        // Kill after 0 to 3 reported writes and a random delay of up to 2 ms.
        uint64_t last = first - 1, k = 0;
        int wait_for = int(rng() % 4);
        for (int got = 0; got < wait_for;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0 || ::read(fds[0], &k, sizeof k) != sizeof k) break;
            last = k;
            ++got;
        }
        usleep(rng() % 2000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        while (::read(fds[0], &k, sizeof k) == sizeof k) last = k;
        close(fds[0]);

        std::string got = read();
        uint64_t n = payload_number(got);
        ASSERT_TRUE(n == last || n == last + 1) << "round " << round << ": read " << n << ", last reported " << last;
        ASSERT_EQ(got, numbered_payload(n, size)) << "torn payload";

        temporaries_seen += has_temporary(a) || has_temporary(b);
        next = n + 1;
        ASSERT_TRUE(write(numbered_payload(next++, size)));
        for (const fs::path& dir : {a, b}) {
            EXPECT_FALSE(has_temporary(dir));
            EXPECT_LE(revisions_in(dir).size(), 10u);
        }
    }
    // The kills did land inside writes.
    EXPECT_GT(temporaries_seen, 0);
}

// Two processes write 200 revisions each into the same two folders at once.
TEST_F(RevisionStore, TwoWritersShareTheFolders) {
    set_wall_clock_ms_for_tests(-1);
    constexpr int writes = 200;
    struct Written {
        uint64_t payload, number_a, number_b;
    };
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    int results[2];
    for (int c = 0; c < 2; ++c) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            close(fds[0]);
            close(go[1]);
            char start;
            if (::read(go[0], &start, 1) != 0) _exit(5);  // both start when the pipe closes
            for (uint64_t i = 0; i < writes; ++i) {
                uint64_t id = uint64_t(c + 1) * 1000 + i;
                RevisionWriteReport report;
                if (!write(numbered_payload(id, 2000), &report) || report.folders_written != 2) _exit(3);
                Written w{id, report.numbers[0], report.numbers[1]};
                if (::write(fds[1], &w, sizeof w) != sizeof w) _exit(4);
            }
            _exit(0);
        }
        close(fds[1]);
        results[c] = fds[0];
    }
    close(go[0]);
    close(go[1]);

    std::map<uint64_t, uint64_t> payload_of[2];  // per folder: number -> payload id
    size_t reported[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        Written w;
        while (::read(results[c], &w, sizeof w) == sizeof w) {
            payload_of[0][w.number_a] = w.payload;
            payload_of[1][w.number_b] = w.payload;
            ++reported[c];
        }
        close(results[c]);
        int status = 0;
        waitpid(children[c], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << c << ": " << status;
    }
    ASSERT_EQ(reported[0] + reported[1], size_t(2 * writes));

    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const fs::path& dir = f == 0 ? a : b;
        EXPECT_EQ(payload_of[f].size(), size_t(2 * writes)) << "two writes got one number";
        EXPECT_FALSE(has_temporary(dir));
        // The 10 highest numbers written remain, each with the payload written under it.
        std::vector<uint64_t> highest;
        for (auto it = payload_of[f].rbegin(); it != payload_of[f].rend() && highest.size() < 10; ++it) {
            highest.insert(highest.begin(), it->first);
        }
        EXPECT_EQ(revisions_in(dir), highest);
        for (uint64_t n : highest) {
            std::string payload;
            EXPECT_TRUE(checksummed_payload(slurp(dir / rev(n)), payload));
            EXPECT_EQ(payload_number(payload), payload_of[f][n]);
        }
    }
    uint64_t top_a = payload_of[0].rbegin()->first, top_b = payload_of[1].rbegin()->first;
    uint64_t expected = top_b > top_a ? payload_of[1][top_b] : payload_of[0][top_a];
    EXPECT_EQ(payload_number(read()), expected);
}

// Entries that vanish or cannot be stat'ed (a dangling link, a file renamed
// away during the listing) are not files of the folder, and nothing more: the
// folder still lists, reads find its revisions, writes number above them.
TEST_F(RevisionStore, DanglingLinkInTheFolder) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(write("revision " + std::to_string(i)));
    for (const fs::path& dir : {a, b}) {
        fs::create_symlink(dir / "nowhere", dir / "dangling");
        put(dir / "save0.gamesave.revtmp-Zz99Yy", "left by a killed writer");
    }
    std::vector<DirEntry> listed;
    ASSERT_TRUE(list_directory(a.string(), listed));
    EXPECT_EQ(listed.size(), 12u);  // the lock, 10 revisions, the temporary

    EXPECT_EQ(read(), "revision 9");
    set_wall_clock_ms_for_tests(int64_t(T - 3600 * 1000));
    RevisionWriteReport report;
    ASSERT_TRUE(write("with the link there", &report));
    EXPECT_EQ(report.numbers, (std::vector<uint64_t>{T + 10, T + 10}));
    EXPECT_EQ(read(), "with the link there");
    for (const fs::path& dir : {a, b}) {
        EXPECT_EQ(revisions_in(dir).size(), 10u);
        EXPECT_FALSE(has_temporary(dir));
        EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    }
}

// A folder that cannot be listed gives no safe number: it is not written.
TEST_F(RevisionStore, UnlistableFolderIsNotWritten) {
    ASSERT_TRUE(write("before"));
    // Writable and searchable, not readable; root lists any folder, so the
    // write runs as an unprivileged user in a child.
    fs::permissions(a, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::others_write |
                           fs::perms::others_exec);
    fs::permissions(a / ".revisions.lock", fs::perms::all);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        RevisionWriteReport report;
        bool ok = write_revision("while unlistable", "save0.gamesave", {a.string()}, &report);
        _exit(!ok && report.numbers[0] == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(a, fs::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(revisions_in(a), std::vector<uint64_t>{T});
}

// A writer replaces other files of the folder (as the settings file is) and
// makes and removes short-lived ones, while reads run: none may find "no save".
TEST_F(RevisionStore, ListingRacingARenamingWriter) {
    const std::vector<std::string> only_a = {a.string()};
    ASSERT_TRUE(write_revision("the save", "save0.gamesave", only_a));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::string settings = (a / "Settings.txt").string();
        for (int i = 0; !stop; ++i) {
            write_whole_file(settings, "volume " + std::to_string(i));
            const std::string brief = (a / ("brief-" + std::to_string(i % 8))).string();
            put(brief, "x");
            fs::remove(brief);
        }
    });
    int no_save = 0;
    std::string out;
    for (int i = 0; i < 4000; ++i) no_save += !read_newest_revision(out, "save0.gamesave", only_a);
    stop = true;
    writer.join();
    EXPECT_EQ(no_save, 0);
}

// A 100 MB sparse file named as the newest revision is refused before it is
// read; the older revision is the save. A payload that would make such a file
// is never written.
TEST_F(RevisionStore, OversizedRevisionIsRefusedUnread) {
    ASSERT_TRUE(write("the real save"));
    for (const fs::path& dir : {a, b}) {
        put(dir / rev(T + 5), "");
        fs::resize_file(dir / rev(T + 5), 100ull * 1024 * 1024);
    }
    // The peak is counted from this process's present size: one an earlier
    // test in the same process reached would hide what the read takes.
    std::ofstream("/proc/self/clear_refs") << "5";
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(read(), "the real save");
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "kilobytes";
    EXPECT_NE(log_text().find("Revision file too large, passed over: " + (a / rev(T + 5)).string()), std::string::npos);

    const std::string too_big(max_revision_file_bytes - 3, 'x');
    RevisionWriteReport report;
    EXPECT_FALSE(write(too_big, &report));
    EXPECT_EQ(report.folders_written, 0u);
    EXPECT_EQ(revisions_in(a).size(), 2u);
    EXPECT_NE(log_text().find("above the limit of a revision file"), std::string::npos);
    EXPECT_TRUE(write(std::string(max_revision_file_bytes - 4, 'y')));
}

// Something at the lock's path: the write fails and says it could not lock.
TEST_F(RevisionStore, LockThatCannotBeTaken) {
    fs::create_directories(a / ".revisions.lock");
    RevisionWriteReport report;
    EXPECT_FALSE(write("no lock", &report));
    EXPECT_EQ(report.numbers, (std::vector<uint64_t>{0, T}));
    EXPECT_NE(log_text().find("Failed to take the revision lock: " + (a / ".revisions.lock").string() +
                              ": Is a directory"),
              std::string::npos);
    EXPECT_EQ(log_text().find("Failed to write file"), std::string::npos);
}

// A write that runs out of space takes the room of the oldest revision when
// at least two are kept, never that of the newest intact one, and tries once.
TEST_F(RevisionStore, FullDiskMakesRoomFromTheOldest) {
    const std::string damaged = "damaged";
    struct Case {
        const char* name;
        std::vector<std::string> kept;  // revisions T, T + 1, ... ("damaged": a bad CRC)
        bool saved;
        std::vector<uint64_t> left;     // in the first folder afterwards (the new one is T + kept)
    };
    const Case cases[] = {
        {"ten kept", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, true,
         {T + 1, T + 2, T + 3, T + 4, T + 5, T + 6, T + 7, T + 8, T + 9, T + 10}},
        {"one kept", {"0"}, false, {T}},
        {"the newest damaged", {"0", damaged}, true, {T, T + 2}},
        {"the oldest unreadable", {"unreadable", "1", "2"}, true, {T, T + 2, T + 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(a);
        fs::remove_all(b);
        fs::create_directories(a);
        for (size_t i = 0; i < c.kept.size(); ++i) {
            std::string bytes = make_checksummed_bytes("kept " + c.kept[i]);
            if (c.kept[i] == damaged) bytes[0] = char(bytes[0] ^ 1);
            put(a / rev(T + i), bytes);
            if (c.kept[i] == "unreadable") make_unreadable(a / rev(T + i), EIO);
        }
        set_write_fault_after_bytes(10, 1);  // the first folder's first try only
        RevisionWriteReport report;
        EXPECT_EQ(write("new", &report), c.saved);
        set_write_fault_after_bytes(-1);
        EXPECT_EQ(report.folders_written, c.saved ? 2u : 1u);
        EXPECT_EQ(revisions_in(a), c.left);
        EXPECT_FALSE(has_temporary(a));
        make_readable(a / rev(T));
        for (uint64_t n : c.left) {
            std::string payload;
            const bool intact = checksummed_payload(slurp(a / rev(n)), payload);
            if (n == T + c.kept.size()) {
                EXPECT_EQ(payload, "new");
            } else if (c.kept[n - T] != damaged) {
                EXPECT_TRUE(intact && payload == "kept " + c.kept[n - T]) << n;
            }
        }
    }
}

// A revision that cannot be read ends the read with its reason in the log,
// and is never pruned: it may be the player's newest save, kept from them by a
// passing fault. A revision the keep test claims is never pruned either.
// Pruning still erases what is older than the kept ones and was read, damaged
// or not.
TEST_F(RevisionStore, UnreadableOrClaimedRevisionsAreNeverPruned) {
    struct Case {
        const char* name;
        int error;                // the newest revision's failing open (0: it reads)
        const char* logged;       // what the log says of it
        bool claimed;             // the keep test claims it
    };
    const Case cases[] = {
        {"permission denied", EACCES, "Permission denied", false},
        {"input/output error", EIO, "Input/output error", false},
        {"claimed by the keep test", 0, nullptr, true},
    };
    const RevisionKeepTest keep_claimed = [](std::string_view payload) { return payload == "claimed"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(a);
        fs::remove_all(b);
        reset_log_for_tests();
        for (int i = 0; i < 9; ++i) ASSERT_TRUE(write("old " + std::to_string(i)));
        put(a / rev(T), make_checksummed_bytes("old 0") + "damaged");  // the oldest, damaged: pruned all the same
        ASSERT_TRUE(write(c.claimed ? "claimed" : "the newest"));
        const uint64_t held = T + 9;
        for (const fs::path& dir : {a, b})
            if (c.error) make_unreadable(dir / rev(held), c.error);
        if (c.error) {
            std::string out = "stale";
            EXPECT_FALSE(read_newest_revision(out, "save0.gamesave", folders));
            EXPECT_EQ(out, "");
            EXPECT_NE(log_text().find("Failed to read revision: " + (a / rev(held)).string() + ": " + c.logged),
                      std::string::npos)
                << log_text();
        }
        for (int i = 0; i < 12; ++i) {
            RevisionWriteReport report;
            ASSERT_TRUE(write_revision("new " + std::to_string(i), "save0.gamesave", folders, &report, keep_claimed));
        }
        for (const fs::path& dir : {a, b}) {
            std::vector<uint64_t> expected = {held};
            for (uint64_t n = T + 12; n <= T + 21; ++n) expected.push_back(n);
            EXPECT_EQ(revisions_in(dir), expected) << dir;
            if (c.error) make_readable(dir / rev(held));
            std::string payload;
            EXPECT_TRUE(checksummed_payload(slurp(dir / rev(held)), payload));
            EXPECT_EQ(payload, c.claimed ? "claimed" : "the newest");
        }
    }
}

// A save folder that exists but cannot be listed may hold the newest
// revisions: a read ends there, names the folder and the reason, and takes
// nothing from the other folder. A missing folder is no such error.
TEST_F(RevisionStore, UnlistableFolderEndsTheRead) {
    struct Case {
        const char* name;
        int error;
        const char* reason;
    };
    const Case cases[] = {{"permission denied", EACCES, "Permission denied"}, {"input/output error", EIO, "Input/output error"}};
    for (const Case& c : cases) {
        for (const fs::path& unlistable : {a, b}) {
            SCOPED_TRACE(std::string(c.name) + " " + unlistable.string());
            fs::remove_all(a);
            fs::remove_all(b);
            ASSERT_TRUE(write("the save"));
            make_unreadable(unlistable, c.error);
            std::string problem, out = "stale";
            EXPECT_EQ(find_newest_revision("save0.gamesave", folders,
                                           [](const std::string&) { return RevisionVerdict::take; }, &problem),
                      RevisionSearch::folder_unreadable);
            EXPECT_EQ(problem, unlistable.string() + ": " + c.reason);
            EXPECT_FALSE(read_newest_revision(out, "save0.gamesave", folders));
            EXPECT_EQ(out, "");
            make_readable(unlistable);
        }
    }
    fs::remove_all(b);
    EXPECT_EQ(read(), "the save");
}

// A revision file that cannot be read (as opposed to one read and found
// damaged) may hold the newest content: the read ends there with the file and
// the reason, taking nothing older, unless its copy in another folder reads.
// Damaged revisions are still passed over.
TEST_F(RevisionStore, UnreadableRevisionEndsTheReadUnlessItsCopyReads) {
    struct Case {
        const char* name;
        int error;            // the newest revision's failing open in the first folder
        bool second_reads;    // its copy in the second folder reads
        bool damaged_newest;  // a damaged revision above it in both folders
        RevisionSearch search;
        const char* taken;
    } cases[] = {
        {"input/output error", EIO, false, false, RevisionSearch::file_unreadable, ""},
        {"permission denied", EACCES, false, false, RevisionSearch::file_unreadable, ""},
        {"below a damaged one", EIO, false, true, RevisionSearch::file_unreadable, ""},
        {"its copy reads", EIO, true, false, RevisionSearch::taken, "newest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(a);
        fs::remove_all(b);
        ASSERT_TRUE(write("older"));
        ASSERT_TRUE(write("newest"));
        const uint64_t held = T + 1;
        if (c.damaged_newest)
            for (const fs::path& dir : {a, b}) put(dir / rev(T + 2), make_checksummed_bytes("damaged") + "x");
        make_unreadable(a / rev(held), c.error);
        if (!c.second_reads) make_unreadable(b / rev(held), c.error);
        std::string problem, taken;
        EXPECT_EQ(find_newest_revision("save0.gamesave", folders,
                                       [&](const std::string& payload) {
                                           taken = payload;
                                           return RevisionVerdict::take;
                                       },
                                       &problem),
                  c.search);
        EXPECT_EQ(taken, c.taken);
        if (c.search == RevisionSearch::file_unreadable) {
            EXPECT_EQ(problem, (a / rev(held)).string() + ": " + std::strerror(c.error));
        }
        make_readable(a / rev(held));
        make_readable(b / rev(held));
    }
}

// A file-size limit below one revision: the write fails with EFBIG like any
// failed write instead of ending the process, the old revision stays, and the
// next write under a higher limit saves. In a child, so the limit and the
// signal's disposition end with it.
TEST_F(RevisionStore, FileSizeLimitFailsTheWriteAndTheGameGoesOn) {
    ASSERT_TRUE(write("before the limit"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ignore_file_size_limit_signal();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit low{35, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &low);
        RevisionWriteReport report;
        const bool limited = write_revision(std::string(100, 'x'), "save0.gamesave", folders, &report);
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool after = write_revision("after the limit", "save0.gamesave", folders);
        _exit(!limited && report.folders_written == 0 && after ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(revisions_in(a), (std::vector<uint64_t>{T, T + 1}));
    EXPECT_FALSE(has_temporary(a));
    EXPECT_EQ(read(), "after the limit");
}
