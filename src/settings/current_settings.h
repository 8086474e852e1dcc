// The settings in force: the option and printer records as loaded at start-up and changed
// by their menus, the two switches the charts take from the options when the option menu
// closes, and the fonts the charts draw with.
#pragma once

#include <cstdint>

#include "settings/options_record.h"

struct printer_config;

extern options_config* optcfg;    // the options ("qvzopt.cfg"); null until loaded
extern printer_config* printcfg;  // the printer ("qvzprint.cfg"); null until loaded
// The options' enhanced-print and regression-line switches as the charts use them: taken
// from the record when the option menu closes (a change in the menu counts from then on).
extern std::int16_t active_enhanced_print;
extern std::int16_t active_regression_line;

struct chart_fonts {
    int title_font = 1;       // stroked triplex
    int title_font_size = 0;  // 0: the chart chooses
    int text_font = 0;        // 8 x 8 bitmap
};
// The options' fonts, or the built-in ones while no options record is loaded. Font numbers
// outside 0..4 and sizes outside 0..10 fall back to the built-in values.
chart_fonts current_chart_fonts();

// Whether the options' sound switch is on (on while no options record is loaded). The text
// screens' beep asks this.
bool sound_on();
