// Options of the headless runs: one argument each, the option name, "=" and
// the value ("--output=report.html").
#pragma once
#include <cstdint>
#include <string>

// The value of the first argument that begins with `name` + "=" (byte for
// byte, case-sensitive), possibly empty; `fallback` when none does. A bare
// "--name" without "=" is never read.
std::string get_option_string(const std::string& name, const std::string& fallback);

// The typed readers read the value as above with an empty fallback. A number
// is taken only when the whole value parses; otherwise the fallback applies.

// True exactly for "1", "true", "yes" or "on", in any letter case.
bool get_option_bool(const std::string& name);
// Decimal floating point as strtod reads it ("inf" and "nan" included);
// `fallback` when absent, empty or not wholly a number.
double get_option_double(const std::string& name, double fallback);
// Decimal, saturating at the 32-bit limits; 0 when absent, empty or not
// wholly a number (there is no other fallback).
int32_t get_option_int(const std::string& name);
// Decimal as strtoul reads it, saturating at 4294967295. False, with `out`
// untouched, unless the whole non-empty text parses.
bool parse_option_u32(const std::string& text, uint32_t& out);

// The headless modes a command line can ask for.
enum class HeadlessMode { simulation, battle_suite, report };
HeadlessMode headless_mode_of_command_line();
// Checks the whole command line before anything starts: every argument is an
// option of `mode` (or one the start-up reads in every mode), given once, a
// flag bare and any other as name=value whose value reads whole as what the
// option expects. Empty when it holds; otherwise the reason, naming the
// argument and what was expected. A typing error must not quietly run the
// default: a simulation of hours, or a different one.
std::string headless_command_line_problem(HeadlessMode mode);
