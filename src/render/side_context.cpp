#include "render/side_context.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/program_threads.h"
#include "platform/window.h"
#include "platform/x_threads.h"

// Last: Xlib's headers define macros (None, Bool, Status) that others' names
// must not meet.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace {

// Made on start and deleted on stop, never destroyed from under the worker.
struct SideContext {
    SDL_GLContext context = nullptr;
    Display* display = nullptr;
    std::thread worker;
    std::mutex lock;
    std::condition_variable wake, finished;
    std::deque<std::function<void()>> jobs;
    uint64_t queued = 0, done = 0;
    int started = 0;  // 1 once the context is current on the worker, -1 if it cannot be
    bool stopping = false;
};
SideContext* side = nullptr;

void run_side_jobs(SideContext& s) {
    // GLX directly: SDL's make-current swaps Xlib's process-wide error
    // handler, which the main thread may be using. No drawable: the jobs
    // only make objects, and the window's stays the main thread's alone.
    const bool current = glXMakeContextCurrent(s.display, None, None, static_cast<GLXContext>(s.context));
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.started = current ? 1 : -1;
    }
    s.finished.notify_all();
    if (!current) return;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(s.lock);
            s.wake.wait(hold, [&] { return s.stopping || !s.jobs.empty(); });
            if (s.jobs.empty()) break;
            job = std::move(s.jobs.front());
            s.jobs.pop_front();
        }
        job();
        glFinish();
        {
            std::lock_guard<std::mutex> hold(s.lock);
            ++s.done;
        }
        s.finished.notify_all();
    }
    glXMakeContextCurrent(s.display, None, None, nullptr);
}

// After the worker has ended or is about to: waits for it and frees it all.
void end_side_context() {
    side->worker.join();
    SDL_GL_DeleteContext(side->context);
    delete side;
    side = nullptr;
}

}  // namespace

void start_side_context() {
    if (side || !main_window || !x_threads_enabled()) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(main_window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    SDL_GLContext window_context = SDL_GL_GetCurrentContext();
    if (!window_context) return;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(main_window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Making it made it current here; the window's context goes back.
    SDL_GL_MakeCurrent(main_window, window_context);
    if (!context) return;
    side = new SideContext;
    side->context = context;
    side->display = info.info.x11.display;
    side->worker = start_thread(run_side_jobs, std::ref(*side));
    // A fatal error ends the program through exit, maybe while a job works on
    // records that the exit destroys (the atlas upload's pixels): the worker
    // finishes its jobs and ends first. Registered after the GL driver has
    // loaded, so this runs before the driver's own exit handlers too.
    static const bool stops_at_exit = std::atexit(stop_side_context) == 0;
    (void)stops_at_exit;
    std::unique_lock<std::mutex> hold(side->lock);
    side->finished.wait(hold, [] { return side->started != 0; });
    if (side->started > 0) return;
    hold.unlock();
    end_side_context();
}

void stop_side_context() {
    if (!side) return;
    {
        std::lock_guard<std::mutex> hold(side->lock);
        side->stopping = true;
    }
    side->wake.notify_all();
    end_side_context();
}

bool side_context_running() { return side != nullptr; }

uint64_t run_on_side_context(std::function<void()> job) {
    if (!side) {
        job();
        return 0;
    }
    std::lock_guard<std::mutex> hold(side->lock);
    side->jobs.push_back(std::move(job));
    side->wake.notify_all();
    return ++side->queued;
}

bool side_job_done(uint64_t ticket) {
    if (!side) return true;
    std::lock_guard<std::mutex> hold(side->lock);
    return side->done >= ticket;
}

void wait_for_side_job(uint64_t ticket) {
    if (!side) return;
    std::unique_lock<std::mutex> hold(side->lock);
    side->finished.wait(hold, [&] { return side->done >= ticket; });
}
