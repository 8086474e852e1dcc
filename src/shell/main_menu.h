// The main menu and its status panel.
#pragma once

#include <span>

#include "screen/paragraph_table.h"
#include "screen/rows.h"

// The paragraphs of the main menu and its pattern-search submenu, with their rows.
std::span<const paragraph_slot> main_menu_paragraphs();
// The command-line preset, then the menu loop; returns when the user has confirmed the exit.
void main_menu(int argc, char** argv);
// Rewrites status rows 4, 5, 7, 9 and 10 and the keys of response rows 3 to 6.
void update_status_panel(text_row* status, text_row* responses);
