/*
 * Checks that crash reporting sets up its folder below APPDATA, that a failed set-up is remembered
 * and lets the run go on, and that a fatal signal leaves a report. The fixture points APPDATA at a
 * temporary folder and resets the log and the crash reporting, both of which keep state within a
 * process. A reset in the middle of a test stands for the start of a new run. The signal test
 * works in a forked child, as the signal has to end the process.
 */
#include "platform/crash_reporting.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/log.h"

namespace {

class CrashReportingTest : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qm_crash_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        setenv("APPDATA", root.c_str(), 1);
        reset_log_for_tests();
        reset_crash_reporting_for_tests();
    }
    void TearDown() override {
        // Both resets come before the folder they may refer to is removed.
        reset_crash_reporting_for_tests();
        reset_log_for_tests();
        std::filesystem::remove_all(root);
    }

    std::string crash_dir() const { return root + "/Quillmarsh/CrashDumps"; }
    // A failed read is recorded as a test failure, but the test goes on with whatever text it has.
    std::string read(const std::string& path) const {
        std::string text;
        EXPECT_TRUE(read_whole_file(path, text)) << path;
        return text;
    }
};

TEST_F(CrashReportingTest, SetUpWritesTheFolderAndItsTwoTextsOnce) {
    ASSERT_TRUE(init_crash_reporting());
    EXPECT_EQ(crash_dumps_dir(), crash_dir());
    EXPECT_TRUE(directory_exists(crash_dir() + "/reports"));
    EXPECT_TRUE(directory_exists(crash_dir() + "/metrics"));
    const std::string readme =
        "Crash reports for Quillmarsh\r\n"
        "Send this whole folder to us when we ask you for a crash dump.\r\n"
        "VERY IMPORTANT: Send it only to verified staff on Discord (people with a blue nickname),\r\n"
        "these minidumps are snapshots of your memory, and although extremely unlikely, it's possible that\r\n"
        "they could contain sensitive information.\r\n"
        "\r\n"
        "Crashpad database: " + crash_dir() + "/reports\r\n";
    EXPECT_EQ(read(crash_dir() + "/README.txt"), readme);
    EXPECT_EQ(read(crash_dir() + "/crash_report_info.txt"), "Product: Quillmarsh\r\nVersion: v1.0.5\r\n");
    // The set-up's line is the first of the run's log.
    std::string log = read(root + "/Quillmarsh/log.txt");
    // The first ']' in the log closes the prefix of its first line. Equal positions mean that the
    // message follows that very bracket, whatever the prefix holds.
    EXPECT_EQ(log.find("] Crashpad initialized: " + crash_dir() + "\n"), log.find(']'));

    // A second call in the same run touches nothing.
    ASSERT_TRUE(write_whole_file(crash_dir() + "/README.txt", std::string("changed")));
    EXPECT_TRUE(init_crash_reporting());
    EXPECT_EQ(read(crash_dir() + "/README.txt"), "changed");

    // The next run writes both texts afresh.
    reset_crash_reporting_for_tests();
    ASSERT_TRUE(init_crash_reporting());
    EXPECT_EQ(read(crash_dir() + "/README.txt"), readme);

    // A run that finds them word for word leaves the files alone: a rewrite
    // would rename a new file over each.
    const auto inode = [](const std::string& path) {
        struct stat st = {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    };
    const ino_t readme_inode = inode(crash_dir() + "/README.txt");
    const ino_t info_inode = inode(crash_dir() + "/crash_report_info.txt");
    reset_crash_reporting_for_tests();
    ASSERT_TRUE(init_crash_reporting());
    // The same inode number shows that the file itself was kept; comparing the text would pass
    // after a rewrite too.
    EXPECT_EQ(inode(crash_dir() + "/README.txt"), readme_inode);
    EXPECT_EQ(inode(crash_dir() + "/crash_report_info.txt"), info_inode);
}

TEST_F(CrashReportingTest, FailuresLeaveTheGameRunningWithoutReports) {
    // The application-data folder cannot exist: a file stands in its way.
    ASSERT_TRUE(write_whole_file(root + "/blocker", std::string("x")));
    // A path below a regular file cannot be created even by root, whom missing permissions would
    // not stop.
    setenv("APPDATA", (root + "/blocker").c_str(), 1);
    EXPECT_FALSE(init_crash_reporting());
    EXPECT_FALSE(init_crash_reporting());  // the stored result
    EXPECT_EQ(crash_dumps_dir(), "");

    // "metrics" cannot be made.
    reset_crash_reporting_for_tests();
    // This is why the reset above is needed: the stored failure would otherwise be returned again
    // without a look at the restored folder.
    setenv("APPDATA", root.c_str(), 1);
    ASSERT_TRUE(ensure_directory(crash_dir()));
    ASSERT_TRUE(write_whole_file(crash_dir() + "/metrics", std::string("x")));
    EXPECT_FALSE(init_crash_reporting());
    // The texts are written after the subfolders, so a failure there leaves no README behind.
    EXPECT_FALSE(std::filesystem::is_regular_file(crash_dir() + "/README.txt"));
    EXPECT_FALSE(std::filesystem::is_regular_file(root + "/Quillmarsh/log.txt"));  // these failures are silent
}

TEST_F(CrashReportingTest, AFatalSignalLeavesOneReportNamingIt) {
    // The child inherits APPDATA and the freshly reset state, so its report lands in this test's
    // folder.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes 3 and 4 tell a failed set-up from a signal that did not end the process; the
        // parent prints the status.
        if (!init_crash_reporting()) _exit(3);
        raise(SIGSEGV);
        _exit(4);  // not reached: the handler ends the process with the signal
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    // The handler must pass the signal on after its report, so that the parent still sees the true
    // cause of death.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::vector<DirEntry> reports;
    ASSERT_TRUE(list_directory(crash_dir() + "/reports", reports));
    // Exactly one entry: no second report and no temporary file beside it.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].name.starts_with("crash-")) << reports[0].name;
    std::string report = read(reports[0].path);
    EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("version: v1.0.5"), std::string::npos);
    // The report repeats the two lines that crash_report_info.txt holds.
    EXPECT_NE(report.find("Product: Quillmarsh\r\nVersion: v1.0.5"), std::string::npos);
    // The back-trace has at least the handler's own frames.
    size_t trace = report.find("Back-trace:\n");
    ASSERT_NE(trace, std::string::npos);
    // The heading takes 12 characters, so at least 9 more must follow it.
    EXPECT_GT(report.size(), trace + 20);
}

}  // namespace
