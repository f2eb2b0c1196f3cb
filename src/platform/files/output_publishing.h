// Whole outputs (a headless run's report and progress file, the battle
// suite's results, the analysis page and data, the multi-run page) are
// published here, one way for all of them, at what output_target made of
// their paths: a stream written in place, a file replaced whole.
#pragma once
#include <cerrno>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/files/output_target.h"

enum class OutputCheck {
    ok,
    refused,     // the target is refused (output_target says why): a mistyped option
    // The target is unreachable, no file can be made there, or the folder's
    // sticky bit forbids replacing the one there; a FIFO has no reader, a
    // device cannot be opened for writing, a descriptor is not open for
    // writing (or was closed when the process started).
    unwritable,
};
// The start-up check of an output, before a run that may take hours: what
// publishing will need is tried now; `why` says what is wrong, with the path
// and the system's reason. A run judges every output's target for a refusal
// before it checks any, so that a refused run has made nothing. A file is
// checked by making (and removing) the folders it needs and the temporary
// its writer makes, and by what its rename will need (a name the folder
// takes, leave to replace a file there). A FIFO or device is opened for
// writing without waiting (a FIFO with no reader is unwritable) and the open
// end kept for publish_output, so the end of a run never waits for a reader
// that is not there.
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
OutputsChecked check_outputs(std::initializer_list<const OutputTarget*> targets);

struct PublishMode {
    // A file's missing folders are made first (and removed again when the
    // write fails).
    bool make_folders = true;
    // One of many writes a watcher follows (a progress line), a gauge: a
    // line a stream's reader cannot take at once is skipped (the write still
    // succeeds), and a FIFO with no reader misses it; a stream check_output
    // opened stays open for the next one. Otherwise the write is the whole
    // output, waited for while its reader takes it, and the stream is closed
    // after it. A gauge line partly taken is finished as a whole output is.
    bool repeated = false;
    // The stop flag (a signal's number once one has come): from then on a
    // write to a stream gives up once its reader has taken nothing for a
    // second (errno reader_stalled_errno), so a stop never waits on a reader
    // that stalled. Null: such a write waits as long as the reader does.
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
// Where a whole output that could not be published is kept instead, so that
// the work of a run is not lost: written under a new name that exists
// nowhere yet ("r.json" as "r.undelivered-1.json", the first number free;
// made with O_EXCL, so no file is ever replaced), beside the output when it
// is no stream and its folder is there and takes it, else in the
// application-data folder, a stream's output (and a name too long to
// number) under `stream_name`. The path written, or empty when no folder
// took it (`why` says why). The line `named` makes is said on the standard
// error once the copy is whole, and is armed as a stop notice from that
// moment: a second stop signal that ends the process first says it itself,
// so a copy that stays is always named.
std::string keep_undelivered_output(const OutputTarget& target, std::string_view bytes, const std::string& stream_name,
                                    std::string* why, const KeptCopyLine& named = {});
