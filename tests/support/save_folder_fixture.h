// Test programs that save the game include this: every test process then
// saves into an application-data folder of its own under the build folder
// (removed again at the end), never into the user's, and never into another
// test's running at the same time.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "progression/revision_store.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

inline std::string private_save_root() {
    return std::string(QM_BUILD_DIR) + "/test-appdata/" + std::to_string(getpid());
}

// An empty folder, which APPDATA names.
inline void empty_private_save_folder() {
    const std::string root = private_save_root();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::filesystem::create_directories(root, ignored);
    setenv("APPDATA", root.c_str(), 1);
}

class PrivateSaveFolder : public testing::Environment {
public:
    void SetUp() override { empty_private_save_folder(); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(private_save_root(), ignored);
    }
};

// Every test starts with no save, whatever the tests before it saved, so
// that no test depends on which ran before it.
class EmptySaveFolderPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { empty_private_save_folder(); }
};

inline testing::Environment* const private_save_folder = testing::AddGlobalTestEnvironment(new PrivateSaveFolder);
inline const bool empty_save_folder_per_test =
    (testing::UnitTest::GetInstance()->listeners().Append(new EmptySaveFolderPerTest), true);

// The newest revision number of a slot's save file in either folder, 0 for none.
inline uint64_t newest_save_revision(uint64_t slot, SessionMode mode = SessionMode::normal) {
    std::vector<RevisionEntry> entries;
    collect_revisions(entries, save_file_name(slot, mode, ""), save_folders(""), false);
    uint64_t newest = 0;
    for (const RevisionEntry& e : entries) newest = std::max(newest, e.number);
    return newest;
}

// How many saves of a slot's file were written after the revision `after`:
// the revisions numbered above it in the cloud folder (each save writes one
// there; the store keeps the 10 newest).
inline size_t saves_written_after(uint64_t after, uint64_t slot, SessionMode mode = SessionMode::normal) {
    std::vector<RevisionEntry> entries;
    collect_revisions(entries, save_file_name(slot, mode, ""), save_folders(""), false);
    size_t count = 0;
    for (const RevisionEntry& e : entries) count += e.folder == 0 && e.number > after;
    return count;
}
