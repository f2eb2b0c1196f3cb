// Provisional entry: records the command line and the time base. The window,
// the frame loop and the headless runners hand-over are not built yet.
#include <cstdio>

#include "platform/app.h"
#include "platform/clock.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) command_line_args.emplace_back(argv[i]);
    start_time_ns = now_ns();
    std::puts("Quillmarsh: the game window is not built yet.");
    return 0;
}
