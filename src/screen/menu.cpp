/*
 * Runs a modal list menu on the text screen: an optional text box on the left, a scrolling list on
 * the right, driven by keyboard and mouse. Every entry point ends in menu::run, which draws the
 * screen once and then polls for input until an item is chosen or the menu is left. Keys and
 * clicks only propose a target item; move_to alone changes the highlight and scrolls. The outcome
 * goes into the caller's result array, ended by an entry "&". The caller's rows are padded in
 * place, and the global mark count steers what is returned.
 */
#include "screen/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/hypertext.h"
#include "screen/mouse.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"

// Follows the highlighted item, counted from 0, through set_up and move_to, and keeps its last
// value after the menu ends.
std::int16_t menu_current = 0;
std::int16_t menu_last_search = 0;
// Reset by set_up and kept in step with the marks by toggle_mark; choose reads it to decide
// between the marked items and the highlighted one.
std::int16_t menu_marked_count = 0;

namespace {

// An empty first entry followed by the end mark stands for "nothing chosen", so the array needs at
// least two entries.
void clear_result(menu_result* result) {
    result[0][0] = '\0';
    std::strcpy(result[1], "&");
}

void copy_entry(menu_result& entry, const char* text) {
    std::strncpy(entry, text, menu_result_bytes - 1);
    entry[menu_result_bytes - 1] = '\0';
}

// One call of the menu: its layout and its state.
class menu {
public:
    // Keeps the caller's pointers rather than copies, so the arrays must outlive run(). The count
    // must be at least 1 and visible must lie between 1 and count, which select_menu_scrolled
    // ensures.
    menu(std::int16_t* cursor, int column, int row, const text_row* text, int text_count, text_row* responses,
         int count, const text_row* help, int help_number, menu_result* result, bool multiple, int visible)
        : cursor_(cursor), column_(column), r_(row), text_(text), text_count_(text_count), rows_(responses),
          n_(count), help_(help), help_number_(help_number), result_(result), multiple_(multiple),
          visible_(visible), marks_(static_cast<std::size_t>(count), false) {}

    // Returns 1 after a choice and -1 when the menu is left. The mouse is polled only when no key
    // is waiting.
    std::int16_t run() {
        set_up();
        for (;;) {
            int target = -1;  // where a key or click moves the highlight
            if (platform::kbhit()) {
                // A zero from getch announces a special key, whose scan code comes with the next
                // getch.
                int k = platform::getch();
                if (k != 0) {
                    if (k == 27) return leave();
                    // In a single-choice menu the space bar is not special and falls through to
                    // the letter search.
                    if (k == ' ' && multiple_) {
                        toggle_mark();
                    } else if (k == '\r') {
                        return choose();
                    } else {
                        target = letter_search(k);
                    }
                } else {
                    int action = act_on_scan(platform::getch(), target);
                    if (action == leave_menu) return leave();
                }
            } else {
                std::int16_t mrow = 0, mcol = 0;
                if (mouse_moved(&mrow, &mcol)) mouse_show();
                std::int16_t button = 0;
                if (mouse_get_click(&button, &mrow, &mcol)) {
                    // The mouse counts cells from 0 while the drawing calls count from 1, hence
                    // the + 1 on both.
                    int action = act_on_click(button, mcol + 1, mrow + 1, target);
                    if (action == leave_menu) return leave();
                    if (action == choose_item) return choose();
                }
            }
            if (target >= 0 && target != current_) move_to(target);
        }
    }

private:
    enum { nothing = 0, leave_menu, choose_item };

    // A row is disabled by its first byte. The cast matters where char is signed, since a code
    // above 127 would otherwise compare as negative.
    bool disabled(int i) const { return static_cast<unsigned char>(rows_[i][0]) == disabled_key; }

    void set_up() {
        const interface_config& c = screen_colours();
        mouse_set_position(0, 0);
        mouse_hide();
        // Allocated on first use and kept for later menus. The 80 by 25 screen takes two bytes a
        // cell, 4000 in all. The picture is saved with the pointer hidden, and this class does not
        // put it back itself.
        if (!screen_buffer) screen_buffer = new std::uint8_t[4001];
        save_screen(1, 1, 80, 25, screen_buffer);
        mouse_show();
        draw_key_bar(key_f2 | key_f1);

        int w_t = 0;
        if (text_count_ >= 1)
            w_t = draw_text_box(column_, r_, 0, c.menu_text_bg, c.menu_text_text, c.menu_text_frame, text_, text_count_);

        w_r_ = 0;
        // Pads all rows with spaces to the widest one: with "Open" and "Exit all" the width is 8
        // and "Open" gains four spaces. Measuring at most row_bytes - 1 characters matches the
        // forced terminator below, so the padding length cannot go negative.
        for (int i = 0; i < n_; ++i) w_r_ = std::max(w_r_, static_cast<int>(strnlen(rows_[i], row_bytes - 1)));
        for (int i = 0; i < n_; ++i) {
            rows_[i][row_bytes - 1] = '\0';
            std::size_t len = std::strlen(rows_[i]);
            std::memset(rows_[i] + len, ' ', static_cast<std::size_t>(w_r_) - len);
            rows_[i][w_r_] = '\0';
        }

        current_ = std::clamp<int>(*cursor_, 0, n_ - 1);
        // Moves on from a disabled start item, wrapping at the end. The step limit stops the loop
        // when all items are disabled.
        for (int step = 0; step < n_ && disabled(current_); ++step) current_ = (current_ + 1) % n_;
        menu_current = static_cast<std::int16_t>(current_);

        top_ = 0;
        // Scrolls just far enough to show the start item: with 5 visible rows and item 7, the top
        // becomes 3 and item 7 is on the last row.
        if (current_ < top_ || current_ > top_ + visible_ - 1) top_ = current_ < top_ ? current_ : current_ - visible_ + 1;

        c_r_ = column_ + w_t + 10;
        draw_text_box(c_r_, r_, 0, c.response_bg, c.response_text, c.response_frame, rows_ + top_, visible_);
        draw_item(current_);
        // The box draws all rows in the plain colour, so the disabled ones are drawn again in
        // theirs.
        for (int i = top_; i < top_ + visible_; ++i)
            if (i != current_ && disabled(i)) draw_item(i);

        std::uint8_t arrows = text_attr(10, c.response_bg);
        // The arrow cells and the PgUp and PgDn labels are also click targets, so act_on_click
        // must use the same positions. Each label takes four cells, from c_r_ + w_r_ - 3 to c_r_ +
        // w_r_.
        platform::put_cell(c_r_ - 1, r_ - 1, 24, arrows);
        platform::put_cell(c_r_ - 1, r_ + visible_, 25, arrows);
        if (n_ > visible_) {
            write(c_r_ + w_r_ - 3, r_ - 1, "PgUp", arrows);
            write(c_r_ + w_r_ - 3, r_ + visible_, "PgDn", arrows);
        }

        park_cursor();
        std::fill(marks_.begin(), marks_.end(), false);
        menu_marked_count = 0;
        mouse_set_window(0, 0, 24, 79);
        mouse_clear_buttons();
        // Converted to the mouse's count from 0, this puts the pointer on the highlighted row, one
        // column left of the item text.
        mouse_set_position(static_cast<std::int16_t>(r_ + current_ - top_ - 1), static_cast<std::int16_t>(c_r_ - 2));
        mouse_show();
    }

    static void write(int x, int y, const char* text, std::uint8_t attr) {
        for (; *text; ++text, ++x) platform::put_cell(x, y, static_cast<std::uint8_t>(*text), attr);
    }

    // Draws item i on its row of the window: highlighted, disabled or plain.
    void draw_item(int i) {
        // The item must be inside the window, since its row is worked out from top_ unchecked. The
        // highlight takes precedence over the disabled colour.
        const interface_config& c = screen_colours();
        int y = r_ + i - top_;
        std::uint8_t attr = i == current_ ? text_attr(c.response_text, c.highlight_bg)
                            : disabled(i) ? text_attr(c.response_frame, c.response_bg)
                                          : text_attr(c.response_text, c.response_bg);
        for (int x = 0; x < w_r_; ++x) platform::put_cell(c_r_ + x, y, ' ', attr);
        write(c_r_, y, rows_[i], attr);
    }

    void draw_mark(int i) {
        const interface_config& c = screen_colours();
        // The mark has its own column just right of the item text, so redrawing an item does not
        // erase it.
        platform::put_cell(c_r_ + w_r_, r_ + i - top_, marks_[static_cast<std::size_t>(i)] ? 251 : ' ',
                           text_attr(c.response_text, c.response_bg));
    }

    void toggle_mark() {
        std::size_t i = static_cast<std::size_t>(current_);
        marks_[i] = !marks_[i];
        bool m = marks_[i];
        menu_marked_count = static_cast<std::int16_t>(menu_marked_count + (m ? 1 : -1));
        mouse_hide();
        draw_mark(current_);
        mouse_show();
    }

    int letter_search(int key) {
        // Starts after the highlighted item and wraps, so pressing a letter again walks through
        // all items beginning with it: from "Copy", C goes to "Close", then "Cut", then back to
        // "Copy". Case matters.
        for (int step = 1; step < n_; ++step) {
            int i = (current_ + step) % n_;
            if (static_cast<unsigned char>(rows_[i][0]) == key) {
                menu_last_search = static_cast<std::int16_t>(i);
                return i;
            }
        }
        return -1;
    }

    // Returns the first enabled item from the given one on, wrapping at both ends. The start must
    // be a valid index; if everything is disabled it comes back unchanged.
    int step_over_disabled(int from, int direction) const {
        int i = from;
        for (int step = 0; step < n_ && disabled(i); ++step) i = (i + direction + n_) % n_;
        return i;
    }

    void up(int& target) {
        if (current_ == 0) beep();
        else target = step_over_disabled(current_ - 1, -1);
    }
    void down(int& target) {
        if (current_ == n_ - 1) beep();
        else target = step_over_disabled(current_ + 1, +1);
    }
    void page_up(int& target) {
        if (current_ == 0) beep();
        else target = std::max(0, current_ - visible_ + 1);
    }
    void page_down(int& target) {
        if (current_ == n_ - 1) beep();
        else target = std::min(n_ - 1, current_ + visible_ - 1);
    }

    void help() {
        if (!help_) return;
        // With -1 the two help rows name a source and a paragraph for the hypertext viewer;
        // otherwise they are the help text itself, help_number_ rows long.
        if (help_number_ == -1) {
            hypertext_window(-1, -1, help_[0], help_[1], 18, 0);
        } else {
            show_rows_in_viewer(-1, -1, help_, help_number_, 18);
        }
    }

    int act_on_scan(int scan, int& target) {
        namespace s = platform::scan;
        switch (scan) {
            case s::up: up(target); break;
            case s::down: down(target); break;
            case s::home: target = 0; break;
            case s::end: target = n_ - 1; break;
            case s::pgup: page_up(target); break;
            case s::pgdn: page_down(target); break;
            case s::f1: help(); break;
            case s::f2: return leave_menu;
            default: break;
        }
        return nothing;
    }

    // x and y are 1-based text positions.
    int act_on_click(int button, int x, int y, int& target) {
        if (button == 1) return leave_menu;  // the right button leaves the menu from anywhere
        if (x >= c_r_ && x < c_r_ + w_r_ && y >= r_ && y < r_ + visible_) {
            // Turns the clicked row into an item. A click on the highlighted item chooses it,
            // while one on another enabled item only moves the highlight, so choosing that takes a
            // second click.
            int i = top_ + (y - r_);
            if (i < n_ && !disabled(i)) {
                if (i == current_) return choose_item;
                target = i;
                return nothing;
            }
        }
        // The page labels exist only when the list scrolls, so their cells respond only then.
        bool labels = n_ > visible_;
        if (x == c_r_ - 1 && y == r_ - 1) up(target);
        else if (x == c_r_ - 1 && y == r_ + visible_) down(target);
        else if (labels && y == r_ - 1 && x >= c_r_ + w_r_ - 3 && x <= c_r_ + w_r_) page_up(target);
        else if (labels && y == r_ + visible_ && x >= c_r_ + w_r_ - 3 && x <= c_r_ + w_r_) page_down(target);
        else if (y == 25 && x >= 54 && x <= 56) help();
        else if (y == 25 && ((x >= 39 && x <= 41) || (x >= 1 && x <= 3))) return leave_menu;
        return nothing;
    }

    void move_to(int target) {
        mouse_hide();
        int old = current_;
        // Must change before the redraw, because draw_item compares each item with current_ to
        // pick its colours.
        current_ = target;
        menu_current = static_cast<std::int16_t>(current_);
        if (current_ < top_ || current_ > top_ + visible_ - 1) {
            top_ = current_ < top_ ? current_ : current_ - visible_ + 1;
            // After scrolling, each row shows another item, so the marks are drawn again with the
            // rows. Without scrolling, just the old and new items are redrawn.
            for (int i = top_; i < top_ + visible_; ++i) {
                draw_item(i);
                if (multiple_) draw_mark(i);
            }
        } else {
            if (old >= top_ && old < top_ + visible_) draw_item(old);
            draw_item(current_);
        }
        mouse_show();
    }

    // The caller's cursor keeps its value, unlike after a choice.
    std::int16_t leave() {
        clear_result(result_);
        return -1;
    }

    // Returns the marked items in list order, or the highlighted one if none is marked. With items
    // 0 and 2 marked, entries 0 and 1 hold their texts and entry 2 the "&", so the array needs one
    // entry more than can be marked. Marked texts lose their padding; the highlighted one keeps
    // it.
    std::int16_t choose() {
        int entry = 0;
        if (multiple_ && menu_marked_count > 0) {
            for (int i = 0; i < n_; ++i) {
                if (!marks_[static_cast<std::size_t>(i)]) continue;
                std::size_t len = std::strlen(rows_[i]);
                while (len > 0 && rows_[i][len - 1] == ' ') rows_[i][--len] = '\0';
                copy_entry(result_[entry++], rows_[i]);
            }
        } else {
            copy_entry(result_[entry++], rows_[current_]);
        }
        std::strcpy(result_[entry], "&");
        *cursor_ = static_cast<std::int16_t>(current_);
        platform::textcolor(screen_colours().screen_bg);
        return 1;
    }

    std::int16_t* cursor_;
    int column_, r_;
    const text_row* text_;
    int text_count_;
    text_row* rows_;
    int n_;
    const text_row* help_;
    int help_number_;
    menu_result* result_;
    bool multiple_;
    int visible_;
    std::vector<bool> marks_;
    // The window keeps top_ <= current_ < top_ + visible_, and top_ + visible_ never exceeds n_,
    // so the drawing loops stay within the rows.
    int w_r_ = 0, c_r_ = 0, top_ = 0, current_ = 0;
};

}  // namespace

std::int16_t select_menu_scrolled(std::int16_t* cursor, int column, int row, const text_row* text, int text_count,
                                  text_row* responses, int response_count, const text_row* help, int help_number,
                                  menu_result* result, const char* mode, int visible) {
    // A menu of no items has nothing to choose; beyond the first 500 rows nothing shows.
    int n = std::min(response_count, max_menu_responses);
    if (n < 1) {
        clear_result(result);
        return -1;
    }
    // The window never has more rows than there are items, and at least one. A null mode means
    // single choice.
    visible = std::clamp(visible, 1, n);
    bool multiple = mode && std::strcmp(mode, "multiple") == 0;
    menu m(cursor, column, row, text, text_count, responses, n, help, help_number, result, multiple, visible);
    return m.run();
}

std::int16_t select_menu(std::int16_t* cursor, int column, int row, const text_row* text, int text_count,
                         text_row* responses, int response_count, const text_row* help, int help_number,
                         menu_result* result, const char* mode) {
    // Asks for as many visible rows as there are items, so the list does not scroll.
    return select_menu_scrolled(cursor, column, row, text, text_count, responses, response_count, help, help_number,
                                result, mode, response_count);
}

char select_menu_choice(std::int16_t* cursor, int column, int row, const text_row* text, int text_count,
                        const text_row* items, int item_count, const char* help_index, const char* help_name,
                        char* chosen) {
    if (chosen) chosen[0] = '\0';
    if (item_count <= 0) return 0;
    if (item_count > max_menu_responses) item_count = max_menu_responses;
    // The menu pads its rows in place, so it gets a copy and the caller's constant items stay
    // unchanged.
    std::vector<text_row> responses(static_cast<std::size_t>(item_count));
    std::memcpy(responses.data(), items, sizeof(text_row) * static_cast<std::size_t>(item_count));
    text_row help[2] = {};
    std::snprintf(help[0], row_bytes, "%s", help_index);
    std::snprintf(help[1], row_bytes, "%s", help_name);
    menu_result result[3] = {};
    // The return value is not needed: leaving the menu empties the first entry, so the function
    // then returns 0 and chosen is empty. Otherwise the first character of the chosen item
    // identifies it.
    select_menu(cursor, column, row, text, text_count, responses.data(), item_count, help, -1, result, "single");
    if (chosen) std::snprintf(chosen, menu_result_bytes, "%s", result[0]);
    return result[0][0];
}
