// Options of the headless runs: one argument each, the option name, "=" and
// the value ("--output=report.html").
#pragma once
#include <string>

// The value of the first argument that begins with `name` + "=" (byte for
// byte, case-sensitive), possibly empty; `fallback` when none does. A bare
// "--name" without "=" is never read.
std::string get_option_string(const std::string& name, const std::string& fallback);
