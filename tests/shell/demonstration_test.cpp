// The demonstration's data: every sample of a chart type this build draws is delivered with
// its raw data file, suits its chart type, and (control charts) has a stored pattern file
// that is exactly what the long search of its data gives with the delivered settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "charts/chart_file.h"
#include "platform/files.h"
#include "shell/demonstration.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const fs::path samples = fs::path(QVZ_SOURCE_DIR) / "data" / "samples";

TEST(DemonstrationData, EverySampleOfADrawnTypeSuitsItsChart) {
    platform::set_system_dirs({std::string(QVZ_SOURCE_DIR) + "/data", std::string(QVZ_SOURCE_DIR) + "/data"});
    for (const shell::DemonstrationSample& s : shell::demonstration_samples()) {
        if (!chart_type_available(s.chart_type)) continue;
        EXPECT_TRUE(fs::is_regular_file(samples / s.raw_data)) << s.raw_data;
        EXPECT_EQ(check_raw_data(s.raw_data, s.chart_type), 1) << s.raw_data << " as " << s.chart_type;
        if (s.patterns) {
            EXPECT_TRUE(fs::is_regular_file(samples / s.patterns)) << s.patterns;
        }
    }
    platform::set_system_dirs({});
}

TEST(DemonstrationData, CommittedPatternFilesAreTheToolsOutput) {
    const fs::path out = fs::temp_directory_path() / ("qvz-demo-patterns-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string tool = std::string(QVZ_BINARY_DIR) + "/tools/demo_patterns/qvz_make_demo_patterns";
    const std::string command = tool + " --output " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int compared = 0;
    for (const shell::DemonstrationSample& s : shell::demonstration_samples()) {
        if (!s.patterns || !chart_type_available(s.chart_type)) continue;
        EXPECT_EQ(slurp(out / s.patterns), slurp(samples / s.patterns))
            << "data/samples/" << s.patterns << " differs from the output of `make demo-patterns`";
        ++compared;
    }
    EXPECT_GT(compared, 0);
    fs::remove_all(out);
}

// Where a sample's story names a change of level (a new resin lot, a new glue lot, a
// replaced nozzle block, a changed insert), its stored patterns, which the test above holds
// to the search, report a shift across that change: the demonstration teaches on them.
TEST(DemonstrationData, SamplesReportTheShiftTheirStoryNames) {
    struct named_change {
        const char* patterns;
        const char* chart;
        const char* type;
        int first_new;  // the first plotted point of the new level
    };
    const named_change changes[] = {
        {"inbox.pat", "X", "shift_up", 17},    // resin lot 4471 from subgroup 17 on
        {"pntest.pat", "PN", "shift_up", 21},  // glue lot 7 in use from shift 21
        {"xs.pat", "X", "shift_up", 19},       // nozzle block replaced after subgroup 18
        {"run.pat", "X", "shift_down", 49},    // insert changed before part 49
    };
    for (const named_change& c : changes) {
        std::istringstream lines(slurp(samples / c.patterns));
        std::string chart, type;
        int first = 0, last = 0;
        double score = 0.0;
        bool across = false;
        while (lines >> chart >> first >> last >> type >> score)
            across = across || (chart == c.chart && type == c.type && first < c.first_new && last >= c.first_new);
        EXPECT_TRUE(across) << c.patterns << ": no " << c.type << " of chart " << c.chart << " across point "
                            << c.first_new;
    }
}

}  // namespace
