// The main menu and its status panel.
#pragma once

#include "screen/rows.h"

// The command-line preset, then the menu loop; returns when the user has confirmed the exit.
void main_menu(int argc, char** argv);
// Rewrites status rows 4, 5, 7, 9 and 10 and the keys of response rows 3 to 6.
void update_status_panel(text_row* status, text_row* responses);
// Asks for the raw data file (a 20-byte buffer); returns whether the named file exists.
int enter_raw_data_file(char* raw_data_file);
// Asks for a pattern file to read ("r") or write ("w") into name (a 20-byte buffer).
void enter_pattern_file(char* name, const char* mode);
