// "store_stats.json", the statistics and unlocked achievements read when the
// store layer starts.
#include <map>
#include <set>
#include <string>

#include "fuzz_target.h"
#include "platform/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, int32_t> stats;
    std::set<std::string> achievements;
    parse_store_stats(fuzz_bytes(data, size), stats, achievements);
    return 0;
}
