// The menu engine: an optional description box on the left, a box of response rows on the
// right with a highlight bar, the key bar on row 25, help on F1 and the mouse. The first
// character of each response row is the item's key; 254 there marks a disabled item.
#pragma once

#include <cstdint>

#include "screen/rows.h"

inline constexpr int menu_result_bytes = 50;
using menu_result = char[menu_result_bytes];
// The key character of a disabled item.
inline constexpr unsigned char disabled_key = 254;
// The most responses one menu shows; further rows are left out.
inline constexpr int max_menu_responses = 500;

// The engine's state of the last call: the highlighted item, the item found by the last
// letter search, and the number of marked items.
extern std::int16_t menu_current;
extern std::int16_t menu_last_search;
extern std::int16_t menu_marked_count;

// Runs one menu. cursor: in, the item to highlight first; out, the chosen item (left
// alone when the menu is left without a choice). column, row: where the description's
// text starts (text_count below 1: no description box). help: with help_number -1, two
// rows holding the help index file name and the help paragraph name; otherwise
// help_number rows of help text. result receives the chosen rows, the entry after the last
// beginning with "&"; entry 0 is empty when nothing was chosen. mode is "single" or
// "multiple"; visible is how many responses show at a time. Pads every response row with
// blanks to the widest one. Returns 1 after a choice, -1 when left without one (a menu of
// no items is left at once).
std::int16_t select_menu_scrolled(std::int16_t* cursor, int column, int row, const text_row* text, int text_count,
                                  text_row* responses, int response_count, const text_row* help, int help_number,
                                  menu_result* result, const char* mode, int visible);
std::int16_t select_menu(std::int16_t* cursor, int column, int row, const text_row* text, int text_count,
                         text_row* responses, int response_count, const text_row* help, int help_number,
                         menu_result* result, const char* mode);

// A single-choice menu over stored paragraph rows, with its help paragraph by name: the
// items are copied first (the engine pads the rows it is given), so the stored texts stay
// as retrieved. The first character of the chosen item, or 0 when the menu was left or has
// no items; with chosen, the chosen row as the menu returns it (at most 49 characters).
char select_menu_choice(std::int16_t* cursor, int column, int row, const text_row* text, int text_count,
                        const text_row* items, int item_count, const char* help_index, const char* help_name,
                        char* chosen = nullptr);
