// The game save: the whole reader into a fresh game state, and the slot
// summary's scan of the same bytes. Neither may crash, read past the data or
// allocate more than the bytes can describe.
#include <cstdlib>

#include "fuzz_target.h"
#include "progression/game_save.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz_bytes(data, size);
    GameState state;
    init_game_state(state);
    read_game_save(bytes, state);
    // Every card list holds at most one card per record header in the bytes.
    const size_t most_cards = size / save_header_bytes;
    if (state.warband.size() > most_cards || state.card_queue.size() > most_cards) std::abort();
    SlotSummary summary;
    // A stream that is no game save summarises as an empty slot.
    if (!read_save_summary(bytes, summary) && (summary.level != UINT64_MAX || summary.dark_rebirth_count != -1))
        std::abort();
    return 0;
}
