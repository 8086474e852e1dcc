#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/exit.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/record.h"
#include "search/pattern_file.h"
#include "search/search.h"
#include "search/search_config.h"
#include "search/series_search.h"
#include "screen/screen_state.h"
#include "shell/current_work.h"
#include "shell/status.h"
#include "support/test_kit.h"

namespace fs = std::filesystem;
namespace rec = platform::rec;
using shell::run_long_search;
using shell::run_short_search;

namespace {

// A headless console whose keyboard polls find nothing (instead of ending the script), and
// which can deliver Ctrl-C at a chosen poll, followed by the key that closes the abort box.
class PollingConsole : public platform::HeadlessConsole {
public:
    PollingConsole() : HeadlessConsole(false) {}
    int polls = 0;
    int ctrl_c_at = -1;
    platform::InputEvent next_event(int timeout_ms) override {
        if (timeout_ms >= 0 && script_empty()) {
            if (++polls == ctrl_c_at) {
                key(' ');
                platform::InputEvent e;
                e.kind = platform::InputEvent::Kind::key;
                e.key = 3;
                return e;
            }
            return {};
        }
        return HeadlessConsole::next_event(timeout_ms);
    }
};

PollingConsole& use_polling_console() {
    auto owned = std::make_unique<PollingConsole>();
    PollingConsole& ref = *owned;
    platform::install_backend(std::move(owned));
    platform::set_exit_throws(true);
    return ref;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put_float(std::vector<std::uint8_t>& r, std::size_t off, float v) {
    rec::put_u32(r, off, std::bit_cast<std::uint32_t>(v));
}

// An individuals and moving range chart record: values, centre and sigma of both charts.
void write_xmr_chart(const std::string& path, const std::vector<float>& x, float xc, float xs,
                     const std::vector<float>& r, float rc, float rs, int count_override = -1) {
    std::vector<std::uint8_t> b(2279, 0);
    rec::put_i16(b, 50, 1);
    rec::put_i16(b, 52, 2);  // the moving range's span
    rec::put_text(b, 2224, 41, "XMR Chart");
    rec::put_i16(b, 54, static_cast<std::int16_t>(count_override >= 0 ? count_override : int(x.size())));
    put_float(b, 56, xc);
    put_float(b, 60, xs);
    for (std::size_t i = 0; i < x.size(); ++i) put_float(b, 64 + 4 * i, x[i]);
    put_float(b, 1264, rc);
    put_float(b, 1268, rs);
    for (std::size_t i = 0; i < r.size(); ++i) put_float(b, 864 + 4 * i, r[i]);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A run chart record: one series, one sigma.
void write_run_chart(const std::string& path, const std::vector<float>& x, float c, float s) {
    std::vector<std::uint8_t> b(1447, 0);
    rec::put_i16(b, 50, 1);
    rec::put_text(b, 1020, 50, "RUN CHART");
    rec::put_i16(b, 52, static_cast<std::int16_t>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) put_float(b, 54 + 4 * i, x[i]);
    put_float(b, 454, c);
    put_float(b, 458, s);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The built-in thresholds and overlaps again, after a test that read the delivered file.
void restore_builtin_settings() {
    for (int t = 0; t < pattern_types; ++t) {
        pattern_threshold[t] = default_pattern_threshold[t];
        pattern_overlap[t] = default_pattern_overlap[t];
    }
}

// Deterministic noise in about -1.7 .. 1.7.
std::vector<float> noise(int n, int seed) {
    std::vector<float> v(n);
    std::uint32_t s = 2463534242u + seed;
    for (float& x : v) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            s ^= s << 13, s ^= s >> 17, s ^= s << 5;
            sum += (s % 10000) / 10000.0 - 0.5;
        }
        x = float(sum * 2.0);
    }
    return v;
}

class SearchDriver : public test_kit::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        std::ofstream("qvz.cfg") << "0 .9 .9 .9 .9 .9 0 0 0 0 0\n.01 .01 .01 .01 .01 .01 .01 .01 .01 .01 .01\n";
        console_ = &use_polling_console();
        set_search_poll_interval(0);
        current_status = {};
        std::snprintf(current_status.chart_file, 20, "mlox.cht");
        std::snprintf(current_status.search_config_file, 20, "qvz.cfg");
        // The chart files of these tests are written by hand: the chart counts as set up.
        current_status.valid_chart = 1;
        current_status.chart_ready = 1;
        std::snprintf(banner_text, sizeof banner_text, "QVZ Version 1.1    :    MAIN MENU");
        banner_on = 1;
    }

    void chart_type(const char* t) { std::snprintf(current_status.chart_type, 20, "%s", t); }

    PollingConsole* console_ = nullptr;
};

TEST_F(SearchDriver, ShortSearchOfTwoChartsWritesTheSecondChartFirst) {
    chart_type("XMR");
    // Values alternate between one and two sigma on either side; one lies beyond three.
    std::vector<float> x(20), r(20);
    for (int k = 0; k < 20; ++k) x[k] = k % 2 ? 12.5f : 7.5f;
    x[12] = 16.5f;
    // Moving ranges: three low, seven just above the centre line, then alternating.
    for (int k = 0; k < 20; ++k) r[k] = k < 3 ? 0.5f : k < 10 ? 1.2f : (k % 2 ? 1.2f : 0.5f);
    write_xmr_chart("mlox.cht", x, 10.0f, 2.0f, r, 1.0f, 0.3f);
    run_short_search();
    EXPECT_EQ(slurp("mlox.pat"), "R    4   10 run 1.000\nX   13   13 freak_point 1.000\n");
    EXPECT_EQ(current_status.search_state, 1);
    EXPECT_EQ(current_status.search_aborted, 0);
    EXPECT_EQ(current_status.pattern_count, 2);
    EXPECT_STREQ(banner_text, "QVZ Version 1.1    :    MAIN MENU");
    EXPECT_EQ(platform::break_mode(), platform::BreakMode::exit_program);

    // The last progress screen: the second chart's last class, its label blinking red.
    EXPECT_NE(platform::row_text(1).find("QVZ Chart Interpretation  :  Short Pattern Search Routine"),
              std::string::npos);
    EXPECT_NE(platform::row_text(12).find("Searching R Chart for out-of-control patterns."), std::string::npos);
    EXPECT_EQ(platform::text_at(17, 15, 36), "Checking for stratification patterns");
    EXPECT_EQ(platform::attr_at(30, 15), 0x80 | (cfg ? cfg->info_bg : 7) << 4 | 4);
    EXPECT_EQ(platform::text_at(12, 25, 48), "To ABORT Pattern Search   -   Enter ^C  (Ctrl C)");
}

TEST_F(SearchDriver, LongSearchAddsNetworkPatternsAndAnEmptyResultEmptiesTheFile) {
    chart_type("RUN");
    std::vector<float> x = noise(100, 1);
    for (int k = 40; k < 100; ++k) x[k] += 0.12f * (k - 40);
    write_run_chart("mlox.cht", x, 0.0f, 1.0f);
    std::ofstream("mlox.pat") << "old contents\n";
    run_long_search();
    const std::string text = slurp("mlox.pat");
    EXPECT_EQ(current_status.search_state, 2);
    EXPECT_NE(text.find(" inc_trend "), std::string::npos) << text;
    EXPECT_EQ(text.find("R "), std::string::npos) << "a run chart has one series";
    EXPECT_EQ(text.find("old contents"), std::string::npos);
    EXPECT_NE(platform::row_text(15).find("Exhaustively searching patterns of length :   5"), std::string::npos)
        << platform::row_text(15);

    write_run_chart("mlox.cht", std::vector<float>(3, 5.0f), 5.0f, 1.0f);  // nothing to find
    run_long_search();
    EXPECT_EQ(slurp("mlox.pat"), "");
    EXPECT_EQ(current_status.search_state, 2);
    EXPECT_EQ(current_status.pattern_count, 0);
}

TEST_F(SearchDriver, CtrlCInTheFirstChartsWindowsKeepsWhatWasFoundAndSkipsTheSecond) {
    chart_type("XMR");
    std::vector<float> x = noise(60, 2), r(60, 1.0f);
    x[5] = 9.0f;                              // a freak point of the class stage
    for (int k = 0; k < 60; ++k) r[k] = k < 30 ? 0.5f : 1.5f;  // a run in the second chart
    write_xmr_chart("mlox.cht", x, 0.0f, 1.0f, r, 1.0f, 0.3f);
    console_->ctrl_c_at = 40;  // some windows into the exhaustive stage of the first chart
    run_long_search();
    EXPECT_EQ(current_status.search_aborted, 1);
    EXPECT_EQ(current_status.search_state, 3);
    EXPECT_GE(console_->bells, 1);
    const std::string text = slurp("mlox.pat");
    EXPECT_NE(text.find("X    6    6 freak_point 1.000"), std::string::npos) << text;
    EXPECT_EQ(text.find("R "), std::string::npos) << text;
    EXPECT_NE(platform::row_text(13).find("-------------  Pattern Search Aborted  ---------------"),
              std::string::npos);
    EXPECT_EQ(platform::text_at(17, 15, 43), "Exhaustively searching patterns of length :");
    const std::string shown = platform::text_at(60, 15, 4);
    EXPECT_TRUE(shown[0] == ' ' && std::stoi(shown) > 5 && std::stoi(shown) < 60)
        << "stopped between windows, at length " << shown;
    EXPECT_TRUE(console_->script_empty()) << "the abort box waited for its key";
}

TEST_F(SearchDriver, CtrlCInTheClassStageStillRunsEveryClassOfThatChart) {
    chart_type("XMR");
    std::vector<float> x(20, 0.0f), r(20, 0.0f);
    for (int k = 0; k < 10; ++k) x[k] = 0.5f;    // run (class 2)
    for (int k = 10; k < 20; ++k) x[k] = -0.2f;  // a second run; all twenty inside one sigma
    write_xmr_chart("mlox.cht", x, 0.0f, 1.0f, r, 1.0f, 0.3f);
    console_->ctrl_c_at = 1;  // at the first look, before the first class
    run_long_search();
    EXPECT_EQ(current_status.search_state, 3);
    const std::string text = slurp("mlox.pat");
    EXPECT_EQ(text, "X    1   10 run 1.000\nX   11   20 run 1.000\nX    1   20 stratification 1.000\n")
        << "the last class still ran, the windows and the second chart did not";
}

TEST_F(SearchDriver, CtrlCTypedWhileTheKeyboardWasNotLookedAtStillAbortsAndNeverEndsTheProgram) {
    // A real search is over long before the next look at the keyboard is due: only the
    // first stop looks, and the Ctrl-C arrives after it.
    set_search_poll_interval(1000000);
    chart_type("RUN");
    std::vector<float> x(20, 0.5f);
    write_run_chart("mlox.cht", x, 0.0f, 1.0f);
    console_->ctrl_c_at = 3;  // a look polls twice when nothing is there
    run_short_search();
    EXPECT_EQ(current_status.search_aborted, 1);
    EXPECT_EQ(current_status.search_state, 3);
    EXPECT_GE(console_->bells, 1);
    EXPECT_TRUE(console_->script_empty()) << "the abort box waited for its key";
    EXPECT_EQ(slurp("mlox.pat"), "X    1   20 run 1.000\nX    1   20 stratification 1.000\n");
    // Nothing of the Ctrl-C is left for the menus' next wait.
    EXPECT_NO_THROW(platform::kbhit());
}

TEST_F(SearchDriver, PatternFileThatCannotBeCreatedIsReportedAndNothingIsSearched) {
    chart_type("RUN");
    write_run_chart("mlox.cht", std::vector<float>(10, 1.0f), 0.0f, 0.1f);
    console_->key(' ');  // closes the message box
    const std::int16_t result = search_patterns("RUN", "mlox.cht", "no_dir/x.pat", "qvz.cfg", search_length::long_search);
    EXPECT_EQ(result, search_no_pattern_file);
    EXPECT_FALSE(fs::exists("no_dir"));
    EXPECT_TRUE(console_->script_empty()) << "the message waited for its key";

    // The submenu's item leaves the search state at 0 then.
    fs::create_directory("mlox.pat");  // a directory of that name: no file can be written
    console_->key(' ');
    run_short_search();
    EXPECT_EQ(current_status.search_state, 0);
}

// A link or a named pipe where the pattern file belongs is refused with its reason: the
// file the link leads to keeps its bytes, and the pipe holds nothing up.
TEST_F(SearchDriver, PatternFileThatIsALinkOrAPipeIsRefusedWithItsReason) {
    chart_type("RUN");
    write_run_chart("mlox.cht", std::vector<float>(10, 1.0f), 0.0f, 0.1f);
    test_kit::write_text("other.txt", "someone else's");
    fs::create_symlink("other.txt", "link.pat");
    ASSERT_EQ(::mkfifo("pipe.pat", 0600), 0);
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"link.pat", "it is a symbolic link"}, Case{"pipe.pat", "it is not a regular file"}}) {
        console_->key(' ');
        EXPECT_EQ(search_patterns("RUN", "mlox.cht", c.name, "qvz.cfg", search_length::short_search),
                  search_no_pattern_file)
            << c.name;
        EXPECT_TRUE(console_->shown(c.reason)) << c.name;
    }
    const auto kept = test_kit::read_bytes("other.txt");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "someone else's");
    EXPECT_TRUE(fs::is_symlink("link.pat"));
}

TEST_F(SearchDriver, ChartFileWithAPointCountBeyondTheArraysIsRefused) {
    chart_type("XMR");
    write_xmr_chart("mlox.cht", std::vector<float>(10, 0.0f), 0, 1, std::vector<float>(10, 0.0f), 0, 1, 101);
    console_->key(' ');
    run_long_search();
    EXPECT_EQ(current_status.search_state, 0);
    EXPECT_EQ(slurp("mlox.pat"), "");
}

TEST_F(SearchDriver, MissingConfigurationFileEndsTheProgram) {
    chart_type("RUN");
    write_run_chart("mlox.cht", std::vector<float>(10, 1.0f), 0.0f, 0.1f);
    try {
        search_patterns("RUN", "mlox.cht", "mlox.pat", "conf/none.cfg", search_length::long_search);
        FAIL() << "the search ran without its configuration";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_FALSE(fs::exists("mlox.pat"));
}

TEST_F(SearchDriver, DeliveredConfigurationIsFoundFromAnyDirectory) {
    fs::remove("qvz.cfg");
    const platform::SystemDirs saved = platform::system_dirs();
    platform::set_system_dirs({std::string(QVZ_SOURCE_DIR) + "/data", "."});
    const std::string path = search_config_path("qvz.cfg");
    platform::set_system_dirs(saved);
    EXPECT_NE(path, "qvz.cfg");
    EXPECT_GE(read_search_cfg(path.c_str()), 22);
}

// ---- the configuration file ------------------------------------------------------------

struct config_case {
    const char* what;
    const char* text;
    int read;
    float threshold1, threshold10, overlap0, overlap10;
};

class ConfigCases : public ::testing::TestWithParam<config_case> {};

void PrintTo(const config_case& c, std::ostream* os) { *os << c.what; }

TEST_P(ConfigCases, ReadsThresholdsThenOverlaps) {
    const config_case& c = GetParam();
    EXPECT_EQ(parse_search_cfg(c.text, std::strlen(c.text)), c.read);
    EXPECT_FLOAT_EQ(pattern_threshold[1], c.threshold1);
    EXPECT_FLOAT_EQ(pattern_threshold[10], c.threshold10);
    EXPECT_FLOAT_EQ(pattern_overlap[0], c.overlap0);
    EXPECT_FLOAT_EQ(pattern_overlap[10], c.overlap10);
}

INSTANTIATE_TEST_SUITE_P(
    SearchConfig, ConfigCases,
    ::testing::Values(
        config_case{"all 22", "0 .5 0 0 0 0 0 0 0 0 .25\n.1 0 0 0 0 0 0 0 0 0 .3", 22, 0.5f, 0.25f, 0.1f, 0.3f},
        config_case{"missing values keep the built-in ones", "0.0 0.95", 2, 0.95f, 0.0f, 0.01f, 0.01f},
        config_case{"empty file", "", 0, 0.9f, 0.0f, 0.01f, 0.01f},
        config_case{"a word that is no number gives 0", "0 abc", 2, 0.0f, 0.0f, 0.01f, 0.01f},
        config_case{"extra numbers are ignored", "1 1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 9 9", 22, 1.0f,
                    1.0f, 2.0f, 2.0f}));

// ---- the pattern file and the stages ---------------------------------------------------

TEST(PatternFile, LinesInTypeOrderWithAlignedPointsAndSignedScores) {
    pattern_list list;
    init_pattern_list("PN", list);
    auto put = [&](int t, int b, int e, float q) {
        const int j = list.count[t]++;
        list.start[t][j] = std::int16_t(b), list.end[t][j] = std::int16_t(e), list.score[t][j] = q;
    };
    put(pt_cyclic, 1, 100, -0.95f);
    put(pt_run, 3, 12, 1.0f);
    put(pt_freak_point, 7, 7, 1.0f);
    put(pt_run, 40, 47, 1.0f);
    std::string text;
    write_pattern_list(text, list);
    EXPECT_EQ(text,
              "PN    7    7 freak_point 1.000\n"
              "PN    3   12 run 1.000\n"
              "PN   40   47 run 1.000\n"
              "PN    1  100 cyclic -0.950\n");
}

TEST(SearchStages, ShortSearchNeverScoresWindowsAndTinySeriesHaveNone) {
    struct counting : search_observer {
        int lengths = 0, classes = 0;
        void class_search(const char*) override { ++classes; }
        void window_length(int) override { ++lengths; }
    };
    for (int t = 0; t < pattern_types; ++t) pattern_threshold[t] = -1.0f;  // every window passes
    std::vector<float> x = noise(30, 3), s(30, 1.0f);
    pattern_list list;
    counting c;
    init_pattern_list("X", list);
    search_series(list, 30, x.data(), 0.0f, s.data(), true, c);
    EXPECT_EQ(c.classes, 6);
    EXPECT_EQ(c.lengths, 0);
    EXPECT_EQ(list.count[pt_cyclic], 0);

    counting tiny;
    search_series(list, 4, x.data(), 0.0f, s.data(), false, tiny);
    EXPECT_EQ(tiny.lengths, 0) << "four points hold no window of five";

    counting full;
    init_pattern_list("X", list);
    search_series(list, 30, x.data(), 0.0f, s.data(), false, full);
    EXPECT_EQ(full.lengths, 26);
    EXPECT_GT(list.count[pt_cyclic], 0);
    for (int t = 0; t < pattern_types; ++t) pattern_threshold[t] = default_pattern_threshold[t];
}

TEST(SearchStages, ThresholdOneStillTakesTheClassSearchesTrends) {
    for (int t = 1; t <= 5; ++t) pattern_threshold[t] = 1.0f;
    std::vector<float> x = {0, 1, 2, 3, 4, 5, 6, 7, -3, 2, -1, 0, 1, -2, 0, 3, -1, 2, 0, 1};
    std::vector<float> s(x.size(), 10.0f);
    pattern_list list;
    search_observer quiet;
    init_pattern_list("X", list);
    search_series(list, int(x.size()), x.data(), 0.0f, s.data(), false, quiet);
    ASSERT_GE(list.count[pt_inc_trend], 1);
    EXPECT_EQ(list.start[pt_inc_trend][0], 1);
    EXPECT_EQ(list.end[pt_inc_trend][0], 8);
    for (int t = 1; t <= 5; ++t)
        for (int j = 0; j < list.count[t]; ++j) EXPECT_EQ(list.score[t][j], 1.0f);
    for (int t = 1; t <= 5; ++t) pattern_threshold[t] = default_pattern_threshold[t];
}

// A P or U chart of varying sample sizes: the windows see each point in its own sigmas, so
// the series scores as the same points of one sigma would.
TEST(SearchStages, WindowsSeeEachPointInItsOwnSigmas) {
    const float cl = 0.05f;
    const std::vector<float> e = noise(40, 7);
    std::vector<float> x(40), s(40), ones(40, 1.0f);
    for (int k = 0; k < 40; ++k) {
        s[k] = k % 3 == 0 ? 0.04f : 0.01f;  // a small sample every third day
        x[k] = cl + e[k] * s[k];
    }
    pattern_threshold[pt_cyclic] = 0.0f;
    search_observer quiet;
    pattern_list own, unit;
    init_pattern_list("P", own);
    init_pattern_list("P", unit);
    search_series(own, 40, x.data(), cl, s.data(), false, quiet);
    search_series(unit, 40, e.data(), 0.0f, ones.data(), false, quiet);
    pattern_threshold[pt_cyclic] = default_pattern_threshold[pt_cyclic];
    ASSERT_GT(unit.count[pt_cyclic], 0);
    ASSERT_EQ(own.count[pt_cyclic], unit.count[pt_cyclic]);
    for (int j = 0; j < unit.count[pt_cyclic]; ++j) {
        EXPECT_EQ(own.start[pt_cyclic][j], unit.start[pt_cyclic][j]);
        EXPECT_EQ(own.end[pt_cyclic][j], unit.end[pt_cyclic][j]);
        EXPECT_NEAR(own.score[pt_cyclic][j], unit.score[pt_cyclic][j], 1e-4);
    }
}

}  // namespace

namespace {

// The patterns the exhaustive stage alone adds to an empty list, at the thresholds of the
// delivered configuration file.
pattern_list window_patterns(const std::vector<float>& x,
                             window_search_form form = window_search_form::fast) {
    const int n = int(x.size());
    std::vector<float> z(n);
    standardize_series(n, x.data(), z.data());
    auto tables = std::make_unique<window_tables>();
    build_window_tables(n, z.data(), *tables);
    pattern_list list;
    init_pattern_list("X", list);
    search_observer quiet;
    search_windows(list, n, z.data(), *tables, quiet, form);
    return list;
}

struct FlatCase {
    const char* what;
    std::vector<float> x;
    int flat_from = 0, flat_to = -1;  // a flat stretch inside varying data (0-based)
    std::vector<float> unrounded;     // coarsely recorded data: the values before rounding
};

bool covered(const pattern_list& list, int t, int first, int last) {
    for (int j = 0; j < list.count[t]; ++j) {
        const int lo = std::max(first, int(list.start[t][j])), hi = std::min(last, int(list.end[t][j]));
        if (2 * (hi - lo + 1) >= last - first + 1) return true;
    }
    return false;
}

std::vector<float> rounded(std::vector<float> v, double centre, double sd, double step) {
    for (float& x : v) x = float(step * std::round((centre + sd * x) / step));
    return v;
}

std::vector<FlatCase> flat_cases() {
    std::vector<FlatCase> c;
    c.push_back({"100 equal means", std::vector<float>(100, 74.0f), 0, -1, {}});
    c.push_back({"100 zero ranges", std::vector<float>(100, 0.0f), 0, -1, {}});
    c.push_back({"40 equal values", std::vector<float>(40, 74.0f), 0, -1, {}});
    c.push_back({"5 equal values", std::vector<float>(5, 3.0f), 0, -1, {}});
    std::vector<float> stretch = noise(100, 11);
    for (int k = 40; k < 50; ++k) stretch[k] = 0.0f;
    c.push_back({"10 points on the centre line inside noise", stretch, 40, 49, {}});
    std::vector<float> late = noise(100, 12);
    for (int k = 70; k < 100; ++k) late[k] = 74.0f;
    for (int k = 0; k < 70; ++k) late[k] = 74.0f + 0.01f * late[k];
    c.push_back({"the last 30 values equal", late, 70, 99, {}});
    std::vector<float> few(60, 74.0f);
    few[9] = few[30] = 74.001f;
    few[45] = 73.999f;
    c.push_back({"equal values with three one step off", few, 0, -1, {}});
    auto coarse = [&](const char* what, int seed, double centre, double sd, double step) {
        const std::vector<float> e = noise(100, seed);
        std::vector<float> fine(100);
        for (int k = 0; k < 100; ++k) fine[k] = float(centre + sd * e[k]);
        c.push_back({what, rounded(e, centre, sd, step), 0, -1, fine});
    };
    coarse("noise to one decimal, two or three values", 13, 74.0, 0.04, 0.1);
    coarse("noise to one decimal, about five values", 14, 74.0, 0.1, 0.1);
    coarse("integer ranges 0 to 2", 15, 0.8, 0.6, 1.0);
    std::vector<float> two(50);
    const std::vector<float> coin = noise(50, 16);
    for (int k = 0; k < 50; ++k) two[k] = coin[k] > 0.0f ? 74.1f : 74.0f;
    c.push_back({"two values at random", two, 0, -1, {}});
    return c;
}

// Flat, tied and coarsely recorded data show no trend, shift or cycle: no window of them
// becomes a pattern (inside varying data: no window lying mostly in the flat stretch; data
// recorded with few decimals: none that the unrounded values do not show as well).
TEST(SearchStages, FlatTiedAndQuantisedDataGiveNoWindowPattern) {
    ASSERT_GE(read_search_cfg((std::string(QVZ_SOURCE_DIR) + "/data/qvz.cfg").c_str()), 22);
    for (const FlatCase& c : flat_cases()) {
        const pattern_list list = window_patterns(c.x);
        const pattern_list fine = window_patterns(c.unrounded.empty() ? c.x : c.unrounded);
        for (int t = 1; t <= 5; ++t) {
            for (int j = 0; j < list.count[t]; ++j) {
                const int first = list.start[t][j] - 1, last = list.end[t][j] - 1;
                if (c.flat_to >= 0) {
                    const int inside = std::min(last, c.flat_to) - std::max(first, c.flat_from) + 1;
                    if (inside * 10 < (last - first + 1) * 7) continue;
                }
                if (!c.unrounded.empty() && covered(fine, t, first + 1, last + 1)) continue;
                ADD_FAILURE() << c.what << ": " << pattern_type_name[t] << " " << first + 1
                              << " " << last + 1 << " score " << list.score[t][j];
            }
        }
    }
    restore_builtin_settings();
}

// A steady trend over the whole chart, as a worn tool draws it, is a trend and not a shift:
// the window stage reports the trend and no shift of its direction over half of the chart
// or more, however steep.
TEST(SearchStages, TrendOverTheWholeChartIsNoShift) {
    ASSERT_GE(read_search_cfg((std::string(QVZ_SOURCE_DIR) + "/data/qvz.cfg").c_str()), 22);
    for (const double slope : {0.1, 0.15, 0.25, -0.1, -0.15, -0.25}) {
        for (int seed = 0; seed < 8; ++seed) {
            std::vector<float> x = noise(100, 300 + seed);
            for (int k = 0; k < 100; ++k) x[k] = float(74.0 + 0.01 * (x[k] + slope * k));
            const pattern_list list = window_patterns(x);
            const int trend = slope > 0 ? 1 : 2, shift = slope > 0 ? 3 : 4;
            EXPECT_GT(list.count[trend], 0) << "slope " << slope << ", seed " << seed;
            EXPECT_FALSE(covered(list, shift, 1, 100)) << "slope " << slope << ", seed " << seed;
        }
    }
    restore_builtin_settings();
}

}  // namespace

namespace {

// Charts of 100 points for comparing the two forms of the window stage: each pattern type
// (and none) over noise of several kinds, and a flat stretch.
std::vector<std::vector<float>> evaluation_charts() {
    std::vector<std::vector<float>> charts;
    for (int seed = 0; seed < 40; ++seed) {
        std::vector<float> x = noise(100, 40 + seed);
        const std::vector<float> u = noise(100, 140 + seed);
        const int kind = seed % 5;
        for (int k = 0; k < 100; ++k) {
            if (kind == 1) x[k] = float(std::tan(0.45 * 3.14159 * x[k] / 3.0));  // heavy tails
            if (kind == 2 && k > 0) x[k] += 0.3f * x[k - 1];                     // autocorrelated
            if (kind == 3) x[k] = 0.5f * std::round(2.0f * x[k]);                // coarse grid
            if (kind == 4) x[k] = u[k] > 0.0f ? u[k] : 0.5f * x[k];              // skewed
        }
        const int shape = (seed / 5) % 8;
        for (int k = 0; k < 100; ++k) {
            if (shape == 1) x[k] += 0.08f * float(std::clamp(k - 20, 0, 40));
            if (shape == 2) x[k] -= 0.06f * float(std::clamp(k - 50, 0, 45));
            if (shape == 3 && k >= 55) x[k] += 2.0f;
            if (shape == 4 && k >= 30) x[k] -= 1.5f;
            if (shape == 5) x[k] += 2.0f * float(std::sin(k * 0.5));
            if (shape == 6 && k >= 40 && k < 60) x[k] = 0.0f;
        }
        charts.push_back(x);
    }
    return charts;
}

// The fast form offers every window's scores in the order, and with the very values, of
// one window at a time (window_features, then score_window): the lists are equal byte for
// byte, also where the shortest windows are left out of types that need more points.
TEST(SearchStages, FastFormListsWhatOneWindowAtATimeLists) {
    const std::vector<std::vector<float>> charts = evaluation_charts();
    for (int t = 1; t <= 5; ++t) pattern_threshold[t] = 0.3f;
    for (std::size_t c = 0; c < charts.size(); c += 3) {
        const std::vector<float>& x = charts[c];
        const int n = c % 2 ? 100 : 23;
        std::vector<float> z(n);
        standardize_series(n, x.data(), z.data());
        auto tables = std::make_unique<window_tables>();
        build_window_tables(n, z.data(), *tables);
        pattern_list fast, one;
        init_pattern_list("X", fast);
        init_pattern_list("X", one);
        search_observer quiet;
        search_windows(fast, n, z.data(), *tables, quiet);
        for (int len = n; len >= 5; --len) {
            for (int b = 0; b + len <= n; ++b) {
                window_feature_record f;
                window_score_record q;
                window_features(len, z.data(), n, b, *tables, f);
                score_window(f, q);
                for (int k = 1; k <= window_score_count; ++k) add_pattern(one, k, b + 1, len, q[k - 1]);
            }
        }
        EXPECT_EQ(0, std::memcmp(&fast, &one, sizeof fast)) << "chart " << c << " of " << n << " points";
    }
    for (int t = 1; t <= 5; ++t) pattern_threshold[t] = default_pattern_threshold[t];
}

// The fast form of the window stage and its point-by-point reference write the same pattern
// files on the evaluation charts, at the delivered thresholds and at a threshold that lets
// many windows through; the scores agree within the rounding of the autocorrelation sums.
TEST(SearchStages, FastAndPointByPointFormsWriteTheSamePatternFiles) {
    ASSERT_GE(read_search_cfg((std::string(QVZ_SOURCE_DIR) + "/data/qvz.cfg").c_str()), 22);
    const std::vector<std::vector<float>> charts = evaluation_charts();
    for (const float threshold : {0.0f, 0.5f}) {
        if (threshold > 0.0f)
            for (int t = 1; t <= 5; ++t) pattern_threshold[t] = threshold;
        int patterns = 0;
        for (std::size_t c = 0; c < charts.size(); ++c) {
            const pattern_list fast = window_patterns(charts[c]);
            const pattern_list slow = window_patterns(charts[c], window_search_form::point_by_point);
            std::string fast_file, slow_file;
            write_pattern_list(fast_file, fast);
            write_pattern_list(slow_file, slow);
            EXPECT_EQ(fast_file, slow_file) << "chart " << c << ", thresholds " << (threshold > 0.0f ? "0.5" : "delivered");
            for (int t = 1; t <= 5; ++t) {
                ASSERT_EQ(fast.count[t], slow.count[t]) << "chart " << c << " type " << t;
                patterns += fast.count[t];
                for (int j = 0; j < fast.count[t]; ++j) {
                    EXPECT_EQ(fast.start[t][j], slow.start[t][j]);
                    EXPECT_EQ(fast.end[t][j], slow.end[t][j]);
                    EXPECT_NEAR(fast.score[t][j], slow.score[t][j], 1e-4);
                }
            }
        }
        EXPECT_GT(patterns, 40) << "the charts should show patterns to compare";
    }
    restore_builtin_settings();
}

}  // namespace
