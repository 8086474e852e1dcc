// The charts and searches of the interactive program without its screens, for qvz-batch:
// one raw data file checked, drawn into a file or searched, by the same check, set-up,
// display and search as the menus use. Each operation works in the process's scratch
// directory, emptied before and after it (the chart file and the settings it reads live
// there), so the user's directory only receives the output asked for.
#pragma once

#include <string>
#include <vector>

namespace shell::batch {

// The exit codes of qvz-batch.
inline constexpr int exit_ok = 0;
inline constexpr int exit_unsuitable = 1;  // the data do not suit the chart (or a file failed)
inline constexpr int exit_usage = 2;
inline constexpr int exit_file = 3;        // a file could not be read or written

struct Outcome {
    int code = exit_ok;
    std::string message;  // the reason when code is not exit_ok; else a summary or empty
};

// Finds the system's data directory for a program started as argv0; false when none.
bool locate_data(const char* argv0);

// Whether the raw data suit the chart type.
Outcome check(const std::string& raw_data, const std::string& chart_type);

enum class Format { png, svg, pdf, postscript };
// The format named by an output file's extension (.png, .svg, .pdf, .ps); false when none.
bool format_of(const std::string& path, Format& format);

struct ChartOptions {
    std::string options_file;  // a "qvzopt.cfg" to take the chart options from; empty: defaults
    int width = 640, height = 480;
    bool keep_prompt = false;  // the green "Press Any Key" box of the screen
    int mark_first = 0, mark_last = 0;  // points ringed as the pattern view does (1-based)
    std::string mark_chart = "X";       // the chart the marks are on ("X", "R", "P" ...)
};
// Sets the chart up and draws it into out in the format.
Outcome chart(const std::string& raw_data, const std::string& chart_type, const std::string& out, Format format,
              const ChartOptions& options);

enum class SearchFormat { text, json, csv };
struct SearchOptions {
    bool long_search = true;
    std::string config_file;   // the search settings; empty: the delivered "qvz.cfg"
    SearchFormat format = SearchFormat::text;
    std::string pattern_file;  // also written as a pattern file the program can retrieve
};
// One pattern as found.
struct Pattern {
    std::string chart, name;
    int first = 0, last = 0;
    double score = 0;
    std::string stage;  // "rules" (the class searches) or "windows" (the long search's windows)
};
// Searches the chart; text receives the patterns in the format (the pattern file's lines
// for text).
Outcome search(const std::string& raw_data, const std::string& chart_type, const SearchOptions& options,
               std::string& text, std::vector<Pattern>* patterns = nullptr);

// The patterns as JSON (an array of objects) or CSV (RFC 4180, with a header row), one
// entry per pattern; file names the raw data file in each entry.
std::string patterns_json(const std::string& file, const std::vector<Pattern>& patterns);
std::string patterns_csv(const std::string& file, const std::vector<Pattern>& patterns, bool header);

}  // namespace shell::batch
