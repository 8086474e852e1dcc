// The main menu and its status panel.
#pragma once

#include "screen/rows.h"

// The command-line preset, then the menu loop; returns when the user has confirmed the exit.
void main_menu(int argc, char** argv);
// Rewrites status rows 4, 5, 7, 9 and 10 and the keys of response rows 3 to 6.
void update_status_panel(text_row* status, text_row* responses);
