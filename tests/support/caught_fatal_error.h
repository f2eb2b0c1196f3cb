// What a fatal error would tell the player, caught in a test: the error
// throws instead of ending the process, and no message box comes up.
#pragma once
#include <functional>
#include <string>

#include "platform/fatal_error.h"
#include "platform/message_box.h"

// The text of the fatal error `run` ends in; empty when it returns.
inline std::string caught_fatal_error_text(const std::function<void()>& run) {
    MessageSink old_sink = set_message_sink([](const std::string&, const std::string&) {});
    FatalExitHook old_hook = set_fatal_exit_hook(throw_fatal_error_stop);
    std::string text;
    try {
        run();
    } catch (const FatalErrorStop& stop) {
        text = stop.text;
    }
    set_message_sink(old_sink);
    set_fatal_exit_hook(old_hook);
    return text;
}
