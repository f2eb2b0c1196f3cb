/*
 * Holds process-wide settings that make file operations fail on demand. The setters store a fault
 * and the writers and readers ask for it before the real call: opens and locks get true with errno
 * set, while a write gets a byte limit, after which write_all_to_file fails with ENOSPC.
 */
#include "platform/files/file_faults.h"

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

#include "platform/files/files.h"

static std::atomic<int64_t> write_fault_after{-1};
static std::atomic<int> write_fault_writes{-1};  // writes left to fault; -1: all
static void (*file_stage_hook)(FileStage) = nullptr;
static std::mutex open_fault_mutex;
static std::map<std::string, int> open_faults;  // path -> errno of its refused open
static std::atomic<bool> any_open_fault{false};
static std::atomic<int> lock_fault{0};  // errno of a temporary's refused lock

void set_write_fault_after_bytes(int64_t bytes) { set_write_fault_after_bytes(bytes, -1); }

void set_write_fault_after_bytes(int64_t bytes, int writes) {
    // Stored before the byte limit, so a writer that sees a newly set limit also finds its count.
    write_fault_writes = writes;
    write_fault_after = bytes;
}

int64_t take_write_fault() {
    int64_t fault = write_fault_after.load();
    if (fault < 0 || write_fault_writes.load() < 0) return fault;
    if (write_fault_writes.fetch_sub(1) > 0) return fault;
    // With a count of 2, two calls fault and leave 0; the third takes it to -1, which would mean
    // every write, so it is put back to 0.
    write_fault_writes = 0;
    return -1;
}

void set_file_stage_hook(void (*hook)(FileStage)) { file_stage_hook = hook; }

void file_stage_reached(FileStage stage) {
    if (file_stage_hook) file_stage_hook(stage);
}

void set_lock_fault_for_tests(int error) { lock_fault = error; }

bool lock_is_faulted() {
    const int error = lock_fault.load();
    if (error) errno = error;
    return error != 0;
}

void set_open_fault_for_tests(const std::string& path, int error) {
    std::lock_guard lock(open_fault_mutex);
    if (error)
        open_faults[normalise_dir(path)] = error;
    else
        open_faults.erase(normalise_dir(path));
    // Lets open_is_faulted skip the mutex and the lookup while no fault is set.
    any_open_fault = !open_faults.empty();
}

bool open_is_faulted(const std::string& path) {
    if (!any_open_fault) return false;
    std::lock_guard lock(open_fault_mutex);
    auto it = open_faults.find(normalise_dir(path));
    if (it == open_faults.end()) return false;
    errno = it->second;
    return true;
}

bool folder_is_faulted(int folder) { return any_open_fault && open_is_faulted(held_folder_path(folder)); }
