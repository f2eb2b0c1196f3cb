// For tests that check unlocks: the store layer started over a private
// application-data folder with its statistics delivered, so unlocks reach the
// store and can be read back from it. The store's and the achievements'
// headers stay in achievement_store.cpp: the battle and abilities tests that
// count toward an unlock use it without seeing the layers that own them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class AchievementStore {
public:
    AchievementStore();
    ~AchievementStore();
    AchievementStore(const AchievementStore&) = delete;
    AchievementStore& operator=(const AchievementStore&) = delete;
    // Forgets every unlock: a fresh statistics file.
    void clear();
    // The store layer as after a restart: what was stored is read back.
    void restart();
    bool achieved(uint32_t id) const;
    std::vector<uint32_t> unlocked() const;
    std::string root;

private:
    std::string saved_appdata;  // put back at the end: saves go where they went before
    void start();
};
