/*
 * Finds sprite animations by name in the loaded atlas and tells when effects may show.
 */
#include "battle/presentation/battle_effects.h"

#include "content/game_content.h"
#include "platform/app.h"

const SpriteAnimation& find_battle_animation(const std::string& key) {
    // Static, so the returned reference stays valid after the call.
    static const SpriteAnimation empty;
    const auto& library = game_content.sprite_atlas.sprite_animations;
    auto it = library.find(key);
    return it == library.end() ? empty : it->second;
}

const SpriteAnimation& sprite_animation_named(const std::string& name) {
    // Indexing inserts the missing name, so this lookup can grow the library.
    return game_content.sprite_atlas.sprite_animations[name];
}

bool battle_effects_shown() { return !headless_mode && last_update_of_frame; }
