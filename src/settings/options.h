// The option menu over the options record.
#pragma once

#include <span>

#include "screen/paragraph_table.h"
#include "settings/options_record.h"

// The option menu's work record: its paragraphs, their line counts and the status block.
struct options_screen;

// The paragraphs of the option menu and its sub-menus, with the rows it holds for each.
std::span<const paragraph_slot> option_menu_paragraphs();

// Once at start-up, after the record is loaded: retrieves the menu's paragraphs.
void init_options_screen();
options_screen* options_work_record();
// Line n (1-based) of the status block.
const char* options_status_line(const options_screen* work, int line);
// Rewrites the 17 status lines and the toggle item lines from the record.
void format_options_status(options_screen* work, options_config* o);
// The interactive menu. On closing, the enhanced-print and regression-line switches are
// taken from the record; the caller then rebuilds the chart with the new options.
void options_menu();
