// The headless pages, copied from assets/report/: "analysis_report.html", the
// economy analysis page, and "multi_run_report.html", the page of a batch of
// simulation runs. The program fills their slots ("@@name@@") with the chart
// library and the report's data.
#include <cstdio>
#include <string>

#include "assetgen.h"
#include "platform/files/files.h"

bool gen_report_pages(AssetGenContext& ctx) {
    for (const char* name : {"analysis_report.html", "multi_run_report.html"}) {
        const std::string path = asset_input_path(ctx, std::string("report/") + name);
        std::string page;
        if (!read_whole_file(path, page) || page.empty()) {
            std::fprintf(stderr, "assetgen: cannot read the page \"%s\"\n", path.c_str());
            return false;
        }
        if (!add_file(ctx, name, std::move(page))) return false;
    }
    return true;
}
