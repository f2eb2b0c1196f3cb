#include "audio/sound_lookup.h"

#include "audio/sound_bank.h"
#include "content/game_content.h"

int32_t sound_id_of(std::string_view entry, int32_t variant) {
    const SoundBankEntry* e = find_sound_bank_entry(entry);
    if (!e || variant < 0 || variant >= e->count) return 0;
    return game_content.sound_id_tables.ids[e->first + variant];
}
