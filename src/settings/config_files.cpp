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

// Field offsets of "qvzopt.cfg". Changing any of these changes the file format.
namespace opt {
constexpr std::size_t control_limit_type = 0, process_mean = 21, process_sigma = 25, show_specs = 29,
                      upper_spec = 31, lower_spec = 35, process_potential = 39,
                      detailed_statistics = 41, eliminate_outliers = 43, highlight_outliers = 45,
                      outlier_definition = 47, enhanced_print = 68, regression_line = 70,
                      default_directory = 72, sound = 113, title_font = 115, title_font_name = 117,
                      title_font_size = 148, text_font = 150, text_font_name = 152;
}

// Field offsets of "qvzprint.cfg". Changing any of these changes the file format.
namespace prn {
constexpr std::size_t reserved_text = 0, port_code = 20, driver_name = 22, mode_bits = 32,
                      serial_setup_flag = 34, serial_param = 36, reserved = 38,
                      printer_type_name = 40, orientation = 80, orientation_name = 82,
                      density = 122, density_name = 124, port_name = 164, printer_type = 174;
}

template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// Field readers over a record that may be shorter than its layout: a field that does not
// lie wholly within the bytes read keeps its value.
struct Reader {
    rec::CBytes r;
    bool has(std::size_t off, std::size_t width) const { return rec::fits(r, off, width); }
    void i16(std::size_t off, std::int16_t& v) const { if (has(off, 2)) v = rec::get_i16(r, off); }
    void f32(std::size_t off, float& v) const { if (has(off, 4)) v = rec::get_f32(r, off); }
    template <std::size_t N>
    void text(std::size_t off, char (&field)[N]) const {
        if (!has(off, N)) return;
        std::string t = rec::get_text(r, off, N);
        std::snprintf(field, N, "%s", t.c_str());
    }
};

template <std::size_t N>
void put(rec::Bytes r, std::size_t off, const char (&field)[N]) {
    std::memset(r.data() + off, 0, N);
    std::memcpy(r.data() + off, field, strnlen(field, N - 1));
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
                  std::strerror(errno));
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
    rec::Bytes r(out, options_record_bytes);
    std::memset(out, 0, options_record_bytes);
    put(r, opt::control_limit_type, o.control_limit_type);
    rec::put_f32(r, opt::process_mean, o.process_mean);
    rec::put_f32(r, opt::process_sigma, o.process_sigma);
    rec::put_i16(r, opt::show_specs, o.show_specs);
    rec::put_f32(r, opt::upper_spec, o.upper_spec);
    rec::put_f32(r, opt::lower_spec, o.lower_spec);
    rec::put_i16(r, opt::process_potential, o.process_potential);
    rec::put_i16(r, opt::detailed_statistics, o.detailed_statistics);
    rec::put_i16(r, opt::eliminate_outliers, o.eliminate_outliers);
    rec::put_i16(r, opt::highlight_outliers, o.highlight_outliers);
    put(r, opt::outlier_definition, o.outlier_definition);
    rec::put_i16(r, opt::enhanced_print, o.enhanced_print);
    rec::put_i16(r, opt::regression_line, o.regression_line);
    put(r, opt::default_directory, o.default_directory);
    rec::put_i16(r, opt::sound, o.sound);
    rec::put_i16(r, opt::title_font, o.title_font);
    put(r, opt::title_font_name, o.title_font_name);
    rec::put_i16(r, opt::title_font_size, o.title_font_size);
    rec::put_i16(r, opt::text_font, o.text_font);
    put(r, opt::text_font_name, o.text_font_name);
}

void decode_options(const std::uint8_t* in, std::size_t n, options_config& o) {
    Reader rd{rec::CBytes(in, n)};
    rd.text(opt::control_limit_type, o.control_limit_type);
    rd.f32(opt::process_mean, o.process_mean);
    rd.f32(opt::process_sigma, o.process_sigma);
    rd.i16(opt::show_specs, o.show_specs);
    rd.f32(opt::upper_spec, o.upper_spec);
    rd.f32(opt::lower_spec, o.lower_spec);
    rd.i16(opt::process_potential, o.process_potential);
    rd.i16(opt::detailed_statistics, o.detailed_statistics);
    rd.i16(opt::eliminate_outliers, o.eliminate_outliers);
    rd.i16(opt::highlight_outliers, o.highlight_outliers);
    rd.text(opt::outlier_definition, o.outlier_definition);
    rd.i16(opt::enhanced_print, o.enhanced_print);
    rd.i16(opt::regression_line, o.regression_line);
    rd.text(opt::default_directory, o.default_directory);
    rd.i16(opt::sound, o.sound);
    rd.i16(opt::title_font, o.title_font);
    rd.text(opt::title_font_name, o.title_font_name);
    rd.i16(opt::title_font_size, o.title_font_size);
    rd.i16(opt::text_font, o.text_font);
    rd.text(opt::text_font_name, o.text_font_name);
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
    rec::Bytes r(out, printer_record_bytes);
    std::memset(out, 0, printer_record_bytes);
    put(r, prn::reserved_text, p.reserved_text);
    rec::put_i16(r, prn::port_code, p.port_code);
    put(r, prn::driver_name, p.driver_name);
    rec::put_i16(r, prn::mode_bits, p.mode_bits);
    rec::put_i16(r, prn::serial_setup_flag, p.serial_setup_flag);
    rec::put_i16(r, prn::serial_param, p.serial_param);
    rec::put_i16(r, prn::reserved, p.reserved);
    put(r, prn::printer_type_name, p.printer_type_name);
    rec::put_i16(r, prn::orientation, p.orientation);
    put(r, prn::orientation_name, p.orientation_name);
    rec::put_i16(r, prn::density, p.density);
    put(r, prn::density_name, p.density_name);
    put(r, prn::port_name, p.port_name);
    rec::put_i16(r, prn::printer_type, p.printer_type);
}

void decode_printer(const std::uint8_t* in, std::size_t n, printer_config& p) {
    Reader rd{rec::CBytes(in, n)};
    rd.text(prn::reserved_text, p.reserved_text);
    rd.i16(prn::port_code, p.port_code);
    rd.text(prn::driver_name, p.driver_name);
    rd.i16(prn::mode_bits, p.mode_bits);
    rd.i16(prn::serial_setup_flag, p.serial_setup_flag);
    rd.i16(prn::serial_param, p.serial_param);
    rd.i16(prn::reserved, p.reserved);
    rd.text(prn::printer_type_name, p.printer_type_name);
    rd.i16(prn::orientation, p.orientation);
    rd.text(prn::orientation_name, p.orientation_name);
    rd.i16(prn::density, p.density);
    rd.text(prn::density_name, p.density_name);
    rd.text(prn::port_name, p.port_name);
    rd.i16(prn::printer_type, p.printer_type);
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
