/*
 * Paces, advances and draws one frame, with run_frame() as the entry point. A windowed real-time
 * frame first waits in the limiter, then run_update() moves the game on, then the render callback
 * runs and the release queue is counted down. The limiter and the updates keep separate reference
 * times, limiter_last_ns and last_frame_ns, so waiting and measuring the time step don't disturb
 * each other.
 */
#include "platform/frame_driver.h"

#include <time.h>

#include <cstdlib>

#include "platform/app.h"
#include "platform/clock.h"
#include "platform/virtual_coords.h"

int frame_rate_cap = 0;
int updates_per_frame = 0;
double sim_fixed_dt = 0.1;
uint64_t last_frame_ns = 0;
constinit FrameCallbacks frame_callbacks;
std::vector<DeferredRelease> deferred_releases;

static bool limiter_primed = false;
static bool frame_timer_registered = false;
static uint64_t limiter_last_ns = 0;

// A replaced clock steers the update's time step only; the limiter keeps reading now_ns().
static uint64_t frame_clock() { return frame_callbacks.clock_ns ? frame_callbacks.clock_ns() : now_ns(); }

void destroy_frame_timer() { limiter_primed = false; }

static inline void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

void frame_limiter_wait() {
    if (limiter_primed) {
        const double target = 1.0 / double(frame_rate_cap);
        double remaining = target - double(now_ns() - limiter_last_ns) / 1e9;
        while (remaining > 0) {
            // With a cap above 2000 the whole period is under 0.5 ms, so the wait is spent
            // spinning and the sleep branch isn't reached.
            if (remaining <= 0.0005) {
                cpu_pause();  // busy-wait only the last half millisecond
            } else {
                if (!frame_timer_registered) {
                    frame_timer_registered = true;
                    std::atexit(destroy_frame_timer);
                }
                // Wake 0.5 ms early on the monotonic clock; the spin does the rest.
                uint64_t wake = limiter_last_ns + uint64_t((target - 0.0005) * 1e9);
                timespec ts{time_t(wake / 1000000000ull), long(wake % 1000000000ull)};
                // The deadline is absolute, so a sleep resumed after a signal still ends at the
                // same moment.
                while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
                }
            }
            remaining = target - double(now_ns() - limiter_last_ns) / 1e9;
        }
    }
    limiter_last_ns = now_ns();
    limiter_primed = true;
}

double run_update() {
    uint64_t t = frame_clock();
    // The difference is read as signed: a clock that steps behind last_frame_ns gives a small
    // negative step, not a huge one.
    double dt = double(float(int64_t(t - last_frame_ns)) / 1e9f);
    last_frame_ns = t;
    if (updates_per_frame != 0 && sim_fixed_dt != 0) dt = sim_fixed_dt;
    game_time += dt;
    visible_virtual_area = visible_virtual_rect();
    if (frame_callbacks.update_game_frame) {
        // Compared in single precision, the precision dt was measured in: a frame of
        // exactly 0.1 s is one step, not a step and a remainder of 1e-9.
        if (float(dt) > 0.1f) {
            // A long step is split: 0.25 s gives n = 2, two calls of 0.1 and a last one of about
            // 0.05. game_time already holds the full step before the first call.
            int n = int(dt / 0.1);
            for (int i = 0; i < n; ++i) frame_callbacks.update_game_frame(0.1);
            frame_callbacks.update_game_frame(double(float(dt - n * 0.1)));
        } else {
            frame_callbacks.update_game_frame(dt);
        }
    }
    window_aspect = float(window_width) / float(window_height);
    return dt;
}

void count_down_deferred_releases() {
    // Runs from the back, so erasing an entry shifts only those already counted.
    for (size_t i = deferred_releases.size(); i-- > 0;) {
        DeferredRelease& entry = deferred_releases[i];
        if (--entry.frames_left <= 0) {
            if (entry.release) entry.release(entry.object);
            deferred_releases.erase(deferred_releases.begin() + std::ptrdiff_t(i));
        }
    }
}

void release_all_deferred() {
    std::vector<DeferredRelease> waiting;
    // The queue is emptied before the first callback, so an entry added by a release doesn't
    // disturb this loop.
    waiting.swap(deferred_releases);
    for (const DeferredRelease& entry : waiting)
        if (entry.release) entry.release(entry.object);
}

void run_frame() {
    // The limiter divides by the cap, hence the check for at least 1. Any other frame drops the
    // reference point, so the next paced frame takes a new one without waiting.
    if (!headless_mode && updates_per_frame == 0 && frame_rate_cap >= 1)
        frame_limiter_wait();
    else
        limiter_primed = false;

    if (updates_per_frame <= 0) {
        last_update_of_frame = true;
        run_update();
    } else {
        for (int i = 1; i <= updates_per_frame; ++i) {
            last_update_of_frame = (i == updates_per_frame);
            run_update();
        }
        last_update_of_frame = true;
    }
    if (frame_callbacks.render_frame) frame_callbacks.render_frame();
    count_down_deferred_releases();
}
