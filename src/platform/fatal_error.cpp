#include "platform/fatal_error.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/app.h"
#include "platform/log.h"
#include "platform/message_box.h"

static std::mutex hook_mutex;
static FatalExitHook exit_hook;

std::string fatal_error_text(int32_t result, const std::string& code, const std::string& known_cause) {
    std::string suffix;
    if (result < 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", uint32_t(result));
        suffix = std::string("-") + hex;
    }
    if (!known_cause.empty())
        return "Sorry! A fatal error has occurred and the game is shutting down. " + known_cause +
               ". Error code: " + code + suffix;
    return "Sorry! A fatal error has occurred and the game is shutting down. Try in this order: "
           "Restarting the computer, reinstalling the game and updating drivers. If the issue persist, "
           "this error code may help the developer fix it: " +
           code + suffix;
}

// The game's stop signals ask the main loop to end cleanly, which cannot
// happen while the box holds the thread: a logout or `timeout` would be
// swallowed. From here on nothing is left to save, so they end the process at
// once; the box's own process ends with it.
static void let_stop_signals_end_the_process() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

void fatal_error(int32_t result, const std::string& code, const std::string& known_cause) {
    let_stop_signals_end_the_process();
    std::string text = fatal_error_text(result, code, known_cause);
    if (result < 0) {
        char diag[64];
        std::snprintf(diag, sizeof diag, "\nError Code: 0x%x", uint32_t(result));
        std::fprintf(stderr, "Fatal Error: %s%s\n", code.c_str(), diag);
    }
    log_line("Fatal error: " + code);
    int exit_code = headless_mode ? 2 : 1;
    show_message_box("Error", text);
    FatalExitHook hook;
    {
        std::lock_guard lock(hook_mutex);
        hook = exit_hook;
    }
    if (hook) hook(exit_code, text);
    std::exit(exit_code);  // runs the registered exit handlers in reverse order
}

FatalExitHook set_fatal_exit_hook(FatalExitHook hook) {
    std::lock_guard lock(hook_mutex);
    FatalExitHook old = std::move(exit_hook);
    exit_hook = std::move(hook);
    return old;
}

void throw_fatal_error_stop(int exit_code, const std::string& text) { throw FatalErrorStop{exit_code, text}; }
