// Test programs that save the game include this: every test process then
// saves into an application-data folder of its own under the build folder
// (removed again at the end), never into the user's, and never into another
// test's running at the same time.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// The save store's headers stay in save_folder_fixture.cpp: a battle test
// gets the private folder through the battle fixture without seeing them
// (the session modes are the state's, a layer below the battle's).

// The newest revision number of a slot's save file in either folder, 0 for none.
uint64_t newest_save_revision(uint64_t slot, SessionMode mode = SessionMode::normal);

// How many saves of a slot's file were written after the revision `after`:
// the revisions numbered above it in the cloud folder (each save writes one
// there; the store keeps the 10 newest).
size_t saves_written_after(uint64_t after, uint64_t slot, SessionMode mode = SessionMode::normal);
