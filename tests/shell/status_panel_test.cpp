/*
 * Checks how the status panel turns the global current_status into text lines and enabled menu
 * items. Each row of a table gives the status values together with the lines and item keys
 * expected from them. The one parameterised test copies a row into current_status, lets
 * update_status_panel rewrite two arrays of rows in place, and compares the result. The status has
 * to be filled before that call, because the panel takes its input from the global and not from
 * arguments.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "shell/main_menu.h"
#include "shell/status.h"

namespace {

struct PanelCase {
    const char* what;
    // The first four are 0 or 1 flags. state runs from 0 to 5 and is cast to search_state::kind,
    // so renumbering that enumeration changes what the rows mean.
    int raw_ok, type_selected, valid, not_applicable, state, count;
    // The lines are compared exactly, including the blanks after "N/A". Counts are right-aligned:
    // 3 and 12 end in the same column.
    const char* raw_line;
    const char* valid_line;
    const char* search_line;
    const char* count_line;
    const char* keys;  // keys of response rows 3 to 6 ('#' for a disabled item)
};

// A failing case names itself instead of showing its bytes.
void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << '"' << c.what << "\" (raw " << c.raw_ok << ", type " << c.type_selected << ", valid " << c.valid
        << ", n/a " << c.not_applicable << ", search " << c.state << ", patterns " << c.count << ')';
}

// The rows trace the rules for items C to F. C needs a valid chart, and D also needs a search that
// applies and is not a demonstration. E and F need a search state other than 0, so an aborted
// search with 0 patterns still enables them.
const PanelCase kCases[] = {
    {"nothing chosen", 0, 0, 0, 1, 0, 0, "Raw Data File       <Not  Selected>", "Valid Chart?     Data,Type Missing",
     "Pattern Search            N/A      ", "# Patterns                N/A      ", "####"},
    {"data without type", 1, 0, 0, 1, 0, 0, "Raw Data File            data.txt", "Valid Chart?          Type Missing",
     "Pattern Search            N/A      ", "# Patterns                N/A      ", "####"},
    {"type without data", 0, 1, 0, 0, 0, 0, "Raw Data File       <Not  Selected>", "Valid Chart?          Data Missing",
     "Pattern Search      <Not Completed>", "# Patterns          <Not Completed>", "####"},
    {"data and type that do not fit", 1, 1, 0, 0, 0, 0, "Raw Data File            data.txt",
     "Valid Chart?     Data,Type Invalid", "Pattern Search      <Not Completed>", "# Patterns          <Not Completed>",
     "####"},
    {"valid chart, no search", 1, 1, 1, 0, 0, 0, "Raw Data File            data.txt", "Valid Chart?                  Yes",
     "Pattern Search      <Not Completed>", "# Patterns          <Not Completed>", "CD##"},
    {"short search", 1, 1, 1, 0, 1, 3, "Raw Data File            data.txt", "Valid Chart?                  Yes",
     "Pattern Search    Complete (Short)", "# Patterns                      3", "CDEF"},
    {"long search", 1, 1, 1, 0, 2, 12, "Raw Data File            data.txt", "Valid Chart?                  Yes",
     "Pattern Search    Complete (Long)", "# Patterns                     12", "CDEF"},
    {"aborted", 1, 1, 1, 0, 3, 0, "Raw Data File            data.txt", "Valid Chart?                  Yes",
     "Pattern Search    Complete (Abort)", "# Patterns                      0", "CDEF"},
    {"retrieved", 1, 1, 1, 0, 4, 5, "Raw Data File            data.txt", "Valid Chart?                  Yes",
     "Pattern Search           mine.pat", "# Patterns                      5", "CDEF"},
    {"demonstration", 1, 1, 1, 0, 5, 5, "Raw Data File            data.txt", "Valid Chart?                  Yes",
     "Pattern Search (DEMO)    mine.pat", "# Patterns                      5", "C#EF"},
    {"diagram", 1, 1, 1, 1, 0, 0, "Raw Data File            data.txt", "Valid Chart?                  Yes",
     "Pattern Search            N/A      ", "# Patterns                N/A      ", "C###"},
};

class StatusPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(StatusPanel, LinesAndEnabledItems) {
    const PanelCase& c = GetParam();
    // The status is global and shared by all cases, so it is reset whole before the fields of this
    // case go in.
    current_status = status_record{};
    current_status.raw_data_ok = static_cast<std::int16_t>(c.raw_ok);
    // The names are filled in even when their flags are 0. The "nothing chosen" case therefore
    // shows that the panel goes by the flags and not by whether a name is present.
    std::strcpy(current_status.raw_data_file, "data.txt");
    current_status.chart_type_selected = static_cast<std::int16_t>(c.type_selected);
    std::strcpy(current_status.chart_type, "XBAR_R");
    current_status.valid_chart = static_cast<std::int16_t>(c.valid);
    current_status.search_not_applicable = static_cast<std::int16_t>(c.not_applicable);
    current_status.search_state = static_cast<search_state::kind>(c.state);
    current_status.pattern_count = static_cast<std::int16_t>(c.count);
    std::strcpy(current_status.pattern_file, "mine.pat");

    // Rows are indexed from 0, and those without text start zeroed. Only the status rows checked
    // below matter to this test.
    text_row status[17] = {};
    text_row responses[12] = {"A. a", "B. b", "C. c", "D. d", "E. e", "F. f", "G. g"};
    update_status_panel(status, responses);
    EXPECT_STREQ(status[3], c.raw_line);
    EXPECT_STREQ(status[4], c.type_selected ? "Chart Type                 XBAR_R" : "Chart Type          <Not  Selected>");
    EXPECT_STREQ(status[6], c.valid_line);
    EXPECT_STREQ(status[8], c.search_line);
    EXPECT_STREQ(status[9], c.count_line);
    std::string keys;
    // Indexes 2 to 5 are items C to F. A first byte of 254 marks a disabled item; the cast is
    // needed because a signed char would hold it as -2. In the demonstration case only D carries
    // the mark, which gives "C#EF".
    for (int i = 2; i < 6; ++i) keys += static_cast<unsigned char>(responses[i][0]) == 254 ? '#' : responses[i][0];
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(responses[0][0], 'A') << "rows A and B are never disabled by the panel";
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusPanel, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "valid
                             // chart, no search" becomes "valid_chart__no_search". Descriptions
                             // must still differ after this replacement, since duplicate names are
                             // rejected.
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
