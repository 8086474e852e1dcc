// The hypertext viewer: a framed, scrolling window over a paragraph, rows in memory or a
// plain text file, with links that open nested windows or run commands.
#pragma once

#include <cstdint>

#include "screen/rows.h"

// source is an index file name (paragraph_name names the paragraph), the first of n rows
// in memory (paragraph_name is "@n"; pass the rows cast to const char*), or a text file
// name (paragraph_name is empty). column and row are -1 for a centred window at depth 0.
// Returns 0 after Esc or when the text cannot be shown, 1 when Ctrl-Home asks to go back
// to the first window, 2 when F2 asks to close every window.
std::int16_t hypertext_window(int column, int row, const char* source, const char* paragraph_name,
                              int window_size, int depth);

// A depth-0 window over rows in memory.
void show_rows_in_viewer(int column, int row, text_row* rows, int count, int window_size);
