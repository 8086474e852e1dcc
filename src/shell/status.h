// The program-wide state of the user's current work, and the globals beside it.
#pragma once

#include <cstdint>

#include "screen/interface_config.h"
#include "settings/options_record.h"

struct printer_config;

struct status_record {
    char raw_data_file[20];
    std::int16_t raw_data_ok;
    char chart_type[20];
    std::int16_t chart_type_selected;
    char chart_file[20];
    std::int16_t chart_ready;
    std::int16_t valid_chart;
    std::int16_t search_not_applicable;
    std::uint16_t search_state;  // 0 none, 1 short, 2 long, 3 aborted, 4 retrieved, 5 demonstration
    std::int16_t short_search;
    std::int16_t search_aborted;
    char pattern_file[20];
    std::int16_t pattern_file_retrieved;
    std::int16_t pattern_count;
    char search_config_file[20];
    std::int16_t printer_driver_loaded[10];
};

extern status_record current_status;

extern interface_config* cfg;        // the interface colours ("intface.cfg")
extern std::uint8_t* screen_buffer;  // one saved 80 x 25 screen, 4001 bytes
extern char banner_text[80];
extern std::int16_t banner_on;
extern std::int16_t notice_rows;
extern std::int16_t replay_delay;
extern options_config* optcfg;       // the options ("qvzopt.cfg")
extern printer_config* printcfg;     // the printer ("qvzprint.cfg")
extern std::int16_t active_enhanced_print;
extern std::int16_t active_regression_line;
