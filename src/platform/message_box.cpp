#include "platform/message_box.h"

#include <SDL2/SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/app.h"
#include "platform/strings.h"

static std::mutex sink_mutex;
static MessageSink current_sink;

// SDL shows a box from a child process it forks (on Wayland, one that runs a
// dialog program). Were the game killed while the box is up, that child would
// live on as an orphan: it is told to end with its parent, and ends at once
// when the parent is already gone. Only forks made while a box opens do this.
static std::atomic<pid_t> box_parent{0};

static void end_box_child_with_parent() {
    const pid_t parent = box_parent.load();
    if (parent == 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
}

static void show_box(const std::string& caption, const std::string& text) {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, end_box_child_with_parent); });
    box_parent = getpid();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), wrap_message_text(text, message_box_line_chars).c_str(),
                             nullptr);
    box_parent = 0;
}

// The text goes to standard error before any box comes up: a player who
// started the game from a terminal reads it there while the box waits, and
// where no box can be shown that is the only place it goes.
static void default_sink(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    bool has_display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!headless_mode && has_display) show_box(caption, text);
}

void show_message_box(const std::string& caption, const std::string& text) {
    MessageSink sink;
    {
        std::lock_guard lock(sink_mutex);
        sink = current_sink;
    }
    if (sink)
        sink(caption, text);
    else
        default_sink(caption, text);
}

MessageSink set_message_sink(MessageSink sink) {
    std::lock_guard lock(sink_mutex);
    MessageSink old = std::move(current_sink);
    current_sink = std::move(sink);
    return old;
}

std::string wrap_message_text(const std::string& text, size_t width) {
    std::string out;
    size_t line_chars = 0;  // characters (code points) on the line being filled
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += '\n';
            line_chars = 0;
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string::npos) end = text.size();
        const std::string_view word(text.data() + i, end - i);
        const size_t n = utf8_length(word);
        if (line_chars > 0 && line_chars + 1 + n > width) {
            out += '\n';
            line_chars = 0;
        } else if (line_chars > 0) {
            out += ' ';
            ++line_chars;
        }
        out.append(word);
        line_chars += n;
        i = end;
    }
    return out;
}
