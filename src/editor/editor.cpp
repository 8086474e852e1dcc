/*
 * Runs the full-screen editing of one text file, from asking for its name to writing the result.
 * qvz_edit loads the file into the TextBuffer it is given, hands that buffer to scrollable_window
 * and writes the text out when the window reports a save. The window turns keys and clicks into
 * buffer calls, and the Effect they return tells EditorView::show what to repaint. Text, cursor
 * and insert mode live in the buffer; the view adds positions, colours and the file name. Dialogs
 * put back the screen they covered, but the window must then set its cursor shape again.
 */
#include "editor/editor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "screen/filename.h"
#include "screen/mouse.h"
#include "screen/primitives.h"

namespace editor {

using platform::extended_key;
namespace scan = platform::scan;

// The plain codes 8, 13 and 27 lie below the range 32 to 126 that scrollable_window types as text,
// so that range can be tested first. Extended keys must have the form next_input returns,
// extended_key combined with the scan code, or the lookup will not find them.
const KeyBinding key_bindings[16] = {
    {8, Command::backspace},
    {13, Command::enter},
    {27, Command::quit},
    {extended_key | scan::up, Command::up},
    {extended_key | scan::down, Command::down},
    {extended_key | scan::left, Command::left},
    {extended_key | scan::right, Command::right},
    {extended_key | scan::home, Command::home},
    {extended_key | scan::end, Command::end},
    {extended_key | scan::pgup, Command::page_up},
    {extended_key | scan::pgdn, Command::page_down},
    {extended_key | scan::insert, Command::toggle_insert},
    {extended_key | scan::del, Command::delete_char},
    {extended_key | scan::f3, Command::delete_row},
    {extended_key | scan::f1, Command::help},
    {extended_key | scan::f2, Command::save},
};

namespace {

// The same character as the "\xfe" in the button strings of draw_all; the two must change
// together.
constexpr std::uint8_t kMarker = 254;

// Clips at the right edge only: columns are 1-based, so text_cols is the last cell written and the
// rest of the text is dropped. The cast gives characters above 127 their codes 128 to 255 even
// where char is signed.
void put_text(int x, int y, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size() && x + static_cast<int>(i) <= platform::text_cols; ++i)
        platform::put_cell(x + static_cast<int>(i), y, static_cast<std::uint8_t>(text[i]), attr);
}

// Both ends are included; when x1 is less than x0 nothing is drawn.
void fill_row(int x0, int x1, int y, std::uint8_t ch, std::uint8_t attr) {
    for (int x = x0; x <= x1; ++x) platform::put_cell(x, y, ch, attr);
}

}  // namespace

// Keeps a reference to the buffer, so the buffer must outlive the view. A position below 1 centres
// the text area by the buffer's size: 14 rows of 70 columns on a screen of 25 by 80 give y_ = (25
// - 14) / 2 + 1 = 6 and x_ = (80 - 70) / 2 = 5. A null file name becomes an empty one.
EditorView::EditorView(int column, int row, int background, int text_color, int frame_color, TextBuffer& b,
                       const char* file_name)
    : b_(b), name_(file_name ? file_name : "") {
    const int limit = b.column_limit(), visible = b.visible_rows();
    y_ = row >= 1 ? row : (platform::text_rows - visible) / 2 + 1;
    x_ = column >= 1 ? column : (platform::text_cols - limit) / 2;
    text_ = text_attr(text_color, background);
    frame_ = text_attr(frame_color, background);
    white_ = text_attr(15, background);
}

// Paints the frame first and the texts over it, since the borders fill whole rows and would wipe
// out what was drawn earlier. draw_status comes last because it leaves the cursor at the editing
// position.
void EditorView::draw_all() {
    const int limit = b_.column_limit(), visible = b_.visible_rows();
    // With x_ at 5 and 70 columns the frame runs from column 3 to 76. One column stays blank on
    // either side of the text; the right one, x_ + limit, still counts as text area in click.
    const int left = x_ - 2, right = x_ + limit + 1;
    auto border = [&](int y, std::uint8_t l, std::uint8_t m, std::uint8_t r) {
        platform::put_cell(left, y, l, frame_);
        fill_row(left + 1, right - 1, y, m, frame_);
        platform::put_cell(right, y, r, frame_);
    };
    // From top to bottom: border with file name and mode, title, separator with the position, text
    // rows, separator with PgUp, button row, border with PgDn. With y_ at 6 and 14 rows this
    // covers screen rows 3 to 22, so a caller that places the window itself must leave three rows
    // above the text area and three below it.
    border(y_ - 3, 201, 205, 187);
    border(y_ - 2, 186, ' ', 186);
    border(y_ - 1, 204, 205, 185);
    for (int i = 0; i < visible; ++i) border(y_ + i, 186, ' ', 186);
    border(y_ + visible, 204, 205, 185);
    border(y_ + visible + 1, 186, ' ', 186);
    border(y_ + visible + 2, 200, 205, 188);

    put_text(x_, y_ - 3, name_, white_);
    draw_mode();
    static constexpr std::string_view title = "QVZ Version 1.1 Editor";
    // Centred over the full frame: 76 - 3 + 1 = 74 cells less the 22 characters leaves 26 on each
    // side, so the title starts at column 29.
    put_text(left + (right - left + 1 - static_cast<int>(title.size())) / 2, y_ - 2, title, white_);

    draw_key_bar(0);
    const interface_config& c = screen_colours();
    // Takes the background back out of the frame attribute, so that markers and key names stand on
    // the window's own colour.
    const int bg = (frame_ >> 4) & 7;
    char buttons[96];
    std::snprintf(buttons, sizeof buttons, "   %c Help(F1)    %c Save & Exit(F2)    %c Del Line(F3)    %c Quit(Esc)",
                  kMarker, kMarker, kMarker, kMarker);
    put_text(x_ - 1, button_row(), buttons, white_);
    const std::uint8_t marker = text_attr(c.keybar_marker, bg), active = text_attr(c.keybar_active, bg);
    // Each string is a blank and a marker laid over the white line printed from x_ - 1. The first
    // marker has index 3 there, which is x_ + 2, the second cell written from x_ + 1. These
    // offsets, those of the key names below and the ranges in click follow the wording of that
    // line, so they must change together.
    for (int at : {1, 15, 36, 54}) put_text(x_ + at, button_row(), " \xfe", marker);
    put_text(x_ + limit - 6, y_ + visible, " \xfe", marker);
    put_text(x_ + limit - 6, y_ + visible + 2, " \xfe", marker);
    put_text(x_ + 9, button_row(), "F1", active);
    put_text(x_ + 30, button_row(), "F2", active);
    put_text(x_ + 48, button_row(), "F3", active);
    put_text(x_ + 62, button_row(), "Esc", active);
    put_text(x_ + limit - 3, y_ + visible, "PgUp", active);
    put_text(x_ + limit - 3, y_ + visible + 2, "PgDn", active);
    draw_rows(b_.top(), b_.top() + visible - 1);
    draw_status();
}

// Takes 0-based buffer lines, not screen rows, and cuts them to the part in view. With top at 10
// and 14 visible rows, a request for 8 to 30 draws 10 to 23, the first of them on y_; a range
// wholly outside the view draws nothing.
void EditorView::draw_rows(int first, int last) {
    first = std::max(first, b_.top());
    last = std::min(last, b_.top() + b_.visible_rows() - 1);
    for (int i = first; i <= last; ++i) put_text(x_, y_ + i - b_.top(), b_.row(i), text_);
}

// The two words are equally long, so one covers the other completely. The cursor shape shows the
// mode too, which makes this the call that brings the right shape back after a dialog.
void EditorView::draw_mode() {
    put_text(x_ + b_.column_limit() - 8, y_ - 3, b_.insert_mode() ? "Ins: ON" : "Ins:OFF", white_);
    platform::set_cursor(b_.insert_mode() ? platform::CursorShape::normal : platform::CursorShape::solid);
}

void EditorView::draw_status() {
    char status[48];
    // The padding keeps the text at 16 characters up to row 999 and column 99, so a shorter number
    // leaves no digits of a longer one behind.
    std::snprintf(status, sizeof status, "Row: %-3d Col: %-2d", b_.line() + 1, b_.column() + 1);
    const int end = x_ + b_.column_limit();  // the last column inside the frame
    put_text(end - static_cast<int>(std::strlen(status)) + 1, y_ - 1, status, white_);
    platform::gotoxy(x_ + b_.column(), y_ + b_.line() - b_.top());
}

void EditorView::show(const Effect& e) {
    if (e.beep) beep();
    // A whole-window repaint includes any rows in view, so the range matters only without it. A
    // first_row greater than last_row means that no row changed.
    if (e.whole_window) draw_rows(b_.top(), b_.top() + b_.visible_rows() - 1);
    else if (e.first_row <= e.last_row) draw_rows(e.first_row, e.last_row);
    if (e.mode_changed) draw_mode();
    draw_status();
}

bool EditorView::click(int x, int y, Command& command) {
    const int limit = b_.column_limit(), visible = b_.visible_rows();
    struct Button {
        int from, to, row;
        Command command;
    };
    // Each range is three cells wide with the marker in the middle, for example x_ + 1 to x_ + 3
    // around the marker at x_ + 2. The page buttons sit in the frame lines directly above and
    // below the button row, so no ranges overlap.
    const Button buttons[] = {
        {x_ + 1, x_ + 3, button_row(), Command::help},         {x_ + 15, x_ + 17, button_row(), Command::save},
        {x_ + 36, x_ + 38, button_row(), Command::delete_row}, {x_ + 54, x_ + 56, button_row(), Command::quit},
        {x_ + limit - 6, x_ + limit - 4, y_ + visible, Command::page_up},
        {x_ + limit - 6, x_ + limit - 4, y_ + visible + 2, Command::page_down},
    };
    for (const Button& bt : buttons)
        if (y == bt.row && x >= bt.from && x <= bt.to) {
            command = bt.command;
            return true;
        }
    // The buffer gets a row counted from the top of the window, not a line of the file. The effect
    // is shown at once, so the false returned here tells the caller that no command is left to
    // carry out.
    if (y >= y_ && y < y_ + visible && x >= x_ && x <= x_ + limit) show(b_.click(y - y_, x - x_));
    return false;
}

namespace {

void show_help(const TextBuffer& b) {
    // 80 by 25 cells of two bytes each, character and attribute.
    std::vector<std::uint8_t> saved(4000);
    platform::gettext(1, 1, 80, 25, saved.data());
    text_row rows[17] = {};
    const char* fixed[] = {
        "                         QVZ EDITOR",
        "",
        "<F1>       - Help                  <RETURN>     - Insert Line",
        "                                             (When Insert Is ON)",
        "\x18         - Up 1 line            ",
        "\x19         - Down 1 line                                        ",
        "\x1a         - Right 1 Character      <F3>         - Delete Line",
        "\x1b         - Left 1 Character       Delete       - Delete Char",
        "                                   Backspace    - Delete Previous",
        "PgUp      - Up one page                           Char",
        "PgDn      - Down one page",
        "                                      Insert    - Toggle Between",
        "Home      - Begining of Line                      Insert Mode and",
        "End       - End of Line                           Overwrite Mode",
        "",
    };
    // Copies the 15 fixed rows; rows 15 and 16 then take the limits of this buffer. A row added to
    // fixed also needs this count, the two indexes, the size of rows and the 17 passed to
    // draw_text_box raised.
    for (int i = 0; i < 15; ++i) std::snprintf(rows[i], row_bytes, "%s", fixed[i]);
    std::snprintf(rows[15], row_bytes, "<F2>      - Save File and Exit           Maximum Lines/Rows : %3d", b.line_limit());
    std::snprintf(rows[16], row_bytes, "Esc       - Exit Without Save            Maximum Columns    : %3d", b.column_limit());
    const interface_config& c = screen_colours();
    draw_text_box(-1, -1, 1, c.info_bg, c.info_text, c.info_frame, rows, 17);
    park_cursor();
    // A result of 0 does not close the help yet; one more key or click is awaited.
    if (wait_key_or_click() == 0) wait_key_or_click();
    platform::puttext(1, 1, 80, 25, saved.data());
}

// Blocks until a key or click, then puts back the screen under the box, so the text rows need no
// repaint on its account.
void show_limit_message(const TextBuffer& b, const char* file_name) {
    std::vector<std::uint8_t> saved(4000);
    platform::gettext(1, 1, 80, 25, saved.data());
    text_row rows[2] = {};
    std::snprintf(rows[0], row_bytes, "Your editor file \"%.60s\" has", file_name);
    std::snprintf(rows[1], row_bytes, "reached the limit of %d lines/rows.", b.line_limit());
    const interface_config& c = screen_colours();
    draw_text_box(-1, -1, 1, c.message_bg, c.message_text, c.message_frame, rows, 2);
    park_cursor();
    wait_key_or_click();
    platform::puttext(1, 1, 80, 25, saved.data());
}

// The next key or click: a key code (extended_key | scan for an extended key), or -1 for a
// left click with its 1-based cell, -2 for a right click.
int next_input(int& x, int& y) {
    // Polls keyboard and mouse in turn, as either may deliver first. x and y are set only for a
    // click.
    for (;;) {
        if (platform::kbhit()) {
            int k = platform::getch();
            // A 0 announces an extended key. Its scan code must be fetched here, or the next call
            // would take it for a character.
            return k == 0 ? extended_key | platform::getch() : k;
        }
        std::int16_t button = 0, row = 0, col = 0;
        if (mouse_get_click(&button, &row, &col)) {
            // Mouse cells count from 0, screen cells from 1.
            x = col + 1;
            y = row + 1;
            return button == 0 ? -1 : -2;
        }
    }
}

// Restores the previous Ctrl-C behaviour on every way out of the window.
struct BreakGuard {
    // Initialised before the constructor's body runs, so it holds the mode from before the switch
    // to ignore.
    platform::BreakMode previous = platform::break_mode();
    BreakGuard() { platform::set_break_mode(platform::BreakMode::ignore); }
    ~BreakGuard() { platform::set_break_mode(previous); }
};

}  // namespace

// Edits and reports only: writing the file is left to the caller, and *lines is set only on a
// save. Each input becomes a Command, or is handled on the spot when it is a typed character or a
// click in the text. The loop ends only through save or a confirmed quit.
std::int16_t scrollable_window(int column, int row, int background, int text_color, int frame_color,
                               TextBuffer& b, const char* file_name, int* lines, std::int16_t* saved) {
    // A stray Ctrl-C must not lose the text being edited.
    BreakGuard no_break;
    mouse_set_window(0, 0, 24, 79);
    mouse_clear_buttons();
    mouse_set_position(0, 0);
    mouse_show();
    EditorView w(column, row, background, text_color, frame_color, b, file_name);
    platform::set_cursor(platform::CursorShape::normal);
    w.draw_all();
    for (;;) {
        int x = 0, y = 0;
        const int key = next_input(x, y);
        Command command{};
        bool have_command = false;
        // A right click acts like Esc, including the question before leaving.
        if (key == -2) {
            command = Command::quit;
            have_command = true;
        } else if (key == -1) {
            have_command = w.click(x, y, command);
            if (!have_command) continue;
        } else if (key >= 32 && key <= 126) {
            w.show(b.type(static_cast<char>(key)));
            continue;
        } else {
            // A key without a binding leaves have_command false and is ignored.
            for (const KeyBinding& kb : key_bindings)
                if (kb.key == key) {
                    command = kb.command;
                    have_command = true;
                }
            if (!have_command) continue;
        }
        Effect e;
        switch (command) {
            case Command::backspace: e = b.backspace(); break;
            case Command::enter: e = b.enter(); break;
            case Command::up: e = b.up(); break;
            case Command::down: e = b.down(); break;
            case Command::left: e = b.left(); break;
            case Command::right: e = b.right(); break;
            case Command::home: e = b.home(); break;
            case Command::end: e = b.end(); break;
            case Command::page_up: e = b.page_up(); break;
            case Command::page_down: e = b.page_down(); break;
            case Command::toggle_insert: e = b.toggle_insert(); break;
            case Command::delete_char: e = b.delete_char(); break;
            case Command::delete_row: e = b.delete_row(); break;
            case Command::help:
                show_help(b);
                // The help parked the cursor; this sets its shape for the current mode, and the
                // show after the switch puts it back in the text.
                w.draw_mode();
                break;
            case Command::save:
                *lines = b.lines_to_write();
                *saved = 1;
                // Overwrite mode leaves a solid cursor, so the normal shape is set before the
                // caller gets the screen back.
                platform::set_cursor(platform::CursorShape::normal);
                return 1;
            case Command::quit:
                if (ask_yes_no("Exit without saving?", 0) == 1) {
                    *saved = 0;
                    platform::set_cursor(platform::CursorShape::normal);
                    return 0;
                }
                w.draw_mode();
                break;
        }
        if (e.line_limit) {
            // The beep sounds before the box appears; e.beep is then cleared so that show does not
            // sound it a second time.
            beep();
            show_limit_message(b, file_name);
            e.beep = false;
        }
        w.show(e);
    }
}

void enter_edit_file_name(char* name, std::size_t name_size) {
    get_file_name(name, name_size, "Enter Filename to CREATE or EDIT (<ENTER> for Menu)", 12, 10, 35);
}

namespace {

// Tells what loading would change and asks whether to go on (default no).
bool agree_to_changes(const char* file_name, const std::vector<LoadChange>& changes, int column_limit) {
    std::vector<std::uint8_t> saved(4000);
    platform::gettext(1, 1, 80, 25, saved.data());
    constexpr int most = 14;
    // Room for the heading, 14 changes, the line that counts the rest and the closing line. With
    // 20 changes, 14 are listed, the next row speaks of 6 more, and n ends at 17.
    text_row rows[most + 4] = {};
    int n = 0;
    std::snprintf(rows[n++], row_bytes, "The editor cannot keep \"%.40s\" as it stands:", file_name);
    const int shown = std::min<int>(most, static_cast<int>(changes.size()));
    for (int i = 0; i < shown; ++i)
        std::snprintf(rows[n++], row_bytes, "  %s", describe(changes[static_cast<std::size_t>(i)], column_limit).c_str());
    if (static_cast<int>(changes.size()) > shown)
        std::snprintf(rows[n++], row_bytes, "  ... and %d more changes", static_cast<int>(changes.size()) - shown);
    std::snprintf(rows[n++], row_bytes, "Saving the file would keep these changes.");
    const interface_config& c = screen_colours();
    draw_text_box(-1, 2, 0, c.message_bg, c.message_text, c.message_frame, rows, n);
    // The box stays up while the question is asked; restoring the saved screen then removes it.
    const bool yes = ask_yes_no("Edit the file anyway?", 0) == 1;
    platform::puttext(1, 1, 80, 25, saved.data());
    return yes;
}

}  // namespace

std::int16_t qvz_edit(const char* file_name, TextBuffer& b, std::string* edited_name) {
    std::vector<std::uint8_t> screen(4000);
    platform::gettext(1, 1, 80, 25, screen.data());
    // Every return passes through here, so the caller gets back the screen as it was before the
    // name prompt.
    auto done = [&](std::int16_t result) {
        platform::puttext(1, 1, 80, 25, screen.data());
        return result;
    };
    char name[20] = {};
    if (file_name && *file_name) std::snprintf(name, sizeof name, "%s", file_name);
    else enter_edit_file_name(name, sizeof name);
    if (!*name) return done(0);
    if (edited_name) *edited_name = name;

    std::vector<std::uint8_t> bytes;
    // The limit, 16 times 1,048,576 bytes, is the 16 MB named in the too_large message below;
    // change both together.
    const platform::ReadError e = platform::read_file(name, bytes, 16u << 20);
    if (e == platform::ReadError::none) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Inspected before loading and against this buffer's own limits. An empty list means the
        // text is loaded without a question.
        const std::vector<LoadChange> changes = inspect_text(text, b.line_limit(), b.column_limit());
        if (!changes.empty() && !agree_to_changes(name, changes, b.column_limit())) return done(0);
        b.load(text);
    } else if (e == platform::ReadError::missing) {
        char question[80];
        std::snprintf(question, sizeof question, "Create File \"%s\"?", name);
        if (ask_yes_no(question, 1) != 1) return done(0);
        // Drops what an earlier edit may have left in the caller's buffer. The file itself is not
        // created before a save succeeds.
        b.clear();
    } else {
        show_error_message("\nCould not open \"%s\" in the editor: %s.\n", name,
                           e == platform::ReadError::too_large ? "it is too large for the editor (at most 16 MB)"
                                                               : platform::read_error_text(e));
        return done(0);
    }

    // Kept apart from name because saving under another name changes it; the window then shows the
    // new name and later saves go there.
    std::string target = name;
    for (;;) {
        int lines = 0;
        std::int16_t saved = 0;
        scrollable_window(-1, -1, 9, 14, 7, b, target.c_str(), &lines, &saved);
        if (!saved) return done(0);
        const std::string text = b.saved_text();
        // A failed save leaves the file on disk as it was and the text in the editor: the
        // user may save under another name, or go back to editing.
        for (;;) {
            if (platform::write_file_atomic(target, text.data(), text.size())) {
                if (edited_name) *edited_name = target;
                return done(1);
            }
            // Copied at once, because the calls that build and show the message may change errno.
            const int err = errno;
            show_error_message("\nCould not save \"%s\": %s.  The file on disk is unchanged.\n", target.c_str(),
                               platform::file_error_text(err).c_str());
            // The break leaves only the inner loop: the window opens again on the same buffer, and
            // the next save tries target again.
            if (ask_yes_no("Save under another name?", 1) != 1) break;
            char other[20] = {};
            get_file_name(other, sizeof other, "Enter Filename to SAVE the text AS (<ENTER> for Menu)", 12, 10, 35);
            if (!*other) break;
            target = other;
        }
    }
}

}  // namespace editor
