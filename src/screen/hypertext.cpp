// The hypertext viewer's windows: placement, frame, scrolling, link movement, following
// links into nested windows, and the mouse hot spots.
#include "screen/hypertext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/mouse.h"
#include "screen/primitives.h"

namespace {

// One 80 by 25 screen at two bytes a cell, character and attribute: 80 * 25 * 2 = 4000, the same
// size as saved_screen in hypertext_page.
constexpr int screen_bytes = 4000;
constexpr int light_green = 10, yellow = 14, light_grey = 7;

// The foreground fills the low four bits and the background the three above them, so light green
// (10) on background 1 gives 0x1A. A background above 7 loses its top bit.
int attr(int fg, int bg) { return (fg & 0x0F) | ((bg & 0x07) << 4); }

// Positions are 1-based. Cells that fall off the screen are skipped one by one, so a text that
// starts or ends outside still shows its visible part.
void put_text(int x, int y, std::string_view s, int a) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        int cx = x + static_cast<int>(i);
        if (cx >= 1 && cx <= platform::text_cols && y >= 1 && y <= platform::text_rows)
            platform::put_cell(cx, y, static_cast<std::uint8_t>(s[i]), static_cast<std::uint8_t>(a));
    }
}

int link_colour(char type) { return type == 'm' ? 10 : type == 's' ? 11 : 9; }

// The ten rows of key help.
void key_help_rows(text_row* rows) {
    const std::string lines[10] = {
        "     SCROLLING FUNCTIONS          HYPERTEXT FUNCTIONS",
        "",
        "\x18" "         - Up 1 line           Esc        - Previous Window",
        "\x19" "         - Down 1 line         Ctrl-Home  - First Window",
        "                                F2         - Exit",
        "PgUp      - Up one page         F1         - Help",
        "PgDn      - Down one page       TAB,CTRL-" "\x19" " - Highlight Down",
        "                                SHFT-TAB,CTRL-" "\x18" " - Highlight Up",
        "Home      - Top of Text         <ENTER> - Select Highlighted Key",
        "End       - Bottom of Text",
    };
    for (int i = 0; i < 10; ++i) std::snprintf(rows[i], row_bytes, "%s", lines[i].c_str());
}

// Keys and clicks are both reduced to these values, so one switch in hypertext_window serves both.
// click_link comes only from the mouse, with the link's index passed beside it.
enum class Act { none, enter, next, prev, up, down, pgup, pgdn, home, end, help, esc, ctrl_home, f2, click_link };

// The page is held by pointer because hypertext_window frees it while a child window is open.
// Place, scroll position, colours and title stay here and outlive it, but the methods that read
// page must not be called in that interval.
struct Window {
    std::unique_ptr<hypertext_page> page;
    int depth = 0;
    // The most rows the caller allows; R is the number really shown, smaller for a short text.
    int window_size = 18;
    int x = 0, y = 0, W = 0, R = 0;  // text origin, width and rows shown
    int h = 0;                       // first line shown
    hypertext_colours colours{};
    std::string title;  // the text file's name, on the top frame line

    bool scrolls() const { return page->line_count > window_size; }
    bool visible(int link) const {
        int line = page->links[link].line;
        return line >= h && line < h + R;
    }

    // Gives draw_text_box R blank rows of width W so that the box takes the window's size;
    // draw_lines fills in the text afterwards. W must be less than row_bytes to leave room for the
    // terminator.
    void draw_frame() {
        std::unique_ptr<text_row[]> blank(new text_row[static_cast<std::size_t>(R)]());
        for (int i = 0; i < R; ++i) {
            std::memset(blank[i], ' ', static_cast<std::size_t>(W));
            blank[i][W] = '\0';
        }
        draw_text_box(x, y, 0, colours.background, colours.text, colours.frame, blank.get(), R);
        const int frame_attr = attr(colours.frame, colours.background);
        if (!title.empty()) {
            // The title sits at the right end of the top line and is cut at its own end when the
            // window is narrower. With x = 10 and W = 40, "a.txt" with its blanks is 7 wide and
            // takes columns 43 to 49; a title of 60 would start at column 9 and keep 41
            // characters.
            std::string t = " " + title + " ";
            int right_end = x + W + 1;
            int start = std::max(x - 1, right_end - 2 - static_cast<int>(t.size()) + 1);
            t.resize(static_cast<std::size_t>(std::max(0, right_end - 1 - start)));
            put_text(start, y - 1, t, frame_attr);
        }
        if (scrolls()) {
            // click_action tests these same columns on the bottom frame line, so the labels and
            // its ranges must change together. PgUp, for one, lands on x + W - 10 to x + W - 7.
            put_text(x + W - 25, y + R, "Scroll:", frame_attr);
            put_text(x + W - 18, y + R, std::string(" \x18  \x19   PgUp PgDn"), attr(light_green, colours.background));
            put_text(x, y + R, "Home  End", frame_attr);
        }
    }

    void draw_lines() {
        mouse_hide();
        const int blank_attr = attr(colours.text, colours.background);
        for (int i = 0; i < R; ++i) {
            // draw_hypertext_line writes only as many cells as its line has, so the row is blanked
            // first, margins included; otherwise the tail of a longer line would stay behind after
            // scrolling.
            put_text(x - 1, y + i, std::string(static_cast<std::size_t>(W + 2), ' '), blank_attr);
            platform::gotoxy(x, y + i);
            draw_hypertext_line(colours, *page, h + i);
        }
        park_cursor();
        mouse_show();
    }

    void draw_all() {
        draw_frame();
        draw_key_bar(key_esc | key_ctrl_home | key_f2 | key_f1);
        char level[24];
        std::snprintf(level, sizeof level, "Level : %d", depth + 1);
        put_text(70, 25, level, attr(yellow, light_grey));
        draw_lines();
    }

    // The window's place: centred or as the caller asks at depth 0; beside the link it was
    // opened from when nested (below it when there is room, else above, else centred).
    void place(int column, int row) {
        // A scrolling window is at least 40 wide so that the bottom line's labels do not meet:
        // "Home  End" takes offsets 0 to 8 and "Scroll:" begins at offset 40 - 25 = 15.
        W = page->width;
        if (page->line_count > window_size && W < 40) W = 40;
        R = std::min<int>(window_size, page->line_count);
        if (depth == 0) {
            y = row == -1 ? (25 - R) / 2 + 1 : row;
            x = column == -1 ? (80 - W) / 2 : column;
        } else {
            const int a = column, b = row;
            // Later tests override earlier ones, so below wins over above. For R = 6, a link on
            // row 12 has room both ways and y becomes 14; one on row 18 has room only above, so y
            // is 11 and the bottom frame falls on row 17.
            y = (25 - R) / 2 + 1;
            if (R + 2 < b - 2) y = b - R - 1;
            if (R + 2 < 22 - b) y = b + 2;
            // To the right of the link when the width fits, else to its left, else centred. With a
            // = 50 and W = 40 the right side is too narrow (44 against 30), so x becomes 8.
            if (W + 4 < 80 - a) x = a + 2;
            else if (W + 4 < a) x = a - W - 2;
            else x = (80 - W) / 2;
        }
        // Keep the frame on the screen above the key bar, whatever the caller asked.
        x = std::clamp(x, 3, std::max(3, 79 - W));
        // With the full 22 rows the upper bound is 2: text on rows 2 to 23, frame on 1 and 24, and
        // row 25 left to the key bar. The inner max keeps the upper bound from dropping below the
        // lower one, which std::clamp requires.
        y = std::clamp(y, 2, std::max(2, 24 - R));
    }

    // k is the first code already read by the caller. Zero announces an extended key, whose scan
    // code is then read by a second getch.
    Act key_action(int k) {
        if (k != 0) {
            switch (k) {
                case 13: return Act::enter;
                case 9: return Act::next;
                case 27: return Act::esc;
                default: return Act::none;
            }
        }
        switch (platform::getch()) {
            case platform::scan::ctrl_down: return Act::next;
            case platform::scan::shift_tab:
            case platform::scan::ctrl_up: return Act::prev;
            case platform::scan::up: return Act::up;
            case platform::scan::down: return Act::down;
            case platform::scan::pgup: return Act::pgup;
            case platform::scan::pgdn: return Act::pgdn;
            case platform::scan::home: return Act::home;
            case platform::scan::end: return Act::end;
            case platform::scan::f1: return Act::help;
            case platform::scan::ctrl_home: return Act::ctrl_home;
            case platform::scan::f2: return Act::f2;
            default: return Act::none;
        }
    }

    // Columns and rows 1-based. clicked receives the link under a click on a text line.
    Act click_action(int button, int col, int row, int& clicked) {
        // A right click closes the window wherever it lands, as Esc does.
        if (button == 1) return Act::esc;
        if (row >= y && row < y + R && col >= x - 1 && col <= x + W) {
            int line = h + row - y;
            if (line < page->line_count && page->first_link[line] >= 0) {
                for (int i = page->first_link[line]; i < page->link_count && page->links[i].line == line; ++i) {
                    if (col - x >= page->links[i].start_col && col - x <= page->links[i].end_col) {
                        clicked = i;
                        return Act::click_link;
                    }
                }
            }
            return Act::none;
        }
        // The labels are drawn only when the text scrolls, so on a short text a click here does
        // nothing.
        if (row == y + R && scrolls()) {
            if (col >= x && col <= x + 3) return Act::home;
            if (col >= x + 6 && col <= x + 8) return Act::end;
            if (col >= x + W - 18 && col <= x + W - 16) return Act::up;
            if (col >= x + W - 15 && col <= x + W - 13) return Act::down;
            if (col >= x + W - 10 && col <= x + W - 7) return Act::pgup;
            if (col >= x + W - 5 && col <= x + W - 2) return Act::pgdn;
            return Act::none;
        }
        if (row == 25) {
            if (col >= 17 && col <= 19) return Act::ctrl_home;
            if (col >= 39 && col <= 41) return Act::f2;
            if (col >= 54 && col <= 56) return Act::help;
            if (col >= 1 && col <= 3) return Act::esc;
        }
        return Act::none;
    }

    // Borrows the page's saved_screen to put the window back afterwards. That is free to use here,
    // since following a link takes a fresh copy of the screen first.
    void show_key_help() {
        platform::gettext(1, 1, 80, 25, page->saved_screen);
        text_row rows[10];
        key_help_rows(rows);
        hypertext_colours next = level_colours(depth + 1);
        draw_text_box(-1, -1, 1, next.background, next.text, next.frame, rows, 10);
        park_cursor();
        wait_key_or_click();
        platform::puttext(1, 1, 80, 25, page->saved_screen);
    }
};

}  // namespace

// Works out an attribute for each cell before writing: the text colour everywhere, then the link
// colours over their columns. The cursor position must be set by the caller. Link columns beyond
// the end of the line are ignored.
void draw_hypertext_line(const hypertext_colours& colours, hypertext_page& page, int n) {
    const std::string line = hypertext_line(page, n);
    const int x0 = platform::wherex(), y0 = platform::wherey();
    std::vector<int> attrs(line.size(), attr(colours.text, colours.background));
    if (n >= 0 && n < page.line_count && page.first_link[n] >= 0) {
        for (int i = page.first_link[n]; i < page.link_count && page.links[i].line == n; ++i) {
            const hypertext_link& l = page.links[i];
            int bg = i == page.current_link ? colours.current_background : colours.background;
            for (int c = l.start_col; c <= l.end_col && c < static_cast<int>(line.size()); ++c)
                if (c >= 0) attrs[static_cast<std::size_t>(c)] = attr(link_colour(l.type), bg);
        }
    }
    for (std::size_t i = 0; i < line.size(); ++i) put_text(x0 + static_cast<int>(i), y0, line.substr(i, 1), attrs[i]);
}

// Runs one window until it closes and calls itself at depth + 1 for a menu or text link. A result
// of 2 passes up through every level, each returning at once; a result of 1 passes up to depth 0,
// which brings its own page back or, with home_leaves, closes too. After 0 the parent reloads its
// page and goes on.
std::int16_t hypertext_window(int column, int row, const char* source, const char* paragraph_name,
                              int window_size, int depth, bool home_leaves) {
    // Only the first window keeps the screen found on entry. A nested one leaves the screen as it
    // is when it closes, and its parent puts back the copy it took before opening it.
    std::vector<std::uint8_t> entry_screen;
    if (depth == 0) {
        entry_screen.resize(screen_bytes + 1);
        platform::gettext(1, 1, 80, 25, entry_screen.data());
    }
    auto restore_entry = [&] {
        if (depth == 0) platform::puttext(1, 1, 80, 25, entry_screen.data());
    };

    Window w;
    w.depth = depth;
    w.window_size = std::clamp(window_size, 1, hypertext_max_rows);
    w.colours = level_colours(depth);
    try {
        // The page is large (its 81 link entries of about 280 bytes come to over 22,000), so it
        // lives on the heap, where it can be released during nested calls.
        w.page = std::make_unique<hypertext_page>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    w.page->depth = static_cast<std::int16_t>(depth);
    if (!process_hypertext(*w.page, source, paragraph_name)) return 0;
    const std::string name = paragraph_name ? paragraph_name : "";
    // An empty paragraph name means that source is a text file, the one case that gets a title.
    if (name.empty() && source) w.title = source;
    w.place(column, row);
    w.draw_all();
    mouse_set_window(0, 0, 24, 79);
    mouse_clear_buttons();
    // Mouse positions count from 0 and window positions from 1, hence the subtraction here and the
    // additions on each click.
    mouse_set_position(static_cast<std::int16_t>(w.y - 1), static_cast<std::int16_t>(w.x - 1));
    mouse_show();

    hypertext_page* p = w.page.get();
    for (;;) {
        Act act = Act::none;
        int clicked = -1;
        if (platform::kbhit()) {
            act = w.key_action(platform::getch());
        } else {
            std::int16_t button, mrow, mcol;
            if (mouse_get_click(&button, &mrow, &mcol)) {
                act = w.click_action(button, mcol + 1, mrow + 1, clicked);
                // The first left click on a link only makes it current; another on the current
                // link falls through and follows it. A click with any other button that gets here
                // only selects.
                if (act == Act::click_link && (button != 0 || clicked != p->current_link)) {
                    p->current_link = static_cast<std::int16_t>(clicked);
                    w.draw_lines();
                    continue;
                }
            } else {
                if (mouse_moved(&mrow, &mcol)) mouse_show();
                continue;
            }
        }

        const int before_h = w.h, before_link = p->current_link;
        const int count = p->link_count;
        // The highest value h may take: 30 lines in a window of 18 give 12. It is zero or negative
        // for a text that fits, so the scrolling cases test scrolls() first.
        const int last_top = p->line_count - w.window_size;
        bool follow = false;
        switch (act) {
            case Act::none: break;
            case Act::enter:
                // A current link that has been scrolled out of sight is not followed.
                follow = count > 0 && w.visible(p->current_link);
                break;
            case Act::click_link:
                follow = true;
                break;
            case Act::next:
                if (count > 0) {
                    // Wraps from the last link to the first. The move is made only when the new
                    // link is in view, or when the current one has scrolled off the top, so that
                    // repeated presses can catch up with the window. It never scrolls the text.
                    int next = (p->current_link + 1) % count;
                    if (w.visible(next) || p->links[p->current_link].line < w.h) p->current_link = static_cast<std::int16_t>(next);
                }
                break;
            case Act::prev:
                if (count > 0) {
                    // Adding count before the subtraction keeps the remainder from going negative:
                    // from link 0 of 3 it gives 2. The move has the mirrored condition, catching
                    // up from below the window.
                    int prev = (p->current_link + count - 1) % count;
                    if (w.visible(prev) || p->links[p->current_link].line >= w.h + w.R) p->current_link = static_cast<std::int16_t>(prev);
                }
                break;
            case Act::up:
                if (w.scrolls() && w.h > 0) --w.h;
                break;
            case Act::down:
                if (w.scrolls() && w.h < last_top) ++w.h;
                break;
            case Act::pgup:
                if (w.scrolls()) w.h = std::max(0, w.h + 1 - w.window_size);
                break;
            case Act::pgdn:
                if (w.scrolls()) w.h = std::min(last_top, w.h + w.window_size - 1);
                break;
            case Act::home:
                if (w.scrolls()) {
                    w.h = 0;
                    p->current_link = 0;
                }
                break;
            case Act::end:
                if (w.scrolls()) {
                    w.h = last_top;
                    // The max keeps the index at 0 for a text without links.
                    p->current_link = static_cast<std::int16_t>(std::max(0, count - 1));
                }
                break;
            case Act::help:
                w.show_key_help();
                break;
            case Act::esc:
                restore_entry();
                return 0;
            case Act::ctrl_home:
                if (depth > 0) return 1;
                if (home_leaves) {
                    restore_entry();
                    return 1;
                }
                break;
            case Act::f2:
                restore_entry();
                return 2;
        }
        if (follow) {
            // The page waits in a file while the child window is open; its long-text file
            // stays with this call.
            const hypertext_link link = p->links[p->current_link];
            // Where the link stands on the screen now; place() in the child puts its window beside
            // this point.
            const int child_col = w.x + link.start_col;
            const int child_row = w.y + link.line - w.h;
            platform::TempFile saved;
            // The screen must be copied before the page is saved, as the copy travels in the
            // page's bytes and comes back with them.
            platform::gettext(1, 1, 80, 25, p->saved_screen);
            if (!saved.create("qvzpg") || !save_hypertext_page(*p, saved)) {
                show_error_box("***** ERROR!  Could not save the page in hypertext_window() *****");
                continue;
            }
            // Taken out before the page is freed, which would otherwise destroy it along with the
            // page.
            platform::TempFile long_file = std::move(p->long_file);
            // Nothing may use p until the page is loaded again. The targets passed below come from
            // link, a copy made for that reason.
            w.page.reset();
            p = nullptr;
            std::int16_t result = 0;
            if (link.type == 'm') {
                result = hypertext_window(child_col, child_row, link.target_file, link.target_name, w.window_size, depth + 1);
            } else if (link.type == 't') {
                // For a text link the target name is the file itself, and the empty paragraph name
                // tells the child to read it as plain text.
                result = hypertext_window(child_col, child_row, link.target_name, "", w.window_size, depth + 1);
            } else {
                platform::run_shell_command(link.target_name);
                park_cursor();
                mouse_set_text_cursor(0, 1, 0);
                mouse_clear_buttons();
            }
            if (result == 2) {
                restore_entry();
                return 2;
            }
            // At depth 0 without home_leaves neither this test nor the next one returns, so the
            // first window is reloaded and shown again, as Ctrl-Home asks.
            if (result == 1 && depth > 0) return 1;
            if (result == 1 && home_leaves) {
                restore_entry();
                return 1;
            }
            try {
                w.page = std::make_unique<hypertext_page>();
            } catch (const std::bad_alloc&) {
                show_error_box("MALLOC error in hypertext_window");
                restore_entry();
                return 0;
            }
            p = w.page.get();
            if (!load_hypertext_page(*p, saved)) {
                show_error_box("***** read() ERROR in hypertext_window() *****");
                restore_entry();
                return 0;
            }
            // The loaded bytes do not include the long-text file, so it must be back in place
            // before a line outside the cache is asked for.
            p->long_file = std::move(long_file);
            saved.remove();
            // The copy already shows the window as it was, so the loop continues without
            // redrawing; h and the current link have not changed.
            platform::puttext(1, 1, 80, 25, p->saved_screen);
            continue;
        }
        if (w.h != before_h || p->current_link != before_link) w.draw_lines();
    }
}

void show_rows_in_viewer(int column, int row, const text_row* rows, int count, int window_size) {
    char name[16];
    std::snprintf(name, sizeof name, "@%d", count);
    // Must live until the window closes: "@n" stands for these rows only while this object exists.
    const rows_source shown(rows);
    hypertext_window(column, row, reinterpret_cast<const char*>(rows), name, window_size, 0);
}
