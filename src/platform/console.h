// The text console: an 80 x 25 screen model of code-page-437 cells, the keyboard as DOS
// character codes, and the mouse driver's services. Everything above the platform layer
// draws into this model and reads input through it; a back end (the real terminal, or the
// headless console of the unit tests) shows the model and supplies the input events.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int text_cols = 80;
inline constexpr int text_rows = 25;

// One screen cell: a CP437 character code and an attribute byte
// (bits 0-3 foreground 0-15, bits 4-6 background 0-7, bit 7 blink).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { off, normal, solid };

struct TextScreen {
    std::array<Cell, text_cols * text_rows> cells{};
    int cursor_x = 1;  // 1-based column
    int cursor_y = 1;  // 1-based row
    CursorShape cursor = CursorShape::normal;

    // 1-based column and row; callers keep them on the screen.
    Cell& at(int x, int y) { return cells[(y - 1) * text_cols + (x - 1)]; }
    const Cell& at(int x, int y) const { return cells[(y - 1) * text_cols + (x - 1)]; }
};

// A key as the back end delivers it: an ordinary character code 1-255, or an extended key
// (0 followed by a scan code on DOS) as extended_key | scan code.
inline constexpr int extended_key = 0x100;

// Scan codes of the extended keys the program uses.
namespace scan {
inline constexpr int shift_tab = 15, f1 = 59, f2 = 60, f3 = 61, home = 71, up = 72, pgup = 73,
                     left = 75, right = 77, end = 79, down = 80, pgdn = 81, insert = 82,
                     del = 83, ctrl_left = 115, ctrl_right = 116, ctrl_end = 117,
                     ctrl_pgdn = 118, ctrl_home = 119, ctrl_pgup = 132, ctrl_up = 141,
                     ctrl_down = 145;
// A character typed that the screen's characters (code page 437) do not hold, or one of
// its pictures for a control code: no key of the PC's, so that the line input can refuse
// it instead of losing it unseen.
inline constexpr int untypable = 255;
}

struct MouseEvent {
    enum class Kind : std::uint8_t { press, release, move } kind = Kind::press;
    int button = 0;  // 0 left, 1 right, 2 middle (the DOS driver's numbering)
    int col = 0;     // 0-based text cell
    int row = 0;
};

struct InputEvent {
    enum class Kind : std::uint8_t { none, key, mouse, resize } kind = Kind::none;
    int key = 0;  // for Kind::key: character code, or extended_key | scan code
    MouseEvent mouse{};
};

// What differs between the real terminal and the test console.
class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    // Shows the model; a back end writes only what changed since the last call.
    virtual void present(const TextScreen& screen) = 0;
    // The next input event, waiting at most timeout_ms (-1: forever, 0: poll).
    virtual InputEvent next_event(int timeout_ms) = 0;
    // True when the terminal reports mouse events (the program then has a "mouse driver").
    virtual bool has_mouse() const = 0;
    virtual void bell() = 0;
    // Leave and re-enter the program's terminal mode around an outside command.
    virtual void leave_program_mode() = 0;
    virtual void enter_program_mode() = 0;
    // Restores the user's terminal; called once on every way out. Must be safe to call twice.
    virtual void shutdown() = 0;
    // Pictures in the terminal itself (kitty or sixel graphics, for graphics pages). A back
    // end on a real terminal answers true, puts the text screen aside on suspend_screen (the
    // terminal cleared, the model no longer presented), writes bytes unchanged on write_raw,
    // and on resume_screen presents the whole model again. The default cannot.
    virtual bool can_write_raw() const { return false; }
    virtual void suspend_screen() {}
    virtual void write_raw(std::string_view bytes) { (void)bytes; }
    virtual void resume_screen() {}
    // The size of a character cell in pixels, for pictures that fill the screen: what the
    // terminal's window size says, else the terminal's answer when asked (once). False when
    // neither tells.
    virtual bool cell_pixels(int& width, int& height) {
        (void)width;
        (void)height;
        return false;
    }
};

// ---- back end selection -------------------------------------------------------------
void install_backend(std::unique_ptr<ConsoleBackend> backend);
ConsoleBackend* backend();  // null before a back end is installed
TextScreen& screen();

// ---- output (conio-like; positions 1-based) --------------------------------------------
void gotoxy(int x, int y);
int wherex();
int wherey();
void textcolor(int color);       // 0-15 (+128 blink)
void textbackground(int color);  // 0-7
void textattr(int attr);
int current_attr();
// Writes CP437 bytes at the cursor in the current attribute. '\n' moves one row down,
// '\r' to column 1; writing past column 80 wraps, past row 25 scrolls the screen up.
void cputs(std::string_view text);
void putch(int c);
// printf-style output through cputs.
void cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clreol();  // clears from the cursor to the end of its row in the current background
void clrscr();  // clears the screen in the current background, cursor to 1,1
void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr);
// Copies the rectangle (1-based, inclusive) to or from buf: two bytes per cell,
// character then attribute, row by row (a whole screen is 4000 bytes).
void gettext(int left, int top, int right, int bottom, std::uint8_t* buf);
void puttext(int left, int top, int right, int bottom, const std::uint8_t* buf);
void set_cursor(CursorShape shape);
// Sends the model to the terminal now (input waits do this themselves).
void flush();

// ---- keyboard ----------------------------------------------------------------------
// Next key as a DOS character code; an extended key gives 0 and leaves its scan code
// waiting for the next call. Waits for a key.
int getch();
// True when a key (or the second code of an extended key) is waiting.
bool kbhit();
// Queues a key (a character code, or extended_key | scan code) behind those waiting, as if
// the back end had delivered it (keys typed into a graphics window come in this way).
void push_key(int key);
// What Ctrl-C (code 3) does when it arrives: end the program (the default), reach the
// caller as an ordinary key (the pattern search's abort), or be ignored (unsaved edits).
enum class BreakMode : std::uint8_t { exit_program, as_key, ignore };
void set_break_mode(BreakMode mode);
BreakMode break_mode();
// The line input field at the cursor: printable characters, Backspace, Enter ends,
// Esc empties the field; at most max_len characters. Echoes in the current attribute.
// A character it cannot take rings the bell; refused, when given, is set when one of them
// was an untypable character (scan::untypable), which the line then lacks.
std::string read_line(int max_len = 81, bool* refused = nullptr);

// ---- mouse driver (interrupt 33h services in 8 x 8 pixel cells) -----------------------
// One driver call: ax selects the service (0 reset, 1 show, 2 hide, 3 position and
// buttons, 4 set position, 5 press data, 7/8 horizontal/vertical range, 10 text cursor,
// 11 motion counters); results come back in the four registers as the driver gives them.
void mouse_driver(int& ax, int& bx, int& cx, int& dx);

// ---- other services ----------------------------------------------------------------
void bell();
void sleep_ms(int ms);
// Runs a command with /bin/sh -c, the terminal in normal mode meanwhile; the exit status.
int run_shell_command(const std::string& command);
// Restores the terminal and ends the process.
[[noreturn]] void exit_program(int status);
// Prints the message and a newline on the restored console and ends with status 1.
[[noreturn]] void fatal_exit(std::string_view message);
// Restores the terminal without ending (for the crash handlers and exit paths).
void shutdown_console();

}  // namespace platform
