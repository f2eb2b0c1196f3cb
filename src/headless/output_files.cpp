#include "headless/output_files.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/log.h"
#include "progression/revision_store.h"

OutputCheck check_output(const std::string& path, std::string& why) {
    why.clear();
    const OutputTarget target = output_target(path);
    if (target.kind == OutputKind::refused) {
        why = target.problem;
        return OutputCheck::refused;
    }
    if (target.kind == OutputKind::stream) return OutputCheck::ok;
    why = file_creation_problem(target.path);
    return why.empty() ? OutputCheck::ok : OutputCheck::unwritable;
}

bool publish_output(const std::string& path, std::string_view text, std::string* why) {
    const OutputTarget target = output_target(path);
    std::string failure;
    if (target.kind == OutputKind::refused) {
        failure = "Not writing " + path + ": it " + target.problem;
    } else if (target.kind == OutputKind::file) {
        return write_file_creating_dirs(text, target.path, why);
    } else if (!write_to_stream(path, text.data(), text.size(), true)) {
        failure = "Failed to write: " + path + ": " + std::strerror(errno);
    } else {
        return true;
    }
    log_line(failure);
    if (why) *why = failure;
    return false;
}
