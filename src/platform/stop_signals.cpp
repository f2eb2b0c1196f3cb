#include "platform/stop_signals.h"

#include <pthread.h>

#include "platform/files.h"

volatile std::sig_atomic_t stop_signal = 0;
static_assert(sizeof(std::sig_atomic_t) == sizeof(int));

namespace {

void on_stop_signal(int signal) {
    if (stop_signal == 0) {
        stop_signal = signal;
        return;
    }
    remove_unfinished_files();
    // Ended by the signal itself, as before the handler was there. It is
    // blocked while its handler runs: unblocked, it lands at once.
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    raise(signal);
    sigset_t this_one;
    sigemptyset(&this_one);
    sigaddset(&this_one, signal);
    pthread_sigmask(SIG_UNBLOCK, &this_one, nullptr);
    _exit(128 + signal);
}

}  // namespace

void install_stop_signals() {
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    // No SA_RESTART: a signal interrupts a call that waits (poll, a blocked
    // write), so the stop flag is looked at again at once.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
