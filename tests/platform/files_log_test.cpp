#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/message_box.h"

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
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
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

TEST_F(AppDataFolder, ApplicationDataFolderFallsBackToXdgThenHome) {
    EXPECT_EQ(app_data_dir_utf8(), app());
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

TEST(Log, WithoutAnyDataFolderWritesOneLineToStandardError) {
    std::string appdata = std::getenv("APPDATA") ? std::getenv("APPDATA") : "";
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("APPDATA");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    reset_log_for_tests();
    testing::internal::CaptureStderr();
    log_line("lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Environment variable APPDATA is not set.\n");
    EXPECT_TRUE(cloud_save_dir().empty());
    setenv("HOME", home.c_str(), 1);
    if (!appdata.empty()) setenv("APPDATA", appdata.c_str(), 1);
}

namespace {
std::string cloud_check_failure() {
    std::string text;
    MessageSink old_sink = set_message_sink([](const std::string&, const std::string&) {});
    FatalExitHook old_hook = set_fatal_exit_hook(throw_fatal_error_stop);
    try {
        check_cloud_save_access();
    } catch (const FatalErrorStop& stop) {
        text = stop.text;
    }
    set_message_sink(old_sink);
    set_fatal_exit_hook(old_hook);
    return text;
}
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

TEST_F(AppDataFolder, CloudSaveCheckLeavesNoProbeAndReportsItsCodes) {
    EXPECT_EQ(cloud_check_failure(), "");
    EXPECT_TRUE(files_in(app() + "/CloudSave").empty());

    set_write_fault_after_bytes(3);
    EXPECT_TRUE(ends_with(cloud_check_failure(),
                          "Error CW03 while testing access to the saves folder. Directory: " + app() + "/CloudSave"));
    set_write_fault_after_bytes(-1);
    EXPECT_TRUE(files_in(app() + "/CloudSave").empty());

    fs::remove_all(app() + "/CloudSave");
    std::ofstream(app() + "/CloudSave") << "a file where the folder should be";
    EXPECT_TRUE(ends_with(cloud_check_failure(),
                          "Error CW02 while testing access to the saves folder. Directory: " + app() + "/CloudSave"));

    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("APPDATA");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_TRUE(ends_with(cloud_check_failure(),
                          "Error CW01 while testing access to the saves folder. Directory: (unknown)"));
    setenv("HOME", home.c_str(), 1);
}
