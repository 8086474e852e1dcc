// Writes the pattern file of every control-chart sample of the demonstration: the sample's
// chart set up in a scratch directory, searched with the long search and the delivered
// search settings, and its patterns written under the sample's pattern file name.
//
//   qvz_make_demo_patterns [--data DIR] [--output DIR]
//
// DIR defaults: the source tree's data/ and data/samples/. Exit status 0 when every sample
// of a chart type this build draws was written, 1 otherwise.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "charts/chart_file.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "search/pattern_list.h"
#include "search/search.h"
#include "search/search_config.h"
#include "search/series_search.h"
#include "shell/demonstration.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string data = std::string(QVZ_SOURCE_DIR) + "/data";
    std::string output;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--data") == 0) data = argv[i + 1];
        else if (std::strcmp(argv[i], "--output") == 0) output = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: %s [--data DIR] [--output DIR]\n", argv[0]);
            return 2;
        }
    }
    if (output.empty()) output = data + "/samples";
    data = fs::absolute(data).string();
    output = fs::absolute(output).string();
    platform::set_system_dirs({data, data});
    platform::use_headless_console(false);
    ::setenv("QVZ_GRAPHICS", "png", 1);
    ::unsetenv("QVZ_CAPTURE_DIR");
    if (read_search_cfg((data + "/qvz.cfg").c_str()) < 0) {
        std::fprintf(stderr, "cannot read %s/qvz.cfg\n", data.c_str());
        return 1;
    }

    // Set-ups write their chart file in the current directory: a scratch one.
    std::string scratch_template = (fs::temp_directory_path() / "qvz-demo-patterns-XXXXXX").string();
    if (!::mkdtemp(scratch_template.data())) return 1;
    const fs::path scratch = scratch_template;
    const fs::path old = fs::current_path();
    fs::current_path(scratch);

    int failures = 0;
    for (const shell::DemonstrationSample& s : shell::demonstration_samples()) {
        if (!s.patterns || !chart_type_available(s.chart_type)) continue;
        // The sample is found by its own name among the system's samples, as in the program.
        chart_series series;
        const int setup = setup_chart(s.chart_type, s.raw_data, "demo.cht", 0);
        if (setup <= 0 ||
            read_plotted_series(s.chart_type, "demo.cht", series) != 1) {
            std::fprintf(stderr, "%s: the %s chart could not be set up\n", s.raw_data, s.chart_type);
            ++failures;
            continue;
        }
        auto first = std::make_unique<pattern_list>();
        auto second = std::make_unique<pattern_list>();
        search_observer quiet;
        search_chart_series(s.chart_type, series, search_length::long_search, *first, second.get(), quiet, quiet);
        const std::string text = chart_pattern_text(*first, series.extra_charts == 1 ? second.get() : nullptr);
        const std::string target = output + "/" + s.patterns;
        if (!platform::write_file_atomic(target, text.data(), text.size())) {
            std::fprintf(stderr, "%s: cannot be written\n", target.c_str());
            ++failures;
        }
    }
    fs::current_path(old);
    fs::remove_all(scratch);
    return failures == 0 ? 0 : 1;
}
