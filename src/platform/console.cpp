// The screen model, the key queue and the mouse driver over whichever back end is installed.
#include "platform/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/exit.h"

namespace platform {
namespace {

// What the mouse services remember between calls. handle_mouse feeds it from back-end events and
// mouse_driver answers from it. Positions are in pixels of 8 per cell, so the full range is 0 to
// 639 across and 0 to 199 down.
struct MouseDriver {
    bool reset_done = false;
    int hidden = 1;  // the cursor is shown while this is 0 or less (driver's hide counter)
    int x = 0, y = 0;  // position in driver pixels
    int min_x = 0, max_x = text_cols * 8 - 1, min_y = 0, max_y = text_rows * 8 - 1;
    int buttons_down = 0;  // bit 0 left, bit 1 right, bit 2 middle
    // Presses since service 5 last asked about that button, with the place of the latest one;
    // indexed by button 0 to 2.
    int press_count[3] = {0, 0, 0};
    int press_x[3] = {0, 0, 0}, press_y[3] = {0, 0, 0};
    // Adds up until service 11 reads and clears it.
    int motion_x = 0, motion_y = 0;

    void clamp() {
        // std::clamp needs its lower bound not above the upper one; the inner max ensures that.
        x = std::clamp(x, min_x, std::max(min_x, max_x));
        y = std::clamp(y, min_y, std::max(min_y, max_y));
    }
};

struct Console {
    std::unique_ptr<ConsoleBackend> backend;
    TextScreen screen;
    int attr = 0x07;
    // Extended keys are queued whole, with the extended_key bit set; getch splits them in two.
    std::deque<int> keys;
    int pending_scan = -1;  // second code of an extended key, waiting to be read
    BreakMode break_mode = BreakMode::exit_program;
    MouseDriver mouse;
};

Console& con() {
    // Built on the first call, so the state exists whichever function is used first.
    static Console c;
    return c;
}

void handle_mouse(const MouseEvent& e) {
    MouseDriver& m = con().mouse;
    int nx = e.col * 8, ny = e.row * 8;
    // Taken before the position is overwritten, since the motion is the difference from the old
    // one: from x = 80 to column 12 (x = 96) adds 16.
    m.motion_x += nx - m.x;
    m.motion_y += ny - m.y;
    m.x = nx;
    m.y = ny;
    m.clamp();
    // A release that names no button (the old X10 reports) lets go of them all.
    if (e.kind == MouseEvent::Kind::release && e.button < 0) m.buttons_down = 0;
    // Moves without a button end here, which also keeps the index into the press arrays within 0
    // to 2.
    if (e.button < 0 || e.button > 2) return;
    int bit = e.button == 0 ? 1 : e.button == 1 ? 2 : 4;
    if (e.kind == MouseEvent::Kind::press) {
        m.buttons_down |= bit;
        ++m.press_count[e.button];
        // Read after the clamp, so a press is recorded inside the range set by services 7 and 8.
        m.press_x[e.button] = m.x;
        m.press_y[e.button] = m.y;
    } else if (e.kind == MouseEvent::Kind::release) {
        m.buttons_down &= ~bit;
    }
}

// Takes one event from the back end; true when one arrived.
bool pump(int timeout_ms) {
    // A true result does not mean that a key is waiting: mouse events, resizes and an ignored
    // Ctrl-C count too. Callers that want a key must look at the queue.
    Console& c = con();
    if (!c.backend) return false;
    InputEvent e = c.backend->next_event(timeout_ms);
    switch (e.kind) {
        case InputEvent::Kind::none:
            return false;
        case InputEvent::Kind::key:
            if (e.key == 3 && c.break_mode != BreakMode::as_key) {
                // exit_program does not return, so the line below is reached only in ignore mode.
                if (c.break_mode == BreakMode::exit_program) exit_program(130);
                return true;  // ignored
            }
            c.keys.push_back(e.key);
            return true;
        case InputEvent::Kind::mouse:
            if (c.backend->has_mouse()) handle_mouse(e.mouse);
            return true;
        case InputEvent::Kind::resize:
            c.backend->present(c.screen);
            return true;
    }
    return false;
}

void scroll_up() {
    TextScreen& s = con().screen;
    // The ranges overlap, but the destination starts before the source, so moving forward is
    // correct.
    std::move(s.cells.begin() + text_cols, s.cells.end(), s.cells.begin());
    Cell blank{' ', static_cast<std::uint8_t>(con().attr & 0x70)};
    // The new row takes the current background with foreground 7 and no blink: attribute 0x1F
    // gives blanks of 0x17.
    blank.attr = static_cast<std::uint8_t>((con().attr & 0x70) | 0x07);
    std::fill(s.cells.end() - text_cols, s.cells.end(), blank);
}

}  // namespace

void install_backend(std::unique_ptr<ConsoleBackend> b) {
    Console& c = con();
    // The old back end must give the terminal back before it is destroyed by the assignment below.
    if (c.backend) c.backend->shutdown();
    c.backend = std::move(b);
    // Screen, keys, break mode and mouse all start afresh, so nothing queued or drawn under the
    // previous back end carries over.
    c.screen = TextScreen{};
    c.attr = 0x07;
    c.keys.clear();
    c.pending_scan = -1;
    c.break_mode = BreakMode::exit_program;
    c.mouse = MouseDriver{};
    register_exit_cleanup();
}

ConsoleBackend* backend() { return con().backend.get(); }
TextScreen& screen() { return con().screen; }

// ---- output ------------------------------------------------------------------------
void gotoxy(int x, int y) {
    TextScreen& s = con().screen;
    if (x < 1 || x > text_cols || y < 1 || y > text_rows) return;  // as conio: ignored
    s.cursor_x = x;
    s.cursor_y = y;
}
int wherex() { return con().screen.cursor_x; }
int wherey() { return con().screen.cursor_y; }

// Replaces the foreground and the blink bit and keeps the background: 0x1F with color 4 becomes
// 0x14, and a color without 128 turns blinking off.
void textcolor(int color) { con().attr = (con().attr & 0x70) | (color & 0x8F); }
// Keeps foreground and blink: 0x07 with color 1 becomes 0x17.
void textbackground(int color) { con().attr = (con().attr & 0x8F) | ((color & 0x07) << 4); }
void textattr(int attr) { con().attr = attr & 0xFF; }
int current_attr() { return con().attr; }

void putch(int ch) {
    TextScreen& s = con().screen;
    switch (ch) {
        case '\n':
            // The column stays as it is, so text that should start a fresh line needs "\r" as
            // well. On the last row the screen scrolls and the cursor row stays at 25.
            if (s.cursor_y == text_rows) scroll_up(); else ++s.cursor_y;
            return;
        case '\r':
            s.cursor_x = 1;
            return;
        case '\a':
            bell();
            return;
        case '\b':
            if (s.cursor_x > 1) --s.cursor_x;
            return;
        default:
            break;
    }
    s.at(s.cursor_x, s.cursor_y) = Cell{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(con().attr)};
    // Wraps as soon as column 80 is filled, not at the next character. Writing to the last cell of
    // row 25 therefore scrolls the screen; put_cell can fill that cell without scrolling.
    if (++s.cursor_x > text_cols) {
        s.cursor_x = 1;
        if (s.cursor_y == text_rows) scroll_up(); else ++s.cursor_y;
    }
}

void cputs(std::string_view text) {
    for (char ch : text) putch(static_cast<unsigned char>(ch));
}

void cprintf(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length the full text would have had, which may exceed the buffer; the
    // min limits the output to the 1023 characters really stored.
    cputs(std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1)));
}

void clreol() {
    TextScreen& s = con().screen;
    Cell blank{' ', static_cast<std::uint8_t>(con().attr)};
    // Writes cells directly, so the cursor stays where it was and the last column cannot cause a
    // wrap.
    for (int x = s.cursor_x; x <= text_cols; ++x) s.at(x, s.cursor_y) = blank;
}

void clrscr() {
    TextScreen& s = con().screen;
    s.cells.fill(Cell{' ', static_cast<std::uint8_t>(con().attr)});
    s.cursor_x = 1;
    s.cursor_y = 1;
}

void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) {
    if (x < 1 || x > text_cols || y < 1 || y > text_rows) return;
    // Bypasses putch: the cursor does not move, and codes such as 10 or 13 are stored as
    // characters, not obeyed. Position 80,25 is index 24 * 80 + 79 = 1999.
    con().screen.cells[static_cast<std::size_t>((y - 1) * text_cols + (x - 1))] = Cell{ch, attr};
}

void gettext(int left, int top, int right, int bottom, std::uint8_t* buf) {
    TextScreen& s = con().screen;
    // The buffer is packed for the clipped rectangle: columns 75 to 85 give 6 cells, or 12 bytes,
    // per row. A rectangle wholly off the screen, or with its edges reversed, copies nothing.
    left = std::max(left, 1), top = std::max(top, 1);
    right = std::min(right, text_cols), bottom = std::min(bottom, text_rows);
    for (int y = top; y <= bottom; ++y) {
        const Cell* row = s.cells.data() + (y - 1) * text_cols;
        for (int x = left; x <= right; ++x) {
            *buf++ = row[x - 1].ch;
            *buf++ = row[x - 1].attr;
        }
    }
}

void puttext(int left, int top, int right, int bottom, const std::uint8_t* buf) {
    TextScreen& s = con().screen;
    // Clips just as gettext does, so a block saved there goes back correctly when the same
    // coordinates are given.
    left = std::max(left, 1), top = std::max(top, 1);
    right = std::min(right, text_cols), bottom = std::min(bottom, text_rows);
    for (int y = top; y <= bottom; ++y) {
        Cell* row = s.cells.data() + (y - 1) * text_cols;
        for (int x = left; x <= right; ++x) {
            row[x - 1].ch = *buf++;
            row[x - 1].attr = *buf++;
        }
    }
}

void set_cursor(CursorShape shape) { con().screen.cursor = shape; }

void flush() {
    Console& c = con();
    if (c.backend) c.backend->present(c.screen);
}

// ---- keyboard ----------------------------------------------------------------------
bool kbhit() {
    Console& c = con();
    // Answered before any drawing or polling; a scan code still owed to the caller counts as a
    // waiting key.
    if (c.pending_scan >= 0 || !c.keys.empty()) return true;
    flush();
    // Set by any event, so a burst of mouse events also skips the short wait below.
    bool any = false;
    while (pump(0)) any = true;
    // Nothing happened: wait a moment, so that polling loops do not spin the processor.
    if (!any && c.keys.empty()) pump(15);
    return !c.keys.empty();
}

int getch() {
    Console& c = con();
    // The second half of an extended key goes out ahead of the queue, or the caller would pair the
    // 0 with the wrong code.
    if (c.pending_scan >= 0) {
        int s = c.pending_scan;
        c.pending_scan = -1;
        return s;
    }
    // Shows what was drawn so far, prompts included, before the wait. The loop below repeats
    // because an event need not bring a key.
    flush();
    while (c.keys.empty()) pump(-1);
    int k = c.keys.front();
    c.keys.pop_front();
    // F1 is queued as 0x100 + 59: this call returns 0 and the next one 59.
    if (k & extended_key) {
        c.pending_scan = k & 0xFF;
        return 0;
    }
    return k & 0xFF;
}

void push_key(int key) { con().keys.push_back(key); }

void set_break_mode(BreakMode mode) { con().break_mode = mode; }
BreakMode break_mode() { return con().break_mode; }

std::string read_line(int max_len, bool* refused) {
    if (refused) *refused = false;
    std::string line;
    int x0 = wherex(), y0 = wherey();
    // Draws the line again from its start and blanks what is left of the old one, so old_len must
    // be the length before the change. The cursor then steps back to the end of the text.
    auto redraw = [&](std::size_t old_len) {
        gotoxy(x0, y0);
        cputs(line);
        for (std::size_t i = line.size(); i < old_len; ++i) putch(' ');
        gotoxy(x0, y0);
        for (std::size_t i = 0; i < line.size() && wherex() < text_cols; ++i)
            gotoxy(wherex() + 1, wherey());
    };
    for (;;) {
        int k = getch();
        // The scan code must be read here even when it is ignored; otherwise it would be left for
        // the next getch and taken for a typed character.
        if (k == 0) {
            // Extended keys have no meaning in the field; a character it cannot hold is said.
            if (getch() == scan::untypable) {
                bell();
                if (refused) *refused = true;
            }
            continue;
        }
        if (k == '\r' || k == '\n') break;
        // Esc only empties the field and input goes on; Enter is what ends it.
        if (k == 27) {
            std::size_t old = line.size();
            line.clear();
            redraw(old);
        } else if (k == 8 || k == 127) {
            if (!line.empty()) {
                line.pop_back();
                // The character is already gone, so the old length is one more: "abc" shortened to
                // "ab" needs 3 columns redrawn.
                redraw(line.size() + 1);
            }
        } else if (k >= 32 && static_cast<int>(line.size()) < max_len) {
            line.push_back(static_cast<char>(k));
            putch(k);
        } else {
            // Reached by control codes without a meaning here and by characters typed when the
            // field is full.
            bell();
        }
    }
    return line;
}

// ---- mouse driver --------------------------------------------------------------------
void mouse_driver(int& ax, int& bx, int& cx, int& dx) {
    Console& c = con();
    bool present = c.backend && c.backend->has_mouse();
    MouseDriver& m = c.mouse;
    if (!present) {
        // No driver installed: the registers come back as they went in, a reset answers 0.
        if (ax == 0) ax = 0;
        return;
    }
    // Events that arrived meanwhile update the driver's state.
    while (pump(0)) {
    }
    // The loop above also queues keys and applies the break mode, so in exit_program mode Ctrl-C
    // works even in code that polls only the mouse.
    switch (ax) {
        case 0:  // reset
            // Drops ranges, counters and held buttons too, and hides the cursor again. It is then
            // placed at mid-screen, 320 and 96.
            m = MouseDriver{};
            m.reset_done = true;
            m.x = (text_cols / 2) * 8;
            m.y = (text_rows / 2) * 8;
            // The driver's answer for "present"; bx gives the number of buttons.
            ax = -1;
            bx = 3;
            break;
        case 1:
            // The counter stops at 0, so extra shows are not saved up, while each hide needs its
            // own show.
            if (m.hidden > 0) --m.hidden;
            break;
        case 2:
            ++m.hidden;
            break;
        case 3:
            bx = m.buttons_down;
            cx = m.x;
            dx = m.y;
            break;
        case 4:
            m.x = cx;
            m.y = dx;
            m.clamp();
            break;
        case 5: {
            // The button number is saved first because bx also carries the result.
            int b = bx;
            ax = m.buttons_down;
            if (b < 0 || b > 2) {
                bx = cx = dx = 0;
                break;
            }
            bx = m.press_count[b];
            cx = m.press_x[b];
            dx = m.press_y[b];
            // Only the asked button's count is cleared; its last press position remains.
            m.press_count[b] = 0;
            break;
        }
        case 7:
            // The bounds may come in either order, and the clamp pulls the pointer into the new
            // range at once.
            m.min_x = std::min(cx, dx);
            m.max_x = std::max(cx, dx);
            m.clamp();
            break;
        case 8:
            m.min_y = std::min(cx, dx);
            m.max_y = std::max(cx, dx);
            m.clamp();
            break;
        case 10:  // text cursor shape: the terminal draws its own pointer
            break;
        case 11:
            cx = m.motion_x;
            dx = m.motion_y;
            m.motion_x = m.motion_y = 0;
            break;
        default:
            break;
    }
}

// ---- other services ----------------------------------------------------------------
void bell() {
    if (con().backend) con().backend->bell();
}

void sleep_ms(int ms) {
    // Without this, anything just drawn would stay unseen during the pause.
    flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int run_shell_command(const std::string& command) {
    Console& c = con();
    if (c.backend) c.backend->leave_program_mode();
    int status = std::system(command.c_str());
    if (c.backend) {
        c.backend->enter_program_mode();
        // Comes after program mode is entered again, so that the model is shown in the program's
        // own mode.
        c.backend->present(c.screen);
    }
    return status;
}

void shutdown_console() {
    Console& c = con();
    // The back end stays installed and may be shut down again, for example by install_backend,
    // which is why its shutdown must bear a second call.
    if (c.backend) c.backend->shutdown();
}

}  // namespace platform
