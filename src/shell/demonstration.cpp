/*
 * Drives the demonstration: one table of samples feeds both a selection menu and a repeating slide
 * show. The menu turns a choice into an argument list and calls the ordinary main menu with it, so
 * a sample opens just as it would from the command line. The slide show is reached the same way,
 * because the main menu's preset code calls it when the first argument is "-d". After each pass
 * the shared work record is reset; otherwise the next choice would start from the previous
 * sample's file, type and patterns.
 */
#include "shell/demonstration.h"

#include <cstdio>
#include <cstring>

#include "charts/chart_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/menu.h"
#include "screen/mouse.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "shell/current_work.h"
#include "shell/main_menu.h"

namespace shell {

// The first letter of an item text must equal its key, because demonstration_menu finds the sample
// by the first character of the chosen row. Chart file names must differ between samples: the
// slide show sets the charts up before drawing any and keeps the files side by side. I, J and K
// share division.bar yet write divis1.cht, divis2.cht and divis3.cht.
const std::array<DemonstrationSample, 15>& demonstration_samples() {
    static const std::array<DemonstrationSample, 15> samples = {{
        {'A', "A. Sample Run Chart", "run.gph", "RUN", "run.pat", "run.cht"},
        {'B', "B. Sample Moving Range Chart", "xmr.gph", "XMR", "xmr.pat", "xmr.cht"},
        {'C', "C. Sample Xbar-R Chart", "inbox.gph", "XBAR_R", "inbox.pat", "inbox.cht"},
        {'D', "D. Sample Xbar-S Chart", "xs.gph", "XBAR_S", "xs.pat", "xs.cht"},
        {'E', "E. Sample P Chart", "ptest.gph", "P", "ptest.pat", "ptest.cht"},
        {'F', "F. Sample PN Chart", "pntest.gph", "PN", "pntest.pat", "pntest.cht"},
        {'G', "G. Sample C Chart", "ctest.gph", "C", "ctest.pat", "ctest.cht"},
        {'H', "H. Sample U Chart", "utest.gph", "U", "utest.pat", "utest.cht"},
        {'I', "I. Sample Bar Chart", "division.bar", "BAR", nullptr, "divis1.cht"},
        {'J', "J. Sample Pareto Diagram", "division.bar", "PARETO", nullptr, "divis2.cht"},
        {'K', "K. Pie Chart", "division.bar", "PIE", nullptr, "divis3.cht"},
        {'L', "L. Scatter Diagram", "weight.sct", "SCATTER", nullptr, "weight.cht"},
        {'M', "M. Histogram (Frequency Dist)", "hist.dat", "HISTOGRAM", nullptr, "hist1.cht"},
        {'N', "N. Frequency Polygon", "hist.dat", "POLYGON", nullptr, "hist2.cht"},
        {'O', "O. Ogive (CDF)", "hist.dat", "CDF", nullptr, "hist3.cht"},
    }};
    return samples;
}

namespace {

// The 18 items are the 15 samples and three fixed rows. The 33 help rows are 17 lines of text, 15
// file lines and a closing blank row, so a new sample or help line means raising these too.
constexpr int kItems = 18, kHelpRows = 33;

void fill_menu(text_row* description, text_row* items, text_row* help) {
    static const char* const text[6] = {" QVZ CHART INTERPRETATION", "      DEMONSTRATION", "",
                                        "    QVZ Version 1.1", "", "Select a Sample data set  ->"};
    for (int i = 0; i < 6; ++i) std::snprintf(description[i], row_bytes, "%s", text[i]);
    const auto& samples = demonstration_samples();
    for (int i = 0; i < 15; ++i) std::snprintf(items[i], row_bytes, "%s", samples[static_cast<std::size_t>(i)].item);
    std::snprintf(items[15], row_bytes, "P. QVZ Tool");
    std::snprintf(items[16], row_bytes, "Q. Display Demo");
    std::snprintf(items[17], row_bytes, "exit demonstration");

    static const char* const head[18] = {
        "                      STATISTICAL PROCESS CONTROL",
        "                      CHART INTERPRETATION SYSTEM",
        "",
        "",
        "                          QVZ  Version 1.1",
        "                            (March 1992)",
        "",
        "                        DEMONSTRATION PROGRAM",
        "",
        "",
        "Several Sample data sets (options A - O) have been included for",
        "demonstration purposes.  Option Q is a repeating display of all of the",
        // One blank less after "QVZ." than the other sentences: the viewer shows 72 columns.
        "graphs/diagrams produced bt QVZ. Otion P allows you to use the QVZ Chart",
        "Interpretation System with your own data.  Select last option to quit.",
        "",
        "The following ASCII files contain the sample data :",
        "",
        nullptr,
    };
    int n = 0;
    for (; head[n]; ++n) std::snprintf(help[n], row_bytes, "%s", head[n]);
    for (const DemonstrationSample& s : samples)
        std::snprintf(help[n++], row_bytes, "                           (%c) #t%s#t", s.key, s.raw_data);
    help[n++][0] = 0;
}

// Step 10 of the start-up: nothing chosen, no search, the default files.
void reset_after_pass() {
    clear_screen();
    reset_current_work();
}

// Null arguments are skipped and argc counts only those given: sample I, which has no patterns,
// arrives as argc 3 and the preset stops after the chart type. A slot holds 19 characters and the
// terminator, the same limit main_menu sets for its arguments.
void run_main_menu(const char* a1, const char* a2, const char* a3) {
    // The program's own path, then up to three arguments, as from a command line.
    char slots[4][20] = {"qvz", "", "", ""};
    char* argv[5] = {slots[0], slots[1], slots[2], slots[3], nullptr};
    int argc = 1;
    for (const char* a : {a1, a2, a3})
        if (a) std::snprintf(slots[argc++], sizeof slots[0], "%s", a);
    main_menu(argc, argv);
}

}  // namespace

void demonstration_menu() {
    text_row description[6] = {}, items[kItems] = {}, help[kHelpRows] = {};
    fill_menu(description, items, help);
    std::int16_t cursor = 0;
    for (;;) {
        // main_menu writes its own title into banner_text, so it is set anew on each pass.
        std::snprintf(banner_text, sizeof banner_text, "%s", "QVZ Version 1.1    :    DEMONSTRATION");
        banner_on = 1;
        clear_screen();
        text_row responses[kItems];
        std::memcpy(responses, items, sizeof responses);
        menu_result result[3] = {};
        select_menu(&cursor, 6, 4, description, 6, responses, kItems, help, kHelpRows, result, "single");
        const char key = result[0][0];
        const DemonstrationSample* chosen = nullptr;
        for (const DemonstrationSample& s : demonstration_samples())
            if (s.key == key) chosen = &s;
        if (chosen) {
            run_main_menu(chosen->raw_data, chosen->chart_type, chosen->patterns);
        } else if (key == 'P') {
            run_main_menu(nullptr, nullptr, nullptr);
        } else if (key == 'Q') {
            run_main_menu("-d", "3", nullptr);
        } else if (confirm_exit()) {
            // Reached by the exit row, whose first letter is e, and by a result left empty; a
            // refused confirmation leads back to the menu. The cursor, colours and screen are put
            // back before the program ends.
            mouse_hide();
            platform::set_cursor(platform::CursorShape::normal);
            platform::textbackground(0);
            platform::textcolor(7);
            platform::clrscr();
            platform::exit_program(0);
        }
        reset_after_pass();
    }
}

void chart_slide_show(int seconds_per_chart) {
    replay_delay = static_cast<std::int16_t>(seconds_per_chart < 0 ? 0 : seconds_per_chart);
    slide_show_running = true;
    const auto& samples = demonstration_samples();
    for (const DemonstrationSample& s : samples) {
        platform::delete_file(s.chart_file);  // never a chart file of an earlier show
        if (chart_type_available(s.chart_type)) setup_chart(s.chart_type, s.raw_data, s.chart_file, 0);
    }
    bool stop = false;
    while (!stop) {
        bool drawn = false;
        for (const DemonstrationSample& s : samples) {
            // A chart whose set-up failed has no file of its own to draw.
            if (!platform::is_regular_file(s.chart_file)) continue;
            // A key is read only if one is already waiting, so the show does not stop for input
            // here. An extended key arrives as 0 and a second code, which is read too so that it
            // is not taken for the next key; it ends the show like any other non-digit.
            if (platform::kbhit()) {
                const int k = platform::getch();
                if (k == 0) platform::getch();
                if (k >= '0' && k <= '9') replay_delay = static_cast<std::int16_t>(k - '0');
                else stop = true;
            }
            show_chart(s.chart_type, s.chart_file, 0, 0, "X", s.chart_type, 0);
            drawn = true;
            if (stop) break;
        }
        if (!drawn) break;  // nothing could be set up: no show
    }
    for (const DemonstrationSample& s : samples) platform::delete_file(s.chart_file);
    // Both are shared screen settings and must be put back before the main menu goes on to show
    // charts of its own.
    replay_delay = 0;
    slide_show_running = false;
}

}  // namespace shell
