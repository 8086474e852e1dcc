// What the settings menus (the option menu, the printer menu) share: a sub-menu of a header
// and items from the menu's paragraph table, and the name an item gives to a setting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/paragraph_table.h"

// One sub-menu at column 15, row 7: the screen is first saved in screen_buffer (the caller
// restores it when done). The chosen item's first character, or 0 after Esc; the chosen
// row's text in chosen when given (padded as the menu returns it, at most 49 characters).
// The help paragraph is shown from the table's index file.
char sub_menu(const ParagraphTable& table, std::size_t header, std::size_t items, const char* help,
              std::int16_t& cursor, char* chosen = nullptr);
// The same with the description's text starting at column, row (the printer menu places
// its sub-menus at columns 14 and 15, rows 5 and 7).
char sub_menu_at(int column, int row, const ParagraphTable& table, std::size_t header, std::size_t items,
                 const char* help, std::int16_t& cursor, char* chosen = nullptr);

// The item text after its three-character prefix (letter, point, blank), trailing blanks
// removed, cut to the field's size.
void copy_item_name(char* field, std::size_t size, const char* item);
