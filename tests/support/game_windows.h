// A game started as a process of its own, seen from outside: its window and
// the box its fatal error brings up, found and handled through the X server.
//
// The box comes one of three ways, depending on what the machine has: SDL's
// own X11 window (titled "Error") where the X server has core fonts to draw
// it; else the dialog program SDL runs instead (here a stand-in for it);
// else no box, and the text goes to standard error alone. A test that brings
// the box up closes whichever came, as a player pressing OK would.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

// Waits up to `seconds` for a window titled `title` made by process `game`
// (or by a process it started): ctest runs several games on one display, so
// a title alone proves nothing.
bool wait_for_game_window(const char* title, pid_t game, double seconds);

// True once process `pid` has gone or is a zombie (its main thread gone while
// the rest of it goes away, or waiting to be reaped). It need not be a child
// of this process: the box's process is the game's.
bool process_has_gone_or_is_a_zombie(pid_t pid);

// Writes a dialog program named as the one SDL runs ("zenity") into `dir`:
// it notes its arguments ("args", each followed by a "--" line) and its
// process id ("box.pid"), then stays up, as a box waiting for OK does, until
// close_error_box closes it. Returns a PATH value with `dir` first.
std::string path_with_dialog_stand_in(const std::filesystem::path& dir);

enum class ErrorBoxKind {
    none,             // nothing came: the game still runs and shows no box
    x11_window,       // SDL's own window
    dialog_program,   // the stand-in, run by SDL where its own window cannot be drawn
    standard_error,   // the game ended without a box: the text went to standard error
};
const char* error_box_kind_name(ErrorBoxKind kind);

struct ErrorBox {
    ErrorBoxKind kind = ErrorBoxKind::none;
    pid_t process = -1;        // the box's own process: the X11 window's maker, or the stand-in
    unsigned long window = 0;  // the X11 window
};

// Waits up to `seconds` for the error box of `game`, whose dialog program is
// the stand-in in `stand_in_dir`, or for the game to end without one. The
// game is not reaped: its exit status stays for the caller.
ErrorBox wait_for_error_box(pid_t game, const std::filesystem::path& stand_in_dir, double seconds);

// Closes the box as a player pressing OK would: Return into the X11 window,
// or the stand-in told to end as its OK button does. False when there is
// no box to close.
bool close_error_box(const ErrorBox& box, const std::filesystem::path& stand_in_dir);
