// SIGINT and SIGTERM: the program's stop request, and what a second one
// removes (unfinished files, the empty folders made for them) or says (a kept
// copy's name) before it ends the process.
#pragma once
#include <signal.h>

#include <csignal>
#include <string>

// The first stop signal's number, 0 until one comes. It ends the run the way
// closing the window does (a headless run publishes its report first); a
// mode exits as a shell reports a process the signal ended (128 + it).
extern volatile std::sig_atomic_t stop_signal;

// Sets the handlers, run on the calling (main) thread: the first signal sets
// stop_signal; a second ends the process at once, by that signal, after
// removing what is marked unfinished and the empty folders made for it, so
// nothing half-written stays, and after offering the armed lines to the
// standard error without waiting on it. A forked process takes its own
// signals and removes nothing: the marks it inherited are its parent's.
void install_stop_signals();

// Keeps the stop signals from this thread while it lives: a file made and
// marked unfinished in its scope is marked before a second signal can look
// for it, and a kept copy synced whole is unmarked before one can remove it.
// A signal that comes meanwhile waits, and lands when the scope ends.
struct StopSignalsHeld {
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
    sigset_t previous;
};

// Marks `name` in `folder` (held open until the mark is forgotten), a file
// this process has just made, as unfinished: a second stop signal removes it
// from that folder, wherever its path leads by then. Call it with the stop
// signals held, from the making of the file on (UnfinishedFile does). The
// slot for forget_unfinished_file, or -1 when every slot is taken: a second
// signal then leaves the file where it is (a temporary is removed by the
// next write of its output; a kept copy not yet whole stays).
int note_unfinished_file(int folder, const std::string& name);
// The file is where it belongs, whole, or gone: a second signal leaves it.
void forget_unfinished_file(int slot);

// Marks `name` in `parent` (a descriptor held open until the mark is
// forgotten), a folder this process has just made for a file it writes, as
// made by it: a second stop signal removes it again while it is empty (the
// last made first, after the unfinished files that may be in it). A folder
// that was there before is never marked. Call it with the stop signals held,
// from the making of the folder on. The slot for forget_made_folder, or -1
// when every slot is taken (the folder then stays).
int note_made_folder(int parent, const std::string& name);
// The folder holds what was written, or is gone: a second signal leaves it.
void forget_made_folder(int slot);

// A line the standard error must carry even when a second stop signal ends
// the process before the run says it: the one that names a kept copy of an
// output, armed the moment the copy is whole. Call it with the stop signals
// held. The slot for say_stop_notice, or -1 when every slot is taken.
int arm_stop_notice(const std::string& line);
// Writes the armed line to the standard error and frees its slot, unless
// the slot is -1. A second signal that comes while it is being written says
// it again rather than leave it unsaid. Once a stop signal has come, a write
// that a signal cut short is not taken up again.
void say_stop_notice(int slot);
