// A run report, as the multi-run page reads it.
#include "fuzz_target.h"
#include "headless/multi_run_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string page;
    build_multi_run_page(page, "fuzz", std::string(fuzz_bytes(data, size)), "",
                         "@@name@@@@chart_library@@@@name@@@@notice@@@@total_runs@@@@hours_per_run@@@@datasets@@@@run_logs@@");
    return 0;
}
