// Two stop signals at a chosen step of a file's writing, in a child process
// with the program's own handlers: what the second signal leaves behind is
// what a run killed just there leaves.
#pragma once
#include <csignal>
#include <functional>
#include <string>

#include "platform/files/file_faults.h"
#include "platform/files/files.h"

struct SecondSignalAt {
    FileStage stage = FileStage::made;
    int after = 0;           // reachings of the stage that pass before the one signalled at
    int second = SIGTERM;    // raised right after SIGINT
    void (*just_before)() = nullptr;  // runs in the child just before the signals
};

// Runs `body` in a child with the stop signals' handlers installed and its
// standard error in the file `err` (when not empty); SIGINT and `at.second`
// are raised when the file layer reaches `at.stage`. The child exits 3 when
// the body ends without the signals having ended it. Its wait status.
int status_of_child_signalled_at(const SecondSignalAt& at, const std::function<void()>& body,
                                 const std::string& err = "");
