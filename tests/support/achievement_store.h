// For tests that check unlocks: the store layer started over a private
// application-data folder with its statistics delivered, so unlocks reach the
// store and can be read back from it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/store.h"
#include "progression/achievements.h"

class AchievementStore {
public:
    AchievementStore() {
        if (const char* appdata = getenv("APPDATA")) saved_appdata = appdata;
        char folder[] = "/tmp/qm_achievements_XXXXXX";
        if (mkdtemp(folder)) root = folder;
        setenv("APPDATA", root.c_str(), 1);
        reset_log_for_tests();
        start();
    }
    ~AchievementStore() {
        reset_store_for_tests();
        reset_log_for_tests();
        std::filesystem::remove_all(root);
        if (saved_appdata.empty()) {
            unsetenv("APPDATA");
        } else {
            setenv("APPDATA", saved_appdata.c_str(), 1);
        }
    }
    // Forgets every unlock: a fresh statistics file.
    void clear() {
        reset_store_for_tests();
        std::filesystem::remove(std::filesystem::path(root) / "Quillmarsh" / "store_stats.json");
        start();
    }
    // The store layer as after a restart: what was stored is read back.
    void restart() {
        reset_store_for_tests();
        start();
    }
    bool achieved(uint32_t id) const {
        bool done = false;
        return store_get_achievement(achievement_api_name(id), done) && done;
    }
    std::vector<uint32_t> unlocked() const {
        std::vector<uint32_t> ids;
        for (uint32_t id = 0; id < achievement_count; ++id)
            if (achieved(id)) ids.push_back(id);
        return ids;
    }
    std::string root;

private:
    std::string saved_appdata;  // put back at the end: saves go where they went before
    void start() {
        init_steam();
        run_store_callbacks();
        EXPECT_TRUE(stats_ready);
    }
};
