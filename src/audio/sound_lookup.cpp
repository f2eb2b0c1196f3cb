/*
 * Checks the variant against the named entry's count, then reads the id at first + variant.
 */
#include "audio/sound_lookup.h"

#include "audio/sound_bank.h"

int32_t sound_id_of(std::string_view entry, int32_t variant) {
    const SoundBankEntry* e = find_sound_bank_entry(entry);
    if (!e || variant < 0 || variant >= e->count) return 0;
    return sound_tables.sound_ids->ids[e->first + variant];
}
