#include "headless/simulation_options.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "headless/headless.h"
#include "headless/options.h"
#include "headless/output_files.h"
#include "headless/run_report.h"
#include "platform/files.h"

namespace {

// A negative or endless duration is a typing error, not a request: it is
// refused rather than quietly turned into 0 or a run without end.
bool duration_is_valid(const char* name, double value) {
    if (std::isfinite(value) && value >= 0) return true;
    std::fprintf(stderr, "headless simulation: %s must be a finite number of 0 or more\n", name);
    return false;
}

// A run may last hours: every reason its report could not be written that
// can be known now is found before the first step.
int check_output_paths(const SimulationOptions& options) {
    // The last progress line would replace the finished report.
    if (!options.progress.empty() && same_file(options.progress, options.output)) {
        std::fprintf(stderr, "headless simulation: --progress must not name the output file\n");
        return 2;
    }
    std::string why;
    const OutputCheck output = check_output(options.output, why, report_temporary_suffix);
    if (output == OutputCheck::refused) {
        std::fprintf(stderr, "headless simulation: the output %s %s\n", options.output.c_str(), why.c_str());
        return 2;
    }
    OutputCheck progress = OutputCheck::ok;
    std::string progress_why;
    if (!options.progress.empty()) {
        progress = check_output(options.progress, progress_why);
        if (progress == OutputCheck::refused) {
            std::fprintf(stderr, "headless simulation: the progress file %s %s\n", options.progress.c_str(),
                         progress_why.c_str());
            return 2;
        }
    }
    if (output == OutputCheck::unwritable) {
        std::fprintf(stderr, "headless simulation: cannot write the report %s (%s)\n", options.output.c_str(),
                     why.c_str());
        return 3;
    }
    if (progress == OutputCheck::unwritable) {
        std::fprintf(stderr, "headless simulation: cannot write the progress file %s (%s)\n",
                     options.progress.c_str(), progress_why.c_str());
        return 3;
    }
    return 0;
}

}  // namespace

int read_simulation_options(SimulationOptions& options) {
    options = SimulationOptions{};
    options.hours = get_option_double("--hours_per_run", 4);
    if (!duration_is_valid("--hours_per_run", options.hours)) return 2;
    const double hours_in_seconds = std::fmin(options.hours * 3600, DBL_MAX);
    options.duration_seconds = get_option_double("--duration_seconds", hours_in_seconds);
    if (!duration_is_valid("--duration_seconds", options.duration_seconds)) return 2;
    options.max_level = std::max(get_option_int("--max_level"), 0);
    options.run_index = std::max(get_option_int("--run_index"), 0);
    options.seed = default_run_seed(options.run_index);
    parse_option_u32(get_option_string("--seed", ""), options.seed);
    options.auto_prestige = get_option_bool("--auto_prestige");
    const double dt = get_option_double("--dt", 1.0 / 30);
    options.dt = std::isnan(dt) ? 1.0 / 15 : std::clamp(dt, 1.0 / 240, 1.0 / 15);
    options.progress = get_option_string("--progress", "");

    if (options.duration_seconds <= 0) {
        if (options.max_level <= 0) {
            std::fprintf(stderr, "headless simulation requires --hours_per_run, --duration_seconds, or --max_level\n");
            return 2;
        }
        options.duration_seconds = DBL_MAX;
        options.hours_per_run = 0;
    } else {
        const double hours = std::ceil(options.duration_seconds / 3600);
        options.hours_per_run = hours >= 2147483647.0 ? 2147483647 : int32_t(hours);
    }
    options.output = get_option_string("--output", "");
    if (options.output.empty())
        options.output = path_join(app_data_dir_utf8(), "headless-run-" + std::to_string(options.run_index) + ".json");
    return check_output_paths(options);
}
