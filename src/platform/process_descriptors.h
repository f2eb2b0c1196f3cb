// The descriptors the process was started with.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that the process was
// started without, before anything else opens a file: otherwise the first
// file opened (a FIFO an output check holds, the log) would become the
// standard output or error, and every message would land in it. Remembers
// which descriptors were open, so that an output naming one that was not
// ("--output=/dev/stdout >&-") is still refused. Call it first thing.
void take_standard_descriptors();
// True when take_standard_descriptors found `descriptor` closed: whatever
// has it now is no descriptor the caller gave. False before that call.
bool descriptor_was_closed_at_start(int descriptor);
