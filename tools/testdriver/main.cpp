// qvz_testdriver: the terminal console with one screen at a time, for the end-to-end tests.
//
//   qvz_testdriver echo      key echo: every DOS key code and mouse click received; F10 ends (0)
//   qvz_testdriver box       a paragraph box; any key ends (0)
//   qvz_testdriver keybar    the key bar with Esc and F1 active; any key ends (0)
//   qvz_testdriver yesno     the yes/no question; ends with 10 + the answer (0 no, 1 yes)
//   qvz_testdriver error     an error box; any key ends (0)
//   qvz_testdriver fatal     a fatal error after the first key (1)
//   qvz_testdriver segv      the screen, then a segmentation fault after the first key
//   qvz_testdriver abort     the screen, then abort() after the first key
//   qvz_testdriver shell     runs $QVZ_SHELL_COMMAND as an outside command after the first key,
//                            then waits for a key (0)
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/terminal.h"

using namespace platform;

namespace {

void text(int x, int y, std::string_view s, int attr) {
    for (char c : s) put_cell(x++, y, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(attr));
}

void fill_row(int y, int attr) {
    for (int x = 1; x <= text_cols; ++x) put_cell(x, y, ' ', static_cast<std::uint8_t>(attr));
}

// A double-line frame around rows of text, in the frame colour on the background colour.
void text_box(int x0, int y0, const std::vector<std::string>& rows, int bg, int fg, int frame) {
    std::size_t w = 0;
    for (const auto& r : rows) w = std::max(w, r.size());
    bg &= 7;  // backgrounds are 0-7, as textbackground() takes them
    int fa = (bg << 4) | frame, ta = (bg << 4) | fg;
    int width = static_cast<int>(w) + 2;
    put_cell(x0 - 2, y0 - 1, 201, static_cast<std::uint8_t>(fa));
    for (int i = 0; i < width; ++i) put_cell(x0 - 1 + i, y0 - 1, 205, static_cast<std::uint8_t>(fa));
    put_cell(x0 - 1 + width, y0 - 1, 187, static_cast<std::uint8_t>(fa));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int y = y0 + static_cast<int>(i);
        put_cell(x0 - 2, y, 186, static_cast<std::uint8_t>(fa));
        for (int k = 0; k < width; ++k) put_cell(x0 - 1 + k, y, ' ', static_cast<std::uint8_t>(ta));
        put_cell(x0 - 1 + width, y, 186, static_cast<std::uint8_t>(fa));
        text(x0, y, rows[i], ta);
    }
    int yb = y0 + static_cast<int>(rows.size());
    put_cell(x0 - 2, yb, 200, static_cast<std::uint8_t>(fa));
    for (int i = 0; i < width; ++i) put_cell(x0 - 1 + i, yb, 205, static_cast<std::uint8_t>(fa));
    put_cell(x0 - 1 + width, yb, 188, static_cast<std::uint8_t>(fa));
}

void clear_screen(int bg) {
    textattr(bg << 4);
    clrscr();
}

void title(std::string_view t) {
    fill_row(1, 0x5E);
    text(2, 1, t, 0x5E);
}

int wait_key() {
    int k = getch();
    if (k == 0) k = extended_key | getch();
    return k;
}

std::string key_codes(int k) {
    if (k & extended_key) return "0 " + std::to_string(k & 0xFF);
    return std::to_string(k);
}

int run_echo() {
    clear_screen(1);
    title("QVZ test driver: key echo (F10 ends)");
    int ax = 0, bx = 0, cx = 0, dx = 0;
    mouse_driver(ax, bx, cx, dx);
    bool mouse = ax == -1;
    text(2, 2, mouse ? "mouse: yes" : "mouse: no", 0x1F);
    set_cursor(CursorShape::off);
    std::string typed;
    int events = 0;
    auto report = [&](const std::string& what) {
        ++events;
        std::string line = "event " + std::to_string(events) + ": " + what;
        fill_row(4, 0x1E);
        text(2, 4, line, 0x1E);
        int y = 7 + (events - 1) % 17;
        fill_row(y, 0x17);
        text(2, y, line, 0x17);
    };
    for (;;) {
        if (kbhit()) {
            int k = wait_key();
            if (k == (extended_key | 68)) return 0;  // F10
            report("key " + key_codes(k));
            if (!(k & extended_key) && k >= 32) {
                typed.push_back(static_cast<char>(k));
                fill_row(5, 0x1F);
                text(2, 5, "text: " + typed, 0x1F);
            }
            continue;
        }
        if (!mouse) continue;
        for (int button = 0; button < 3; ++button) {
            ax = 5;
            bx = button;
            mouse_driver(ax, bx, cx, dx);
            if (bx > 0)
                report("click " + std::to_string(button) + " at " + std::to_string(cx / 8) + "," +
                       std::to_string(dx / 8));
        }
    }
}

// Information box colours: background 7, frame 0, text 1; screen background 3.
int run_box() {
    clear_screen(3);
    text_box(20, 8,
             {"The range chart shows the spread of each", "subgroup; its lower limit is raised to",
              "zero when it would fall below."},
             7, 1, 0);
    set_cursor(CursorShape::off);
    wait_key();
    return 0;
}

void key_bar(int flags) {
    // Key bar background 7, marker 10, text 1, active key 4.
    fill_row(25, 0x71);
    text(1, 25, "   Prev (Esc)      Home (Ctrl-Home)      Exit (F2)      Help (F1)", 0x71);
    struct Key {
        int flag, col, marker;
        const char* name;
    } keys[] = {{8, 10, 2, "Esc"}, {4, 26, 18, "Ctrl-Home"}, {2, 48, 40, "F2"}, {1, 63, 55, "F1"}};
    for (const Key& k : keys) {
        bool on = (flags & k.flag) != 0;
        text(k.col, 25, k.name, on ? 0x74 : 0x71);
        put_cell(k.marker, 25, 254, on ? 0x7A : 0x70);
    }
}

int run_keybar() {
    clear_screen(3);
    key_bar(8 | 1);
    set_cursor(CursorShape::off);
    wait_key();
    return 0;
}

int run_yesno() {
    clear_screen(3);
    const std::string question = "Exit Program?";
    int x = 35 - static_cast<int>(question.size()) / 2;
    int answer = 0;
    for (;;) {
        text_box(x, 12, {question}, 4, 15, 14);
        text_box(x + 20, 12, {"no ", "yes"}, 9, 14, 0);
        fill_row(24, 0x30);
        text(2, 24, "Select a response 'no' or 'yes'", 0x3F);
        for (int i = 0; i < 2; ++i) text(x + 20, 12 + i, i ? "yes" : "no ", i == answer ? 0x70 | 14 : 0x10 | 14);
        set_cursor(CursorShape::off);
        int k = wait_key();
        if (k == 13) return 10 + answer;
        if (k == (extended_key | scan::up) || k == (extended_key | scan::down)) answer ^= 1;
        if (k == 'y') answer = 1;
        if (k == 'n') answer = 0;
    }
}

int run_error() {
    clear_screen(3);
    // Message box colours: background 2, frame 0, text 14.
    text_box(12, 12, {"***** ERROR!  Could not open file \"mlox_scr.pgh\" in retrieve_paragraph() *****"}, 2, 14, 0);
    set_cursor(CursorShape::off);
    wait_key();
    return 0;
}

int run_crash(std::string_view how) {
    clear_screen(1);
    title("QVZ test driver: about to fail");
    set_cursor(CursorShape::solid);
    gotoxy(10, 10);
    wait_key();
    if (how == "fatal") fatal_exit("qvz_testdriver: a fatal error was asked for");
    if (how == "abort") std::abort();
    std::raise(SIGSEGV);
    return 3;
}

int run_shell() {
    clear_screen(1);
    title("QVZ test driver: outside command after a key");
    wait_key();
    const char* cmd = std::getenv("QVZ_SHELL_COMMAND");
    int status = run_shell_command(cmd ? cmd : "true");
    text(2, 3, "back from the command, status " + std::to_string(status), 0x1F);
    wait_key();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "echo";
    install_backend(open_terminal_console());
    if (mode == "echo") return run_echo();
    if (mode == "box") return run_box();
    if (mode == "keybar") return run_keybar();
    if (mode == "yesno") return run_yesno();
    if (mode == "error") return run_error();
    if (mode == "fatal" || mode == "segv" || mode == "abort") return run_crash(mode);
    if (mode == "shell") return run_shell();
    shutdown_console();
    std::fprintf(stderr, "qvz_testdriver: unknown mode \"%s\"\n", mode.c_str());
    return 2;
}
