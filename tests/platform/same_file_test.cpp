// same_file: two names of one file, whether or not it exists yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/output_publishing.h"

namespace {

namespace fs = std::filesystem;

TEST(SameFile, NamesOfOneFile) {
    const fs::path root = fs::path(QM_BUILD_DIR) / ("same-file-test-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "folder");
    ASSERT_TRUE(write_whole_file((root / "folder/a.txt").string(), "a"));
    ASSERT_TRUE(write_whole_file((root / "b.txt").string(), "b"));
    fs::create_symlink(root / "folder/a.txt", root / "link.txt");
    fs::create_hard_link(root / "folder/a.txt", root / "hard.txt");
    fs::create_directory_symlink(root / "folder", root / "folder-link");
    fs::create_symlink(root / "missing.txt", root / "dangling.txt");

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
        {r + "new.txt", r + "other.txt", false},
        {r + "b.txt", r + "B.txt", false},
        // Writing through the dangling link makes its target.
        {r + "dangling.txt", r + "missing.txt", true},
        {"", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(same_file(c.a, c.b), c.same) << c.a << " | " << c.b;

    // Relative names against the working folder.
    const fs::path old_cwd = fs::current_path();
    fs::current_path(root);
    EXPECT_TRUE(same_file("b.txt", "./b.txt"));
    EXPECT_TRUE(same_file("r.html", "./r.html"));
    EXPECT_TRUE(same_file("r.html", r + "r.html"));
    fs::current_path(old_cwd);
    fs::remove_all(root);
}

}  // namespace
