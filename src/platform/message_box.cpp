#include "platform/message_box.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/app.h"

static std::mutex sink_mutex;
static MessageSink current_sink;

static void default_sink(const std::string& caption, const std::string& text) {
    bool has_display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!headless_mode && has_display &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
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
