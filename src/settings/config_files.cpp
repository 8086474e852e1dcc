#include "settings/config_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/record.h"
#include "screen/primitives.h"
#include "settings/current_settings.h"

using namespace platform;

namespace {

template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// Shows a message on the console at the cursor and waits for one key.
void console_message(const char* text) {
    cputs(text);
    getch();
}

// The console form of a failed write, as the option and printer files report it.
int report_create_failure(const char* function, const char* file_name) {
    char line[200];
    std::snprintf(line, sizeof line, "\n***** ERROR!  Could not open file \"%s\" in %s() *****\n", file_name, function);
    cputs(line);
    cputs("\n\n***** Press any key to continue *****\n");
    getch();
    return -1;
}

// A failed save is said in a message box over the menu, which is then as it was: the
// console lines of the other failures would be written over the menu's boxes.
int report_save_failure(const char* file_name) {
    char line[200];
    std::snprintf(line, sizeof line, "\n***** ERROR!  Could not save \"%s\": %s *****\n", file_name,
                  file_error_text(errno).c_str());
    show_error_box(line);
    return -1;
}

// What start-up needs to know of one configuration record.
template <class Record>
struct RecordFile {
    const char* file_name;
    const char* alloc_message;   // printf format with the free memory
    const char* read_message;
    const char* create_message;
    void (*set_defaults)(Record&);
    void (*decode)(const std::uint8_t*, std::size_t, Record&);
    int (*create)(Record*, const char*);
};

// Allocates the record and loads it from its file: the defaults first, then every field
// the file holds (a short file keeps the defaults for the rest); a missing file is created
// with the defaults. A file that cannot be read or created ends the program.
template <class Record>
Record* load_record(const RecordFile<Record>& f) {
    Record* r = new (std::nothrow) Record{};
    if (!r) {
        char line[120];
        std::snprintf(line, sizeof line, f.alloc_message, available_memory_bytes());
        console_message(line);
        exit_program(0);
    }
    f.set_defaults(*r);
    std::vector<std::uint8_t> bytes;
    // A record is read from the file's start, as much of it as the file holds; whatever a
    // larger file holds after it is no part of it.
    ReadError e = read_file_part(f.file_name, 0, 4096, bytes);
    switch (e) {
        case ReadError::none:
            f.decode(bytes.data(), bytes.size(), *r);
            return r;
        case ReadError::missing:
            if (f.create(r, f.file_name) != 1) {
                console_message(f.create_message);
                exit_program(256 - 1);
            }
            return r;
        default:
            console_message(f.read_message);
            exit_program(256 - 3);
    }
}

}  // namespace

// ---- options -------------------------------------------------------------------------
void set_options_defaults(options_config& o) {
    o = options_config{};
    set_text(o.control_limit_type, "TABLE");
    o.process_mean = 0.0f;
    o.process_sigma = 1.0f;
    set_text(o.outlier_definition, "NONE");
    set_text(o.default_directory, ".");
    o.sound = 1;
    o.title_font = 1;
    set_text(o.title_font_name, "Stroked triplex");
    o.title_font_size = 0;
    o.text_font = 0;
    set_text(o.text_font_name, "8x8 bit mapped");
}

void encode_options(const options_config& o, std::uint8_t* out) {
    encode_fields<options_config>(options_fields, o, rec::Bytes(out, options_record_bytes));
}

void decode_options(const std::uint8_t* in, std::size_t n, options_config& o) {
    decode_fields<options_config>(options_fields, rec::CBytes(in, n), o);
    // Font numbers outside the five fonts would select nothing when a chart is drawn.
    if (o.title_font < 0 || o.title_font > 4) o.title_font = 1;
    if (o.text_font < 0 || o.text_font > 4) o.text_font = 0;
    if (o.title_font_size < 0 || o.title_font_size > 10) o.title_font_size = 0;
}

int create_options_cfg_file(options_config* o, const char* file_name) {
    set_options_defaults(*o);
    std::uint8_t bytes[options_record_bytes];
    encode_options(*o, bytes);
    if (!write_file_atomic(file_name, bytes, sizeof bytes)) return report_create_failure("create_options_cfg_file", file_name);
    return 1;
}

int save_options_cfg(const char* file_name, const options_config* o) {
    std::uint8_t bytes[options_record_bytes];
    encode_options(*o, bytes);
    if (!write_file_atomic(file_name, bytes, sizeof bytes)) return report_save_failure(file_name);
    return 1;
}


// ---- printer -------------------------------------------------------------------------
void set_printer_defaults(printer_config& p) {
    p = printer_config{};
    p.port_code = 0;
    set_text(p.driver_name, "$FX");
    p.mode_bits = 0;
    p.serial_param = 163;
    set_text(p.printer_type_name, "Epson FX/IBM Pro Printer");
    p.orientation = 0;
    set_text(p.orientation_name, "Half Page");
    p.density = 75;
    set_text(p.density_name, "75 dpi");
    set_text(p.port_name, "LPT1");
    p.printer_type = 0;
}

void encode_printer(const printer_config& p, std::uint8_t* out) {
    encode_fields<printer_config>(printer_fields, p, rec::Bytes(out, printer_record_bytes));
}

void decode_printer(const std::uint8_t* in, std::size_t n, printer_config& p) {
    decode_fields<printer_config>(printer_fields, rec::CBytes(in, n), p);
    // The printer type indexes the per-type driver table; a foreign value must not.
    if (p.printer_type < 0 || p.printer_type > 8) p.printer_type = 0;
}

int create_printer_cfg_file(printer_config* p, const char* file_name) {
    set_printer_defaults(*p);
    std::uint8_t bytes[printer_record_bytes];
    encode_printer(*p, bytes);
    if (!write_file_atomic(file_name, bytes, sizeof bytes)) return report_create_failure("create_printer_cfg_file", file_name);
    return 1;
}

int save_printer_cfg(const char* file_name, const printer_config* p) {
    std::uint8_t bytes[printer_record_bytes];
    encode_printer(*p, bytes);
    if (!write_file_atomic(file_name, bytes, sizeof bytes)) return report_save_failure(file_name);
    return 1;
}


void load_options_cfg() {
    static const RecordFile<options_config> file{
        "qvzopt.cfg", "\nMALLOC ERROR for optcfg  core left = %ld\n",
        "ERROR!! could not read options configuration file", "\nCannot open/create options configuration file\n",
        set_options_defaults, decode_options, create_options_cfg_file};
    optcfg = load_record(file);
}

void load_printer_cfg() {
    static const RecordFile<printer_config> file{
        "qvzprint.cfg", "\nMALLOC ERROR for printcfg  core left = %ld\n",
        "ERROR!! could not read printer configuration file", "\nCannot open/create printer configuration file\n",
        set_printer_defaults, decode_printer, create_printer_cfg_file};
    printcfg = load_record(file);
}
