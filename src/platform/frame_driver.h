// One frame of the windowed game: the frame limiter, one real-time update (or
// N fixed-step updates in fast simulation), the render, and the countdown of
// GPU objects whose release waits for frames in flight to finish.
#pragma once
#include <cstdint>
#include <vector>

// Settings and headless values the driver reads (owned by their modules).
extern int frame_rate_cap;       // frames per second, 0 = no cap
extern int updates_per_frame;    // 0 = real time, N > 0 = fast simulation
extern double sim_fixed_dt;      // seconds, 0.1 at load
extern uint64_t last_frame_ns;   // now_ns of the last update

// The calls a frame makes. The entry point wires them to the game update and
// the renderer; tests put their own in. A null render skips rendering.
struct FrameCallbacks {
    void (*update_game_frame)(double dt) = nullptr;
    void (*render_frame)() = nullptr;
    uint64_t (*clock_ns)() = nullptr;  // null: now_ns
};
extern FrameCallbacks frame_callbacks;

// A GPU object that a frame in flight may still use; released (if `release`
// is set) when frames_left reaches 0.
struct DeferredRelease {
    int32_t frames_left = 3;
    void (*release)(uint64_t object) = nullptr;
    uint64_t object = 0;
};
extern std::vector<DeferredRelease> deferred_releases;

void run_frame();
// One update; returns the time step used (seconds).
double run_update();
// Count every deferred release down once; release those that reached 0.
void count_down_deferred_releases();
// Shutdown, once the GPU is idle: releases every waiting object now.
void release_all_deferred();
// Exit handler: forgets the limiter's reference point.
void destroy_frame_timer();

// The limiter's wait, exposed for the pacing benchmark: waits until `target_s`
// seconds after the previous call's exit (the first call after priming only primes).
void frame_limiter_wait();
