#include "game_windows.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with names in other headers,
// and Xlibint.h, which the X-Resource request needs, defines min and max.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XResproto.h>
#undef min
#undef max

namespace fs = std::filesystem;

namespace {

// The parent of process `pid`, from /proc; -1 when it is gone.
pid_t parent_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    const size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return -1;
    char state = 0;
    long parent = -1;
    if (std::sscanf(line.c_str() + name_end + 1, " %c %ld", &state, &parent) != 2) return -1;
    return pid_t(parent);
}

// True once `pid` (a child of this process) has ended; it stays unreaped.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == pid;
    return parent_of(pid) < 0;
}

// A window property of 8-bit items as text; empty when it is not set.
std::string text_property(Display* display, Window w, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (property != 0 &&
        XGetWindowProperty(display, w, property, 0, 256, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
}

// The title, whichever property and encoding it was set in (SDL's box sets
// WM_NAME as UTF-8, which XFetchName does not read).
std::string window_title(Display* display, Window w) {
    std::string title = text_property(display, w, XInternAtom(display, "_NET_WM_NAME", True));
    return title.empty() ? text_property(display, w, XA_WM_NAME) : title;
}

// The process of the X client that made `w`, from the X-Resource extension
// (Xlib has no call for it; libXRes would be one more package).
pid_t x_client_process(Display* dpy, Window w) {
    int opcode = 0, first_event = 0, first_error = 0;
    if (!XQueryExtension(dpy, XRES_NAME, &opcode, &first_event, &first_error)) return -1;
    pid_t pid = -1;
    LockDisplay(dpy);
    auto* request = static_cast<xXResQueryClientIdsReq*>(
        _XGetRequest(dpy, X_XResQueryClientIds, sz_xXResQueryClientIdsReq + sz_xXResClientIdSpec));
    request->reqType = CARD8(opcode);
    request->XResReqType = X_XResQueryClientIds;
    request->numSpecs = 1;
    auto* client_id = reinterpret_cast<xXResClientIdSpec*>(request + 1);
    client_id->client = CARD32(w);
    client_id->mask = X_XResLocalClientPIDMask;
    xXResQueryClientIdsReply reply;
    if (_XReply(dpy, reinterpret_cast<xReply*>(&reply), 0, xFalse)) {
        // Each id: the client, the mask, the length of its value in bytes, the value.
        std::vector<CARD32> words(reply.length);
        _XRead(dpy, reinterpret_cast<char*>(words.data()), long(words.size() * 4));
        for (size_t at = 0, n = 0; n < reply.numIds && at + 3 <= words.size(); ++n) {
            const size_t value_words = words[at + 2] / 4;
            if (words[at + 1] == X_XResLocalClientPIDMask && value_words == 1 && at + 3 < words.size())
                pid = pid_t(words[at + 3]);
            at += 3 + value_words;
        }
    }
    UnlockDisplay(dpy);
    SyncHandle();
    return pid;
}

// The process that made `w`: the _NET_WM_PID that SDL's game window carries,
// else the X client's process (SDL's box sets none).
pid_t window_maker(Display* display, Window w) {
    Atom property = XInternAtom(display, "_NET_WM_PID", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (property != 0 &&
        XGetWindowProperty(display, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid > 0 ? pid : x_client_process(display, w);
}

// The window titled `title` under `w` that `game`, or a process it started
// (SDL draws its box in a child), made; 0 for none. A window manager's frame
// puts the window a level or two down.
Window find_window(Display* display, Window w, const std::string& title, pid_t game, int depth = 0) {
    if (window_title(display, w) == title) {
        const pid_t maker = window_maker(display, w);
        if (maker > 0 && (maker == game || parent_of(maker) == game)) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (depth > 4 || !XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = find_window(display, children[i], title, game, depth + 1);
    if (children) XFree(children);
    return found;
}

// Other tests' windows come and go while the tree is walked; Xlib's default
// handler would end this process on the BadWindow that a vanished window gives.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// A connection to the display for the life of a walk or a send; null display
// where none answers.
struct XConnection {
    Display* display = XOpenDisplay(nullptr);
    XErrorHandler previous = XSetErrorHandler(ignore_x_error);
    XConnection() = default;
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection() {
        if (display) XCloseDisplay(display);
        XSetErrorHandler(previous);
    }
};

bool before(std::chrono::steady_clock::time_point until) { return std::chrono::steady_clock::now() < until; }

std::chrono::steady_clock::time_point after_seconds(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

bool process_has_gone_or_is_a_zombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The state follows the name, which is in parentheses and may hold any.
    const size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.compare(name_end, 4, ") Z ") == 0;
}

bool wait_for_game_window(const char* title, pid_t game, double seconds) {
    XConnection x;
    if (!x.display) return false;
    const auto until = after_seconds(seconds);
    while (!find_window(x.display, DefaultRootWindow(x.display), title, game)) {
        if (!before(until)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string path_with_dialog_stand_in(const fs::path& dir) {
    fs::create_directories(dir);
    const std::string d = dir.string();
    // Polls for the closing file rather than blocking on a pipe: a box no
    // test closes still ends within ten minutes. SDL ends it with the game.
    std::ofstream(dir / "zenity") << "#!/bin/sh\n"
                                  << "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '" << d << "/args'\n"
                                  << "echo $$ > '" << d << "/box.tmp' && mv '" << d << "/box.tmp' '" << d
                                  << "/box.pid'\n"
                                  << "i=0\n"
                                  << "while [ ! -e '" << d << "/close' ] && [ $i -lt 12000 ]; do sleep 0.05; i=$((i+1)); done\n"
                                  << "exit 0\n";
    fs::permissions(dir / "zenity", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    return d + ":" + std::getenv("PATH");
}

const char* error_box_kind_name(ErrorBoxKind kind) {
    switch (kind) {
        case ErrorBoxKind::x11_window: return "X11 box";
        case ErrorBoxKind::dialog_program: return "dialog program";
        case ErrorBoxKind::standard_error: return "standard error";
        case ErrorBoxKind::none: break;
    }
    return "no box";
}

ErrorBox wait_for_error_box(pid_t game, const fs::path& stand_in_dir, double seconds) {
    XConnection x;
    const auto until = after_seconds(seconds);
    do {
        pid_t stand_in = -1;
        if (std::ifstream(stand_in_dir / "box.pid") >> stand_in) return {ErrorBoxKind::dialog_program, stand_in, 0};
        // Both boxes stay up until closed: a game that ended showed neither.
        if (has_ended(game)) return {ErrorBoxKind::standard_error, -1, 0};
        // The walk asks the X server about every window; the display is
        // shared with the other tests' games, so it is not asked too often.
        if (x.display) {
            if (const Window w = find_window(x.display, DefaultRootWindow(x.display), "Error", game))
                return {ErrorBoxKind::x11_window, window_maker(x.display, w), w};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (before(until));
    return {};
}

bool close_error_box(const ErrorBox& box, const fs::path& stand_in_dir) {
    if (box.kind == ErrorBoxKind::dialog_program) {
        std::ofstream(stand_in_dir / "close") << "OK\n";
        return true;
    }
    if (box.kind != ErrorBoxKind::x11_window) return false;
    XConnection x;
    if (!x.display) return false;
    // The box acts on a Return released after it was pressed; a sent event
    // with no mask goes to the client that made the window.
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = x.display;
        event.xkey.window = box.window;
        event.xkey.root = DefaultRootWindow(x.display);
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(x.display, XK_Return);
        if (!XSendEvent(x.display, box.window, False, NoEventMask, &event)) return false;
    }
    XSync(x.display, False);
    return true;
}
