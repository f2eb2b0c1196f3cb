#include "audio/sound_lookup.h"

#include "content/game_content.h"

namespace {

struct SoundEntry {
    std::string_view name;
    int32_t first;  // position in the sound-id table
    int32_t count;  // files of the entry, side by side
};

constexpr SoundEntry known_entries[] = {
    {"grub_attack", 32, 1},  {"arcane_cast", 47, 3},   {"arcane_hit", 50, 1},
    {"ice_hit", 53, 2},      {"witchdoctor_glass_break", 73, 1}, {"orb_bounce", 138, 1},
    {"lightning_strike", 164, 1}, {"throw_whoosh", 165, 2}, {"arrow_hit", 168, 2},
    {"stone_impact", 170, 6},
};

}  // namespace

int32_t sound_id_of(std::string_view entry, int32_t variant) {
    for (const SoundEntry& e : known_entries) {
        if (e.name != entry) continue;
        if (variant < 0 || variant >= e.count) return 0;
        return game_content.sound_id_tables.ids[e.first + variant];
    }
    return 0;
}
