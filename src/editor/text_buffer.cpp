/*
 * Holds the edited text as a fixed grid of blank-padded rows, with a parallel list of trimmed
 * lengths that decides what is saved. inspect_text and load walk a file with the same line and
 * piece rules, so the warnings shown beforehand match what loading does. Editing commands alter
 * the grid and finish in row_changed, which sets the changed flag, measures the touched rows again
 * and reports them for drawing. Vertical moves finish in moved, which scrolls the window just
 * enough to hold the cursor. Any new code that writes into a row must measure it again, or the
 * saved text will be cut at a stale length.
 */
#include "editor/text_buffer.h"

#include <algorithm>
#include <cstdio>

namespace editor {
namespace {

// The unsigned parameter matters: as a signed char, codes 128 to 255 would be negative and pass
// the test for below 32.
bool is_control(unsigned char c) { return c < 32 || c == 127; }

// Calls f(line_number, line) for every line of the text (1-based; the line end, "\n" or
// "\r\n", removed). A last line without a line end is a line; an empty text has none.
template <class F>
void for_each_line(std::string_view text, F f) {
    int number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only a "\r" directly before "\n" belongs to the line end. One at the end of an
        // unterminated last line stays and counts as a control character.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // f returns false to stop the walk early.
        if (!f(++number, line)) return;
    }
}

// Rounds up: 120 characters make 1 piece, 121 make 2. An empty line still counts as one piece,
// because it takes up a row.
int pieces_of(std::string_view line) {
    return line.empty() ? 1 : static_cast<int>((line.size() + line_piece - 1) / line_piece);
}

}  // namespace

std::vector<LoadChange> inspect_text(std::string_view text, int line_limit, int column_limit) {
    std::vector<LoadChange> changes;
    int rows = 0;
    int total_lines = 0;
    int first_left_out = 0;
    for_each_line(text, [&](int number, std::string_view line) {
        total_lines = number;
        // Once the rows are used up the walk goes on, only to learn the number of the last line
        // for the closing left_out entry.
        if (rows >= line_limit) {
            if (first_left_out == 0) first_left_out = number;
            return true;
        }
        const int pieces = pieces_of(line);
        int cut = 0, replaced = 0, p = 0;
        for (; p < pieces && rows < line_limit; ++p, ++rows) {
            // With column limit 70, a line of 200 characters gives pieces of 120 and 80; they lose
            // 50 and 10, so cut is 60 and the split count is 1.
            std::string_view piece = line.substr(static_cast<std::size_t>(p) * line_piece, line_piece);
            std::string_view kept = piece.substr(0, static_cast<std::size_t>(column_limit));
            cut += static_cast<int>(piece.size() - kept.size());
            // Counted in the kept part only, since characters cut off are already reported as
            // lost.
            replaced += static_cast<int>(std::count_if(kept.begin(), kept.end(),
                                                       [](char c) { return is_control(static_cast<unsigned char>(c)); }));
        }
        if (pieces > 1) changes.push_back({LoadChange::Kind::split, number, number, pieces - 1});
        if (cut > 0) changes.push_back({LoadChange::Kind::cut, number, number, cut});
        if (replaced > 0) changes.push_back({LoadChange::Kind::replaced, number, number, replaced});
        // The rows ran out inside this line. With one row free, a line of 300 characters stops at
        // p = 1 and leaves out 300 - 120 = 180.
        if (p < pieces)
            changes.push_back({LoadChange::Kind::end_left_out, number, number,
                               static_cast<int>(line.size() - static_cast<std::size_t>(p) * line_piece)});
        return true;
    });
    if (first_left_out != 0)
        changes.push_back({LoadChange::Kind::left_out, first_left_out, total_lines, total_lines - first_left_out + 1});
    return changes;
}

std::string describe(const LoadChange& c, int column_limit) {
    char text[120];
    switch (c.kind) {
        case LoadChange::Kind::cut:
            std::snprintf(text, sizeof text, "line %d: %d character%s past column %d cut", c.first_line, c.count,
                          c.count == 1 ? "" : "s", column_limit);
            break;
        case LoadChange::Kind::split:
            // count holds the rows added, so one more gives the total.
            std::snprintf(text, sizeof text, "line %d: longer than %d characters, split into %d rows",
                          c.first_line, line_piece, c.count + 1);
            break;
        case LoadChange::Kind::replaced:
            std::snprintf(text, sizeof text, "line %d: %d tab%s or control character%s shown and saved as \"#\"",
                          c.first_line, c.count, c.count == 1 ? "" : "s", c.count == 1 ? "" : "s");
            break;
        case LoadChange::Kind::left_out:
            std::snprintf(text, sizeof text, "lines %d to %d (%d line%s) past the editor's limit left out",
                          c.first_line, c.last_line, c.count, c.count == 1 ? "" : "s");
            break;
        case LoadChange::Kind::end_left_out:
            std::snprintf(text, sizeof text, "line %d: its last %d characters past the editor's limit left out",
                          c.first_line, c.count);
            break;
    }
    return text;
}

// Limits below 1 are raised to 1, so the commands can rely on a last row and a last column. The
// rows are sized from line_limit_ and column_limit_, which must therefore stay declared before
// rows_ and lengths_.
TextBuffer::TextBuffer(int line_limit, int column_limit, int visible_rows)
    : line_limit_(std::max(1, line_limit)),
      column_limit_(std::max(1, column_limit)),
      visible_(std::clamp(visible_rows, 1, std::max(1, line_limit))),
      rows_(static_cast<std::size_t>(line_limit_), std::string(static_cast<std::size_t>(column_limit_), ' ')),
      lengths_(static_cast<std::size_t>(line_limit_), 0) {}

void TextBuffer::clear() {
    for (std::string& r : rows_) r.assign(static_cast<std::size_t>(column_limit_), ' ');
    std::fill(lengths_.begin(), lengths_.end(), 0);
    crlf_ = false;
    line_ = column_ = top_ = 0;
    insert_ = true;
    changed_ = false;
}

void TextBuffer::load(std::string_view text) {
    clear();
    const std::size_t first_end = text.find('\n');
    // The first line end decides for the whole text: a file mixing both kinds is saved with one
    // kind throughout. The test for first_end > 0 keeps the index from going below 0 when the text
    // starts with "\n".
    crlf_ = first_end != std::string_view::npos && first_end > 0 && text[first_end - 1] == '\r';
    int row = 0;
    for_each_line(text, [&](int, std::string_view line) {
        const int pieces = pieces_of(line);
        for (int p = 0; p < pieces && row < line_limit_; ++p, ++row) {
            std::string_view piece = line.substr(static_cast<std::size_t>(p) * line_piece, line_piece);
            piece = piece.substr(0, static_cast<std::size_t>(column_limit_));
            std::string& r = rows_[static_cast<std::size_t>(row)];
            // clear has already blanked the row, so only the characters of the piece need copying.
            for (std::size_t i = 0; i < piece.size(); ++i)
                r[i] = is_control(static_cast<unsigned char>(piece[i])) ? '#' : piece[i];
            // Calls retrim, not row_changed, so that a freshly loaded text does not count as
            // changed.
            retrim(row);
        }
        return row < line_limit_;
    });
}

// Searches from the bottom, so blank rows between filled ones are kept and only those after the
// last filled row are dropped.
int TextBuffer::lines_to_write() const {
    for (int i = line_limit_ - 1; i >= 0; --i)
        if (lengths_[static_cast<std::size_t>(i)] > 0) return i + 1;
    return 0;
}

std::string TextBuffer::saved_text() const {
    std::string out;
    const int n = lines_to_write();
    for (int i = 0; i < n; ++i) {
        out.append(rows_[static_cast<std::size_t>(i)], 0, static_cast<std::size_t>(lengths_[static_cast<std::size_t>(i)]));
        out.append(crlf_ ? "\r\n" : "\n");
    }
    return out;
}

// A row holding "ab c" and then blanks has its last non-blank at index 3, giving length 4; an
// all-blank row gives 0.
void TextBuffer::retrim(int i) {
    const std::string& r = rows_[static_cast<std::size_t>(i)];
    std::size_t last = r.find_last_not_of(' ');
    lengths_[static_cast<std::size_t>(i)] = last == std::string::npos ? 0 : static_cast<int>(last + 1);
}

Effect TextBuffer::row_changed(int first, int last) {
    changed_ = true;
    for (int i = first; i <= last; ++i) retrim(i);
    Effect e;
    e.first_row = first;
    e.last_row = last;
    return e;
}

void TextBuffer::keep_cursor_visible() {
    if (line_ < top_) top_ = line_;
    if (line_ >= top_ + visible_) top_ = line_ - visible_ + 1;
}

// The caller must take old_top before it touches top_, or a scroll would go unreported.
Effect TextBuffer::moved(int old_top) {
    keep_cursor_visible();
    Effect e;
    e.whole_window = top_ != old_top;
    return e;
}

static Effect refused() {
    Effect e;
    e.beep = true;
    return e;
}

Effect TextBuffer::type(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 126) return {};
    std::string& r = rows_[static_cast<std::size_t>(line_)];
    if (insert_) {
        // A trimmed length below the limit means the last cell is blank, so the pop_back below
        // drops a blank and no text.
        if (lengths_[static_cast<std::size_t>(line_)] == column_limit_) return refused();
        r.insert(static_cast<std::size_t>(column_), 1, ch);
        r.pop_back();  // the last character falls off
    } else {
        r[static_cast<std::size_t>(column_)] = ch;
    }
    Effect e = row_changed(line_, line_);
    if (column_ < column_limit_ - 1) ++column_;
    return e;
}

Effect TextBuffer::backspace() {
    if (column_ == 0) return refused();
    // Stepping left first makes delete_char remove the character before the old cursor position.
    --column_;
    return delete_char();
}

Effect TextBuffer::delete_char() {
    std::string& r = rows_[static_cast<std::size_t>(line_)];
    r.erase(static_cast<std::size_t>(column_), 1);
    // Erasing shortened the row; the blank restores the fixed width that the other commands index
    // by.
    r.push_back(' ');
    return row_changed(line_, line_);
}

Effect TextBuffer::enter() {
    const int old_top = top_;
    // In overwrite mode Enter only moves to the start of the next row; no text is split.
    if (!insert_) {
        if (line_ == line_limit_ - 1) return refused();
        ++line_;
        column_ = 0;
        return moved(old_top);
    }
    // Inserting a row pushes the last one out, so Enter is refused while that row holds text.
    if (lengths_.back() > 0 || line_ == line_limit_ - 1) {
        Effect e = refused();
        e.line_limit = true;
        return e;
    }
    // Rows below move down by one (the blank last row falls off); the text from the
    // cursor on starts the new row.
    rows_.pop_back();
    lengths_.pop_back();
    std::string& r = rows_[static_cast<std::size_t>(line_)];
    // Copied before the row is blanked. With "abcdef" and the cursor at column 2, the row keeps
    // "ab" and the new row gets "cdef".
    std::string tail = r.substr(static_cast<std::size_t>(column_));
    tail.resize(static_cast<std::size_t>(column_limit_), ' ');
    r.replace(static_cast<std::size_t>(column_), std::string::npos, static_cast<std::size_t>(column_limit_ - column_), ' ');
    rows_.insert(rows_.begin() + line_ + 1, tail);
    // A placeholder that keeps both lists in step; row_changed measures the new row and all rows
    // below it.
    lengths_.insert(lengths_.begin() + line_ + 1, 0);
    Effect e = row_changed(line_, line_limit_ - 1);
    ++line_;
    column_ = 0;
    keep_cursor_visible();
    e.whole_window = top_ != old_top;
    // Clipped after scrolling, against the new top, so that rows below the window are not reported
    // for drawing.
    e.last_row = std::min(e.last_row, top_ + visible_ - 1);
    return e;
}

Effect TextBuffer::up() {
    if (line_ == 0) return refused();
    const int old_top = top_;
    --line_;
    return moved(old_top);
}

Effect TextBuffer::down() {
    if (line_ == line_limit_ - 1) return refused();
    const int old_top = top_;
    ++line_;
    return moved(old_top);
}

Effect TextBuffer::left() {
    if (column_ == 0) return refused();
    --column_;
    return {};
}

Effect TextBuffer::right() {
    if (column_ == column_limit_ - 1) return refused();
    ++column_;
    return {};
}

Effect TextBuffer::home() {
    column_ = 0;
    return {};
}

Effect TextBuffer::end() {
    // Lands just after the last character, or on the last column when the row is full.
    column_ = std::min(lengths_[static_cast<std::size_t>(line_)], column_limit_ - 1);
    return {};
}

Effect TextBuffer::page_up() {
    if (line_ == 0) return refused();
    const int old_top = top_;
    if (top_ >= visible_) {
        top_ -= visible_ - 1;
        line_ -= visible_ - 1;
    } else {
        top_ = 0;
        line_ = 0;
    }
    return moved(old_top);
}

Effect TextBuffer::page_down() {
    if (line_ == line_limit_ - 1) return refused();
    const int old_top = top_;
    const int step = std::max(1, visible_ - 1);
    top_ += step;
    line_ += step;
    // With 400 lines and 14 rows the highest top is 386. From top 380 a step of 13 gives 393, so
    // the window stops at 386 and the cursor goes to the last line.
    if (top_ > line_limit_ - visible_) {
        top_ = line_limit_ - visible_;
        line_ = line_limit_ - 1;
    }
    return moved(old_top);
}

Effect TextBuffer::toggle_insert() {
    insert_ = !insert_;
    Effect e;
    e.mode_changed = true;
    return e;
}

Effect TextBuffer::delete_row() {
    rows_.erase(rows_.begin() + line_);
    lengths_.erase(lengths_.begin() + line_);
    // A blank row at the bottom keeps the row count fixed; deleting the last row thus only blanks
    // it.
    rows_.emplace_back(static_cast<std::size_t>(column_limit_), ' ');
    lengths_.push_back(0);
    column_ = 0;
    Effect e = row_changed(line_, line_limit_ - 1);
    e.last_row = std::min(e.last_row, top_ + visible_ - 1);
    return e;
}

Effect TextBuffer::click(int window_row, int column) {
    if (window_row < 0 || window_row >= visible_ || column < 0 || column > column_limit_) return {};
    const int target = top_ + window_row;
    if (target >= line_limit_) return {};
    line_ = target;
    // A click just right of the text, at column 70 of 70, is taken back to column 69.
    column_ = std::min(column, column_limit_ - 1);
    return {};
}

}  // namespace editor
