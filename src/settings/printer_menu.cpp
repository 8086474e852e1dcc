// The printer menu: the status block of the printer settings, the type, orientation,
// density and port choices, saving, printing the chart and showing it on the screen.
#include "settings/printer_menu.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "charts/chart_drawing.h"
#include "charts/chart_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/devices/device.h"
#include "screen/menu.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "settings/config_files.h"
#include "settings/current_settings.h"
#include "settings/sub_menu.h"

namespace {

// The enumerators index both kSlots and the loaded paragraph table, so a new paragraph needs its
// enumerator and its kSlots row at the same position. PARA_COUNT stays last because it sizes
// kSlots. Two swapped rows would still compile and show the wrong text.
enum Para { PRINT_MENU, TYPE_TEXT, TYPE_MENU, ORIENT_TEXT, ORIENT_MENU, DPI_TEXT, DPI_MENU, PORT_TEXT, PORT_MENU,
            PARA_COUNT };
constexpr paragraph_slot kSlots[PARA_COUNT] = {
    {"mlox_scr.ind", "PRINT_MENU", 10},  {"mlox_scr.ind", "TYPE_PRINTER_TEXT", 2},
    {"mlox_scr.ind", "TYPE_PRINTER_MENU", 9}, {"mlox_scr.ind", "ORIENT_TEXT", 4},
    {"mlox_scr.ind", "ORIENT_MENU", 9},  {"mlox_scr.ind", "DPI_TEXT", 4},
    {"mlox_scr.ind", "DPI_MENU", 9},     {"mlox_scr.ind", "PORT_TEXT", 4},
    {"mlox_scr.ind", "PORT_MENU", 5},
};

// The printer types of the type menu's letters A to I.
constexpr const char* kDrivers[9] = {"$FX", "$LQ", "$PP24", "$IBMQ", "$TSH", "$LJ", "$PS", "$PS", "$PS"};

}  // namespace

// The paragraph table is owned here and reloaded in place. The status rows at indexes 0 and 1 hold
// the heading and its rule, and format_printer_status fills indexes 3, 5, 7 and 9, leaving blank
// rows between the settings.
struct printer_screen {
    std::unique_ptr<ParagraphTable> paragraphs;
    text_row status[10];
};

namespace {

// Null until init_printer_screen allocates it. menu() dereferences it unchecked, so a caller must
// make sure of that step first, as printer_menu does.
printer_screen* work = nullptr;
// The graphics driver number of each printer type once registered.
int driver_number[9] = {};
// Cleared before a chart is drawn and set by device_close once a job has a destination. Text still
// empty after drawing therefore means that no job was sent.
std::string g_last_destination;

ParagraphTable& menu() { return *work->paragraphs; }

// The first call creates the table and later calls reload it, so the work record can be
// initialised again without a second allocation. The setting rows are blanked until
// format_printer_status writes them.
void load_paragraphs() {
    if (work->paragraphs) work->paragraphs->reload();
    else work->paragraphs = ParagraphTable::load(kSlots, "load_printer_cfg() for the printer screen");
    std::snprintf(work->status[0], row_bytes, "     CURRENT PRINTER SETTINGS");
    std::snprintf(work->status[1], row_bytes, "-----------------------------------");
    for (int r = 2; r < 10; ++r) work->status[r][0] = '\0';
}

// A name field right-aligned in its 23 columns; a longer name (the first type's has 24
// characters) widens the block, up to 30 columns, where a foreign file's bytes are cut.
std::string in_slot(const char* text) {
    std::string t(text, strnlen(text, 39));
    return t.size() <= 30 ? t : t.substr(0, 30);
}

// ---- the printer device as the charts use it --------------------------------------------

// A printing failure, carried from the printer device to the printer menu through the
// chart code (which keeps no resource of its own open across it).
struct print_failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// driver_name is read up to its zero or the end of its 10 bytes, whichever comes first, so a field
// filled to the last byte still gives a bounded string.
platform::print::PrintSettings settings_of(const printer_config& p) {
    platform::print::PrintSettings s;
    s.port_code = p.port_code;
    s.driver_name = std::string(p.driver_name, strnlen(p.driver_name, sizeof p.driver_name));
    s.mode_bits = p.mode_bits;
    s.serial_setup_flag = p.serial_setup_flag;
    s.serial_param = p.serial_param;
    s.orientation = p.orientation;
    s.density = p.density;
    s.printer_type = p.printer_type;
    return s;
}

// Carries the chart type to device_open, whose signature has room for no more than an int. It must
// be set before the charts open the device.
std::string g_job_name;

// The status text and the job's reason are collected before printer_close, while the failed job is
// still open. With a reason the message reads "status text: reason", otherwise the status text
// stands alone.
[[noreturn]] void fail_with_status() {
    namespace pr = platform::print;
    std::string text = pr::printer_error_text(pr::printer_status());
    const std::string& reason = pr::printer_job_reason();
    if (!reason.empty()) text += ": " + reason;
    pr::printer_close();
    throw print_failure(text);
}

// The driver argument is ignored, because the settings come from printcfg, which must not be null
// here. An open can return grOk and still leave a negative printer status, so both are tested. A
// refused open throws without closing; the handler in print_current_chart closes the device.
void device_open(int) {
    namespace pr = platform::print;
    const int r = pr::printer_open(settings_of(*printcfg), g_job_name);
    if (r != platform::grOk) throw print_failure(platform::grapherrormsg(r));
    if (pr::printer_status() < 0) fail_with_status();
}

// The status is tested after cleardevice, so that a failure arising there is reported too. The
// destination has to be read before printer_close, and it is recorded only when there is one,
// which lets print_current_chart tell a sent job from an empty page.
void device_close() {
    namespace pr = platform::print;
    platform::cleardevice();
    if (pr::printer_status() < 0) fail_with_status();
    if (!pr::printer_job_where().empty()) g_last_destination = pr::printer_job_where();
    pr::printer_close();
}

// Unlike device_close, this path neither checks the status nor records a destination, so a chart
// left this way is not reported as printed.
void device_leave() { platform::print::printer_close(); }

int device_printer_type() { return printcfg ? printcfg->printer_type : 0; }

// The entries are positional and must follow the member order of printer_device_ops. The structure
// keeps a pointer's worth of state nowhere else, so the functions above work from printcfg and the
// file's globals.
const printer_device_ops kDevice{device_open, device_close, device_leave, device_printer_type};

}  // namespace

// The work record is allocated on the first call alone; a repeated call reloads the paragraphs and
// installs the device again. If memory runs out, the program shows a message, waits for a key and
// ends.
void init_printer_screen() {
    if (!work) {
        work = new (std::nothrow) printer_screen{};
        if (!work) {
            platform::cputs("\nmalloc error in load_printer_cfg() for the printer screen\n");
            platform::getch();
            platform::exit_program(0);
        }
    }
    load_paragraphs();
    install_chart_printer();
}

// The charts receive the address of a constant with static lifetime, so it stays valid for the
// whole run.
void install_chart_printer() { install_printer_device(&kDevice); }

printer_screen* printer_work_record() { return work; }

std::span<const paragraph_slot> printer_menu_paragraphs() { return kSlots; }

// Row 1 is status[0] and row 10 is status[9]. A row outside that range gives an empty string
// without touching w.
const char* printer_status_line(const printer_screen* w, int row) {
    return row >= 1 && row <= 10 ? w->status[row - 1] : "";
}

// Types 6 to 8 return before the density is looked at, since their result does not depend on it:
// type 7 with orientation 2 gives 3 * 1 + 2 = 5. Type 5 with orientation 1 at 300 dpi also gives 3
// * 1 + 2 = 5, so the value has meaning only together with the type.
std::int16_t compute_mode_bits(const printer_config& p) {
    const int o = p.orientation;
    if (o < 0 || o > 2) return p.mode_bits;
    if (p.printer_type >= 6 && p.printer_type <= 8) return static_cast<std::int16_t>(3 * (p.printer_type - 6) + o);
    const int d = p.density == 75 ? 0 : p.density == 150 ? 1 : p.density == 300 ? 2 : -1;
    if (d < 0) return p.mode_bits;
    return static_cast<std::int16_t>(3 * o + d);
}

// Each label is padded to 14 characters, so a name of up to 23 gives a row of 37 and one of 30 a
// row of 44. Besides the text, this updates mode_bits in the record itself. The menu's choices
// leave mode_bits alone and rely on the call at the start of the next pass, before a save or a
// print can use it.
void format_printer_status(printer_screen* w, printer_config* p) {
    std::snprintf(w->status[3], row_bytes, "Printer Type  %23s", in_slot(p->printer_type_name).c_str());
    std::snprintf(w->status[5], row_bytes, "Orientation   %23s", in_slot(p->orientation_name).c_str());
    std::snprintf(w->status[7], row_bytes, "Print Density %23s", in_slot(p->density_name).c_str());
    std::snprintf(w->status[9], row_bytes, "I/O Port      %23s", in_slot(p->port_name).c_str());
    p->mode_bits = compute_mode_bits(*p);
}

// Returns the first problem found, testing driver, orientation, density and port in that order.
// The values may come from a file as well as from the menu, so they are checked again here. The
// language found is discarded; only whether the name is known matters.
std::string printer_settings_problem(const printer_config& p) {
    const platform::print::PrintSettings s = settings_of(p);
    platform::print::Language language;
    if (!platform::print::language_of(s.driver_name, language))
        return "the printer driver \"" + s.driver_name + "\" is none this system can print with; choose a printer type";
    if (p.orientation < 0 || p.orientation > 2)
        return "the page orientation " + std::to_string(p.orientation) + " is none of the menu's; choose one";
    if (p.density != 75 && p.density != 150 && p.density != 300)
        return "the print density " + std::to_string(p.density) + " dpi is none of the menu's; choose one";
    if (p.port_code != 0 && p.port_code != 32 && p.port_code != 128 && p.port_code != 160)
        return "the port code " + std::to_string(p.port_code) + " names no port; choose an output port";
    return "";
}

std::string printer_file_problem(const char* file_name) {
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0;
    // At most one record's length is read, while size is used below as the length of the whole
    // file. A file that cannot be read gives no message here.
    if (platform::read_file_part(file_name, 0, printer_record_bytes, bytes, &size) != platform::ReadError::none)
        return "";
    std::string what;
    if (size < printer_record_bytes)
        what = "is " + std::to_string(size) + " bytes long, not " + std::to_string(printer_record_bytes) +
               ": the settings it does not hold are the defaults";
    else if (size > printer_record_bytes)
        what = "is " + std::to_string(size) + " bytes long, not " + std::to_string(printer_record_bytes) +
               ": only its first " + std::to_string(printer_record_bytes) + " bytes are read";
    // Bytes 174 and 175 hold printer_type, low byte first, as placed by printer_fields. The cast
    // to 16 bits restores the sign: FF FF gives -1 and is reported, as is 09 00, which gives 9. A
    // shorter file lacks the field and skips the test.
    if (bytes.size() >= 176) {
        const int type = static_cast<std::int16_t>(bytes[174] | (bytes[175] << 8));
        if (type < 0 || type > 8)
            what += (what.empty() ? "" : "; ") + std::string("names the printer type ") + std::to_string(type) +
                    ", which is none of 0 to 8: the first type's margins are used";
    }
    return what.empty() ? "" : std::string(file_name) + " " + what;
}

const std::string& last_print_destination() { return g_last_destination; }

// The record is checked first, then the driver is registered, the chart file is built for the
// printer, and the chart is drawn from that file. Failures of the device arrive as print_failure
// from either of the last two steps. True is returned only when device_close recorded a
// destination.
bool print_current_chart(const printing_work& w) {
    if (!printcfg) return false;
    const std::string problem = printer_settings_problem(*printcfg);
    if (!problem.empty()) {
        show_error_message(" Cannot print: %s. ", problem.c_str());
        return false;
    }
    const int type = printcfg->printer_type;
    // One registration per printer type and run.
    if (!w.driver_loaded || !w.driver_loaded(type)) {
        const int n = platform::print::installuserdriver(printcfg->driver_name);
        if (n < 0) {
            show_error_message(" %s: the printer type names no driver. ",
                               platform::grapherrormsg(platform::grInvalidDriver).c_str());
            return false;
        }
        driver_number[type] = n;
        if (w.set_driver_loaded) w.set_driver_loaded(type);
    }
    // The loaded flag belongs to the caller and the number to this file, so the flag can be set
    // while the number here is still 0. In that case the driver is registered now to obtain one.
    const int print_driver = driver_number[type] != 0 ? driver_number[type]
                                                      : platform::print::installuserdriver(printcfg->driver_name);
    g_job_name = w.chart_type;
    g_last_destination.clear();
    // Leaving graphics blanks the text screen: the menu comes back under every message.
    std::uint8_t menu_screen[4001];
    // A local buffer is used because printer_menu keeps its own copy of the screen in
    // screen_buffer during this call.
    save_screen(1, 1, 80, 25, menu_screen);
    try {
        const std::int16_t setup = setup_chart(w.chart_type, w.raw_data_file, "mloxprt.cht", print_driver);
        restore_screen(1, 1, 80, 25, menu_screen);
        if (setup <= 0) {
            const std::string text = setup_failure_text(setup, last_setup_error(), w.chart_type, w.raw_data_file,
                                                        "mloxprt.cht");
            // An empty text means there is nothing to show, and the function still returns false.
            if (!text.empty()) show_error_box(text.c_str());
            return false;
        }
        const std::int16_t shown = show_chart(w.chart_type, "mloxprt.cht", 0, 0, "", "", print_driver);
        restore_screen(1, 1, 80, 25, menu_screen);
        if (shown != 1) {
            show_error_message(" The chart built for the printer could not be read back from \"mloxprt.cht\". ");
            return false;
        }
    } catch (const print_failure& e) {
        // Needed for a refused open, which throws before any close; after fail_with_status the
        // device has already been closed once. The screen is restored before the message so that
        // the box appears over the menu.
        platform::print::printer_close();
        restore_screen(1, 1, 80, 25, menu_screen);
        show_error_message(" %s ", e.what());
        return false;
    }
    if (g_last_destination.empty()) {
        show_error_message(" The chart drew nothing on the printer page; no job was sent. ");
        return false;
    }
    show_error_message(" The chart was printed to %s. ", g_last_destination.c_str());
    return true;
}

// Each pass redraws the status block from the record and then handles one key. Choices change
// printcfg at once, so they are in force for printing even if they are not saved.
void printer_menu(const printing_work& w) {
    if (!work) init_printer_screen();
    printer_config* p = printcfg;
    if (!p || menu().count(PRINT_MENU) == 0) return;
    // The cursors live outside the loop, so a sub-menu gets back the position left by its last
    // use. page_cursor serves both the orientation and the density menu.
    std::int16_t cursor = 0, type_cursor = 0, page_cursor = 0, port_cursor = 0;
    // The settings block is as wide as its longest name, so a shorter name draws a narrower
    // block: each pass draws on the screen the menu was opened over, leaving no old frame.
    std::uint8_t under_menu[4001];
    save_screen(1, 1, 80, 25, under_menu);
    for (bool open = true; open;) {
        restore_screen(1, 1, 80, 25, under_menu);
        format_printer_status(work, p);
        // The first character of a row is the key the menu returns, so it is overwritten in the
        // loaded paragraph itself: row 1 becomes '2' when a chart is ready and disabled_key
        // otherwise. It is set again on each pass.
        for (int i = 0; i < 2 && i < menu().count(PRINT_MENU); ++i)
            menu().rows(PRINT_MENU)[i][0] = w.chart_ready ? static_cast<char>('1' + i) : static_cast<char>(disabled_key);
        const char key = select_menu_choice(&cursor, 4, 10, work->status, 10, menu().rows(PRINT_MENU),
                                            menu().count(PRINT_MENU), kSlots[PRINT_MENU].index, "PRINT_HELP");
        char chosen[50] = {};
        switch (key) {
            case '1':
                save_screen(1, 1, 80, 25, screen_buffer);
                print_current_chart(w);
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            case '2':
                save_screen(1, 1, 80, 25, screen_buffer);
                if (w.show_on_screen) w.show_on_screen();
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            case '3': {
                // sub_menu_at saves the screen in screen_buffer before drawing, which is why this
                // case and the next three restore it without saving it themselves.
                const char k = sub_menu_at(15, 7, menu(), TYPE_TEXT, TYPE_MENU, "TYPE_PRINTER_HELP", type_cursor, chosen);
                // Esc returns 0, which fails the range test and keeps the old setting. 'F' gives
                // type 5 and driver "$LJ". 'G', 'H' and 'I' share the driver "$PS", so
                // printer_type is what tells them apart, and compute_mode_bits uses it.
                if (k >= 'A' && k <= 'I') {
                    const int t = k - 'A';
                    std::snprintf(p->driver_name, sizeof p->driver_name, "%s", kDrivers[t]);
                    copy_item_name(p->printer_type_name, sizeof p->printer_type_name, chosen);
                    p->printer_type = static_cast<std::int16_t>(t);
                }
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            }
            case '4': {
                const char k = sub_menu_at(14, 7, menu(), ORIENT_TEXT, ORIENT_MENU, "ORIENT_HELP", page_cursor, chosen);
                if (k >= 'A' && k <= 'C') {
                    p->orientation = static_cast<std::int16_t>(k - 'A');
                    copy_item_name(p->orientation_name, sizeof p->orientation_name, chosen);
                }
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            }
            case '5': {
                const char k = sub_menu_at(14, 7, menu(), DPI_TEXT, DPI_MENU, "DPI_HELP", page_cursor, chosen);
                if (k >= 'A' && k <= 'C') {
                    // The order must match the letters of the density menu: 'B' gives index 1 and
                    // 150 dpi. Other values would be refused by printer_settings_problem and
                    // ignored by compute_mode_bits.
                    constexpr std::int16_t dpi[3] = {75, 150, 300};
                    p->density = dpi[k - 'A'];
                    copy_item_name(p->density_name, sizeof p->density_name, chosen);
                }
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            }
            case '6': {
                const char k = sub_menu_at(14, 5, menu(), PORT_TEXT, PORT_MENU, "PORT_HELP", port_cursor, chosen);
                if (k >= 'A' && k <= 'D') {
                    // These four codes are the ones printer_settings_problem accepts, so the two
                    // lists must change together. 'C' gives index 2 and code 128.
                    constexpr std::int16_t code[4] = {0, 32, 128, 160};
                    p->port_code = code[k - 'A'];
                    copy_item_name(p->port_name, sizeof p->port_name, chosen);
                }
                restore_screen(1, 1, 80, 25, screen_buffer);
                break;
            }
            // mode_bits was recomputed at the start of this pass, so the record written agrees
            // with the latest choices.
            case '7': save_printer_cfg("qvzprint.cfg", p); break;
            case '8':
            // Leaving by item 8 or Esc does not save: changes stay in memory.
            case 0: open = false; break;
            default: break;
        }
    }
}
