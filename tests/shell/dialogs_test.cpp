// The chart-type dialog, the option menu and the main menu's command-line preset, driven
// by keys on the test console over the system's own paragraph files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "charts/chart_file.h"
#include "charts/chart_select.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "settings/config_files.h"
#include "settings/options.h"
#include "shell/current_work.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "screen/screen_state.h"
#include "settings/current_settings.h"
#include "shell/status.h"
#include "support/test_kit.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A fresh user directory, the system's paragraph files indexed into a private index
// directory, the records loaded as at start-up.
class Dialogs : public test_kit::ScratchTest {
protected:
    Dialogs() : ScratchTest({.system_data = true, .loads_settings = true}) {}
    void SetUp() override {
        ScratchTest::SetUp();
        system_up();
        if (!screen_buffer) screen_buffer = new std::uint8_t[4001];
        for (const auto& f : paragraph_files) ASSERT_GE(index_paragraphs(f.paragraph_file, f.index_file), 0);
        current_status.search_not_applicable = 1;
        std::strcpy(current_status.chart_file, "mlox.cht");
        init_select_chart_type();
        load_options_cfg();
        init_options_screen();
    }
};

// True when some row of the screen holds the text.
bool screen_shows(const std::string& text) {
    for (int y = 1; y <= 25; ++y)
        if (row_text(y).find(text) != std::string::npos) return true;
    return false;
}

struct GuidedCase {
    const char* answers;  // keys of the data-type question and the questions after it
    const char* chart;
};

TEST_F(Dialogs, GuidedQuestionsLeadToTheChartForTheData) {
    const GuidedCase cases[] = {
        {"21", "RUN"}, {"22", "XBAR_R"}, {"23", "XBAR_S"}, {"111", "PN"},
        {"112", "P"},  {"121", "C"},     {"122", "U"},
    };
    for (const GuidedCase& c : cases) {
        char chart_type[20] = "";
        current_status.chart_type_selected = 0;
        current_status.search_not_applicable = 1;
        // Control chart, "Help Me Choose", then the answers.
        con_->key('\r').key('\r');
        for (const char* a = c.answers; *a; ++a) con_->key(*a).key('\r');
        shell::record_chart_type_choice(select_chart_type(chart_type), chart_type);
        EXPECT_STREQ(chart_type, c.chart) << c.answers;
        EXPECT_EQ(current_status.chart_type_selected, 1);
        EXPECT_EQ(current_status.search_not_applicable, 0);
        EXPECT_TRUE(con_->script_empty()) << c.answers;
    }
}

TEST_F(Dialogs, EscapeAnywhereLeavesTheChartTypeAsItWas) {
    char chart_type[20] = "PARETO";
    current_status.chart_type_selected = 1;
    current_status.search_not_applicable = 1;
    con_->key(27);
    shell::record_chart_type_choice(select_chart_type(chart_type), chart_type);
    con_->key('\r').key('C').key(27);  // into the control-chart list, then away
    shell::record_chart_type_choice(select_chart_type(chart_type), chart_type);
    EXPECT_STREQ(chart_type, "PARETO");
    EXPECT_EQ(current_status.search_not_applicable, 1);
    // "Help Me Choose" has already made the search applicable when a question is left.
    con_->key('\r').key('A').key('\r').key(27);
    shell::record_chart_type_choice(select_chart_type(chart_type), chart_type);
    EXPECT_STREQ(chart_type, "PARETO");
    EXPECT_EQ(current_status.search_not_applicable, 0);
}

TEST_F(Dialogs, ListsRememberTheirCursorAndDiagramsAreNotSearched) {
    char chart_type[20] = "";
    con_->key('B').key('\r').key('G').key('\r');
    shell::record_chart_type_choice(select_chart_type(chart_type), chart_type);
    EXPECT_STREQ(chart_type, "PIE");
    EXPECT_EQ(current_status.search_not_applicable, 1);
    // Reopened, both menus start on the items chosen last time.
    con_->key('\r').key('\r');
    shell::record_chart_type_choice(select_chart_type(chart_type), chart_type);
    EXPECT_STREQ(chart_type, "PIE");
}

TEST_F(Dialogs, OptionStatusLinesFollowTheRecord) {
    format_options_status(options_work_record(), optcfg);
    options_config& o = *optcfg;
    auto status = [&](int line) { return std::string(options_status_line(options_work_record(), line)); };
    EXPECT_EQ(status(4), "Control Limit Type             TABLE");
    EXPECT_EQ(status(5), "");
    EXPECT_EQ(status(6), "Upper/Lower Specs                OFF");
    EXPECT_EQ(status(16), "Sound                             ON");
    EXPECT_EQ(status(17), "Titles Font     Stroked triplex Auto");
    std::strcpy(o.control_limit_type, "user defined");
    o.title_font_size = 3;
    o.show_specs = 1;
    o.upper_spec = 2.5f;
    format_options_status(options_work_record(), optcfg);
    EXPECT_EQ(status(5), "") << "only the exact words show the user's values";
    EXPECT_EQ(status(7), " (USL = 2.500000  LSL = 0.000000)");
    EXPECT_EQ(status(17), "Titles Font     Stroked triplex    3");
    std::strcpy(o.control_limit_type, "User Defined");
    format_options_status(options_work_record(), optcfg);
    EXPECT_EQ(status(5), " (mu = 0.000000  sigma = 1.000000)");

    // Wide values and long texts keep every line within the block's 36 columns, or the
    // item box beside it runs off the screen.
    o.upper_spec = 1250.5f;
    o.lower_spec = 1150.25f;
    o.process_mean = -3.0e38f;
    o.process_sigma = 2.5e-7f;
    std::strcpy(o.control_limit_type, "SIGMA(N-1) or so...");
    std::strcpy(o.default_directory, "/home/quality/measurements/line4");
    std::strcpy(o.title_font_name, "A font name of thirty letters");
    format_options_status(options_work_record(), optcfg);
    EXPECT_EQ(status(7), " (USL = 1250.5  LSL = 1150.25)");
    EXPECT_EQ(status(4), "Control Limit Type  SIGMA(N-1) or so");
    EXPECT_EQ(status(15), "Default Directory   ...rements/line4");
    for (int line = 1; line <= 17; ++line) EXPECT_LE(status(line).size(), 36u) << line << ": " << status(line);
    std::strcpy(o.control_limit_type, "User Defined");
    format_options_status(options_work_record(), optcfg);
    EXPECT_EQ(status(5), " (mu = -3e+38  sigma = 2.5e-07)");
}

TEST_F(Dialogs, OptionItemsNameTheStateThatChoosingThemSets) {
    struct Item {
        char letter;
        const char* label;
        std::int16_t options_config::*flag;
    };
    const Item items[] = {
        {'C', "Show USL/LSL", &options_config::show_specs},
        {'E', "Process Potential", &options_config::process_potential},
        {'F', "Detailed Statistics", &options_config::detailed_statistics},
        {'G', "Eliminate Outliers", &options_config::eliminate_outliers},
        {'H', "Highlight Outliers", &options_config::highlight_outliers},
        {'J', "Enhanced Print", &options_config::enhanced_print},
        {'K', "Regression Line", &options_config::regression_line},
        {'M', "Sound", &options_config::sound},
    };
    for (int state : {0, 1}) {
        for (const Item& i : items) (*optcfg).*i.flag = static_cast<std::int16_t>(state);
        con_->key(27);
        options_menu();
        for (const Item& i : items) {
            const std::string item = std::string(i.label) + (state ? " OFF" : " ON");
            EXPECT_TRUE(screen_shows(item)) << i.letter << " with the option " << state << ": " << item;
        }
    }
}

TEST_F(Dialogs, OptionMenuTogglesPromptsAndFonts) {
    // J twice: enhanced print back to off; M: sound off; B: a mean that scans and a sigma
    // that does not; D: limits that are not finite; N then C: the small stroked font; R,
    // whose cursor the font menus share, then A: the 8x8 text font, and the menu closes.
    con_->key('J').key('\r').key('J').key('\r').key('M').key('\r');
    con_->key('B').key('\r').line("12.5").line("abc");
    con_->key('D').key('\r').line("nan").line("1e39");
    con_->key('N').key('\r').key('C').key('\r');
    con_->key('R').key('\r').key('A').key('\r');
    options_menu();
    EXPECT_EQ(optcfg->enhanced_print, 0);
    EXPECT_EQ(optcfg->sound, 0);
    EXPECT_EQ(optcfg->process_mean, 12.5f);
    EXPECT_EQ(optcfg->process_sigma, 1.0f) << "input that does not scan leaves the value";
    EXPECT_EQ(optcfg->upper_spec, 0.0f);
    EXPECT_EQ(optcfg->lower_spec, 0.0f);
    EXPECT_EQ(optcfg->title_font, 2);
    EXPECT_STREQ(optcfg->title_font_name, "Stroked small");
    EXPECT_EQ(optcfg->text_font, 0);
    EXPECT_TRUE(con_->script_empty());
    EXPECT_EQ(current_status.chart_ready, 0) << "no valid chart: nothing rebuilt";
    // Nothing was saved: the file still holds the defaults.
    std::vector<std::uint8_t> b;
    ASSERT_EQ(read_file("qvzopt.cfg", b), ReadError::none);
    options_config fresh;
    set_options_defaults(fresh);
    decode_options(b.data(), b.size(), fresh);
    EXPECT_EQ(fresh.sound, 1);
}

TEST_F(Dialogs, DisabledOptionItemsCannotBeChosen) {
    // E is disabled: the letter search does not stop on it and Enter picks the current
    // item, A, whose choice is then left with Esc, and the menu too.
    con_->key('E').key('\r').key(27).key(27);
    std::int16_t before = optcfg->process_potential;
    options_menu();
    EXPECT_EQ(optcfg->process_potential, before);
    EXPECT_TRUE(con_->script_empty()) << "the first Esc went to the control-limit choice";
}

struct PresetCase {
    std::vector<std::string> args;
    int raw_ok, type_selected, valid, ready, state;
    const char* disabled;  // keys of response rows A, B, D: '#' when disabled
    bool says_unavailable = false;  // a type this build cannot draw is named, and a key dismisses the box
    bool says_unreadable = false;   // the raw data name leads to no readable file: a box says why
};

TEST_F(Dialogs, CommandLinePresetFromZeroToThreeArguments) {
    std::ifstream src(std::string(QVZ_SOURCE_DIR) + "/data/samples/shaft.dat", std::ios::binary);
    std::ofstream("shaft.dat", std::ios::binary) << src.rdbuf();
    std::ofstream("found.pat") << "X 3 9 run 0.80\n";
    fs::create_directory("adir");
    // A type this build cannot draw, when there is one left.
    std::string unbuilt;
    for (const chart_type_entry* t : chart_type_table())
        if (unbuilt.empty() && !chart_type_available(t->name)) unbuilt = t->name;
    const std::string unbuilt_text = "Chart type \"" + unbuilt + "\" is not available in this build";
    const PresetCase cases[] = {
        {{}, 0, 0, 0, 0, 0, "AB#"},
        {{"missing.dat"}, 0, 0, 0, 0, 0, "AB#"},
        {{"adir", "XBAR_R"}, 0, 1, 0, 0, 0, "AB#", false, true},
        {{"shaft.dat"}, 1, 0, 0, 0, 0, "#B#"},
        {{"shaft.dat", "XBAR_R"}, 1, 1, 1, 1, 0, "##D"},
        {{"shaft.dat", "NOPE"}, 1, 0, 0, 0, 0, "#B#"},
        {{"shaft.dat", "XBAR_S"}, 1, 1, 1, 1, 0, "##D"},
        {{"shaft.dat", unbuilt.empty() ? "XBAR_R" : unbuilt}, 1, 1, unbuilt.empty(), unbuilt.empty(), 0,
         unbuilt.empty() ? "##D" : "#B#", !unbuilt.empty()},
        {{"shaft.dat", "XBAR_R", "found.pat"}, 1, 1, 1, 1, 5, "###"},
        {{"shaft.dat", "XBAR_R", "lost.pat"}, 1, 1, 1, 1, 0, "##D"},
        {{"-d", "3"}, 0, 0, 0, 0, 0, "AB#"},
    };
    for (const PresetCase& c : cases) {
        current_status = status_record{};
        current_status.search_not_applicable = 1;
        std::vector<std::string> args = {"qvz"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // Leave at once: Esc, then "yes". The menu's keys are read off the last screen shown
        // before the question.
        std::string keys;
        bool unavailable_shown = false, unreadable_shown = false;
        con_->on_present = [&](const TextScreen& s) {
            std::string all;
            for (const Cell& cell : s.cells) all.push_back(static_cast<char>(cell.ch));
            if (!unbuilt.empty() && all.find(unbuilt_text) != std::string::npos)
                unavailable_shown = true;
            if (all.find("\"adir\" cannot be read as raw data") != std::string::npos) unreadable_shown = true;
            if (all.find("Exit Program?") != std::string::npos) return;
            keys.clear();
            for (const char* item : {" Select Raw Data File", " Select Chart Type", ". Pattern Search"}) {
                auto at = all.find(item);
                if (at == std::string::npos || at < 2) return;
                char k = all[at - (item[0] == ' ' ? 2 : 1)];
                keys.push_back(static_cast<unsigned char>(k) == 254 ? '#' : k);
            }
        };
        // A pattern file named on the command line is summarised first (or reported missing).
        if (c.args.size() == 3) con_->key(' ');
        if (c.says_unavailable) con_->key(' ');
        if (c.says_unreadable) con_->key(' ');
        // "-d": the slide show first, ended by a key before its first chart, which still
        // waits for a key.
        if (c.args.size() == 2 && c.args[0] == "-d") con_->key('x').key(' ');
        con_->key(27).ext(scan::down).key('\r');
        main_menu(static_cast<int>(argv.size()), argv.data());
        con_->on_present = nullptr;
        std::string what = args.size() > 1 ? args[1] + (args.size() > 2 ? " " + args[2] : "") : "none";
        EXPECT_EQ(current_status.raw_data_ok, c.raw_ok) << what;
        EXPECT_EQ(current_status.chart_type_selected, c.type_selected) << what;
        EXPECT_EQ(current_status.valid_chart != 0, c.valid != 0) << what;
        EXPECT_EQ(current_status.chart_ready, c.ready) << what;
        EXPECT_EQ(current_status.search_state, c.state) << what;
        EXPECT_EQ(keys, c.disabled) << what;
        EXPECT_EQ(unavailable_shown, c.says_unavailable) << what;
        EXPECT_EQ(unreadable_shown, c.says_unreadable) << what;
        EXPECT_TRUE(con_->script_empty()) << what;
    }
}

// The screens main_menu presents with the given arguments and keys, rows joined by '\n'.
std::vector<std::string> run_main_menu(HeadlessConsole& con, std::vector<std::string> args) {
    std::vector<std::string> screens;
    con.on_present = [&screens](const TextScreen& s) {
        std::string all;
        for (int y = 1; y <= text_rows; ++y) {
            for (int x = 1; x <= text_cols; ++x) all.push_back(static_cast<char>(s.at(x, y).ch));
            all.push_back('\n');
        }
        if (screens.empty() || screens.back() != all) screens.push_back(all);
    };
    args.insert(args.begin(), "qvz");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    main_menu(static_cast<int>(argv.size()), argv.data());
    con.on_present = nullptr;
    return screens;
}

// The row of the first screen that shows the text, or "".
std::string row_showing(const std::vector<std::string>& screens, const std::string& text, std::string* screen = nullptr) {
    for (const auto& s : screens) {
        auto at = s.find(text);
        if (at == std::string::npos) continue;
        auto begin = s.rfind('\n', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        if (screen) *screen = s;
        return s.substr(begin, s.find('\n', at) - begin);
    }
    return "";
}

TEST_F(Dialogs, TooLongNameOnTheCommandLineIsSaidInsideTheBox) {
    std::ofstream("short.dat") << "x\n";
    con_->key(' ').key(27).ext(scan::down).key('\r');
    auto screens = run_main_menu(*con_, {"short.dat", "a_name_much_longer_than_nineteen.dat"});
    const std::string row = row_showing(screens, "Command line not used");
    ASSERT_NE(row, "");
    EXPECT_NE(row.find("\"a_name_much_longe...\" has over 19 characters"), std::string::npos) << row;
    EXPECT_EQ(row.front(), ' ');
    EXPECT_EQ(static_cast<unsigned char>(row[1]), 200) << "the box's frame starts on the screen: " << row;
    EXPECT_EQ(current_status.raw_data_ok, 0) << "no argument is used";
    EXPECT_TRUE(con_->script_empty());
}

TEST_F(Dialogs, EachAttributeSampleNamedOnTheCommandLineIsDrawn) {
    fs::create_directory("pages");
    ::setenv("QVZ_GRAPHICS", "png", 1);
    ::setenv("QVZ_CAPTURE_DIR", "pages", 1);
    const std::pair<const char*, const char*> samples[] = {
        {"ptest.gph", "P"}, {"utest.gph", "U"}, {"pntest.gph", "PN"}, {"ctest.gph", "C"}};
    int shown = 0;
    for (const auto& [file, type] : samples) {
        fs::copy_file(std::string(QVZ_SOURCE_DIR) + "/data/samples/" + file, file);
        con_->key('C').key('\r').key(' ').key(27).ext(scan::down).key('\r');
        run_main_menu(*con_, {file, type});
        EXPECT_EQ(current_status.valid_chart, 1) << file;
        EXPECT_EQ(current_status.chart_ready, 1) << file;
        EXPECT_TRUE(con_->script_empty()) << file;
        shown += 1;
        EXPECT_EQ(static_cast<int>(std::distance(fs::directory_iterator("pages"), fs::directory_iterator())), shown)
            << file;
    }
    ::unsetenv("QVZ_CAPTURE_DIR");
    ::unsetenv("QVZ_GRAPHICS");
}

TEST_F(Dialogs, AnAttributeChartChosenByTheGuidedQuestionsIsCheckedSetUpAndDrawn) {
    fs::copy_file(std::string(QVZ_SOURCE_DIR) + "/data/samples/utest.gph", "utest.gph");
    fs::create_directory("pages");
    ::setenv("QVZ_GRAPHICS", "png", 1);
    ::setenv("QVZ_CAPTURE_DIR", "pages", 1);
    // A, the file; B, control chart, "Help Me Choose", counted data, defects, the size
    // varies: "U"; C shows it; then leave.
    con_->key('A').key('\r').line("utest.gph");
    con_->key('B').key('\r').key('\r').key('\r').key('1').key('\r').key('2').key('\r').key('2').key('\r');
    con_->key('C').key('\r').key(' ').key(27).ext(scan::down).key('\r');
    run_main_menu(*con_, {});
    ::unsetenv("QVZ_CAPTURE_DIR");
    ::unsetenv("QVZ_GRAPHICS");
    EXPECT_STREQ(current_status.chart_type, "U");
    EXPECT_EQ(current_status.valid_chart, 1);
    EXPECT_EQ(current_status.chart_ready, 1);
    EXPECT_TRUE(con_->script_empty());
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator("pages")) pages.push_back(e.path());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].filename().string().find("U_CHART"), std::string::npos) << pages[0];
    EXPECT_EQ(fs::file_size("mlox.cht"), 3416u);
}

}  // namespace

namespace {

TEST_F(Dialogs, AChartFileThatCannotBeWrittenIsNoChartToShow) {
    std::ifstream src(std::string(QVZ_SOURCE_DIR) + "/data/samples/shaft.dat", std::ios::binary);
    std::ofstream("shaft.dat", std::ios::binary) << src.rdbuf();
    fs::create_directory("mlox.cht");
    std::string a0 = "qvz", a1 = "shaft.dat", a2 = "XBAR_R";
    char* argv[] = {a0.data(), a1.data(), a2.data()};
    // The set-up's message and the box with its reason wait for a key each; then C beeps
    // and says the reason again in a box, and the user leaves.
    con_->key(' ').key(' ').key('C').key('\r').key(' ').key(27).ext(scan::down).key('\r');
    int bells = con_->bells;
    main_menu(3, argv);
    EXPECT_EQ(current_status.valid_chart, 1);
    EXPECT_EQ(current_status.chart_ready, 0);
    EXPECT_GT(con_->bells, bells) << "Display Chart beeps instead of doing nothing";
    int boxes = 0;
    bool shown = false;
    for (const std::string& screen : con_->screens) {
        const bool now = screen.find("could not be created") != std::string::npos;
        boxes += now && !shown ? 1 : 0;
        shown = now;
    }
    EXPECT_GE(boxes, 2) << "the reason is shown at the set-up and again at Display Chart";
    EXPECT_TRUE(con_->script_empty());
}

}  // namespace

namespace {

TEST_F(Dialogs, ASearchThatCannotWriteItsPatternFileShowsNoSummary) {
    std::ifstream src(std::string(QVZ_SOURCE_DIR) + "/data/samples/shaft.dat", std::ios::binary);
    std::ofstream("shaft.dat", std::ios::binary) << src.rdbuf();
    fs::create_directory("mlox.pat");
    std::strcpy(current_status.search_config_file, "qvz.cfg");
    std::string a0 = "qvz", a1 = "shaft.dat", a2 = "XBAR_R";
    char* argv[] = {a0.data(), a1.data(), a2.data()};
    bool summary = false;
    con_->on_present = [&](const TextScreen& s) {
        std::string all;
        for (const Cell& c : s.cells) all.push_back(static_cast<char>(c.ch));
        if (all.find("patterns file") != std::string::npos || all.find("Pattern Search Summary") != std::string::npos)
            summary = true;
    };
    // D, the long search, the search's own message, then leave.
    con_->key('D').key('\r').ext(scan::down).key('\r').key(' ').key(27).ext(scan::down).key('\r');
    try {
        main_menu(3, argv);
    } catch (const ProgramExit& e) {
        std::string all; for (int y = 1; y <= 25; ++y) all += row_text(y) + "\n"; ADD_FAILURE() << "ended " << e.status << "\n" << all;
    }
    con_->on_present = nullptr;
    EXPECT_EQ(current_status.search_state, 0);
    EXPECT_FALSE(summary);
    EXPECT_TRUE(con_->script_empty());
}

}  // namespace
