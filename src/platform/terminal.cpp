// The terminal back end: ncursesw draws the cells of the model that changed; input is read
// raw from the terminal and decoded by the key decoder; mouse reporting, the cursor shape
// and the terminal modes are switched by the sequences prepared here, so that the signal
// handlers can undo them with one write.
#include "platform/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/key_decoder.h"
#include "platform/terminal_signals.h"

namespace platform {
namespace {

// Button press and release, motion while a button is held, SGR coordinates.
constexpr std::string_view mouse_on_seq = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view mouse_off_seq = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1003l";

// DOS colour numbers (blue = 1, red = 4) to the terminal's (red = 1, blue = 4).
constexpr short ansi_color[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool codeset_is_utf8() {
    const char* cs = nl_langinfo(CODESET);
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// ncursesw writes UTF-8 only under a UTF-8 character type; the terminal is taken to be a
// UTF-8 one, as every current terminal is.
void ensure_utf8_ctype() {
    if (std::setlocale(LC_CTYPE, "") && codeset_is_utf8()) return;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) && codeset_is_utf8()) return;
}

// A terminfo string without its padding marks, or "" when the terminal lacks it.
std::string capability(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* q = std::strchr(p, '>');
            if (q) {
                p = q;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

}  // namespace

std::vector<std::string> terminal_family(const std::string& term) {
    const std::size_t dash = term.find('-');
    if (dash == std::string::npos || dash == 0) return {};
    const std::string base = term.substr(0, dash);
    std::vector<std::string> known;
    for (std::string name : {base + "-256color", base})
        if (name != term) known.push_back(name);
    return known;
}

namespace {

std::string cursor_style(int style) {
    char* ss = tigetstr("Ss");
    if (ss == nullptr || ss == reinterpret_cast<char*>(-1)) return {};
    char* s = tiparm(ss, style);
    return s ? std::string(s) : std::string();
}

int esc_delay_ms() {
    if (const char* e = std::getenv("ESCDELAY")) {
        int v = std::atoi(e);
        if (v >= 5 && v <= 1000) return v;
    }
    return 30;
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class TerminalConsole final : public ConsoleBackend {
public:
    ~TerminalConsole() override { shutdown(); }

    bool open(const TerminalOptions& o, std::string* error);

    void present(const TextScreen& screen) override {
        model_ = screen;
        if (active_ && !too_small_ && !pictures_) draw();
    }
    // Graphics pages as terminal pictures: the text screen is cleared and left alone while
    // a page is shown, and drawn again in full afterwards.
    bool can_write_raw() const override { return own_ && active_ && !too_small_; }
    void suspend_screen() override {
        if (!active_) return;
        pictures_ = true;
        werase(stdscr);
        curs_set(0);
        wnoutrefresh(stdscr);
        doupdate();
        drawn_valid_ = false;
    }
    void write_raw(std::string_view bytes) override {
        if (active_ && pictures_) emit(bytes);
    }
    void resume_screen() override {
        pictures_ = false;
        if (active_ && !too_small_) full_redraw();
    }
    bool cell_pixels(int& width, int& height) override;
    InputEvent next_event(int timeout_ms) override;
    bool has_mouse() const override { return mouse_; }
    void bell() override {
        if (active_) beep();
    }
    void leave_program_mode() override;
    void enter_program_mode() override;
    void shutdown() override;

private:
    enum class ColorMode : std::uint8_t { sixteen, eight, eight_shared, none };

    void emit(std::string_view bytes);
    void init_colors();
    void set_cell(int x, int y, const Cell& c);
    void draw();
    void full_redraw();
    void update_size();
    bool handle_signal_flags();
    bool read_input(int timeout_ms);
    void suspend();

    SCREEN* scr_ = nullptr;
    std::FILE* out_ = nullptr;
    std::FILE* in_file_ = nullptr;
    int in_fd_ = 0, out_fd_ = 1, wake_fd_ = -1;
    bool own_ = true;
    bool mouse_ = false;
    bool active_ = false;  // the program's terminal mode is on
    bool closed_ = false;
    bool too_small_ = false;
    bool pictures_ = false;  // a graphics page is shown in place of the text screen
    int cols_ = 80, rows_ = 25;
    int esc_delay_ = 30;
    termios saved_{};
    ColorMode colors_ = ColorMode::none;
    TextScreen model_;
    std::array<Cell, text_cols * text_rows> drawn_{};
    bool drawn_valid_ = false;
    int shown_shape_ = -1;  // cursor shape last sent, -1 none
    std::string cursor_normal_, cursor_solid_, cursor_reset_, smcup_;
    std::string inbuf_;
    int cell_w_ = 0, cell_h_ = 0;  // the terminal's answer to the cell-size question
    bool cell_asked_ = false;
};

bool TerminalConsole::open(const TerminalOptions& o, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    own_ = o.own_terminal;
    in_fd_ = o.input_fd;
    out_ = o.output ? o.output : stdout;
    out_fd_ = fileno(out_);
    std::string term = o.term;
    if (term.empty()) {
        const char* t = std::getenv("TERM");
        term = t ? t : "";
    }
    if (own_) {
        if (!isatty(in_fd_) || !isatty(out_fd_))
            return fail("qvz needs a terminal: its standard input and output must be a terminal.");
        if (tcgetattr(in_fd_, &saved_) != 0) return fail("qvz cannot read the terminal's modes.");
    }
    if (term.empty() || term == "dumb")
        return fail("qvz needs a terminal that can position the cursor; TERM is \"" + term + "\".");
    ensure_utf8_ctype();
    esc_delay_ = esc_delay_ms();

    // Our handlers go in first, so that ncurses installs none of its own.
    if (own_) wake_fd_ = terminal_signals::install(in_fd_, saved_, {});

    in_file_ = own_ ? fdopen(dup(in_fd_), "r") : std::fopen("/dev/null", "r");
    if (!in_file_) {
        if (own_) terminal_signals::uninstall();
        return fail("qvz cannot open the terminal's input.");
    }
    scr_ = newterm(term.c_str(), out_, in_file_);
    // A terminal whose entry this machine lacks ("xterm-kitty" without kitty's terminfo)
    // is driven as a known member of its family.
    for (const std::string& known : terminal_family(term)) {
        if (scr_) break;
        scr_ = newterm(known.c_str(), out_, in_file_);
    }
    if (!scr_) {
        if (own_) terminal_signals::uninstall();
        return fail("qvz does not know the terminal type \"" + term + "\".");
    }
    set_term(scr_);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    init_colors();

    const char* no_mouse = std::getenv("QVZ_NO_MOUSE");
    bool mouse_disabled = no_mouse && std::strcmp(no_mouse, "1") == 0;
    mouse_ = o.mouse && !mouse_disabled && !capability("kmous").empty();

    // DOS cursors: normal is an underline, solid a block.
    cursor_normal_ = cursor_style(4);
    cursor_solid_ = cursor_style(2);
    // Style 0 is the terminal's own default shape; "Se" is a steady block in xterm's entry.
    cursor_reset_ = cursor_style(0);
    if (cursor_reset_.empty()) cursor_reset_ = capability("Se");
    smcup_ = capability("smcup");

    std::string reset(mouse_off_seq);
    reset += cursor_reset_;
    reset += capability("sgr0");
    reset += capability("cnorm");
    reset += capability("rmcup");

    if (own_) {
        struct winsize ws {};
        if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            cols_ = ws.ws_col;
            rows_ = ws.ws_row;
        } else {
            cols_ = COLS;
            rows_ = LINES;
        }
        def_prog_mode();
        terminal_signals::install(in_fd_, saved_, reset);
    } else {
        cols_ = o.cols;
        rows_ = o.rows;
    }
    if (cols_ != COLS || rows_ != LINES) resizeterm(rows_, cols_);

    active_ = true;
    if (mouse_) emit(mouse_on_seq);
    if (own_) terminal_signals::set_armed(true);
    update_size();
    return true;
}

void TerminalConsole::init_colors() {
    colors_ = ColorMode::none;
    if (!has_colors() || start_color() == ERR) return;
    // Every cell of the screen names its colours; outside it (a larger terminal, the enlarge
    // request) the terminal's own colours stay.
    use_default_colors();
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        colors_ = ColorMode::sixteen;
        for (int fg = 0; fg < 16; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                init_pair(static_cast<short>(1 + fg * 8 + bg),
                          static_cast<short>(ansi_color[fg & 7] + (fg & 8)), ansi_color[bg]);
        return;
    }
    if (COLORS >= 8 && COLOR_PAIRS > 64) {
        colors_ = ColorMode::eight;
        for (int fg = 0; fg < 8; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                init_pair(static_cast<short>(1 + fg * 8 + bg), ansi_color[fg], ansi_color[bg]);
        return;
    }
    if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        // 64 pairs with pair 0 fixed: pair 0 is light grey on black, its slot holds black on black.
        colors_ = ColorMode::eight_shared;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int fg = 0; fg < 8; ++fg)
            for (int bg = 0; bg < 8; ++bg) {
                int idx = fg * 8 + bg;
                if (idx == 7 * 8) continue;
                init_pair(static_cast<short>(idx == 0 ? 7 * 8 : idx), ansi_color[fg], ansi_color[bg]);
            }
    }
}

void TerminalConsole::set_cell(int x, int y, const Cell& c) {
    wchar_t wc[2] = {static_cast<wchar_t>(c.ch == 0 ? U' ' : cp437_to_unicode(c.ch)), 0};
    int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
    attr_t attrs = A_NORMAL;
    short pair = 0;
    switch (colors_) {
        case ColorMode::sixteen:
            pair = static_cast<short>(1 + fg * 8 + bg);
            break;
        case ColorMode::eight:
            pair = static_cast<short>(1 + (fg & 7) * 8 + bg);
            if (fg & 8) attrs |= A_BOLD;
            break;
        case ColorMode::eight_shared: {
            int idx = (fg & 7) * 8 + bg;
            pair = static_cast<short>(idx == 7 * 8 ? 0 : idx == 0 ? 7 * 8 : idx);
            if (fg & 8) attrs |= A_BOLD;
            break;
        }
        case ColorMode::none:
            if (bg != 0) attrs |= A_REVERSE;
            if (fg & 8) attrs |= A_BOLD;
            break;
    }
    if (c.attr & 0x80) attrs |= A_BLINK;
    cchar_t cc;
    setcchar(&cc, wc, attrs, pair, nullptr);
    mvwadd_wch(stdscr, y - 1, x - 1, &cc);
}

void TerminalConsole::draw() {
    for (int y = 1; y <= text_rows; ++y)
        for (int x = 1; x <= text_cols; ++x) {
            std::size_t i = static_cast<std::size_t>((y - 1) * text_cols + (x - 1));
            const Cell& c = model_.cells[i];
            if (drawn_valid_ && drawn_[i] == c) continue;
            set_cell(x, y, c);
            drawn_[i] = c;
        }
    drawn_valid_ = true;
    int shape = static_cast<int>(model_.cursor);
    if (model_.cursor == CursorShape::off) {
        curs_set(0);
    } else {
        wmove(stdscr, model_.cursor_y - 1, model_.cursor_x - 1);
        curs_set(1);
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (shape != shown_shape_) {
        if (model_.cursor == CursorShape::normal) emit(cursor_normal_);
        if (model_.cursor == CursorShape::solid) emit(cursor_solid_);
        shown_shape_ = shape;
    }
}

void TerminalConsole::full_redraw() {
    werase(stdscr);
    clearok(curscr, TRUE);
    drawn_valid_ = false;
    shown_shape_ = -1;
    draw();
}

void TerminalConsole::update_size() {
    if (own_) {
        struct winsize ws {};
        if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            cols_ = ws.ws_col;
            rows_ = ws.ws_row;
        }
    }
    if (cols_ != COLS || rows_ != LINES) resizeterm(rows_, cols_);
    too_small_ = cols_ < text_cols || rows_ < text_rows;
    if (!too_small_) {
        full_redraw();
        return;
    }
    std::string line = enlarge_request(cols_, rows_);
    werase(stdscr);
    clearok(curscr, TRUE);
    mvwaddnstr(stdscr, 0, 0, line.c_str(), cols_);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    drawn_valid_ = false;
    shown_shape_ = -1;
}

void TerminalConsole::emit(std::string_view bytes) {
    std::fflush(out_);
    while (!bytes.empty()) {
        ssize_t w = ::write(out_fd_, bytes.data(), bytes.size());
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
}

void TerminalConsole::leave_program_mode() {
    if (!active_ || closed_) return;
    if (own_) terminal_signals::set_armed(false);
    std::string seq;
    if (mouse_) seq += mouse_off_seq;
    seq += cursor_reset_;
    emit(seq);
    endwin();  // the user's modes, the cursor shown, the alternate screen left
    if (own_) tcsetattr(in_fd_, TCSADRAIN, &saved_);
    active_ = false;
}

void TerminalConsole::enter_program_mode() {
    if (active_ || closed_) return;
    active_ = true;
    // The first update after endwin() sets the program's modes and screen again.
    update_size();
    if (mouse_) emit(mouse_on_seq);
    if (own_) terminal_signals::set_armed(true);
}

void TerminalConsole::shutdown() {
    if (closed_ || !scr_) return;
    closed_ = true;
    if (own_) terminal_signals::set_armed(false);
    if (active_) {
        std::string seq;
        if (mouse_) seq += mouse_off_seq;
        seq += cursor_reset_;
        emit(seq);
        curs_set(1);
        endwin();
        active_ = false;
    }
    if (own_) {
        tcsetattr(in_fd_, TCSADRAIN, &saved_);
        terminal_signals::uninstall();
    }
    std::fflush(out_);
    delscreen(scr_);
    scr_ = nullptr;
    if (in_file_) std::fclose(in_file_);
    in_file_ = nullptr;
}

void TerminalConsole::suspend() {
    leave_program_mode();
    terminal_signals::suspend();  // returns once the shell continues us
    terminal_signals::take_resumed();
    terminal_signals::drain_wakeups();
    enter_program_mode();
}

// Handles a window size change or a resume; true when the screen was redrawn.
bool TerminalConsole::handle_signal_flags() {
    if (!own_) return false;
    bool resized = terminal_signals::take_resized();
    bool resumed = terminal_signals::take_resumed();
    if (!resized && !resumed) return false;
    terminal_signals::drain_wakeups();
    if (resumed && active_) {
        // Stopped from outside: the stop handler gave the user's modes back; take ours again.
        reset_prog_mode();
        emit(smcup_);
        if (mouse_) emit(mouse_on_seq);
        terminal_signals::set_armed(true);
    }
    if (active_) update_size();
    return true;
}

bool TerminalConsole::cell_pixels(int& width, int& height) {
    if (!own_ || !active_) return false;
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel > 0 &&
        ws.ws_ypixel > 0) {
        width = ws.ws_xpixel / ws.ws_col;
        height = ws.ws_ypixel / ws.ws_row;
        return width > 0 && height > 0;
    }
    if (!cell_asked_) {
        // Many terminals whose pty reports no pixels answer "CSI 16 t" with
        // "CSI 6 ; height ; width t". The answer is taken out of the input; keys typed
        // meanwhile stay in it. A terminal that does not answer costs one short wait.
        cell_asked_ = true;
        emit("\x1b[16t");
        const std::int64_t deadline = now_ms() + 250;
        for (;;) {
            const std::size_t at = inbuf_.find("\x1b[6;");
            if (at != std::string::npos) {
                const std::size_t end = inbuf_.find('t', at);
                if (end != std::string::npos) {
                    int h = 0, w = 0;
                    if (std::sscanf(inbuf_.c_str() + at, "\x1b[6;%d;%dt", &h, &w) == 2 && h > 0 && w > 0 &&
                        h < 1000 && w < 1000) {
                        cell_w_ = w;
                        cell_h_ = h;
                    }
                    inbuf_.erase(at, end + 1 - at);
                    break;
                }
            }
            const std::int64_t left = deadline - now_ms();
            if (left <= 0) break;
            read_input(static_cast<int>(left));
        }
    }
    if (cell_w_ <= 0) return false;
    width = cell_w_;
    height = cell_h_;
    return true;
}

// Waits for input bytes at most timeout_ms (-1: forever); true when some were read.
bool TerminalConsole::read_input(int timeout_ms) {
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    int n = ::poll(fds, wake_fd_ >= 0 ? 2 : 1, timeout_ms);
    if (n <= 0) return false;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[512];
        ssize_t got = ::read(in_fd_, buf, sizeof buf);
        if (got > 0) {
            inbuf_.append(buf, static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal is gone (hang-up): nothing more can be read or shown.
            exit_program(1);
        }
    }
    return false;
}

InputEvent TerminalConsole::next_event(int timeout_ms) {
    if (closed_) return {};
    std::int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (;;) {
        if (handle_signal_flags()) {
            InputEvent e;
            e.kind = InputEvent::Kind::resize;
            return e;
        }
        if (!inbuf_.empty()) {
            DecodeResult r = decode_input(inbuf_);
            if (r.status == DecodeStatus::need_more) {
                // The rest of an escape sequence follows within a few milliseconds; a lone
                // Esc does not.
                if (read_input(esc_delay_)) continue;
                r = decode_input_timed_out(inbuf_);
            }
            inbuf_.erase(0, std::max<std::size_t>(r.used, 1));
            if (r.status == DecodeStatus::ignored || r.status == DecodeStatus::need_more) continue;
            InputEvent e = r.event;
            if (e.kind == InputEvent::Kind::key && e.key == 26 && own_ &&
                terminal_signals::can_suspend()) {
                suspend();
                e = InputEvent{};
                e.kind = InputEvent::Kind::resize;
                return e;
            }
            // While the screen cannot be shown, only Ctrl-C gets through.
            if (too_small_ && !(e.kind == InputEvent::Kind::key && e.key == 3)) continue;
            return e;
        }
        int wait = -1;
        if (deadline >= 0) {
            wait = static_cast<int>(std::max<std::int64_t>(0, deadline - now_ms()));
        }
        if (!read_input(wait) && deadline >= 0 && now_ms() >= deadline && inbuf_.empty()) {
            if (!handle_signal_flags()) return {};
            InputEvent e;
            e.kind = InputEvent::Kind::resize;
            return e;
        }
    }
}

}  // namespace

std::string enlarge_request(int cols, int rows) {
    return "Please enlarge the terminal to 80 x 25 (now " + std::to_string(cols) + " x " +
           std::to_string(rows) + ")";
}

std::unique_ptr<ConsoleBackend> open_terminal_console(const TerminalOptions& options,
                                                      std::string* error) {
    auto console = std::make_unique<TerminalConsole>();
    if (!console->open(options, error)) return nullptr;
    return console;
}

std::unique_ptr<ConsoleBackend> open_terminal_console() {
    std::string error;
    auto console = open_terminal_console(TerminalOptions{}, &error);
    if (!console) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return console;
}

}  // namespace platform
