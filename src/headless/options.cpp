/*
 * Turns the arguments in command_line_args into typed option values, and judges whether a headless
 * command line can run as typed. The get_option_* readers scan the list on each call and quietly
 * give a fallback, false or 0 for what they cannot read. The check instead holds every argument
 * against the known_options table and words the first problem it meets. Both sides share
 * is_plain_decimal and the boolean words, so they agree on what a value means. The check needs the
 * mode, which headless_mode_of_command_line picks from the same list.
 */
#include "headless/options.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string_view>

#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/files/files.h"
#include "platform/files/output_target.h"
#include "platform/strings.h"

std::string get_option_string(const std::string& name, const std::string& fallback) {
    // With the "=" in the prefix, "--dt" cannot match "--dtx=1", and an option given bare reads as
    // absent. The first match wins.
    const std::string prefix = name + "=";
    for (const std::string& argument : command_line_args)
        if (argument.compare(0, prefix.size(), prefix) == 0) return argument.substr(prefix.size());
    return fallback;
}

namespace {

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// The words a boolean option reads as true and as false, in lower case: the
// reader and the command line's check must agree on them.
constexpr std::string_view true_words[] = {"1", "true", "yes", "on"};
constexpr std::string_view false_words[] = {"0", "false", "no", "off"};

template <size_t n>
bool is_one_of(const std::string& word, const std::string_view (&words)[n]) {
    for (std::string_view w : words)
        if (word == w) return true;
    return false;
}

}  // namespace

// An optional minus, digits and, unless `whole`, an optional fraction. "-0.5" splits into "0" and
// "5" and passes; ".5", "5.", "+5", "1e3" and the empty text fail, since each part needs at least
// one digit and nothing else.
bool is_plain_decimal(std::string_view text, bool whole) {
    if (text.starts_with('-')) text.remove_prefix(1);
    // For a whole number the point is not looked for, so the "." of "1.5" stays in the integer
    // part and fails the digit test.
    const size_t point = whole ? std::string_view::npos : text.find('.');
    const std::string_view integer = text.substr(0, point);
    // A missing fraction counts as "0" so that it passes; one left empty after a point does not.
    const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return digits(integer) && digits(fraction);
}

// False for an absent option and for any word outside true_words; only the command line's check
// tells a false word from a typing error.
bool get_option_bool(const std::string& name) { return is_one_of(ascii_lower(get_option_string(name, "")), true_words); }

double get_option_double(const std::string& name, double fallback) {
    // An absent option gives the empty text, which is no decimal, so absent and malformed values
    // both end in the fallback.
    const std::string value = get_option_string(name, "");
    return is_plain_decimal(value, false) ? std::strtod(value.c_str(), nullptr) : fallback;
}

// Absent or malformed reads as 0, which a caller cannot tell from a given 0. Values outside 32
// bits are clamped before the cast: "99999999999" gives 2147483647.
int32_t get_option_int(const std::string& name) {
    const std::string value = get_option_string(name, "");
    if (!is_plain_decimal(value, true)) return 0;
    const long long parsed = std::strtoll(value.c_str(), nullptr, 10);  // saturates at its own limits
    constexpr long long lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    return int32_t(parsed < lowest ? lowest : parsed > highest ? highest : parsed);
}

// Looser than the check's seed rule: strtoull also takes leading blanks and a sign. On false,
// `out` is left as it was.
bool parse_option_u32(const std::string& text, uint32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoull sets errno only on failure, so an older ERANGE would otherwise pass for an overflow
    // here.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // Refuses trailing characters, and text without any digits, for which `end` stays at the
    // start.
    if (end != text.c_str() + text.size()) return false;
    // A 32-bit strtoul: too large saturates, a leading minus negates modulo 2^32.
    const bool negative = text.find('-') != std::string::npos;
    // strtoull has already negated a "-1" in 64 bits, to 2^64 - 1. Negating again gives back the
    // magnitude 1, which can be held against the 32-bit limit; the result is then 4294967295.
    const unsigned long long magnitude = negative ? 0ull - parsed : parsed;
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull)
        out = 0xFFFFFFFFu;
    else
        out = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    return true;
}

namespace {

// How an option's value is checked. A new kind needs its case in both expected_value and
// value_reads, or its message and its test fall through to their defaults.
enum class ValueKind { none, number, integer, seed, boolean, path };

struct KnownOption {
    std::string_view name;
    ValueKind kind;
    std::string_view value_shown;  // its value in a message's example, as the reference writes it
    bool simulation, battle_suite, report;  // the modes that read it
    std::string_view same_as = {};          // another spelling of this option
};

// Every option of the headless modes, with the flags that choose a mode and
// the two that the shared start-up reads.
constexpr KnownOption known_options[] = {
    {"--headless_sim", ValueKind::none, "", true, true, true},
    {"-headless_sim", ValueKind::none, "", true, true, true, "--headless_sim"},
    // An analysis request wins over a simulation's.
    {"--headless_report", ValueKind::none, "", false, false, true},
    {"-enable_logging", ValueKind::none, "", true, true, true},
    {"-hidewip", ValueKind::none, "", true, true, true},
    {"--battle_suite", ValueKind::path, "FILE", false, true, false},
    {"--hours_per_run", ValueKind::number, "H", true, false, false},
    {"--duration_seconds", ValueKind::number, "S", true, false, false},
    {"--max_level", ValueKind::integer, "N", true, false, false},
    {"--run_index", ValueKind::integer, "N", true, false, false},
    {"--seed", ValueKind::seed, "N", true, false, false},
    {"--auto_prestige", ValueKind::boolean, "1", true, false, false},
    {"--dt", ValueKind::number, "S", true, false, false},
    {"--progress", ValueKind::path, "PATH", true, false, false},
    {"--output", ValueKind::path, "PATH", true, true, true},
    {"--json_output", ValueKind::path, "PATH", false, false, true},
};

bool read_by(const KnownOption& option, HeadlessMode mode) {
    return mode == HeadlessMode::simulation ? option.simulation
           : mode == HeadlessMode::battle_suite ? option.battle_suite
                                                 : option.report;
}

const char* mode_name(HeadlessMode mode) {
    return mode == HeadlessMode::simulation ? "headless simulation"
           : mode == HeadlessMode::battle_suite ? "battle suite"
                                                 : "headless analysis report";
}

const char* expected_value(ValueKind kind) {
    switch (kind) {
        case ValueKind::none: return "no value";
        case ValueKind::number: return "a decimal number";
        case ValueKind::integer: return "a whole decimal number";
        case ValueKind::seed: return "a whole decimal number from 0 to 4294967295";
        case ValueKind::boolean: return "1, true, yes, on, 0, false, no or off";
        case ValueKind::path: return "a path";
    }
    return "";
}

// An empty value fits only a flag, so "--output=" is refused although a path may otherwise be any
// text.
bool value_reads(ValueKind kind, const std::string& value) {
    if (value.empty()) return kind == ValueKind::none;
    switch (kind) {
        case ValueKind::none: return false;
        case ValueKind::number: return is_plain_decimal(value, false);
        case ValueKind::integer: return is_plain_decimal(value, true);
        case ValueKind::seed: {
            // 4294967295 has ten digits. The length limit keeps std::stoull from throwing on a
            // huge number, and leaves "4294967296" to the comparison below.
            if (value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos) return false;
            return std::stoull(value) <= 0xFFFFFFFFull;
        }
        case ValueKind::boolean: {
            const std::string lower = ascii_lower(value);
            return is_one_of(lower, true_words) || is_one_of(lower, false_words);
        }
        case ValueKind::path: return true;
    }
    return false;
}

// The name of an argument: all of it up to its "=".
std::string_view name_of(const std::string& argument) {
    // The view points into `argument`, which must outlive it.
    return std::string_view(argument).substr(0, argument.find('='));
}

// Looks at the name alone: "--headless_sim=1" still counts as asking for headless, and the check
// then refuses its value.
bool names_a_mode_flag(const std::string& argument) {
    const std::string_view name = name_of(argument);
    return name == "--headless_sim" || name == "-headless_sim" || name == "--headless_report";
}

// The mode flag an argument differs from only by letter case or dashes
// ("--HEADLESS_SIM", "---headless_sim", "--headless-report"); empty for any
// other argument and for the flags' own spellings. Such a typing error must
// not start the windowed game on the player's saves.
std::string_view mode_flag_meant(const std::string& argument) {
    if (names_a_mode_flag(argument)) return {};
    std::string_view name = name_of(argument);
    // find_first_not_of gives npos for an argument of dashes alone; the min turns that into the
    // whole length, as remove_prefix must not go past the end.
    name.remove_prefix(std::min(name.find_first_not_of('-'), name.size()));
    std::string words = ascii_lower(std::string(name));
    for (char& c : words)
        if (c == '-') c = '_';
    // "--Headless-Report=x" has become "headless_report" by now and yields "--headless_report".
    return words == "headless_sim" ? "--headless_sim" : words == "headless_report" ? "--headless_report" : "";
}

// Every option `mode` takes, flags and both spellings included.
std::string options_of(HeadlessMode mode) {
    std::string list;
    for (const KnownOption& option : known_options) {
        if (!read_by(option, mode)) continue;
        list += list.empty() ? "" : ", ";
        list += option.name;
    }
    return list;
}

}  // namespace

// A misspelt mode flag counts too, so that it leads to the check's message.
bool command_line_asks_for_headless() {
    for (const std::string& argument : command_line_args)
        if (names_a_mode_flag(argument) || !mode_flag_meant(argument).empty()) return true;
    return false;
}

// Each flag is sought through the whole list before the next, so precedence does not depend on the
// arguments' order: report, then suite, then simulation.
HeadlessMode headless_mode_of_command_line() {
    for (const std::string& argument : command_line_args)
        if (name_of(argument) == "--headless_report") return HeadlessMode::report;
    for (const std::string& argument : command_line_args)
        if (argument.starts_with("--battle_suite=")) return HeadlessMode::battle_suite;
    return HeadlessMode::simulation;
}

// Empty when the line is in order. For each argument the tests run from bare, through unknown and
// repeated, to badly valued, and the first to fail is worded.
std::string headless_command_line_problem(HeadlessMode mode) {
    // A misspelt mode flag first: which mode was meant is not known.
    for (const std::string& argument : command_line_args)
        if (const std::string_view meant = mode_flag_meant(argument); !meant.empty())
            return "unknown option " + printable_text(argument) + " (did you mean " + std::string(meant) + "?)";
    const std::string prefix = std::string(mode_name(mode)) + ": ";
    // Each option's first spelling, by its own name.
    std::map<std::string_view, std::string_view> seen;
    for (const std::string& argument : command_line_args) {
        const size_t equals = argument.find('=');
        const std::string_view name = name_of(argument);
        const KnownOption* option = nullptr;
        for (const KnownOption& candidate : known_options)
            if (candidate.name == name) option = &candidate;
        // A value option of the mode given bare needs its value. So does a
        // bare "--battle_suite": without its file it leaves the simulation
        // chosen, which would call it unknown.
        const bool suite_left_bare = name == "--battle_suite" && mode == HeadlessMode::simulation;
        if (option && option->kind != ValueKind::none && equals == std::string::npos &&
            (read_by(*option, mode) || suite_left_bare))
            return (suite_left_bare ? std::string() : prefix) + std::string(name) + " needs a value: " +
                   std::string(name) + "=" + std::string(option->value_shown) +
                   (option->kind == ValueKind::path ? "" : " (" + std::string(expected_value(option->kind)) + ")");
        // An option of another mode is unknown here as well: "--seed=1" is refused for the battle
        // suite.
        if (!option || !read_by(*option, mode))
            return prefix + "unknown option " + printable_text(argument) + " (its options: " + options_of(mode) + ")";
        // Both spellings share one key, so "-headless_sim --headless_sim" is a repeat. emplace
        // keeps the earlier entry, which lets the message name both spellings.
        const std::string_view own = option->same_as.empty() ? option->name : option->same_as;
        if (const auto [first, added] = seen.emplace(own, name); !added)
            return prefix + std::string(own) + " is given more than once" +
                   (first->second == name ? "" : " (as " + std::string(first->second) + " and " + std::string(name) +
                                                     ", two spellings of one option)");
        const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
        const bool has_value = equals != std::string::npos;
        // The equality holds when a flag has an "=" or a value option lacks one. It catches
        // "--headless_sim=", whose empty value would satisfy value_reads.
        if ((option->kind == ValueKind::none) == has_value || !value_reads(option->kind, value))
            return prefix + std::string(name) + " expects " + expected_value(option->kind) +
                   (option->kind == ValueKind::none ? "" : " after \"=\"") + ", not \"" + printable_text(argument) +
                   "\"" + (option->kind == ValueKind::number ? " (digits with an optional fraction, as 600 or 0.5)" : "");
    }
    return {};
}

std::string output_option_shown(const std::string& option, const OutputTarget& output) {
    return option + "=" + printable_text(output.named);
}

// Empty when the output is neither file. The comparison is of files through same_output_file, not
// of the text the user typed.
std::string output_replacing_the_game(const std::string& shown, const OutputTarget& output) {
    // The executable by its kernel name, which leads to the file.
    constexpr const char* executable = "/proc/self/exe";
    const char* what = same_output_file(output, output_target(asset_archive_path)) ? "archive"
                       : same_output_file(output, output_target(executable))       ? "executable"
                                                                                   : nullptr;
    if (!what) return {};
    std::error_code error;
    const std::string named = what == std::string_view("archive") ? asset_archive_path : executable;
    // Resolves links, so the message shows the executable's real path instead of the /proc name.
    // canonical fails for a path that does not exist; absolute does not need it to.
    std::filesystem::path where = std::filesystem::canonical(named, error);
    if (error) where = std::filesystem::absolute(named, error);
    return shown + " names the game's " + what + " " + printable_text(where.string()) +
           ", which an output must never replace";
}
