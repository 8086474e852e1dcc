/*
 * Saves the whole screen in screen_buffer before opening a sub-menu, so a second call replaces the
 * first copy, and turns the chosen row's padded text into a setting's name.
 */
#include "settings/sub_menu.h"

#include <cstring>

#include "screen/menu.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"

char sub_menu(const ParagraphTable& table, std::size_t header, std::size_t items, const char* help,
              std::int16_t& cursor, char* chosen) {
    return sub_menu_at(15, 7, table, header, items, help, cursor, chosen);
}

char sub_menu_at(int column, int row, const ParagraphTable& table, std::size_t header, std::size_t items,
                 const char* help, std::int16_t& cursor, char* chosen) {
    save_screen(1, 1, 80, 25, screen_buffer);
    return select_menu_choice(&cursor, column, row, table.rows(header), table.count(header), table.rows(items),
                              table.count(items), table.slot(items).index, help, chosen);
}

void copy_item_name(char* field, std::size_t size, const char* item) {
    // "A. Laser  " gives "Laser"; a text of three characters or fewer gives an empty name. size
    // must be at least 1.
    const char* p = std::strlen(item) > 3 ? item + 3 : "";
    std::size_t n = std::strlen(p);
    while (n > 0 && p[n - 1] == ' ') --n;
    if (n >= size) n = size - 1;
    std::memcpy(field, p, n);
    field[n] = '\0';
}
