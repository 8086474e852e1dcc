// The status record of the user's current work: which raw data file, chart type, chart file
// and pattern file are in use and what has been done with them. The main menu's status panel
// shows it. Only the current-work module (shell/current_work.h) writes it; everything else
// reads it, and the layers below the shell get what they need from it as arguments.
#pragma once

#include <cstdint>

#include "search/search.h"

struct status_record {
    char raw_data_file[20];
    std::int16_t raw_data_ok;
    char chart_type[20];
    std::int16_t chart_type_selected;
    char chart_file[20];
    std::int16_t chart_ready;
    std::int16_t valid_chart;
    // The last set-up of a valid chart failed (it said why): the panel shows the chart as
    // not valid and nothing reads the chart file until a set-up succeeds.
    std::int16_t setup_failed;
    std::int16_t search_not_applicable;
    search_state::kind search_state;
    std::int16_t short_search;
    std::int16_t search_aborted;
    char pattern_file[20];
    std::int16_t pattern_file_retrieved;
    std::int16_t pattern_count;
    char search_config_file[20];
    std::int16_t printer_driver_loaded[10];
};

extern status_record current_status;
