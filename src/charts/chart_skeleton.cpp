/*
 * Holds the steps that chart set-ups and displays have in common, around one record and one
 * graphics session. A set-up calls begin, then lay_out, then finish: begin opens the raw data and
 * starts the record, and finish writes the record out as the chart file. A flag remembers whether
 * graphics are still open, so that failure, success and destruction do not close them twice. A
 * display gets its record from open_chart_display, with graphics left open only on success. The
 * page layout travels between the two sides inside the record.
 */
#include "charts/chart_skeleton.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "charts/chart_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graphics.h"

namespace gr = platform;

namespace {

// Names live in 20-byte fields: at most 19 characters, never cut (a cut name can name a
// different file).
constexpr std::size_t max_name = 19;

// Null is refused as well, so callers need no separate test.
bool name_fits(const char* name) { return name && std::char_traits<char>::length(name) <= max_name; }

}  // namespace

chart_setup::chart_setup(const char* operation, std::size_t record_bytes, const record_head& head,
                         std::size_t header_chars)
    : operation_(operation), record_bytes_(record_bytes), head_(head), header_chars_(header_chars) {}

// Covers a set-up abandoned between begin and finish; after fail or finish the flag is already
// false.
chart_setup::~chart_setup() {
    if (graphics_) leave_chart_graphics(print_driver_);
}

// Returns its argument so a caller can leave graphics and return in one statement. Calls with 0
// are made only to leave graphics before a message is printed.
std::int16_t chart_setup::fail(std::int16_t code) {
    if (graphics_) {
        graphics_ = false;
        leave_chart_graphics(print_driver_);
    }
    return code;
}

std::int16_t chart_setup::begin(const char* raw_data_file, const char* chart_file, int print_driver) {
    print_driver_ = print_driver;
    open_chart_graphics(print_driver, true);
    graphics_ = true;
    try {
        record_ = std::make_unique<ChartRecord>(record_bytes_);
        // A null or overlong name never reaches the reader; the test after the try block refuses
        // it whatever the reader reports.
        raw_ = std::make_unique<RawDataReader>(name_fits(raw_data_file) ? raw_data_file : "");
    } catch (const std::bad_alloc&) {
        fail(0);
        // The code below uses both objects, so this call is relied on not to return.
        chart_out_of_memory(operation_);
    }
    if (!name_fits(raw_data_file) || !raw_->ok())
        return fail(chart_raw_data_unopenable);
    record_->set(head_.raw_data_file, raw_data_file);
    if (!name_fits(chart_file) || gr::is_directory(chart_file)) {
        // A null name is also noted as ENAMETOOLONG, since name_fits refuses both cases.
        note_setup_error(name_fits(chart_file) ? EISDIR : ENAMETOOLONG);
        fail(0);
        gr::cprintf("ERROR -- chartfd = %d\n", -1);
        gr::getch();
        return chart_file_unopenable;
    }
    // The chart file must be replaceable; it is written whole at the end, and the old one
    // stays as it was until then. The probe creates nothing at its name or through a link.
    if (!gr::can_write_file(chart_file)) {
        // errno is saved first, because leaving graphics or printing could change it.
        note_setup_error(errno);
        fail(0);
        gr::cprintf("ERROR -- chartfd = %d\n", -1);
        gr::getch();
        return chart_file_unopenable;
    }
    chart_file_ = chart_file;
    record_->set(head_.chart_file, chart_file);
    record_->set(head_.one, 1);
    // Kept for lay_out, which computes the page from these lines and so needs a successful begin.
    header_ = read_header_lines(*raw_, header_chars_);
    return 0;
}

page_layout chart_setup::lay_out(std::string_view notice, int notice_font) {
    const page_layout L = compute_page_layout(header_, print_driver_);
    if (print_driver_ == 0) {
        show_creation_notice(notice, notice_font);
        // Selected after the notice, which is drawn in a font of its own.
        gr::settextstyle(current_chart_fonts().text_font, 0, 0);
    }
    return L;
}

// Works once per begin, since it releases the record and the reader. They go only after the write,
// which reads the record's bytes, and after errno has been noted.
std::int16_t chart_setup::finish() {
    const auto bytes = record_->bytes();
    const bool written = gr::write_file_atomic(chart_file_, bytes.data(), bytes.size());
    if (!written) note_setup_error(errno);
    raw_.reset();
    record_.reset();
    if (!written) return fail(chart_file_unreadable);
    // Cleared here because close_chart_setup ends the session on success; otherwise the destructor
    // would leave graphics a second time.
    graphics_ = false;
    close_chart_setup(print_driver_);
    return 1;
}

// On 0 the caller owns the record and must end the graphics session. On a failed load the record
// is null and graphics are already left. An unknown type returns before graphics are opened, with
// no message and rec untouched.
std::int16_t open_chart_display(const char* type_name, const char* operation, const char* chart_file,
                                int print_driver, std::unique_ptr<ChartRecord>& rec, const char* unopenable_text,
                                const char* unreadable_text) {
    const chart_type_entry* type = find_chart_type(type_name);
    if (!type) return chart_file_unreadable;
    open_chart_graphics(print_driver, false);
    try {
        rec = std::make_unique<ChartRecord>(type->record_bytes);
    } catch (const std::bad_alloc&) {
        chart_out_of_memory(operation);
    }
    const chart_load got = load_chart_record(*type, chart_file, *rec);
    if (got == chart_load::ok) return 0;
    rec.reset();
    leave_chart_graphics(print_driver);
    // The format must take exactly one string, the chart file name. A null format shows nothing,
    // so only the result code tells of the failure; longer texts are cut to 199 characters.
    auto say = [&](const char* format) {
        if (!format) return;
        char text[200];
        std::snprintf(text, sizeof text, format, chart_file ? chart_file : "");
        console_message_and_key(text);
    };
    if (got == chart_load::unopenable) {
        say(unopenable_text);
        return chart_file_unopenable;
    }
    // Damaged and unreadable files share one result code and differ only in the message.
    if (got == chart_load::damaged)
        console_message_and_key(damaged_chart_text(type_name, chart_file));
    else
        say(unreadable_text);
    return chart_file_unreadable;
}

// Must stay matched with load_layout: a field added to only one of them would not survive the trip
// through the chart file.
void store_layout(ChartRecord& r, const layout_fields& f, const page_layout& L) {
    r.set(f.max_x, L.max_x);
    r.set(f.max_y, L.max_y);
    r.set(f.area_top, L.area_top);
    r.set(f.area_bottom, L.area_bottom);
    r.set(f.area_left, L.area_left);
    r.set(f.area_right, L.area_right);
    r.set(f.title_bottom, L.title_bottom);
    r.set(f.title_size, L.title_size);
}

// Gives the display the layout computed at set-up time instead of working it out again.
page_layout load_layout(const ChartRecord& r, const layout_fields& f) {
    page_layout L;
    L.max_x = r.get(f.max_x);
    L.max_y = r.get(f.max_y);
    L.area_top = r.get(f.area_top);
    L.area_bottom = r.get(f.area_bottom);
    L.area_left = r.get(f.area_left);
    L.area_right = r.get(f.area_right);
    L.title_bottom = r.get(f.title_bottom);
    L.title_size = r.get(f.title_size);
    return L;
}
