// The current work's transitions as the main menu's items meet them: a set-up that fails
// says why and leaves no chart to use, and a chart file that is missing, unreadable or made
// from another raw data file is refused by the display and the search instead of being read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "charts/chart_file.h"
#include "platform/files.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "support/test_kit.h"
#include "search/search.h"
#include "settings/config_files.h"
#include "shell/current_work.h"
#include "shell/main_menu.h"
#include "shell/status.h"

namespace fs = std::filesystem;

namespace {

class CurrentWork : public test_kit::ScratchTest {
protected:
    CurrentWork() : ScratchTest({.system_data = true, .loads_settings = true}) {}
    void SetUp() override {
        ScratchTest::SetUp();
        con_ = &platform::use_headless_console();
        system_up();
        load_options_cfg();
        for (const char* name : {"shaft.dat", "bore.dat"})
            fs::copy_file(fs::path(QVZ_SOURCE_DIR) / "data/samples" / name, name);
        std::ofstream("qvz.cfg") << "0 .9 .9 .9 .9 .9 0 0 0 0 0\n.01 .01 .01 .01 .01 .01 .01 .01 .01 .01 .01\n";
        set_search_poll_interval(0);
        shell::reset_current_work();
    }
    void TearDown() override {
        platform::simulate_file_fault(platform::FileFault::none);
        delete cfg;
        cfg = nullptr;
        ScratchTest::TearDown();
    }

    // An X-bar R chart of the raw data file, set up as the main menu's A and B leave it.
    void ready_chart(const char* raw) {
        shell::set_raw_data_file(raw);
        shell::set_chart_type("XBAR_R");
        shell::check_again();
        ASSERT_EQ(current_status.chart_ready, 1) << raw;
        ASSERT_EQ(current_status.setup_failed, 0);
    }

    std::string valid_chart_row() {
        text_row status[17] = {}, responses[12] = {};
        update_status_panel(status, responses);
        return status[6];
    }

    // A key for each box the program may show.
    void keys_for_boxes() {
        for (int i = 0; i < 6; ++i) con_->key(' ');
    }

};

TEST_F(CurrentWork, ASetUpOnAFullDiskSaysWhyAndTheOldChartIsNeitherShownNorSearched) {
    ready_chart("shaft.dat");
    const auto old_chart = test_kit::read_bytes("mlox.cht");
    EXPECT_EQ(valid_chart_row(), "Valid Chart?                  Yes");

    keys_for_boxes();
    platform::simulate_file_fault(platform::FileFault::full_disk);
    shell::set_raw_data_file("bore.dat");
    shell::check_again();
    platform::simulate_file_fault(platform::FileFault::none);

    EXPECT_EQ(current_status.chart_ready, 0);
    EXPECT_EQ(current_status.setup_failed, 1);
    EXPECT_TRUE(con_->shown("The XBAR_R chart was not set up")) << "the box says what failed";
    EXPECT_TRUE(con_->shown(platform::file_error_text(ENOSPC))) << "and the system's reason";
    EXPECT_EQ(valid_chart_row(), "Valid Chart?                   No");
    EXPECT_EQ(test_kit::read_bytes("mlox.cht"), old_chart) << "the old chart file is kept as it was";

    // Neither the display nor the search reads the old chart: each beeps and says again why
    // there is no chart, and how to set it up again.
    con_->screens.clear();
    std::ofstream("mlox.pat") << "X    3    9 shift_up 0.970\n";
    int bells = con_->bells;
    shell::show_current_chart();
    EXPECT_TRUE(con_->shown("The XBAR_R chart was not set up")) << "Display Chart says why";
    EXPECT_TRUE(con_->shown("or open and leave Chart Options, to set it up again"));
    con_->screens.clear();
    shell::run_short_search();
    EXPECT_TRUE(con_->shown("The XBAR_R chart was not set up")) << "the search says why";
    EXPECT_EQ(con_->bells, bells + 2);
    EXPECT_EQ(current_status.search_state, search_state::none);
    EXPECT_EQ(current_status.pattern_count, 0);
    EXPECT_FALSE(con_->shown("Searching")) << "no search was started";

    // With room on the disk again, choosing the file again makes the chart of the new data.
    shell::check_again();
    EXPECT_EQ(current_status.chart_ready, 1);
    EXPECT_EQ(current_status.setup_failed, 0);
    EXPECT_EQ(valid_chart_row(), "Valid Chart?                  Yes");
    EXPECT_EQ(chart_file_origin("XBAR_R", "mlox.cht", "bore.dat"), chart_origin::same);
}

TEST_F(CurrentWork, AChartFileThatCannotBeCreatedIsSaidWithItsReason) {
    shell::set_chart_file("nodir/mlox.cht");
    keys_for_boxes();
    shell::set_raw_data_file("shaft.dat");
    shell::set_chart_type("XBAR_R");
    shell::check_again();
    EXPECT_EQ(current_status.valid_chart, 1) << "the data suit the chart";
    EXPECT_EQ(current_status.chart_ready, 0);
    EXPECT_TRUE(con_->shown("ERROR -- chartfd = -1")) << "the set-up's own message";
    EXPECT_TRUE(con_->shown("\"nodir/mlox.cht\" could not be created"));
    EXPECT_TRUE(con_->shown(platform::file_error_text(ENOENT)));
    EXPECT_EQ(valid_chart_row(), "Valid Chart?                   No");
    EXPECT_FALSE(fs::exists("nodir"));
}

struct ChartFault {
    const char* what;
    std::function<void()> make;  // spoils the ready chart file "mlox.cht" of "shaft.dat"
    const char* said;
};

TEST_F(CurrentWork, DisplayAndSearchRefuseAChartFileThatIsNotTheCurrentDatasChart) {
    const ChartFault faults[] = {
        {"missing", [] { fs::remove("mlox.cht"); }, "\"mlox.cht\" is missing"},
        {"a directory",
         [] {
             fs::remove("mlox.cht");
             fs::create_directory("mlox.cht");
         },
         "\"mlox.cht\" cannot be read"},
        {"unreadable", [] { platform::simulate_file_fault(platform::FileFault::io_error); },
         "\"mlox.cht\" cannot be read"},
        {"another data set's chart",
         [] {
             ASSERT_GT(setup_chart("XBAR_R", "bore.dat", "other.cht", 0), 0);
             fs::copy_file("other.cht", "mlox.cht", fs::copy_options::overwrite_existing);
         },
         "was not made from \"shaft.dat\""},
        {"cut short", [] { fs::resize_file("mlox.cht", 100); }, "was not made from \"shaft.dat\""},
    };
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"display", [] { shell::show_current_chart(); }},
        {"search", [] { shell::run_long_search(); }},
    };
    for (const ChartFault& f : faults) {
        for (const auto& [action, run] : actions) {
            const std::string what = std::string(action) + " of a chart file " + f.what;
            fs::remove_all("mlox.cht");
            ready_chart("shaft.dat");
            con_->screens.clear();
            keys_for_boxes();
            f.make();
            run();
            platform::simulate_file_fault(platform::FileFault::none);
            EXPECT_TRUE(con_->shown(f.said)) << what;
            EXPECT_FALSE(con_->shown("Searching")) << what;
            EXPECT_EQ(current_status.chart_ready, 0) << what;
            EXPECT_EQ(current_status.search_state, search_state::none) << what;
            EXPECT_EQ(valid_chart_row(), "Valid Chart?                   No") << what;
        }
    }
    // The box names a way back that a preset raw data file leaves open: leaving the option
    // menu sets the chart up again.
    EXPECT_TRUE(con_->shown("or open and leave Chart Options, to set it up again"));
    fs::remove_all("mlox.cht");
    shell::set_up_again();
    EXPECT_EQ(current_status.chart_ready, 1);
    EXPECT_EQ(chart_file_origin("XBAR_R", "mlox.cht", "shaft.dat"), chart_origin::same);
}

TEST_F(CurrentWork, TheSearchOfTheCurrentChartStillRuns) {
    ready_chart("shaft.dat");
    con_->key(' ');
    shell::run_short_search();
    EXPECT_EQ(current_status.search_state, search_state::short_done);
    EXPECT_TRUE(con_->shown("Searching X Chart"));
    EXPECT_EQ(current_status.chart_ready, 1);
}

}  // namespace
