// The demonstration's data: every sample of a chart type this build draws is delivered with
// its raw data file, suits its chart type, and (control charts) has a stored pattern file
// that is exactly what the long search of its data gives with the delivered settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace
