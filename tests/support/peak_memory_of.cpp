// peak_memory_of FILE PROGRAM [ARGUMENT...]: runs PROGRAM (a path, not looked
// up on the PATH) with its arguments and, once it has ended, writes its peak
// resident memory in KB to FILE; exits as PROGRAM did.
//
// A test cannot read that peak from its own wait for the program: Linux
// starts a process's peak at the size of the fork it came from, a copy of the
// whole test process, which grows with every test that ran in it before; a
// vfork or posix_spawn hands the child the test process's own peak instead.
// Forked from this small program, the figure is the program's own.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: peak_memory_of FILE PROGRAM [ARGUMENT...]\n", stderr);
        return 125;
    }
    const int file = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        std::perror(argv[1]);
        return 125;
    }
    const pid_t launcher = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 125;
    }
    if (pid == 0) {
        // A test that gives up on a run kills the process it started, this
        // one: the program goes with it rather than running on unwatched.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != launcher) _exit(125);
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return 125;
    if (dprintf(file, "%ld\n", usage.ru_maxrss) < 0 || close(file) != 0) return 125;
    if (WIFSIGNALED(status)) {
        // Ended as the program ended, so the test sees the same signal.
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
