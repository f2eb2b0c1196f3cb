#include "platform/files/stop_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

volatile std::sig_atomic_t stop_signal = 0;
static_assert(sizeof(std::sig_atomic_t) == sizeof(int));

namespace {

// The process and thread the handlers act on: the ones that installed them.
// A thread id means something only within its own process.
std::atomic<pid_t> main_process_id{0};
std::atomic<pid_t> main_thread_id{0};

sigset_t stop_signal_set() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    return stops;
}

// What a second stop signal acts on: the files being written that are not
// yet where they belong, the folders made for them, and the lines owed to
// the standard error. A file or folder is marked by the folder it stands in
// (held open by its writer while the mark lasts) and its name there, so the
// handler removes what the writer made wherever the path now leads. The
// main thread fills a slot with the signals held and marks it named last,
// so the handler, which runs on that thread, never reads a half-copied text.
struct Mark {
    std::atomic<int> state{0};
    int folder = AT_FDCWD;
    long order = 0;       // when it was made: made folders go last-made first
    char text[PATH_MAX];  // the name in the folder, or a notice's line
};
enum : int { slot_free, slot_filling, slot_named };
Mark unfinished_files[8];
Mark made_folders[16];
Mark stop_notices[4];
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<long> marks_made{0};

template <size_t count>
int mark(Mark (&slots)[count], const std::string& text, int folder = AT_FDCWD) {
    if (text.size() >= PATH_MAX) return -1;
    for (int slot = 0; slot < int(count); ++slot) {
        int free = slot_free;
        if (!slots[slot].state.compare_exchange_strong(free, slot_filling)) continue;
        slots[slot].folder = folder;
        slots[slot].order = ++marks_made;
        std::memcpy(slots[slot].text, text.c_str(), text.size() + 1);
        slots[slot].state.store(slot_named);
        return slot;
    }
    return -1;
}

template <size_t count>
void unmark(Mark (&slots)[count], int slot) {
    if (slot >= 0 && slot < int(count)) slots[slot].state.store(slot_free);
}

// Writes `text` to the standard error as far as it takes it at once: a
// write that waited on a stalled reader would keep the process from ending,
// and a cut line is better. The description's flags are never changed, as
// others (a shell's terminal) may share it. Async-signal-safe.
void offer_to_standard_error(const char* text) {
    const size_t length = strlen(text);
    struct stat st;
    if (fstat(STDERR_FILENO, &st) != 0) return;
    if (S_ISREG(st.st_mode)) {  // a file never keeps a writer waiting
        (void)!write(STDERR_FILENO, text, length);
        return;
    }
    if (S_ISSOCK(st.st_mode)) {
        (void)!send(STDERR_FILENO, text, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        return;
    }
    // The pipe or terminal opened afresh, without waiting, as a description
    // of the run's own. A pipe with no reader cannot be opened so (ENXIO),
    // and nobody would read the line.
    const int own = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own >= 0) {
        (void)!write(own, text, length);
        close(own);
        return;
    }
    // The reopen fails without /proc, and whenever the run may not open its
    // standard error by name: run as another user (sudo -u, su, setpriv) on
    // a terminal or pipe of root's, it is EACCES. Then only what cannot
    // wait is written: a pipe with room takes up to PIPE_BUF bytes whole at
    // once; a terminal may hold a writer (flow control), so it gets nothing.
    // The log names the copy all the same.
    if (!S_ISFIFO(st.st_mode)) return;
    struct pollfd room = {STDERR_FILENO, POLLOUT, 0};
    // A pipe without a reader says POLLERR: nobody would read the line.
    if (poll(&room, 1, 0) != 1 || room.revents != POLLOUT) return;
    (void)!write(STDERR_FILENO, text, std::min<size_t>(length, PIPE_BUF));
}

// What a second signal does before it ends the process. Async-signal-safe:
// unlinkat and what offer_to_standard_error calls are.
void finish_for_a_second_signal() {
    for (Mark& file : unfinished_files)
        if (file.state.load() == slot_named) unlinkat(file.folder, file.text, 0);
    // The last made first: a folder is made after the one it lies in. One
    // that holds anything stays (rmdir refuses it).
    bool removed[std::size(made_folders)] = {};
    for (;;) {
        int last_made = -1;
        for (int i = 0; i < int(std::size(made_folders)); ++i) {
            if (removed[i] || made_folders[i].state.load() != slot_named) continue;
            if (last_made < 0 || made_folders[i].order > made_folders[last_made].order) last_made = i;
        }
        if (last_made < 0) break;
        removed[last_made] = true;
        unlinkat(made_folders[last_made].folder, made_folders[last_made].text, AT_REMOVEDIR);
    }
    for (Mark& notice : stop_notices)
        if (notice.state.load() == slot_named) offer_to_standard_error(notice.text);
}

void on_stop_signal(int signal) {
    const int saved_errno = errno;
    // The kernel may hand a process's signal to any thread that does not
    // block it: a library's own thread (the sound or GL driver's) passes it
    // on to the main thread, where it waits while a file is being marked.
    // A process forked from the program (a message box's, a helper's before
    // its exec) has no such thread: there the signal is taken in place.
    const bool own_process = getpid() == main_process_id.load();
    const pid_t main_thread = main_thread_id.load();
    if (own_process && pid_t(syscall(SYS_gettid)) != main_thread) {
        syscall(SYS_tgkill, main_process_id.load(), main_thread, signal);
        errno = saved_errno;
        return;
    }
    // One step, so that of two signals exactly one is the first.
    if (__atomic_exchange_n(&stop_signal, signal, __ATOMIC_SEQ_CST) == 0) {
        errno = saved_errno;
        return;
    }
    if (own_process) finish_for_a_second_signal();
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
    main_process_id = getpid();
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

int note_unfinished_file(int folder, const std::string& name) { return mark(unfinished_files, name, folder); }

void forget_unfinished_file(int slot) { unmark(unfinished_files, slot); }

int note_made_folder(int parent, const std::string& name) { return mark(made_folders, name, parent); }

void forget_made_folder(int slot) { unmark(made_folders, slot); }

int arm_stop_notice(const std::string& line) { return mark(stop_notices, line); }

void say_stop_notice(int slot) {
    if (slot < 0 || slot >= int(std::size(stop_notices))) return;
    // A write that a signal cut short is taken up again only while no stop
    // has come: after one, standard error may be a reader that stalled,
    // and the run must end all the same (the log names the copy too).
    const char* text = stop_notices[slot].text;
    for (size_t left = strlen(text); left > 0;) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n > 0) {
            text += n;
            left -= size_t(n);
        }
        if (n == 0 || (n < 0 && errno != EINTR) || (left > 0 && stop_signal != 0)) break;
    }
    unmark(stop_notices, slot);
}
