// The pattern file: one text line per pattern, "%s %4d %4d %s %5.3f\n" with the chart name,
// the first and last point (1-based), the pattern name and the score. Within one chart the
// lines go by pattern type in a fixed order, and within a type in the list's order.
#pragma once

#include <string>

#include "search/pattern_list.h"

// The pattern types in the order of the file.
extern const int pattern_file_order[pattern_types];

// Appends the list's lines to the file's text.
void write_pattern_list(std::string& file_text, const pattern_list& list);

// The number of lines of a pattern file (a last line without its line feed counts too);
// 0 when the file cannot be read.
int count_pattern_lines(const char* file_name);
