// "chart.min.js": the chart library of the report pages, which carry it
// inline so that they open offline and run no code from elsewhere. The source
// is Debian's Chart.js (package libjs-chart.js, MIT). Its licence banners are
// kept; their web-address lines are dropped, so no page names an outside
// address. A library that could end the script element it is placed in, or
// that still names an address, is refused.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "assetgen.h"
#include "platform/files/files.h"

namespace {

bool contains_folded(const std::string& text, const std::string& needle) {
    auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
    return it != text.end();
}

// Drops every line of a "/*!" banner comment that holds "://".
std::string without_banner_addresses(const std::string& source) {
    std::string out;
    out.reserve(source.size());
    bool in_banner = false;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        end = end == std::string::npos ? source.size() : end + 1;
        const std::string line = source.substr(start, end - start);
        start = end;
        if (line.rfind("/*!", 0) == 0) in_banner = true;
        const bool drop = in_banner && line.find("://") != std::string::npos;
        if (in_banner && line.find("*/") != std::string::npos) in_banner = false;
        if (!drop) out += line;
    }
    return out;
}

}  // namespace

bool gen_chartjs(AssetGenContext& ctx) {
    std::string source;
    if (!read_whole_file(ctx.chart_library_path, source) || source.empty()) {
        std::fprintf(stderr, "assetgen: cannot read the chart library \"%s\" (Debian package libjs-chart.js)\n",
                     ctx.chart_library_path.c_str());
        return false;
    }
    std::string library = without_banner_addresses(source);
    if (library.find("Released under the MIT License") == std::string::npos) {
        std::fprintf(stderr, "assetgen: the chart library has lost its licence banner\n");
        return false;
    }
    for (const char* forbidden : {"http://", "https://", "</script", "<!--"}) {
        if (contains_folded(library, forbidden)) {
            std::fprintf(stderr, "assetgen: the chart library holds \"%s\" and cannot be inlined\n", forbidden);
            return false;
        }
    }
    return add_file(ctx, "chart.min.js", std::move(library));
}
