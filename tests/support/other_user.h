// Acting as another user in a test: user 65534, in a child process. Only
// root can become them; a test that needs it skips itself otherwise.
#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The user another user's files and folders are made as.
constexpr uid_t other_user = 65534;

// Runs `act` as user 65534 in a child process (needs root); true when it
// succeeded there.
inline bool as_other_user(const std::function<bool()>& act) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(other_user) != 0 || setuid(other_user) != 0) _exit(2);
        _exit(act() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
