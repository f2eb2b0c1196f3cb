/*
 * Vets a mode's outputs in three passes, the last through check_outputs, and stops at the first
 * refusal with one message on the standard error and an exit code.
 */
#include "headless/mode_outputs.h"

#include <cstdio>

#include "headless/options.h"

static int say_refusal(const std::string& line, int code) {
    std::fputs(line.c_str(), stderr);
    return code;
}

int check_mode_outputs(const ModeOutputs& mode) {
    for (const ModeOutput& output : mode.outputs)
        if (const std::string refused = output_replacing_the_game(output.shown, *output.target); !refused.empty())
            return say_refusal(mode.prefix + refused + "\n", 2);
    for (const NotOneFile& files : mode.not_one_file)
        if (same_output_file(*files.first, *files.second)) return say_refusal(files.line, 2);
    std::vector<const OutputTarget*> targets;
    for (const ModeOutput& output : mode.outputs) targets.push_back(output.target);
    const OutputsChecked checked = check_outputs(targets);
    // The failed target is found by its address, so its own entry words the message; a refusal
    // returns 2, another failure the mode's unwritable_code.
    for (const ModeOutput& output : mode.outputs)
        if (output.target == checked.failed)
            return say_refusal(output.cannot(checked.check, checked.why),
                        checked.check == OutputCheck::refused ? 2 : mode.unwritable_code);
    return 0;
}
