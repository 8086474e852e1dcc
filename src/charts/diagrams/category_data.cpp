/*
 * Reads, checks, summarises and stores the value-and-name lines shared by the category diagrams.
 * The check runs over the file first; the set-up later reads the file again into memory and
 * applies the same limits to what it got. Those limits (2 to 19 finite values, none negative, not
 * all 0, finite total) are what the later divisions by the total or the largest value rely on. The
 * field table passed to the storing code decides whether shares are kept.
 */
#include "charts/diagrams/category_data.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "charts/chart_drawing.h"
#include "charts/chart_file.h"
#include "charts/raw_data.h"

namespace diagrams {

namespace {

// A line is read whole whatever its length; this much of it is looked at (a value token
// and a name are far shorter).
constexpr std::size_t line_keep = 4096;

// Carriage return counts as blank, so one left at the end of a line does not become part of a
// token.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// The first token of a line and where it ends; false for a line of blanks.
bool first_token(const std::string& line, std::string& token, std::size_t& end) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return false;
    std::size_t j = i;
    while (j < line.size() && !is_blank(line[j])) ++j;
    token = line.substr(i, j - i);
    end = j;
    return true;
}

// Keeps 0 characters of each line: only the reader's position matters here.
void skip_header(RawDataReader& in) {
    std::string line;
    for (int i = 0; i < 4; ++i) in.read_line(line, 0);
}

// Builds the field of a single name inside the block of names. With offset 124 and width 30, name
// 3 starts at 124 + 90 = 214. An index outside 0 to 19 throws rather than reaching into
// neighbouring fields.
text_field name_at(const category_fields& f, int i) {
    if (i < 0 || i >= max_categories) throw std::out_of_range("category index past the record");
    return text_field{f.name.name, static_cast<std::uint16_t>(f.name.offset + i * f.name_width), f.name_width};
}

}  // namespace

int check_category_data(RawDataReader& in) {
    in.rewind();
    skip_header(in);
    std::string line, token;
    std::size_t end = 0;
    int count = 0;
    bool all_zero = true;
    float total = 0.0f;
    // Reading stops at the 20th category, which is enough to know that there are too many: the
    // final test wants fewer than 20.
    while (count < max_categories && in.read_line(line, line_keep)) {
        if (!first_token(line, token, end)) continue;
        const float v = token_value(token);
        if (!std::isfinite(v) || v < 0.0f) return 0;
        total += v;
        ++count;
        if (v != 0.0f) all_zero = false;
    }
    // Finite values can still overflow together: two of 3e38 exceed the range of a float.
    if (!std::isfinite(total)) return 0;
    return !all_zero && count >= 2 && count < max_categories ? 1 : 0;
}

// Neither rewinds nor skips the header, so the reader must already stand behind the four header
// lines.
category_data read_categories(RawDataReader& in) {
    category_data c;
    std::string line, token;
    std::size_t end = 0;
    while (c.count < max_categories && in.read_line(line, line_keep)) {
        if (!first_token(line, token, end)) continue;
        // The name starts after as many characters as the token has, counted from the start
        // of the line: a line that begins with blanks repeats part of its number.
        std::string name = token.size() < line.size() ? line.substr(token.size()) : std::string();
        // The separating blank is still part of the name and counts towards the 29 characters.
        if (name.size() > name_chars) name.resize(name_chars);
        for (char& ch : name)
            if (ch == '\t') ch = ' ';
        c.value[c.count] = token_value(token);
        c.name[c.count] = std::move(name);
        c.label_decimals = std::max(c.label_decimals, decimal_places(c.value[c.count]));
        ++c.count;
    }
    return c;
}

// Repeats the limits of check_category_data on the values in memory. A count of 20 means the file
// held at least one category too many.
bool categories_usable(const category_data& c) {
    if (c.count < 2 || c.count > most_categories) return false;
    bool any = false;
    float total = 0.0f;
    for (int i = 0; i < c.count; ++i) {
        if (!std::isfinite(c.value[i]) || c.value[i] < 0.0f) return false;
        any = any || c.value[i] != 0.0f;
        total += c.value[i];
    }
    return any && std::isfinite(total);
}

std::int16_t begin_category_setup(chart_setup& setup, const char* raw_data_file, const char* chart_file,
                                  int print_driver, std::string_view notice, page_layout& L, category_data& c) {
    // A failed begin returns before L and c are filled, so callers must not use them after a
    // nonzero code.
    if (const std::int16_t e = setup.begin(raw_data_file, chart_file, print_driver); e != 0) return e;
    L = setup.lay_out(notice, current_chart_fonts().text_font);
    c = read_categories(setup.raw());
    // The check keeps these bounds; a file changed since is not charted.
    if (!categories_usable(c)) return setup.fail(chart_data_unusable);
    return 0;
}

// Value and name move together. For 3, 9, 5 the first pass gives 9, 3, 5 and the second 9, 5, 3.
void sort_largest_first(category_data& c) {
    for (int i = 0; i < c.count; ++i)
        for (int j = i + 1; j < c.count; ++j)
            if (c.value[j] > c.value[i]) {
                std::swap(c.value[i], c.value[j]);
                std::swap(c.name[i], c.name[j]);
            }
}

category_summary summarise(const category_data& c) {
    category_summary s;
    for (int i = 0; i < c.count; ++i) {
        if (!is_whole_number(c.value[i])) s.all_whole = false;
        s.total += c.value[i];
        // Starting from 0 finds the true maximum only because negative values have been refused.
        s.max_value = std::max(s.max_value, c.value[i]);
        s.max_name_length = std::max(s.max_name_length, static_cast<int>(c.name[i].size()));
    }
    return s;
}

void store_categories(ChartRecord& r, const category_fields& f, const category_data& c,
                      const category_summary& s) {
    r.set(f.count, c.count);
    r.set(f.all_whole, s.all_whole ? 1 : 0);
    r.set(f.label_decimals, c.label_decimals);
    float running = 0.0f;
    if (f.total.offset != 0) r.set(f.total, s.total);
    for (int i = 0; i < c.count; ++i) {
        r.set(f.value, i, c.value[i]);
        r.set(name_at(f, i), c.name[i]);
        // Without a share field the cumulative field is skipped too, so a table that has one must
        // have both.
        if (f.share.offset == 0) continue;
        // The total must not be 0. Values 30 and 10 give shares 0.75 and 0.25 and running sums
        // 0.75 and 1; with other values rounding may leave the last sum slightly off 1.
        const float share = c.value[i] / s.total;
        running += share;
        r.set(f.share, i, share);
        r.set(f.cumulative, i, running);
    }
}

std::string name_of(const ChartRecord& r, const category_fields& f, int i) {
    return r.get(name_at(f, i));
}

}  // namespace diagrams
