// A second GL context that shares objects with the window's, current on a
// worker thread. Creating a big texture makes the driver allocate and clear
// its memory (48 MB for the atlas, 64 MB for the shadow map), and on a
// virtual machine memory touched for the first time can cost 1.5 ms per MB;
// those jobs run here while the main thread goes on with the start-up.
//
// Only for an X window, with Xlib's thread support on: the worker makes its
// context current through GLX without a drawable, as GLX allows for 3.x
// contexts. Elsewhere, or when that fails, there is no worker and a job runs
// at once on the calling thread, so callers have one path.
#pragma once
#include <cstdint>
#include <functional>

// Makes the context and starts its worker; call it on the main thread with
// the window's context current, which it leaves current. Does nothing when
// unsupported or already running.
void start_side_context();

// Runs the queued jobs, ends the worker and deletes its context. Before the
// window's context goes.
void stop_side_context();

bool side_context_running();

// Queues a job of GL calls and returns its ticket. The worker finishes the
// job's GL work before counting it done, so whatever it made is complete for
// the window's context, which sees it from its next bind. Without a worker
// the job runs before this returns.
uint64_t run_on_side_context(std::function<void()> job);

// Jobs finish in queue order.
bool side_job_done(uint64_t ticket);
void wait_for_side_job(uint64_t ticket);
