#include "headless/options.h"

#include "platform/app.h"

std::string get_option_string(const std::string& name, const std::string& fallback) {
    const std::string prefix = name + "=";
    for (const std::string& argument : command_line_args)
        if (argument.compare(0, prefix.size(), prefix) == 0) return argument.substr(prefix.size());
    return fallback;
}
