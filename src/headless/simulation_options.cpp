#include "headless/simulation_options.h"

#include <cmath>
#include <cstdio>

#include "headless/headless.h"
#include "headless/mode_outputs.h"
#include "headless/options.h"
#include "headless/run_report.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/files/output_publishing.h"
#include "platform/strings.h"

namespace {

const char* const prefix = "headless simulation: ";

// The argument as given, as a message shows it.
std::string argument_of(const char* name) {
    return std::string(name) + "=" + printable_text(get_option_string(name, ""));
}

// A value past what the option takes is refused, naming the range. Below 0
// is within it where the run clamps a negative value to 0.
bool within(const char* name, double value, double highest, bool negative_is_zero, const char* what) {
    if (value <= highest && (negative_is_zero || value >= 0)) return true;
    std::fprintf(stderr, "%s%s is out of range: it takes 0 to %.0f (%s%s)\n", prefix, argument_of(name).c_str(),
                 highest, what, negative_is_zero ? "; a negative value is 0" : "");
    return false;
}

// A value the run clamps is taken; the run says what it uses instead.
void say_clamped(const char* name, const char* bound, const std::string& used) {
    std::fprintf(stderr, "%s%s is %s; the run uses %s\n", prefix, argument_of(name).c_str(), bound, used.c_str());
}

// The level limit and the run index: a negative value is 0, a value past the
// 32-bit range is refused (its reader would saturate it).
bool read_count(const char* name, int32_t& out, const char* what) {
    if (!within(name, get_option_double(name, 0), 2147483647.0, true, what)) return false;
    out = get_option_int(name);
    if (out < 0) {
        say_clamped(name, "below 0", "0");
        out = 0;
    }
    return true;
}

// A run may last hours: every reason its report could not be written that
// can be known now is found before the first step, and a refused run makes
// nothing (check_mode_outputs).
int check_output_paths(const SimulationOptions& options) {
    // Without --output the report goes to the application-data folder: the
    // messages name that default, not an option the caller never gave.
    const bool report_by_default = get_option_string("--output", "").empty();
    OutputTarget report = options.report_target;
    if (options.output.empty()) {
        report.kind = OutputKind::unreachable;
        report.problem = "no application-data folder: APPDATA, XDG_DATA_HOME and HOME are all unset; give --output";
    }
    // The lines that an output is refused (`given_as`) or cannot be written (`noun`).
    const auto cannot = [](const OutputTarget& output, const char* given_as, const char* noun) {
        const std::string named = printable_text(output.named);
        return [=](OutputCheck check, const std::string& reason) {
            const std::string why = printable_text(reason);
            if (check == OutputCheck::refused)
                return std::string(prefix) + "the " + given_as + " " + named + " " + why + "\n";
            return std::string(prefix) + "cannot write the " + noun + (named.empty() ? "" : " ") + named + " (" + why +
                   ")\n";
        };
    };
    const ModeOutputs mode = {
        .prefix = prefix,
        .outputs = {{&report,
                     report_by_default ? "the default report " + printable_text(report.named)
                                       : output_option_shown("--output", report),
                     cannot(report, report_by_default ? "default report" : "output", "report")},
                    {&options.progress_target, output_option_shown("--progress", options.progress_target),
                     cannot(options.progress_target, "progress file", "progress file")}},
        // The last progress line would replace the finished report.
        .not_one_file = {{&options.progress_target, &options.report_target,
                          "headless simulation: --progress must not name the output file\n"}},
        .unwritable_code = 3,
    };
    return check_mode_outputs(mode);
}

// After the line that a run needs a stop condition: the options given that
// set none, a duration or level limit of 0 being no stop condition. A
// duration given overrides the hours.
void say_no_stop_condition() {
    const bool seconds_given = !get_option_string("--duration_seconds", "").empty();
    std::string given;
    for (const char* name : {"--hours_per_run", "--duration_seconds", "--max_level"}) {
        const bool overridden = seconds_given && std::string_view(name) == "--hours_per_run";
        if (get_option_string(name, "").empty() || overridden) continue;
        given += (given.empty() ? "" : " and ") + argument_of(name);
    }
    std::fprintf(stderr, "%s%s set%s no stop condition: a run needs a duration above 0 or a level limit above 0\n",
                 prefix, given.c_str(), given.find(" and ") == std::string::npos ? "s" : "");
}

}  // namespace

int read_simulation_options(SimulationOptions& options) {
    options = SimulationOptions{};
    options.hours = get_option_double("--hours_per_run", 4);
    if (!within("--hours_per_run", options.hours, max_run_hours, true, "hours of simulated time")) return 2;
    if (options.hours < 0) {
        say_clamped("--hours_per_run", "below 0", "0 hours");
        options.hours = 0;
    }
    options.duration_seconds = get_option_double("--duration_seconds", options.hours * 3600);
    if (!within("--duration_seconds", options.duration_seconds, max_run_seconds, false, "seconds of simulated time"))
        return 2;
    if (!read_count("--max_level", options.max_level, "a level, 0 for no limit")) return 2;
    if (!read_count("--run_index", options.run_index, "a run number")) return 2;
    options.seed = default_run_seed(options.run_index);
    parse_option_u32(get_option_string("--seed", ""), options.seed);
    options.auto_prestige = get_option_bool("--auto_prestige");
    options.dt = get_option_double("--dt", 1.0 / 30);
    if (options.dt < 1.0 / 240) {
        say_clamped("--dt", "below 1/240", "a step of 1/240 s");
        options.dt = 1.0 / 240;
    } else if (options.dt > 1.0 / 15) {
        say_clamped("--dt", "above 1/15", "a step of 1/15 s");
        options.dt = 1.0 / 15;
    }
    options.progress = get_option_string("--progress", "");

    if (options.duration_seconds <= 0) {
        if (options.max_level <= 0) {
            std::fprintf(stderr, "headless simulation requires --hours_per_run, --duration_seconds, or --max_level\n");
            say_no_stop_condition();
            return 2;
        }
        options.duration_seconds = max_run_seconds;
        options.hours_per_run = 0;
    } else {
        options.hours_per_run = int32_t(std::ceil(options.duration_seconds / 3600));  // within max_run_hours
    }
    options.output = get_option_string("--output", "");
    // Named, not made: a run refused below touches nothing of the folder.
    if (options.output.empty()) options.output = default_report_path("headless-run-" + std::to_string(options.run_index));
    options.report_target = output_target(options.output);
    options.progress_target = output_target(options.progress);
    return check_output_paths(options);
}
