// The pattern summary, the pattern views and the consultation.
#include "consult/consult.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/hypertext.h"
#include "screen/menu.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"

consult_screen_record* consult_screen = nullptr;

pattern_tables& consult_pattern_tables() {
    static pattern_tables tables{};
    return tables;
}

namespace {

// Longest line a pattern file can sensibly hold; anything longer is not a pattern.
constexpr std::size_t max_pattern_line = 200;
// A chart name and a pattern name must together make a paragraph name.
constexpr std::size_t max_chart_name = 19;

// Keeps a copy of the banner for the length of a screen and puts it back on leaving.
class banner_scope {
public:
    explicit banner_scope(const char* title) {
        std::memcpy(saved_, banner_text, sizeof saved_);
        if (title) std::snprintf(banner_text, sizeof banner_text, "%s", title);
    }
    ~banner_scope() { std::memcpy(banner_text, saved_, sizeof saved_); }
    banner_scope(const banner_scope&) = delete;
    banner_scope& operator=(const banner_scope&) = delete;

private:
    char saved_[sizeof banner_text];
};

// A formatted row, cut to the row's size.
__attribute__((format(printf, 2, 3))) void format_row(text_row& row, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(row, row_bytes, format, ap);
    va_end(ap);
}


void info_paragraph(const char* index_file, const char* name) {
    const interface_config& c = screen_colours();
    show_paragraph_box(-1, -1, 1, c.info_bg, c.info_text, c.info_frame, index_file, name);
}

// ---- reading a pattern file -------------------------------------------------------------

struct pattern_line {
    std::string chart, pattern;
    int first = 0, last = 0;
};

bool is_word(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

bool read_point(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::atoi(s.c_str());
    return out >= 1 && out <= 9999;
}

bool read_score(const std::string& s) {
    errno = 0;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && end != s.c_str();
}

// One line of five blank-separated fields: chart name, first point, last point, pattern
// name, score. Anything else is not a pattern.
bool parse_pattern_line(const std::string& line, pattern_line& out) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) fields.emplace_back(line, start, i - start);
    }
    if (fields.size() != 5) return false;
    out.chart = fields[0];
    out.pattern = fields[3];
    if (!is_word(out.chart) || !is_word(out.pattern)) return false;
    if (out.chart.size() > max_chart_name ||
        out.chart.size() + 1 + out.pattern.size() >= static_cast<std::size_t>(paragraph_name_bytes))
        return false;
    if (!read_point(fields[1], out.first) || !read_point(fields[2], out.last)) return false;
    if (out.last < out.first) return false;
    return read_score(fields[4]);
}

// Reads one line (without its line end) from the text at pos; false at the end of the text.
// A line longer than the limit comes back cut, with overlong set.
bool next_line(std::string_view text, std::size_t& pos, std::string& line, bool& overlong) {
    line.clear();
    overlong = false;
    if (pos >= text.size()) return false;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '\n') return true;
        if (c == '\0') overlong = true;  // a binary file
        if (line.size() < max_pattern_line) line.push_back(c);
        else overlong = true;
    }
    return true;
}

bool blank(const std::string& line) {
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

void store_pattern(pattern_tables& t, int k, const pattern_line& p) {
    format_row(t.summary[k + 2], "       %s_Chart   %15s     %2d to %2d", p.chart.c_str(),
                  p.pattern.c_str(), p.first, p.last);
    format_row(t.label[k], "%s %s", p.chart.c_str(), p.pattern.c_str());
    std::snprintf(t.chart_name[k], row_bytes, "%s", p.chart.c_str());
    std::snprintf(t.pattern_name[k], row_bytes, "%s", p.pattern.c_str());
    t.first[k] = static_cast<std::int16_t>(p.first);
    t.last[k] = static_cast<std::int16_t>(p.last);
}

// A pattern file larger than this holds far more lines than any search writes.
constexpr std::size_t max_pattern_file = 16u << 20;

// Fills the tables from the file; -1 when it cannot be read (error tells why), else the
// patterns kept.
int read_pattern_file(const char* pattern_file, pattern_tables& t, platform::ReadError& error) {
    t = pattern_tables{};
    std::vector<std::uint8_t> bytes;
    error = platform::read_file(platform::system_file(pattern_file ? pattern_file : ""), bytes, max_pattern_file);
    if (error != platform::ReadError::none) return -1;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t pos = 0;
    int count = 0, number = 0;
    std::string line;
    bool overlong = false;
    while (next_line(text, pos, line, overlong)) {
        ++number;
        if (!overlong && blank(line)) continue;
        pattern_line p;
        if (overlong || !parse_pattern_line(line, p)) {
            if (t.bad_lines++ == 0) t.first_bad_line = number;
            continue;
        }
        if (count < max_table_patterns) store_pattern(t, count++, p);
        else ++t.patterns_not_kept;
    }
    return count;
}

// ---- the menus' items -----------------------------------------------------------------

void pattern_item(text_row& row, int k, const pattern_tables& t) {
    format_row(row, "%2d %15s %2d to %2d in %2s Chart", k + 2, t.pattern_name[k], t.first[k], t.last[k],
                  t.chart_name[k]);
}

// Item 1, one item per pattern, the return item; the number of items.
int build_items(text_row* items, const char* first_item, int count, const pattern_tables& t) {
    std::snprintf(items[0], row_bytes, "%s", first_item);
    for (int k = 0; k < count; ++k) pattern_item(items[k + 1], k, t);
    format_row(items[count + 1], "%2d Return to QVZ Main Menu", count + 2);
    return count + 2;
}

int clamp_count(int count) { return count < 0 ? 0 : count > max_table_patterns ? max_table_patterns : count; }

// Runs one pass of a pattern menu: the number of the chosen item, or 0 when it was left
// without a choice.
int choose_item(std::int16_t& cursor, const text_row* text, int text_count, const text_row* help, int help_count,
                int items) {
    menu_result result[3] = {};
    select_menu_scrolled(&cursor, 4, 6, text, text_count, consult_screen->items, items, help, help_count, result,
                         "single", 10);
    if (result[0][0] == '\0') return 0;
    return std::atoi(result[0]);
}

// ---- drawing a pattern on the chart --------------------------------------------------------

// What the chart file holds, read once before any pattern is drawn on it.
struct chart_extent {
    bool ok = false;
    int points = 0;
    bool two_charts = false;
};

chart_extent read_extent(const char* chart_type, const char* chart_file) {
    chart_extent e;
    if (!chart_file || !platform::is_regular_file(chart_file)) {
        show_error_message("\nERROR!  Could not open chart file \"%s\"\n", chart_file ? chart_file : "");
        return e;
    }
    chart_series s;
    if (read_plotted_series(chart_type, chart_file, s) != 1) return e;  // reported there
    e.ok = true;
    e.points = s.point_count;
    e.two_charts = s.extra_charts == 1;
    return e;
}

// The names of the charts a chart type plots, as the pattern search writes them.
bool chart_has(const char* chart_type, const chart_extent& e, const char* name) {
    const std::string type = chart_type, n = name;
    if (type == "XBAR_R" || type == "XBAR_S" || type == "XMR") return n == "X" || (n == "R" && e.two_charts);
    if (type == "RUN") return n == "X";
    return n == type;
}

// Draws pattern k marked on the chart, when it lies on it; otherwise says why not.
void show_pattern(const char* chart_type, const char* chart_file, const chart_extent& e, const pattern_tables& t,
                  int k) {
    if (!chart_has(chart_type, e, t.chart_name[k])) {
        show_error_message("\n ERROR!  Chart type %.10s has no \"%.4s\" chart; the %.15s is not drawn \n", chart_type,
                           t.chart_name[k], t.pattern_name[k]);
        return;
    }
    if (t.first[k] < 1 || t.last[k] < t.first[k] || t.last[k] > e.points) {
        show_error_message("\n ERROR!  %.15s %d to %d: the chart has only %d points \n", t.pattern_name[k],
                           t.first[k], t.last[k], e.points);
        return;
    }
    show_chart(chart_type, chart_file, t.first[k], t.last[k], t.chart_name[k], t.pattern_name[k], 0);
}

}  // namespace

namespace {

constexpr paragraph_slot consult_slots[CONSULT_PARAGRAPH_COUNT] = {
    {"mlox_scr.ind", "CONSULT_TEXT", 2},
    {"mlox_scr.ind", "CONSULT_HELP", 13},
    {"mlox_scr.ind", "VIEW_TEXT", 2},
    {"mlox_scr.ind", "VIEW_HELP", 75},
};

}  // namespace

std::span<const paragraph_slot> consult_paragraphs() { return consult_slots; }

void init_show_consult_pats() {
    consult_screen = new (std::nothrow) consult_screen_record{};
    if (!consult_screen) {
        platform::cputs("\nmalloc error in init_show_consult_pats for data\n");
        platform::getch();
        platform::exit_program(0);
    }
    consult_screen->paragraphs = ParagraphTable::load(consult_slots, "init_show_consult_pats for data");
}

void show_pattern_summary(const char* pattern_file, pattern_tables& t, std::int16_t* count) {
    banner_scope banner("QVZ Chart Interpretation : Pattern Search Summary");
    clear_screen();
    platform::ReadError error = platform::ReadError::none;
    const int n = read_pattern_file(pattern_file, t, error);
    if (count) *count = static_cast<std::int16_t>(n < 0 ? 0 : n);
    if (n < 0) {
        // The file was there when it was named; it may have been removed since.
        show_error_message("\nERROR!  Could not open patterns file \"%s\": %s\n", pattern_file ? pattern_file : "",
                           platform::read_error_text(error));
        return;
    }
    if (t.bad_lines == 1)
        show_error_message("\n ERROR!  Line %d of \"%s\" is not a pattern; left out \n", t.first_bad_line,
                           pattern_file);
    else if (t.bad_lines > 1)
        show_error_message("\n ERROR!  %d bad lines in \"%s\" (first: line %d) left out \n", t.bad_lines,
                           pattern_file, t.first_bad_line);
    if (n == 0) {
        info_paragraph("mlox_scr.ind", "view_in_control_chart");
        return;
    }
    std::snprintf(t.summary[0], row_bytes, "The following %d chart patterns have been identified : ", n);
    t.summary[1][0] = '\0';
    int rows = n + 2;
    if (t.patterns_not_kept > 0) {
        // The tables are full: the rest of the file is named but not listed.
        std::vector<text_row> shown(static_cast<std::size_t>(rows + 2));
        std::memcpy(shown.data(), t.summary, sizeof(text_row) * static_cast<std::size_t>(rows));
        shown[static_cast<std::size_t>(rows)][0] = '\0';
        std::snprintf(shown[static_cast<std::size_t>(rows + 1)], row_bytes,
                      "The file holds %d more patterns; only the first %d are listed and used.", t.patterns_not_kept,
                      max_table_patterns);
        show_rows_in_viewer(-1, -1, shown.data(), rows + 2, 14);
    } else if (rows > 14) {
        show_rows_in_viewer(-1, -1, t.summary, rows, 14);
    } else {
        draw_text_box(-1, -1, 1, 1, 14, 4, t.summary, rows);
        park_cursor();
        wait_key_or_click();
    }
}

void view_patterns_menu(const char* chart_type, const char* chart_file, int count, const pattern_tables& t) {
    if (!consult_screen) return;
    banner_scope banner("QVZ Chart Interpretation : View Patterns Menu");
    clear_screen();
    count = clamp_count(count);
    std::int16_t cursor = 0;
    for (;;) {
        const int items = build_items(consult_screen->items, " 1 View Graphic of all patterns", count, t);
        clear_screen();
        const ParagraphTable& p = *consult_screen->paragraphs;
        const int choice = choose_item(cursor, p.rows(VIEW_TEXT), p.count(VIEW_TEXT), p.rows(VIEW_HELP),
                                       p.count(VIEW_HELP), items);
        if (choice == 0 || choice == count + 2) break;
        if (choice < 1 || choice > count + 2) continue;
        const chart_extent e = read_extent(chart_type, chart_file);
        if (!e.ok) continue;
        if (choice == 1)
            for (int k = 0; k < count; ++k) show_pattern(chart_type, chart_file, e, t, k);
        else
            show_pattern(chart_type, chart_file, e, t, choice - 2);
    }
}

const char* no_pattern_paragraph(search_state::kind state) {
    switch (state) {
        case search_state::short_done:
        case search_state::aborted:
        case search_state::retrieved: return "maybe_in_control1";
        case search_state::long_done: return "in_control1";
        default: return nullptr;
    }
}

void consult_patterns(const char*, const char*, int count, const pattern_tables& t, search_state::kind state) {
    if (!consult_screen) return;
    count = clamp_count(count);
    if (count == 0) {
        if (const char* name = no_pattern_paragraph(state))
            hypertext_window(-1, -1, "mlox_inf.ind", name, 18, 0);
        return;
    }
    banner_scope banner("QVZ Chart Interpretation : Consultation Menu");
    std::int16_t cursor = 0;
    // A lesson's viewer result: 0 after Esc, 1 after Ctrl-Home, 2 after F2. In a series,
    // Ctrl-Home closes the lesson (a single lesson keeps the viewer's own behaviour).
    auto lesson = [&](int k, bool series) {
        text_row title;
        pattern_item(title, k, t);
        show_banner(1, title);
        return hypertext_window(-1, -1, "mlox_lsn.ind", t.label[k], 18, 0, series);
    };
    for (;;) {
        const int items = build_items(consult_screen->items, " 1  Consult on all patterns", count, t);
        clear_screen();
        const ParagraphTable& p = *consult_screen->paragraphs;
        const int choice = choose_item(cursor, p.rows(CONSULT_TEXT), p.count(CONSULT_TEXT), p.rows(CONSULT_HELP),
                                       p.count(CONSULT_HELP), items);
        if (choice == 0) return;  // left without a choice: no wrap-up
        if (choice == count + 2) break;
        if (choice == 1) {
            // Esc goes on to the next lesson; F2 and Ctrl-Home end the series.
            for (int k = 0; k < count; ++k)
                if (lesson(k, true) != 0) break;
        }
        else if (choice >= 2 && choice <= count + 1)
            lesson(choice - 2, false);
        show_banner(1, banner_text);
    }
    std::snprintf(banner_text, sizeof banner_text, "QVZ Chart Interpretation : Consultation Wrap-Up Screens");
    clear_screen();
    info_paragraph("mlox_scr.ind", "conclusion_1");
    clear_screen();
    show_investigate_screens();
    clear_screen();
}

void show_investigate_screens() {
    info_paragraph("mlox_scr.ind", "investigate_1");
    info_paragraph("mlox_scr.ind", "investigate_2");
    info_paragraph("mlox_scr.ind", "investigate_3");
    clear_screen();
    info_paragraph("mlox_scr.ind", "banner_2");
}
