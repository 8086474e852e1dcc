// The hypertext viewer: a framed, scrolling window over a paragraph, rows in memory or a
// plain text file, with links that open nested windows or run commands.
//
// Mark-up: "#m", "#s" or "#t", the link content "display;target name;target file", and a
// closing mark (any of the three). "#m" opens a paragraph in a nested window (of the same
// index file, or of the index of the named paragraph file), "#s" runs the target name as a
// command, "#t" shows the target name as a text file in a nested window. An empty target
// name takes the display text; only the display text is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/tempfile.h"
#include "screen/rows.h"

// What one page holds. A text with more lines or links shows what fits and the user is
// told that the rest was left out; processed lines are cut to the window's text width.
inline constexpr int hypertext_max_lines = 900;
inline constexpr int hypertext_max_links = 80;
inline constexpr int hypertext_line_width = 72;
inline constexpr int hypertext_cache_lines = 50;
// A window shows at most this many rows, so that its frame stays between rows 1 and 24.
inline constexpr int hypertext_max_rows = 22;
inline constexpr int hypertext_name_bytes = 100;  // file and paragraph names, commands

struct hypertext_link {
    char type = 0;  // 'm' menu link, 's' command link, 't' text link
    char display[hypertext_line_width + 1] = {};
    char target_file[hypertext_name_bytes] = {};  // for a menu link, already an index file name
    char target_name[hypertext_name_bytes] = {};
    std::int16_t line = -1;  // -1 marks the end of the table
    std::int16_t start_col = 0, end_col = 0;  // 0-based columns of the display text
};

struct hypertext_page {
    std::int16_t depth = 0;
    std::uint8_t saved_screen[4000] = {};  // taken when a link is followed or help is shown
    char source_file[50] = {};             // the paragraph file the text was read from
    char index_file[hypertext_name_bytes] = {};  // the caller's index (default for menu links) or text file
    std::int16_t line_count = 0;
    std::int32_t text_offset = 0;
    std::int16_t width = 0;  // length of the longest processed line
    std::int16_t link_count = 0;
    char cache[hypertext_cache_lines][row_bytes] = {};  // lines first_cached to last_cached
    std::int16_t long_text = 0;  // 1 for 51 lines or more: all lines are in long_file
    std::int16_t first_cached = 0, last_cached = -1;
    platform::TempFile long_file;  // the processed lines of a long text
    std::int32_t line_pos[hypertext_max_lines] = {};  // of each line in long_file
    std::int16_t first_link[hypertext_max_lines] = {};  // -1 when the line has none
    hypertext_link links[hypertext_max_links + 1] = {};
    std::int16_t current_link = 0;
};

// Background, text and frame colours of a window at one depth, and the background that
// marks the current link (the next level's).
struct hypertext_colours {
    int background, text, frame, current_background;
};
hypertext_colours level_colours(int depth);

// Loads and processes the text into the page: from the index file and paragraph name, from
// rows in memory (paragraph name "@n", source the first row of rows a rows_source names),
// or from the text file named by source (empty paragraph name). 1 on success; 0 when the text cannot be loaded (its
// message box has been shown) or has no lines, or when the paragraph is missing (silently).
std::int16_t process_hypertext(hypertext_page& page, const char* source, const char* paragraph_name);

// The same without any message box: a failure's message, or the notices of what was left
// out of a text that was loaded, come back in the two strings (empty when there are none).
std::int16_t load_hypertext(hypertext_page& page, const char* source, const char* paragraph_name,
                            std::string& error, std::string& notice);

// Splits link content into its display text, target name and target file; the target file
// becomes the index file name (its name up to the first ".", then ".ind"), or default_index
// when the link names none. Each output holds hypertext_name_bytes.
void parse_link(const char* content, const char* default_index, char* display, char* target_name,
                char* target_file);

// Writes line n of the page at the cursor position: plain text in the window's colours,
// each link's display text in its type colour, the current link on the next level's
// background. A line of a long text outside the cache reloads the cache around it.
void draw_hypertext_line(const hypertext_colours& colours, hypertext_page& page, int n);

// The text of line n as processed (loading the cache when needed).
const char* hypertext_line(hypertext_page& page, int n);

// source is an index file name (paragraph_name names the paragraph), the first of n rows
// in memory (paragraph_name is "@n"; pass the rows of a living rows_source cast to const
// char*), or a text file name (paragraph_name is empty). column and row are -1 for a centred window at depth 0;
// a nested window gets the screen position of the link it was opened from.
// Returns 0 after Esc or when the text cannot be shown, 1 when Ctrl-Home asks to go back
// to the first window, 2 when F2 asks to close every window. Ctrl-Home in the first window
// itself does nothing, unless home_leaves: then it closes the window and returns 1 (for a
// caller that shows one window after another, as in a series of lessons).
std::int16_t hypertext_window(int column, int row, const char* source, const char* paragraph_name,
                              int window_size, int depth, bool home_leaves = false);

// While it lives, these rows are the rows in memory that the paragraph name "@n" reads
// (scopes nest). Any other source keeps "@n" an ordinary paragraph name: a name read from
// a paragraph file or a link never makes the viewer read a file name as rows.
class rows_source {
public:
    explicit rows_source(const text_row* rows);
    ~rows_source();
    rows_source(const rows_source&) = delete;
    rows_source& operator=(const rows_source&) = delete;

private:
    const char* previous_;
};

// A depth-0 window over rows in memory.
void show_rows_in_viewer(int column, int row, const text_row* rows, int count, int window_size);

// A page's bytes while a nested window is open (the page itself is freed meanwhile). The
// long-text file is not part of them: its owner keeps it.
bool save_hypertext_page(const hypertext_page& page, platform::TempFile& file);
bool load_hypertext_page(hypertext_page& page, const platform::TempFile& file);
