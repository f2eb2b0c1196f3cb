/*
 * Points APPDATA at a new temporary folder and starts the store layer there. clear and restart
 * both reset the store and call start, but only clear deletes the statistics file in between. The
 * destructor removes the folder and restores APPDATA.
 */
#include "achievement_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/log.h"
#include "platform/store.h"
#include "progression/achievements.h"

AchievementStore::AchievementStore() {
    if (const char* appdata = getenv("APPDATA")) saved_appdata = appdata;
    char folder[] = "/tmp/qm_achievements_XXXXXX";
    if (mkdtemp(folder)) root = folder;
    setenv("APPDATA", root.c_str(), 1);
    reset_log_for_tests();
    start();
}

AchievementStore::~AchievementStore() {
    reset_store_for_tests();
    reset_log_for_tests();
    std::filesystem::remove_all(root);
    if (saved_appdata.empty()) {
        unsetenv("APPDATA");
    } else {
        setenv("APPDATA", saved_appdata.c_str(), 1);
    }
}

void AchievementStore::clear() {
    reset_store_for_tests();
    // Removing a file that does not exist is not an error, so clear also works before anything was
    // stored.
    std::filesystem::remove(std::filesystem::path(root) / "Quillmarsh" / "store_stats.json");
    start();
}

void AchievementStore::restart() {
    reset_store_for_tests();
    start();
}

bool AchievementStore::achieved(uint32_t id) const {
    bool done = false;
    // A failed lookup counts as not achieved, whatever it left in done.
    return store_get_achievement(achievement_api_name(id), done) && done;
}

std::vector<uint32_t> AchievementStore::unlocked() const {
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < achievement_count; ++id)
        if (achieved(id)) ids.push_back(id);
    return ids;
}

void AchievementStore::start() {
    init_steam();
    run_store_callbacks();
    EXPECT_TRUE(stats_ready);
}
