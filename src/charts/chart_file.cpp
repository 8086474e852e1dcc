/*
 * Finds a chart type by name in a fixed table and passes checking, set-up and display on to that
 * type's own functions. It also reads chart files, each the bytes of one record whose length is
 * fixed by its type, and tests them before values are taken out. Most failures come back as result
 * codes, but read_chart_record shows a message and ends the program. setup_chart clears the shared
 * setup_error before a set-up runs, and last_setup_error reads it afterwards.
 */
#include "charts/chart_file.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "charts/chart_drawing.h"
#include "charts/control/attribute_chart.h"
#include "charts/control/run.h"
#include "charts/control/xbar_r.h"
#include "charts/control/xbar_s.h"
#include "charts/control/xmr.h"
#include "charts/diagrams/bar.h"
#include "charts/diagrams/histogram.h"
#include "charts/diagrams/pareto.h"
#include "charts/diagrams/pie.h"
#include "charts/diagrams/scatter.h"
#include "charts/raw_data.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

// The fifteen chart types in their fixed order; each entry is defined in its type's own file.
const std::array<const chart_type_entry*, 15> table = {{
    &xbar_r::chart_type,
    &xbar_s::chart_type,
    &xmr::chart_type,
    &run_chart::chart_type,
    &p_chart::chart_type,
    &u_chart::chart_type,
    &pn_chart::chart_type,
    &c_chart::chart_type,
    &diagrams::bar::chart_type,
    &diagrams::pareto::chart_type,
    &diagrams::pie::chart_type,
    &diagrams::histogram::chart_type,
    &diagrams::histogram::polygon_type,
    &diagrams::histogram::ogive_type,
    &diagrams::scatter::chart_type,
}};

// The functions that call through an entry test this first, so a type that lacks one of its
// functions is reported as unavailable instead of being called through a null pointer. Which show
// function is required depends on the kind.
bool available(const chart_type_entry& t) {
    return t.check && t.setup && (t.kind == chart_kind::control ? t.show_control != nullptr
                                                                 : t.show_diagram != nullptr);
}

}  // namespace

const std::array<const chart_type_entry*, 15>& chart_type_table() { return table; }

// The match is exact, including case; a null or unknown name gives null, which callers must test.
const chart_type_entry* find_chart_type(const char* name) {
    if (!name) return nullptr;
    for (const chart_type_entry* t : table)
        if (std::strcmp(t->name, name) == 0) return t;
    return nullptr;
}

bool chart_type_available(const char* name) {
    const chart_type_entry* t = find_chart_type(name);
    return t && available(*t);
}

std::string chart_unavailable_text(const char* name) {
    return std::string("\nChart type \"") + (name ? name : "") + "\" is not available in this build\n";
}

bool is_diagram_type(const char* name) {
    const chart_type_entry* t = find_chart_type(name);
    return t && t->kind == chart_kind::diagram;
}

std::int16_t is_chart_type(const char* name) { return find_chart_type(name) ? 1 : 0; }

// Answers 0 for every reason a file cannot be used, without a message; just a result of exactly 1
// from the type's own check counts as usable.
std::int16_t check_raw_data(const char* raw_data_file, const char* chart_type) {
    if (!raw_data_file || !*raw_data_file || !chart_type || !*chart_type) return 0;
    // The name must fit the record's 20-byte field, as the set-up will store it.
    if (std::strlen(raw_data_file) > 19) return 0;
    const chart_type_entry* t = find_chart_type(chart_type);
    if (!t || !available(*t)) return 0;
    RawDataReader in(raw_data_file);  // a regular file only, never waited on
    if (!in.ok()) return 0;
    return static_cast<std::int16_t>(t->check(in) == 1 ? 1 : 0);
}

std::int16_t setup_chart(const char* chart_type, const char* raw_data_file, const char* chart_file,
                         int print_driver) {
    const chart_type_entry* t = find_chart_type(chart_type);
    // An unknown name returns 0 silently, while a known type that is not available shows a message
    // and returns chart_not_available.
    if (!t) return 0;
    if (!available(*t)) {
        console_message_and_key(chart_unavailable_text(chart_type));
        return chart_not_available;
    }
    // Cleared first, so that an error noted by an earlier set-up is not taken for this one's.
    note_setup_error(0);
    return t->setup(raw_data_file, chart_file, print_driver);
}

namespace {
int setup_error = 0;
}

int last_setup_error() { return setup_error; }
void note_setup_error(int error) { setup_error = error; }

std::int16_t show_chart(const char* chart_type, const char* chart_file, int first, int last,
                        const char* mark, const char* message, int print_driver) {
    const chart_type_entry* t = find_chart_type(chart_type);
    if (!t) return 0;
    if (!available(*t)) {
        console_message_and_key(chart_unavailable_text(chart_type));
        return chart_not_available;
    }
    // Diagrams take neither a point range nor a mark or message, so those arguments are dropped
    // for them.
    if (t->kind == chart_kind::diagram) return t->show_diagram(chart_file, print_driver);
    // Null texts are passed on as empty ones.
    return t->show_control(chart_file, first, last, mark ? mark : "", message ? message : "",
                           print_driver);
}

std::vector<std::uint8_t> alloc_chart_record(const char* chart_type) {
    const chart_type_entry* t = find_chart_type(chart_type);
    if (!t) return {};
    // Zero filled at the full record length; an unknown type gives an empty buffer instead.
    return std::vector<std::uint8_t>(t->record_bytes, 0);
}

std::int32_t read_chart_record(const char* chart_type, const char* chart_file,
                               std::vector<std::uint8_t>& buffer) {
    const chart_type_entry* t = find_chart_type(chart_type);
    std::vector<std::uint8_t> bytes;
    // A chart file is small; anything far larger is not one and is read only in part.
    const platform::ReadError e =
        platform::is_regular_file(chart_file ? chart_file : "")
            ? platform::read_file(chart_file, bytes, 1u << 20)
            : platform::ReadError::missing;
    if (e == platform::ReadError::missing || e == platform::ReadError::not_a_file) {
        platform::cprintf("ERROR! chartfd = -1 for file \"%s\"\n", chart_file ? chart_file : "");
        platform::getch();
        platform::exit_program(256 + chart_file_unopenable);
    }
    // An unknown type ends here as well, which is what lets the code below use t without a test;
    // it relies on exit_program not returning.
    if (e != platform::ReadError::none || !t) {
        platform::cprintf("ERROR!! could not read %s_chart from file \"%s\"\n",
                          chart_type ? chart_type : "", chart_file ? chart_file : "");
        platform::getch();
        platform::exit_program(256 + chart_file_unreadable);
    }
    // A short file leaves zeros at the end of the record and a long one is cut. For a record of
    // 1000 bytes, a file of 600 returns 600 and leaves 400 zeros, while one of 1200 returns 1000,
    // so the result alone does not reveal a file that is too long.
    const std::size_t n = std::min<std::size_t>(bytes.size(), t->record_bytes);
    buffer.assign(t->record_bytes, 0);
    if (n > 0) std::memcpy(buffer.data(), bytes.data(), n);  // an empty file has no bytes to copy
    return static_cast<std::int32_t>(n);
}

// Unlike read_chart_record it reports each failure to the caller and accepts just a file of
// exactly the record's length.
chart_load load_chart_record(const chart_type_entry& type, const char* chart_file, ChartRecord& record) {
    if (!chart_file || !*chart_file || !platform::is_regular_file(chart_file)) return chart_load::unopenable;
    std::vector<std::uint8_t> bytes;
    const platform::ReadError e = platform::read_file(chart_file, bytes, 1u << 20);
    if (e == platform::ReadError::missing || e == platform::ReadError::not_a_file)
        return chart_load::unopenable;
    if (e == platform::ReadError::unreadable) return chart_load::unreadable;
    // Takes in a file over the read limit as well as one of the wrong length. Up to this point
    // record is unchanged.
    if (e != platform::ReadError::none || bytes.size() != type.record_bytes) return chart_load::damaged;
    // The bytes move in before they are tested, so after a damaged result from the next line
    // record holds the rejected data.
    record.buffer() = std::move(bytes);
    return chart_record_sound(type, record) ? chart_load::ok : chart_load::damaged;
}

bool chart_record_sound(const chart_type_entry& type, const ChartRecord& r) {
    // The length is tested first because the field positions used below belong to a record of this
    // type's size.
    if (r.size() != type.record_bytes) return false;
    const i16_field& marker = type.kind == chart_kind::control ? control_head::one : diagram_head::one;
    if (r.get(marker) != 1) return false;
    const record_marks& m = type.marks;
    // A type with no chart_name_text skips the title size, name and decimals tests and depends on
    // the marker and its own record_ok.
    if (m.chart_name_text) {
        // 0 to 10 is the range that the fit in compute_page_layout can produce.
        const int ts = r.get(m.title_size);
        if (ts < 0 || ts > 10 || r.get(m.chart_name) != m.chart_name_text) return false;
        if (m.decimals) {
            const int d = r.get(*m.decimals);
            if (d < 0 || d > m.most_decimals) return false;
        }
    }
    // The type's own test runs last, on a record that has passed the common ones; a type without
    // one is accepted here.
    return !type.record_ok || type.record_ok(r);
}

std::string damaged_chart_text(const char* chart_type, const char* chart_file) {
    return std::string("\nERROR!! file \"") + (chart_file ? chart_file : "") + "\" is not a sound " +
           (chart_type ? chart_type : "") + " chart file\n";
}

namespace {

// A series read out of the record bytes; sigma copied into every point's slot unless the
// record holds one per point.
void copy_series(const ChartRecord& r, const series_fields& f, int count, plotted_series& out) {
    using namespace platform::rec;
    const auto b = r.bytes();
    out.centre = get_f32(b, f.centre);
    // count is not tested here; read_plotted_series holds it within the record's capacity and
    // max_series_points before calling.
    for (int i = 0; i < count; ++i) {
        out.values[i] = get_f32(b, f.values + 4u * i);
        // Floats lie 4 bytes apart: for i = 3 a sigma per point is read at f.sigma + 12, a single
        // shared one at f.sigma for every i.
        out.sigma[i] = get_f32(b, f.sigma + (f.sigma_per_point ? 4u * i : 0u));
    }
}

}  // namespace

std::int16_t read_plotted_series(const char* chart_type, const char* chart_file, chart_series& out) {
    const chart_type_entry* t = find_chart_type(chart_type);
    // Diagrams have no series to plot, so they give 0 just as an unknown name does.
    if (!t || t->kind != chart_kind::control) return 0;
    std::vector<std::uint8_t> buffer;
    try {
        buffer = alloc_chart_record(chart_type);
    } catch (const std::bad_alloc&) {
        chart_out_of_memory("read_plotted_series");
    }
    const std::int32_t got = read_chart_record(chart_type, chart_file, buffer);
    ChartRecord record(0);
    record.buffer() = std::move(buffer);
    const series_layout& s = t->series;
    const auto b = record.bytes();
    // The size on disk is compared as well, because read_chart_record cuts a longer file to the
    // record length and would let it pass as complete.
    const auto file_bytes = platform::regular_file_size(chart_file);
    bool sound = file_bytes && *file_bytes == t->record_bytes && got == t->record_bytes &&
                 chart_record_sound(*t, record);
    // The count is read from a sound record only, then held within both the record's capacity and
    // the size of the output arrays, since copy_series indexes by it.
    const int count = sound ? platform::rec::get_i16(b, s.point_count) : 0;
    sound = sound && count >= 0 && count <= s.capacity && count <= max_series_points;
    if (!sound) {
        console_message_and_key(damaged_chart_text(chart_type, chart_file));
        return chart_file_unreadable;
    }
    // Filled in a local copy, so that out changes only when the whole read succeeds.
    chart_series result;
    result.point_count = static_cast<std::int16_t>(count);
    copy_series(record, s.first, count, result.first);
    // Where the record has a subgroup size, a size below 2 means no second series; a subgroup_size
    // position of 0 marks a type with none to test.
    const bool second =
        s.has_second && (s.subgroup_size == 0 || platform::rec::get_i16(b, s.subgroup_size) >= 2);
    if (second) {
        result.extra_charts = 1;
        copy_series(record, s.second, count, result.second);
    }
    out = result;
    return 1;
}

// Tells whether an existing chart file was made from the given raw data file. It compares the
// length and the stored name and does not run chart_record_sound, so same does not mean the record
// is sound.
chart_origin chart_file_origin(const char* chart_type, const char* chart_file, const char* raw_data_file,
                               int* error) {
    if (error) *error = 0;
    const chart_type_entry* t = find_chart_type(chart_type);
    if (!t || !chart_file || !*chart_file || !raw_data_file) return chart_origin::other;
    std::vector<std::uint8_t> bytes;
    // Cleared so that a value left by an earlier call is not reported as this read's reason, and
    // copied right after the read before other calls can change it.
    errno = 0;
    // One byte over the record length is enough to tell a longer file from an exact one without
    // reading all of it.
    const platform::ReadError e = platform::read_file(chart_file, bytes, std::size_t{t->record_bytes} + 1);
    const int reason = errno;
    switch (e) {
        case platform::ReadError::none: break;
        case platform::ReadError::missing:
            // When the read left no errno, a likely one is filled in, so the caller gets a
            // non-zero error for a missing or unreadable file.
            if (error) *error = reason ? reason : ENOENT;
            return chart_origin::missing;
        case platform::ReadError::too_large: return chart_origin::other;
        default:
            if (error) *error = reason ? reason : EIO;
            return chart_origin::unreadable;
    }
    if (bytes.size() != t->record_bytes) return chart_origin::other;
    ChartRecord record(0);
    record.buffer() = std::move(bytes);
    // The two kinds keep the raw data file name in different header layouts.
    const std::string named = t->kind == chart_kind::control ? record.get(control_head::raw_data_file)
                                                             : record.get(diagram_head::raw_data_file);
    // Compared as text: the same file written with another path counts as other.
    return named == raw_data_file ? chart_origin::same : chart_origin::other;
}

std::string setup_failure_text(std::int16_t result, int error, const char* chart_type, const char* raw_data_file,
                               const char* chart_file) {
    // No text is needed, since setup_chart has already shown the unavailable message for this
    // result.
    if (result == chart_not_available) return "";
    std::string what;
    switch (result) {
        // The names are turned into std::string directly, so the one used by the result at hand
        // must not be null, nor may chart_type.
        case chart_raw_data_unopenable: what = "the raw data file \"" + std::string(raw_data_file) + "\" could not be read"; break;
        case chart_file_unopenable: what = "the chart file \"" + std::string(chart_file) + "\" could not be created"; break;
        case chart_file_unreadable: what = "the chart file \"" + std::string(chart_file) + "\" could not be written"; break;
        case chart_data_unusable: what = "the raw data do not suit the chart type"; break;
        default: what = "the set-up failed"; break;
    }
    std::string text = "\n***** ERROR!  The " + std::string(chart_type) + " chart was not set up: " + what;
    // A system reason is added for file failures only; unusable data and the general failure have
    // none to give.
    if (result == chart_file_unopenable || result == chart_file_unreadable || result == chart_raw_data_unopenable)
        text += " (" + (error ? platform::file_error_text(error) : std::string("no reason given")) + ")";
    return text + " *****\n";
}
