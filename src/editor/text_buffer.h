// The editor's text, without a screen: a fixed number of rows padded with blanks to the
// column limit, the cursor and the window's top line, insert or overwrite mode, and every
// editing command of the editor's keys. The editing window (editor.cpp) only renders what a
// command reports changed and dispatches keys and clicks to these commands.
//
// Loading follows the editor's rules for a text file: a line is read in pieces of at most
// 120 characters (each piece one row), its line end removed, every control character and
// DEL shown as "#", a row cut at the column limit; rows past the line limit are left out.
// inspect_text says beforehand what those rules would change in a file, so that the user
// can be asked before anything is lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

inline constexpr int default_line_limit = 400;
inline constexpr int default_column_limit = 70;
inline constexpr int default_visible_rows = 14;
inline constexpr int line_piece = 120;  // characters taken from a line in one read

// One thing loading would change, by the file's own line numbers (1-based).
struct LoadChange {
    enum class Kind : std::uint8_t {
        cut,       // characters past the column limit are lost
        split,     // a line longer than line_piece continues on further rows
        replaced,  // tabs and other control characters become "#"
        left_out,  // lines past the line limit are not loaded
        end_left_out,  // the end of a split line falls past the line limit
    };
    Kind kind;
    int first_line;  // the file's line; for left_out the first line left out
    int last_line;   // for left_out the last line; otherwise first_line
    int count;       // characters cut, replaced or left out, pieces added by a split, lines left out
};

// Everything loading a text would change; empty when the text loads as it stands.
std::vector<LoadChange> inspect_text(std::string_view text, int line_limit = default_line_limit,
                                     int column_limit = default_column_limit);
// The change as one line for the user ("line 12: 34 characters past column 70 cut").
std::string describe(const LoadChange& change, int column_limit = default_column_limit);

// What a command did, for the screen: the rows to draw again (buffer rows, first..last,
// none when first > last), whether the whole window must be drawn (the top line moved),
// and whether the command was refused with a beep or ran into the line limit.
struct Effect {
    int first_row = 1;
    int last_row = 0;
    bool whole_window = false;
    bool beep = false;
    bool line_limit = false;  // Enter with every row in use: the limit message
    bool mode_changed = false;
};

class TextBuffer {
public:
    explicit TextBuffer(int line_limit = default_line_limit, int column_limit = default_column_limit,
                        int visible_rows = default_visible_rows);

    // Replaces the text with the text loaded by the rules above; every row past it blank.
    void load(std::string_view text);
    void clear();

    // The text as F2 saves it: rows up to the last one holding anything, each cut at its
    // trimmed length and followed by a line end (empty when all rows are blank). The line
    // ends are those of the text loaded: "\r\n" when its first line ended so, else "\n".
    std::string saved_text() const;
    // Rows F2 writes: 1 + the last row whose trimmed length is above 0, or 0.
    int lines_to_write() const;

    // ---- commands (one per key of the editor) ----
    Effect type(char c);  // 32..126; other codes are ignored
    Effect backspace();
    Effect enter();
    Effect up();
    Effect down();
    Effect left();
    Effect right();
    Effect home();
    Effect end();
    Effect page_up();
    Effect page_down();
    Effect toggle_insert();
    Effect delete_char();
    Effect delete_row();
    // A click in the text area: window row 0..visible-1, column 0..column_limit (the
    // column just right of the text puts the cursor on the last column).
    Effect click(int window_row, int column);

    // ---- state ----
    int line() const { return line_; }
    int column() const { return column_; }
    int top() const { return top_; }
    bool insert_mode() const { return insert_; }
    bool changed() const { return changed_; }
    int line_limit() const { return line_limit_; }
    int column_limit() const { return column_limit_; }
    int visible_rows() const { return visible_; }
    // A row padded to the column limit, and its length without trailing blanks.
    const std::string& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    int trimmed_length(int i) const { return lengths_[static_cast<std::size_t>(i)]; }

private:
    void retrim(int i);
    Effect row_changed(int first, int last);
    Effect moved(int old_top);
    void keep_cursor_visible();

    int line_limit_, column_limit_, visible_;
    std::vector<std::string> rows_;
    std::vector<int> lengths_;
    int line_ = 0, column_ = 0, top_ = 0;
    bool insert_ = true;
    bool changed_ = false;
    bool crlf_ = false;
};

}  // namespace editor
