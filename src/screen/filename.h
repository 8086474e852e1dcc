// File-name entry: the framed input line with its "Help" and "Menu" mouse buttons, and the
// file picker, a scrolling menu of the matching files of a directory sorted by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The most names the picker offers; with more matching files the first 398 by name are
// offered and the user is told.
inline constexpr int picker_max_names = 398;
inline constexpr int picker_visible = 12;
// The input field's width on the input line.
inline constexpr int file_name_field = 69;

// Asks for a file name on the input line at screen row `row` (rows row to row + 3) with the
// prompt. An empty answer, a click on "Menu" or an answer with "*" opens the picker at
// picker_column, picker_row; a right click cancels. name receives the chosen name, or an
// empty name when the user cancelled. An answer that does not fit name_size (with its
// terminator) is refused with a message and asked again, never cut.
void get_file_name(char* name, std::size_t name_size, const char* prompt, int row, int picker_row,
                   int picker_column);

// The picker on the files matching pattern (a directory part is searched and kept in the
// answer). name receives the chosen name, empty after Esc or when nothing matches (or when
// the choice does not fit name_size, with a message). 1, or -1 when its work area cannot be
// allocated.
std::int16_t menu_files(int column, int row, const char* pattern, char* name, std::size_t name_size);
// The same with the answer in a string.
std::int16_t menu_files(int column, int row, const char* pattern, std::string& name);

// 1 unless the name's extension (the text after its first ".") is one of the program's own
// kinds: EXE, BGI, COM, PGH, IND, CHR, SYS, CFG, PS, OBJ, in any case; 0 also for the
// work files "mlox.pat" and "mlox.cht".
std::int16_t file_type_listed(const char* name);
