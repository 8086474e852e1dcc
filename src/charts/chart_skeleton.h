// The steps every chart's set-up and display share, control chart or diagram.
//
// A set-up runs chart_setup: begin (graphics opened, the record allocated, the two file
// names stored in the record's head, the raw data file opened, the chart file known to be
// creatable, the four header lines read), lay_out (device size, creation notice, page
// layout and title size), then its own computations into the record, then finish (the
// record written whole as the chart file, graphics left). Every failure path goes through
// fail, which leaves graphics first.
//
// A display runs open_chart_display (graphics opened, the chart file read whole and
// checked), draws from the record and ends with end_chart_display (the page shown, a key or
// click awaited, graphics left).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "charts/chart_drawing.h"
#include "charts/raw_data.h"
#include "charts/chart_record.h"

// Where a record keeps its file names and the marker 1 (control charts and diagrams have
// heads of their own).
struct record_head {
    text_field raw_data_file;
    text_field chart_file;
    i16_field one;
};
inline constexpr record_head control_record_head{control_head::raw_data_file, control_head::chart_file,
                                                 control_head::one};
inline constexpr record_head diagram_record_head{diagram_head::raw_data_file, diagram_head::chart_file,
                                                 diagram_head::one};

class chart_setup {
public:
    // operation names the set-up in its messages ("setupch_X"); record_bytes is the record
    // size; header_chars is how many characters of each header line are kept.
    chart_setup(const char* operation, std::size_t record_bytes, const record_head& head,
                std::size_t header_chars = header_line_chars);
    ~chart_setup();
    chart_setup(const chart_setup&) = delete;
    chart_setup& operator=(const chart_setup&) = delete;

    // Opens graphics, allocates the record, stores the two names and the marker in its head,
    // opens the raw data file (chart_raw_data_unopenable when it cannot), makes sure the chart
    // file can be created ("ERROR -- chartfd = -1", a key, chart_file_unopenable) and reads
    // the four header lines. Names longer than 19 characters are refused, never cut. Every
    // failure leaves graphics first; 0 when all went well.
    std::int16_t begin(const char* raw_data_file, const char* chart_file, int print_driver);
    // The creation notice (screen only, in the given font at size 2) and the page layout for
    // the header's title lines; leaves the text style at (text_font, horizontal, 0).
    page_layout lay_out(std::string_view notice, int notice_font = 0);
    // Writes the record as the chart file in one piece (the old file stays until the new one
    // is complete), closes the raw data file and leaves graphics: 1, or chart_file_unreadable
    // when the write failed.
    std::int16_t finish();
    // Leaves graphics on a failure path and gives the code.
    std::int16_t fail(std::int16_t code);

    RawDataReader& raw() { return *raw_; }
    ChartRecord& record() { return *record_; }
    const raw_data_header& header() const { return header_; }
    int print_driver() const { return print_driver_; }

private:
    const char* operation_;
    std::size_t record_bytes_;
    record_head head_;
    std::size_t header_chars_;
    std::unique_ptr<ChartRecord> record_;
    std::unique_ptr<RawDataReader> raw_;
    raw_data_header header_;
    std::string chart_file_;
    int print_driver_ = 0;
    bool graphics_ = false;
};

// The set-up steps over the diagram head; the diagrams keep 80 characters of each header
// line, their text fields' width.
class diagram_setup : public chart_setup {
public:
    diagram_setup(const char* operation, std::size_t record_bytes)
        : chart_setup(operation, record_bytes, diagram_record_head, 80) {}
};

// Opens graphics for a display of the named type and reads its chart file into rec. A file
// that cannot be opened gives chart_file_unopenable, one that cannot be read
// chart_file_unreadable; a file too short, foreign or damaged (its type's record check
// refuses it) is also said on the console. A type may say the first two as well: each text
// (null: nothing said) is a format filled with the chart file name. On every failure
// graphics are left first. 0 when the record is there.
std::int16_t open_chart_display(const char* type_name, const char* operation, const char* chart_file,
                                int print_driver, std::unique_ptr<ChartRecord>& rec,
                                const char* unopenable_text = nullptr, const char* unreadable_text = nullptr);

// The 16-bit value of a record field read as a page layout (what the displays pass to the
// shared title drawing).
struct layout_fields {
    i16_field max_x, max_y, area_top, area_bottom, area_left, area_right, title_bottom, title_size;
};
void store_layout(ChartRecord& r, const layout_fields& f, const page_layout& L);
page_layout load_layout(const ChartRecord& r, const layout_fields& f);
