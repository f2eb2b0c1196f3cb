/*
 * Forks a child that raises two signals at a chosen stage of a file's writing, and hands the
 * parent the child's raw wait status, or -1 when the fork or the wait fails.
 */
#include "second_signal_child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/file_faults.h"
#include "platform/files/stop_signals.h"

namespace {
SecondSignalAt signalled;  // the child's own copy
}

int status_of_child_signalled_at(const SecondSignalAt& at, const std::function<void()>& body, const std::string& err) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (!err.empty()) dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        signalled = at;
        install_stop_signals();
        set_file_stage_hook([](FileStage stage) {
            // With after at 2, the first two reachings of the stage count it down to 0 and the
            // third raises the signals.
            if (stage != signalled.stage || signalled.after-- > 0) return;
            if (signalled.just_before) signalled.just_before();
            raise(SIGINT);
            raise(signalled.second);
        });
        body();
        _exit(3);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}
