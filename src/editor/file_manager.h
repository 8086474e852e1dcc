// The file manager of main-menu item J: edit the current raw data file, create or edit any
// file, view, copy, rename or delete a file. It tells its caller whether the raw data file
// may have changed, so that the chart can be checked again.
//
// Every name typed is used only as a file name (never seen by a shell); copies and renames
// go through the file layer, which refuses to copy a file onto itself and never deletes a
// source before its copy is complete.
#pragma once

#include <cstdint>

#include "screen/paragraph_table.h"

namespace editor {

// The paragraphs of the file manager's menu: its header, items and help.
inline constexpr paragraph_slot file_manager_paragraphs[] = {
    {"mlox_scr.ind", "EDIT_TEXT", 2}, {"mlox_scr.ind", "EDIT_MENU", 7}, {"mlox_scr.ind", "EDIT_HELP", 20}};

// Each returns 1 when it did its work, else 0.
std::int16_t view_file();
std::int16_t delete_file();
std::int16_t copy_or_rename_file(int mode);  // 0 copy, 1 rename

}  // namespace editor

// Runs the file manager over the current raw data file (item 1 is disabled unless
// raw_data_ok); stores and returns the change flag: 1 when the raw data file was saved in
// the editor under item 1, or edited under item 2.
std::int16_t Call_QVZ_editor(int* changed, const char* raw_data_file, bool raw_data_ok);
