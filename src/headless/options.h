// Options of the headless runs: one argument each, the option name, "=" and
// the value ("--output=report.html").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/output_target.h"

// The value of the first argument that begins with `name` + "=" (byte for
// byte, case-sensitive), possibly empty; `fallback` when none does. A bare
// "--name" without "=" is never read.
std::string get_option_string(const std::string& name, const std::string& fallback);

// The typed readers read the value as above with an empty fallback. A number
// is taken only when the whole value is a plain decimal (below); otherwise the
// fallback applies.

// A number as a person types one on a command line: decimal digits, with a
// "-" in front for a value below 0 and, unless `whole`, a "." and more digits
// ("600", "0.5", "-3"). No blank, "+", exponent, hexadecimal, "inf" or "nan":
// "0x10" or "1e9" seconds are typing errors, not requests.
bool is_plain_decimal(std::string_view text, bool whole);

// True exactly for "1", "true", "yes" or "on", in any letter case.
bool get_option_bool(const std::string& name);
// A plain decimal; `fallback` when absent, empty or not one. Past the range
// of a double it reads as an infinity.
double get_option_double(const std::string& name, double fallback);
// A plain whole decimal, saturating at the 32-bit limits; 0 when absent,
// empty or not one (there is no other fallback).
int32_t get_option_int(const std::string& name);
// Decimal as strtoul reads it, saturating at 4294967295. False, with `out`
// untouched, unless the whole non-empty text parses.
bool parse_option_u32(const std::string& text, uint32_t& out);

// The headless modes a command line can ask for.
enum class HeadlessMode { simulation, battle_suite, report };
// True when an argument names a flag that chooses a headless mode, with or
// without a value, or differs from one only by letter case or dashes:
// "--headless_sim=1" and "--HEADLESS_SIM" are headless command lines that
// their check refuses, never a windowed game started on the player's saves.
bool command_line_asks_for_headless();
HeadlessMode headless_mode_of_command_line();
// Checks the whole command line before anything starts: every argument is an
// option of `mode` (or one the start-up reads in every mode), given once (in
// either spelling, for "-headless_sim" and "--headless_sim"), a flag bare and
// any other as name=value whose value reads whole as what the option expects,
// and no argument is a mode flag misspelt. Empty when it holds; otherwise the
// reason, naming the argument (escaped, as printable_text does) and what was
// expected or meant. A typing error must not quietly run the default: a
// simulation of hours, or a different one.
std::string headless_command_line_problem(HeadlessMode mode);

// Why `output` is refused: what its path resolves to is the game's archive,
// which the run reads, or its executable (by device and inode, so through
// links, detours and other names too). `shown` is how the message names the
// output, the option as given ("--output=gamedata.pak names the game's
// archive /games/quillmarsh/gamedata.pak, ...") or a default nobody typed.
// Empty when it is neither.
std::string output_replacing_the_game(const std::string& shown, const OutputTarget& output);
// An output as its option gave it, as messages show it: "--output=r.json".
std::string output_option_shown(const std::string& option, const OutputTarget& output);
