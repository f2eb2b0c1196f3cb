// Whole outputs (a headless run's report and progress file, the battle
// suite's results, the analysis page and data, the multi-run page) are
// published here, one way for all of them, at what output_target made of
// their paths: a stream written in place, a file replaced whole.
#pragma once
#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/output_target.h"

enum class OutputCheck {
    ok,
    refused,     // output_target refused it: a mistyped option
    unwritable,  // it cannot be written: the system's reason, or no reader for a FIFO
};
// The check of an output at start, before a run that may take hours: what
// publishing will need is tried, so `why` (the path and the reason) comes
// now rather than at the end. A file's folders and temporary are made and
// removed again; a FIFO or device is opened without waiting and kept open
// in the target (`held`) for publish_output, so the end of a run never
// waits for a missing reader. No output (none) is always ok.
OutputCheck check_output(const OutputTarget& target, std::string& why);
// The first of a run's outputs that cannot be written, judged in the order
// that leaves nothing made for a run that stops: every refusal first, then
// what the resolution alone found unreachable (another user's link, a link
// to nothing), and only then each output given, tried by check_output.
struct OutputsChecked {
    const OutputTarget* failed = nullptr;  // null: every output can be written
    OutputCheck check = OutputCheck::ok;
    std::string why;
};
OutputsChecked check_outputs(const std::vector<const OutputTarget*>& targets);

struct PublishMode {
    // A file's missing folders are made first (and removed again when the
    // write fails).
    bool make_folders = true;
    // A gauge (a progress line): a line a stream's reader cannot take at
    // once is skipped, and the stream stays open for the next. Otherwise the
    // whole output is waited for while the reader takes it.
    bool repeated = false;
    // The stop flag: once set, a stream write gives up when its reader has
    // taken nothing for a second (reader_stalled_errno), so a stop never hangs.
    const volatile int* stop = nullptr;
};
// The errno of a write given up on after a stop because its reader took
// nothing; publish_output's message says so in words.
inline constexpr int reader_stalled_errno = ETIME;
// Publishes `bytes` at `target` as the target's kind says. On failure `why`
// (when given) says what failed and why; a whole output's failure is logged.
bool publish_output(const OutputTarget& target, std::string_view bytes, std::string* why, PublishMode mode = {});
inline bool publish_output(const std::string& path, std::string_view bytes, std::string* why, PublishMode mode = {}) {
    return publish_output(output_target(path), bytes, why, mode);
}
// The line on the standard error that names a kept copy, given its path (and,
// when its folder was moved during the run, a note that says so).
using KeptCopyLine = std::function<std::string(const std::string& kept)>;
// Keeps a whole output that could not be published, so a run's work is not
// lost: under a new name ("r.json" as "r.undelivered-1.json", never over a
// file), beside the output where its folder takes it, else in the
// application-data folder (a stream's under `stream_name`). The path, or
// empty with `why`. The line `named` makes is said once the copy is whole,
// and armed from then on for a second stop signal to say if it ends the run
// first, so a copy that stays is always named.
std::string keep_undelivered_output(const OutputTarget& target, std::string_view bytes, const std::string& stream_name,
                                    std::string* why, const KeptCopyLine& named = {});

// How a mode's lines name an output that could not be published. Each is
// given the reason publishing failed; a line left empty is not said.
struct UndeliveredLines {
    // The copy's name when the output is a stream (a file's copy takes the
    // file's name): "battle-suite-results.json".
    std::string stream_name;
    // Said as publishing fails, before any copy is kept.
    std::function<std::string(const std::string& why)> failed;
    // The line that names the kept copy (armed as keep_undelivered_output says).
    std::function<std::string(const std::string& why, const std::string& kept)> kept;
    // Said when no copy could be kept, given why not as well.
    std::function<std::string(const std::string& why, const std::string& not_kept)> not_kept;
    // False where a failure loses nothing (a checkpoint, which the next one
    // follows): no copy is kept.
    bool keep_copy = true;
};
struct Delivery {
    bool published = false;
    std::string why;       // why it was not published
    std::string kept;      // where the copy is kept
    std::string not_kept;  // why no copy could be kept
};
// The one way a whole output is delivered: published; on failure, unless
// the lines say not to, kept under a new name (keep_undelivered_output); the
// mode's lines said on the standard error as each happens.
Delivery deliver_output(const OutputTarget& target, std::string_view bytes, const UndeliveredLines& lines,
                        PublishMode mode = {});
