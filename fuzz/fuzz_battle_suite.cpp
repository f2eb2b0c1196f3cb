// The battle suite's fixture file: read and checked whole before any fight.
#include "content/game_content.h"
#include "fuzz_target.h"
#include "headless/battle_suite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool tables = [] {
        init_content_tables();
        return true;
    }();
    (void)tables;
    std::vector<SuiteFixture> fixtures;
    parse_suite_fixtures(std::string(fuzz_bytes(data, size)), fixtures);
    return 0;
}
