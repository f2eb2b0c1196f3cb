// The outputs of a headless mode (the simulation, the analysis report, the
// battle suite) as the mode names them, and their check at start. A mode
// gives its outputs, its lines and its exit codes; the order of the check is
// one for every mode:
// 1. an output that names the game's archive or executable;
// 2. two files that must not be one (two outputs, or an output and the file
//    the mode reads);
// 3. an output whose path is refused (a folder, not UTF-8, a loop of links);
// 4. one its resolution found unreachable;
// 5. each output tried, as publishing will (check_outputs).
// Every refusal (exit code 2) thus comes before anything is tried, and a
// refused run makes nothing.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/files/output_publishing.h"

struct ModeOutput {
    const OutputTarget* target;
    // How the line that it names the game's files names it: "--output=r.json".
    std::string shown;
    // The line said when the check finds it refused or unwritable, given why.
    std::function<std::string(OutputCheck check, const std::string& why)> cannot;
};
// Two files that must not be one, and the line said when they are.
struct NotOneFile {
    const OutputTarget* first;
    const OutputTarget* second;
    std::string line;
};
struct ModeOutputs {
    std::string prefix;  // starts the line that an output names the game's files
    std::vector<ModeOutput> outputs;
    std::vector<NotOneFile> not_one_file;
    int unwritable_code = 3;  // a refusal's is 2
};
// Checks in the order above; the first fault found is said on the standard
// error, and its exit code returned. 0 when every output can be written.
int check_mode_outputs(const ModeOutputs& mode);
