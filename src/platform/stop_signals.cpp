#include "platform/stop_signals.h"

#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

volatile std::sig_atomic_t stop_signal = 0;
static_assert(sizeof(std::sig_atomic_t) == sizeof(int));

namespace {

// The thread the handlers act on: the one that installed them.
std::atomic<pid_t> main_thread_id{0};

sigset_t stop_signal_set() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    return stops;
}

// The files being written now that are not yet where they belong (a
// temporary before its rename, a kept copy before it is whole), for a second
// stop signal, which ends the process at once: its handler removes them.
// A slot's path is written before it is marked named and not touched again
// until it is free; the handler runs on the main thread, which fills the
// slots with the signals held, so it never reads a path half copied.
struct UnfinishedFile {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
enum : int { slot_free, slot_filling, slot_named };
UnfinishedFile unfinished_files[8];
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: unlink is.
void remove_unfinished_files() {
    for (UnfinishedFile& file : unfinished_files)
        if (file.state.load() == slot_named) unlink(file.path);
}

void on_stop_signal(int signal) {
    const int saved_errno = errno;
    // The kernel may hand a process's signal to any thread that does not
    // block it: a library's own thread (the sound or GL driver's) passes it
    // on to the main thread, where it waits while a file is being marked.
    const pid_t main_thread = main_thread_id.load();
    if (pid_t(syscall(SYS_gettid)) != main_thread) {
        syscall(SYS_tgkill, getpid(), main_thread, signal);
        errno = saved_errno;
        return;
    }
    // One step, so that of two signals exactly one is the first.
    if (__atomic_exchange_n(&stop_signal, signal, __ATOMIC_SEQ_CST) == 0) {
        errno = saved_errno;
        return;
    }
    remove_unfinished_files();
    // Ended by the signal itself, as before the handler was there. Both stop
    // signals are blocked while a handler runs: unblocked, this one lands at once.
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
    main_thread_id = pid_t(syscall(SYS_gettid));
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    // No SA_RESTART: a signal interrupts a call that waits (poll, a blocked
    // write), so the stop flag is looked at again at once.
    action.sa_flags = 0;
    // Neither handler is entered while the other runs: a second signal
    // waits until the first has set the flag.
    action.sa_mask = stop_signal_set();
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

StopSignalsHeld::StopSignalsHeld() {
    const sigset_t stops = stop_signal_set();
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

int note_unfinished_file(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int slot = 0; slot < int(std::size(unfinished_files)); ++slot) {
        int free = slot_free;
        if (!unfinished_files[slot].state.compare_exchange_strong(free, slot_filling)) continue;
        std::memcpy(unfinished_files[slot].path, path.c_str(), path.size() + 1);
        unfinished_files[slot].state.store(slot_named);
        return slot;
    }
    return -1;
}

void forget_unfinished_file(int slot) {
    if (slot >= 0) unfinished_files[slot].state.store(slot_free);
}
