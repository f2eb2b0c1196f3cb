// The store-news reply body.
#include "fuzz_target.h"
#include "platform/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The item is new for each input and dropped after the parse.
    NewsItem item;
    parse_steam_news(440, fuzz_bytes(data, size), item);
    return 0;
}
