// Memory the host has not backed yet costs a fault on first touch, and on a
// virtual machine that hands free memory back to its host (free page
// reporting) each megabyte first touched costs 1 to 2 ms. The GL driver's
// memory for the atlas texture is such memory, allocated and cleared on the
// way to the first frame. A worker touches a block of the same size early, in
// parallel with the rest of the start-up, and gives it back just before the
// driver's allocation, which the kernel then serves from the pages just freed.
#pragma once
#include <cstddef>

// Starts the worker. Does nothing while a block is held or being warmed.
void start_warming_memory(size_t bytes);

// Waits for the worker and gives the block back; call it right before the
// allocation it is for, on the thread that makes it. Does nothing when no
// block is held.
void release_warm_memory();
