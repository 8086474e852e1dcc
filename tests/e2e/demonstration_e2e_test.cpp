// Demonstration mode as a user meets it: `qvz -a` in a pseudo-terminal under tmux, each
// sample opening its main menu and drawing its chart, and the slide show of `qvz -d`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "charts/chart_file.h"
#include "e2e/qvz_session.h"
#include "shell/demonstration.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Copies the system's data directory (its paragraph files and samples) into `to`. Other
// programs of the test run index that directory while it is copied: their indexes and the
// temporary files they replace them through are left out (the copy's own program indexes
// it afresh), and a file that is gone by the time it is copied is passed over.
void copy_system_data(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();) {
        const fs::path target = to / fs::relative(it->path(), from);
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec)) {
            fs::create_directories(target);
        } else if (it->path().extension() != ".ind" && !name.starts_with(".qvz-") &&
                   !fs::copy_file(it->path(), target, ec) && fs::exists(it->path())) {
            throw fs::filesystem_error("cannot copy a system file", it->path(), target, ec);
        }
        it.increment(ec);
        if (ec) throw fs::filesystem_error("cannot read the data directory", from, ec);
    }
}

class DemonstrationE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    }
    static void choose(TmuxSession& s, char key) {
        s.send_text(std::string(1, key));
        s.send_keys({"Enter"});
    }
    static bool in_demonstration_menu(TmuxSession& s) { return s.wait_for_text("Select a Sample data set  ->"); }
    // Leaves a main menu of the demonstration ("yes" to the exit question).
    static void leave_main_menu(TmuxSession& s) {
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text("Exit Program?")) << s.screen().text();
        s.send_keys({"Down", "Enter"});
        ASSERT_TRUE(in_demonstration_menu(s)) << s.screen().text();
    }
};

TEST_F(DemonstrationE2E, ASampleWithStoredPatternsOpensItsMainMenuAndTheMenuKeepsItsCursor) {
    TmuxSession s = start_qvz("-a");
    ASSERT_TRUE(in_demonstration_menu(s)) << s.screen().text();
    Screen menu = s.screen();
    EXPECT_TRUE(menu.contains("DEMONSTRATION")) << menu.text();
    EXPECT_TRUE(menu.contains("C. Sample Xbar-R Chart"));
    EXPECT_TRUE(menu.contains("O. Ogive (CDF)"));
    EXPECT_TRUE(menu.contains("exit demonstration"));

    choose(s, 'C');
    ASSERT_TRUE(s.wait_for_text("Pattern Search Summary")) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    Screen panel = s.screen();
    EXPECT_TRUE(panel.contains("Raw Data File           inbox.gph")) << panel.text();
    EXPECT_TRUE(panel.contains("Pattern Search (DEMO)   inbox.pat")) << panel.text();
    choose(s, 'C');
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == 1; })) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave_main_menu(s);

    // "no" to the exit question keeps the menu, its cursor still on C.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Exit Program?")) << s.screen().text();
    s.send_keys({"Enter"});
    ASSERT_TRUE(in_demonstration_menu(s));
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Pattern Search Summary")) << s.screen().text();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave_main_menu(s);

    // Item P: the main menu of a start without arguments.
    choose(s, 'P');
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Raw Data File       <Not  Selected>")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Pattern Search            N/A")) << s.screen().text();
    leave_main_menu(s);

    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Exit Program?")) << s.screen().text();
    s.send_keys({"Down", "Enter"});
    auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(s.terminal_leftovers(), "");
}

TEST_F(DemonstrationE2E, EverySampleOfADrawnTypeDrawsItsChart) {
    TmuxSession s = start_qvz("-a");
    ASSERT_TRUE(in_demonstration_menu(s)) << s.screen().text();
    std::size_t pages = 0;
    for (const shell::DemonstrationSample& sample : shell::demonstration_samples()) {
        if (!chart_type_available(sample.chart_type)) continue;
        choose(s, sample.key);
        if (sample.patterns) {
            ASSERT_TRUE(s.wait_for_text("Pattern Search Summary")) << sample.key << "\n" << s.screen().text();
            s.send_keys({"Escape"});  // a short summary's key, or a long one's viewer
        }
        ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
        EXPECT_TRUE(s.screen().contains(std::string("Raw Data File") + std::string(20 - std::string(sample.raw_data).size(), ' ') +
                                        sample.raw_data))
            << s.screen().text();
        EXPECT_TRUE(s.screen().contains("Valid Chart?                  Yes")) << sample.key << "\n" << s.screen().text();
        choose(s, 'C');
        ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == pages + 1; }))
            << sample.key << "\n" << s.screen().text();
        ++pages;
        s.send_keys({"Space"});
        ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
        leave_main_menu(s);
    }
}

TEST_F(DemonstrationE2E, SlideShowDrawsTheChartsInOrderUntilAKeyOtherThanADigit) {
    std::vector<std::string> types;
    for (const shell::DemonstrationSample& sample : shell::demonstration_samples())
        if (chart_type_available(sample.chart_type)) types.push_back(sample.chart_type);
    TmuxSession s = start_qvz("-d 0");
    // With 0 seconds every chart waits for a key; a digit goes on (and sets the seconds).
    for (std::size_t i = 0; i < types.size(); ++i) {
        ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == i + 1; })) << i;
        s.send_text("0");
    }
    // Round two: "x" ends the show after the chart about to be drawn.
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == types.size() + 1; }));
    s.send_text("x");
    ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == types.size() + 2; }));
    s.send_text("y");
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    const auto pages = captured_pages(s);
    ASSERT_EQ(pages.size(), types.size() + 2);
    // The pages are named after each chart: the first round holds each chart once, and the
    // second starts again with the first.
    auto chart_of = [](const fs::path& p) { return p.filename().string().substr(5); };
    for (std::size_t i = 0; i < types.size(); ++i)
        for (std::size_t j = i + 1; j < types.size(); ++j) EXPECT_NE(chart_of(pages[i]), chart_of(pages[j]));
    EXPECT_EQ(chart_of(pages[types.size()]), chart_of(pages[0]));
    EXPECT_EQ(chart_of(pages[types.size() + 1]), chart_of(pages[types.size() > 1 ? 1 : 0]));
    for (const shell::DemonstrationSample& sample : shell::demonstration_samples())
        EXPECT_FALSE(fs::exists(fs::path(s.work_dir()) / sample.chart_file)) << sample.chart_file;
    leave_qvz(s);
}

TEST_F(DemonstrationE2E, MissingSamplesLeaveNoValidChartAndAMissingPatternFileIsSaid) {
    // A data directory of its own: the system's files without run.gph and inbox.pat.
    const fs::path data = fs::temp_directory_path() / ("qvz-demo-data-" + std::to_string(::getpid()));
    fs::remove_all(data);
    copy_system_data(fs::path(QVZ_SOURCE_DIR) / "data", data);
    fs::remove(data / "samples" / "run.gph");
    fs::remove(data / "samples" / "inbox.pat");
    TmuxSession::Options o;
    o.env = {{"QVZ_GRAPHICS", "png"}, {"QVZ_CAPTURE_DIR", "cap"}, {"QVZ_DATA_DIR", data.string()}};
    TmuxSession s({qvz_program(), "-a"}, o);
    ASSERT_TRUE(in_demonstration_menu(s)) << s.screen().text();

    choose(s, 'C');
    ASSERT_TRUE(s.wait_for_text("Could not open patterns file \"inbox.pat\"")) << s.screen().text();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Valid Chart?                  Yes")) << s.screen().text();
    leave_main_menu(s);

    choose(s, 'A');
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Raw Data File       <Not  Selected>")) << s.screen().text();
    EXPECT_FALSE(s.screen().contains("Valid Chart?                  Yes")) << s.screen().text();
    leave_main_menu(s);

    // F1: the samples, each a link to its file.
    s.send_keys({"F1"});
    ASSERT_TRUE(s.wait_for_text("STATISTICAL PROCESS CONTROL")) << s.screen().text();
    s.send_keys({"NPage"});
    ASSERT_TRUE(s.wait_for_text("(C) inbox.gph")) << s.screen().text();
    s.send_keys({"Escape"});
    ASSERT_TRUE(in_demonstration_menu(s));
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Exit Program?")) << s.screen().text();
    s.send_keys({"Down", "Enter"});
    auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    fs::remove_all(data);
}

}  // namespace
