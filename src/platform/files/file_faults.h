// Faults and stage hooks that tests set in the file layer, to make a write,
// an open or a moment of a file's making happen as they need.
#pragma once
#include <cstdint>
#include <string>

// The next whole-file writes fail after writing this many bytes of their
// temporary (-1 turns the fault off). With a count, only that many writes
// fail; then the fault is off again.
void set_write_fault_after_bytes(int64_t bytes);
void set_write_fault_after_bytes(int64_t bytes, int writes);
// The fault that applies to the write starting now (-1: none); for the writers.
int64_t take_write_fault();

// Where a file being written has got to. `made`: a temporary or kept copy
// has just been made, before it is marked unfinished; `whole`: it is
// written and synced, just before it is renamed over its target or marked
// finished; `folder_made`: a folder for it has just been made and marked.
// Each is reached with the stop signals held.
enum class FileStage { made, whole, folder_made };
void set_file_stage_hook(void (*hook)(FileStage));
// The writers' side of the above: calls the hook, if any.
void file_stage_reached(FileStage stage);

// Every lock a temporary takes (make_temporary_in) fails with `error`, as on
// a network file system whose lock service is down; 0 takes the fault away.
void set_lock_fault_for_tests(int error);
// The writers' side: true, with errno set, when the lock is faulted.
bool lock_is_faulted();

// Opening `path` to read it (open_regular_file), to list it (list_directory)
// or, for a folder, to make a file in it fails with `error`, as for a file or
// folder the system refuses; 0 takes the fault away. Stands in for
// permissions that a test running as root cannot take from itself, and for
// errors such as EIO.
void set_open_fault_for_tests(const std::string& path, int error);
// The readers' side: true, with errno set, when opening `path` is faulted.
bool open_is_faulted(const std::string& path);
// The same for a folder held open, by the path the system gives it now.
bool folder_is_faulted(int folder);
