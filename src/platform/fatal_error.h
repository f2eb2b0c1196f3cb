// The one way to stop on an unrecoverable error. Shows the player the error
// code, then ends the process: nothing after a fatal error runs on missing
// data. A windowed run exits with 1, a headless run with 2.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Builds the player-facing text: the apology, then code, then "-" + hex of a
// negative result. With a known cause (what is wrong and what to do, in one
// sentence) the cause stands in place of the generic advice, which would
// contradict its remedy.
std::string fatal_error_text(int32_t result, const std::string& code, const std::string& known_cause = {});

// Shows the text through show_message_box and calls the exit hook.
[[noreturn]] void fatal_error(int32_t result, const std::string& code, const std::string& known_cause = {});

// The exit hook receives the exit code and the shown text. The default runs the
// exit handlers and calls std::exit. Tests install one that throws FatalErrorStop
// so the caller's stack unwinds; a hook that returns still ends the process.
using FatalExitHook = std::function<void(int exit_code, const std::string& text)>;
FatalExitHook set_fatal_exit_hook(FatalExitHook hook);

struct FatalErrorStop {
    int exit_code;
    std::string text;
};

// The hook tests and fuzz targets install: throws FatalErrorStop.
[[noreturn]] void throw_fatal_error_stop(int exit_code, const std::string& text);
