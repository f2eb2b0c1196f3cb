// "analysis_report.html": the economy analysis page, copied from
// assets/report/. The program fills its slots ("@@name@@") with the chart
// library, the purchase run's summary and the report's data.
#include <cstdio>
#include <string>

#include "assetgen.h"
#include "platform/files.h"

bool gen_report_pages(AssetGenContext& ctx) {
    const std::string path = asset_input_path(ctx, "report/analysis_report.html");
    std::string page;
    if (!read_whole_file(path, page) || page.empty()) {
        std::fprintf(stderr, "assetgen: cannot read the analysis page \"%s\"\n", path.c_str());
        return false;
    }
    return add_file(ctx, "analysis_report.html", std::move(page));
}
