// The screens whose layout matters, each held to its golden dump (characters and colours of
// all 80 x 25 cells, tests/data/screens): a box that moves one column, a line that is cut or
// a frame that takes the wrong colour fails here. After an intended change: `make golden`.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "charts/chart_select.h"
#include "consult/consult.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "settings/config_files.h"
#include "settings/options.h"
#include "settings/printer_menu.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "shell/status.h"
#include "support/test_kit.h"

namespace {

using platform::scan::down;

// The program as it starts in an empty user directory: the default colours, the system's
// paragraphs indexed, the records loaded.
class GoldenScreens : public test_kit::ScratchTest {
protected:
    GoldenScreens() : ScratchTest({.system_data = true, .loads_settings = true}) {}
    void SetUp() override {
        ScratchTest::SetUp();
        system_up();
        if (!screen_buffer) screen_buffer = new std::uint8_t[4001];
        for (const auto& f : paragraph_files) ASSERT_GE(index_paragraphs(f.paragraph_file, f.index_file), 0);
        std::strcpy(current_status.chart_file, "mlox.cht");
        current_status.search_not_applicable = 1;
        init_select_chart_type();
        load_options_cfg();
        init_options_screen();
    }
    // The first screen shown that holds the text and not the other one.
    const platform::TextScreen* first_screen(std::string_view with, std::string_view without = {}) const {
        for (std::size_t i = 0; i < con_->screens.size(); ++i) {
            const std::string& s = con_->screens[i];
            if (s.find(with) != std::string::npos && (without.empty() || s.find(without) == std::string::npos))
                return &con_->models[i];
        }
        return nullptr;
    }
    void expect_first(const std::string& name, std::string_view with, std::string_view without = {}) {
        const platform::TextScreen* s = first_screen(with, without);
        ASSERT_NE(s, nullptr) << "no screen shown held \"" << with << "\"";
        test_kit::expect_screen(name, *s);
    }
};

TEST_F(GoldenScreens, MainMenuAndTheExitQuestion) {
    con_->key(27).ext(down).key('\r');
    char arg0[] = "qvz";
    char* argv[] = {arg0};
    main_menu(1, argv);
    EXPECT_TRUE(con_->script_empty());
    expect_first("main_menu", "CURRENT STATUS", "Exit Program?");
    test_kit::expect_screen("exit_question", *con_, "Exit Program?");
}

TEST_F(GoldenScreens, OptionMenu) {
    con_->key(27);
    options_menu();
    EXPECT_TRUE(con_->script_empty());
    test_kit::expect_screen("option_menu", *con_, "CURRENT OPTIONS SETTINGS");
}

TEST_F(GoldenScreens, PrinterMenuAndThePrinterTypes) {
    load_printer_cfg();
    init_printer_screen();
    con_->key('3').key('\r').key(27).key(27);  // the printer types, then away
    printing_work work;  // no chart: items 1 and 2 dimmed
    printer_menu(work);
    EXPECT_TRUE(con_->script_empty());
    expect_first("printer_menu", "CURRENT PRINTER SETTINGS", "Select your printer");
    test_kit::expect_screen("printer_types", *con_, "Select your printer");
}

TEST_F(GoldenScreens, ChartTypeDialogAndTheControlChartList) {
    char chart_type[20] = "";
    con_->key('\r').key('C').key(27);  // into the control-chart list, then away
    select_chart_type(chart_type);
    EXPECT_TRUE(con_->script_empty());
    // The dialog as it opens, and the list of control charts over it.
    expect_first("chart_type_dialog", "Which kind of chart", "SELECT A CONTROL CHART");
    test_kit::expect_screen("control_chart_list", *con_, "SELECT A CONTROL CHART");
}

TEST_F(GoldenScreens, PatternSummaryAndAMessageBox) {
    init_show_consult_pats();
    test_kit::write_text("found.pat", "X    3    9 run 1.000\nR   12   18 shift_up 0.970\nX   20   24 trend 0.950\n");
    con_->key(' ');
    std::int16_t count = 0;
    show_pattern_summary("found.pat", consult_pattern_tables(), &count);
    EXPECT_EQ(count, 3);
    test_kit::expect_screen("pattern_summary", *con_, "The following 3 chart pattern");

    con_->forget_screens();
    platform::clrscr();
    con_->key(' ');
    show_error_box("***** ERROR!  Could not open \"missing.dat\": No such file or directory *****");
    ASSERT_FALSE(con_->models.empty());
    test_kit::expect_screen("message_box", con_->models.back());
    delete consult_screen;
    consult_screen = nullptr;
}

TEST_F(GoldenScreens, NumberPrompt) {
    con_->keys("12.5").key('\r');
    float value = 0;
    EXPECT_EQ(prompt_and_scan(12, "Enter The Process Average", "%f", &value), 1);
    test_kit::expect_screen("number_prompt", *con_, "Enter The Process Average");
}

}  // namespace
