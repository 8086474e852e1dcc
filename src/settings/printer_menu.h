// The printer menu over the printer record, and chart printing.
//
// Printing a chart builds its own chart file, "mloxprt.cht", from the raw data for the
// printer device (the screen's chart file stays as it is), draws it there with the same
// chart code as the screen, and the printer device encodes the page in the printer's
// language and sends it to the port's destination (platform/print). A printing failure is
// said in a message box with the printing kit's text and its reason, the printer device is
// closed and the menu comes back; the settings and options in memory are kept.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "screen/paragraph_table.h"
#include "settings/printer_record.h"

// What the printer menu needs of the current work; the shell hands it over, and keeps the
// record of which printer types have their driver registered.
struct printing_work {
    bool chart_ready = false;
    const char* chart_type = "";
    const char* raw_data_file = "";
    const char* chart_file = "";
    bool (*driver_loaded)(int printer_type) = nullptr;
    void (*set_driver_loaded)(int printer_type) = nullptr;
    void (*show_on_screen)() = nullptr;  // item 2
};

// The printer menu's work record: its paragraphs, their line counts and the status block.
struct printer_screen;

// Once at start-up, after the record is loaded: retrieves the menu's paragraphs and
// installs the printer device for the charts (install_chart_printer).
void init_printer_screen();
// Makes the charts draw on the printer device of printcfg when given a print driver.
void install_chart_printer();
printer_screen* printer_work_record();
// The paragraphs the printer menu holds (for the check of the supplied paragraph files).
std::span<const paragraph_slot> printer_menu_paragraphs();
// Row n (1-based) of the 10-row status block.
const char* printer_status_line(const printer_screen* work, int row);
// Rewrites the four setting rows of the status block and recomputes mode_bits.
void format_printer_status(printer_screen* work, printer_config* p);
// mode_bits of the record's type, orientation and density: types 6, 7, 8 (PostScript) the
// orientation plus 0, 3 or 6; types 0 to 5 three times the orientation plus 0, 1 or 2 for
// 75, 150 or 300 dpi. Any other orientation or density keeps the value it had.
std::int16_t compute_mode_bits(const printer_config& p);

// The interactive menu (main menu H).
void printer_menu(const printing_work& work);

// Item 1: prints the current chart. True when the job was delivered (where it went is
// said in a message box, as is any failure).
bool print_current_chart(const printing_work& work);
// Where the last job went ("the file \"XBAR_R.ps\"").
const std::string& last_print_destination();

// What is wrong with the printer file as it lies on disk, said once at start-up: a size
// other than the record's 176 bytes (the missing fields keep their defaults, bytes after
// the record are not read), or a printer type outside 0 to 8 (the first type is used).
// Empty when the file is sound or missing.
std::string printer_file_problem(const char* file_name);

// Why the record cannot be printed with (an unknown driver name, an orientation, density or
// port outside the menu's choices), or empty when it can.
std::string printer_settings_problem(const printer_config& p);
