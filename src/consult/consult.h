// The pattern summary, the pattern views and the consultation: what a pattern search found,
// listed, marked on the chart and explained.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "screen/paragraph_table.h"
#include "screen/rows.h"
#include "search/search.h"

// The tables hold at most this many patterns: the summary needs two of its 60 rows for its
// heading.
inline constexpr int max_table_patterns = 58;
inline constexpr int pattern_table_rows = 60;

// What the last summary read from its pattern file. Filled only by show_pattern_summary;
// the views and the consultation read it, so they show what the summary showed even when
// the file has changed since.
struct pattern_tables {
    text_row summary[pattern_table_rows];  // heading, empty row, one line per pattern
    std::int16_t first[pattern_table_rows];
    std::int16_t last[pattern_table_rows];
    text_row label[pattern_table_rows];         // "<chart> <pattern>", the lesson's name
    text_row pattern_name[pattern_table_rows];
    text_row chart_name[pattern_table_rows];
    // Patterns the file holds beyond the ones kept, and its lines that are not patterns.
    int patterns_not_kept;
    int bad_lines;
    int first_bad_line;  // 1-based; 0 when every line was sound
};

// The tables the main menu works with; they last as long as the program. The summary
// (show_pattern_summary) is their only writer; the views and the consultation read them.
pattern_tables& consult_pattern_tables();

// The paragraphs of the view and consultation menus (header and help of each), with the
// rows held for them; loaded once at start-up.
enum consult_paragraph { CONSULT_TEXT, CONSULT_HELP, VIEW_TEXT, VIEW_HELP, CONSULT_PARAGRAPH_COUNT };
std::span<const paragraph_slot> consult_paragraphs();
struct consult_screen_record {
    std::unique_ptr<ParagraphTable> paragraphs;
    text_row items[pattern_table_rows];  // the items of the view and consultation menus
};
extern consult_screen_record* consult_screen;

// Once at start-up: allocates consult_screen and loads the four menu paragraphs of
// "mlox_scr.ind".
void init_show_consult_pats();

// Reads the pattern file into the tables, stores the number of patterns kept through count
// and shows the summary. The file is read line by line: a line that is not five fields
// (chart name, first and last point 1-9999 with first <= last, pattern name, a number) is
// left out and reported in one message box; blank lines are skipped. Patterns past the
// tables' rows are counted and named on a last summary row, never kept. A file that cannot
// be opened is reported and gives 0 patterns.
void show_pattern_summary(const char* pattern_file, pattern_tables& tables, std::int16_t* count);

// The menu of the patterns, each drawn on the chart with its points marked. Before a pattern
// is drawn, its chart name and points are checked against the chart file; a pattern that
// does not lie on the chart is reported instead of drawn.
void view_patterns_menu(const char* chart_type, const char* chart_file, int count, const pattern_tables& tables);

// The consultation: the lesson of each pattern, then the wrap-up screens. Without patterns
// it explains, by the search state of the pattern file, what an empty result means.
void consult_patterns(const char* chart_type, const char* chart_file, int count, const pattern_tables& tables,
                      search_state::kind state);

// The three investigation screens and the closing screen.
void show_investigate_screens();

// The no-pattern explanation of "mlox_inf.ind" for a search state; null when none is shown.
const char* no_pattern_paragraph(search_state::kind state);
