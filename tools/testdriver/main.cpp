// qvz_testdriver: the terminal console with one screen at a time, for the end-to-end tests.
//
//   qvz_testdriver echo      key echo: every DOS key code and mouse click received; F10 ends (0)
//   qvz_testdriver box       a paragraph box that waits; a key or click ends (0)
//   qvz_testdriver keybar    the key bar with Esc and F1 active; a key or click ends (0)
//   qvz_testdriver yesno     the yes/no question; ends with 10 + the answer (0 no, 1 yes)
//   qvz_testdriver error     an error box; a key or click ends (0)
//   qvz_testdriver menu      a menu of five items (the second disabled), three visible; ends
//                            with 10 + the chosen item, or 9 when left without a choice
// The screens of the last four are the program's own primitives in the colours of
// "intface.cfg" (created with the defaults in the working directory).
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
#include "screen/menu.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"

using namespace platform;

namespace {

void text(int x, int y, std::string_view s, int attr) {
    for (char c : s) put_cell(x++, y, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(attr));
}

void fill_row(int y, int attr) {
    for (int x = 1; x <= text_cols; ++x) put_cell(x, y, ' ', static_cast<std::uint8_t>(attr));
}

void clear_to(int bg) {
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
    clear_to(1);
    title("QVZ test driver: key echo (F10 ends)");
    int ax = 0, bx = 0, cx = 0, dx = 0;
    mouse_driver(ax, bx, cx, dx);
    bool mouse = ax == -1;
    text(2, 2, mouse ? "mouse: yes" : "mouse: no", 0x1F);
    text(40, 2, "blink", 0x9E);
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

// The paragraph the box mode shows, in a paragraph file of its own in the working directory.
constexpr const char* box_paragraphs =
    "@ paragraphs of the test driver\n"
    "DRIVER_BOX\n"
    "The range chart shows the spread of each\n"
    "subgroup; its lower limit is raised to\n"
    "zero when it would fall below.\n"
    "@\n";

// The interface colours loaded (or created as "intface.cfg") and the mouse started, as at
// the program's start.
void start_screens() {
    system_up();
    clear_screen();
}

int run_box() {
    std::FILE* f = std::fopen("driver.pgh", "w");
    if (!f) return 3;
    std::fputs(box_paragraphs, f);
    std::fclose(f);
    start_screens();
    if (index_paragraphs("driver.pgh", "driver.ind") < 0) return 3;
    int r = show_paragraph_box(20, 8, 1, cfg->info_bg, cfg->info_text, cfg->info_frame, "driver.ind",
                               "DRIVER_BOX");
    return r < 0 ? 3 : 0;
}

int run_keybar() {
    start_screens();
    draw_key_bar(key_esc | key_f1);
    park_cursor();
    wait_key_or_click();
    return 0;
}

int run_yesno() {
    start_screens();
    return 10 + ask_yes_no("Exit Program?", 0);
}

int run_error() {
    start_screens();
    show_error_box("\n***** read() ERROR in system_up() *****\n");
    return 0;
}

int run_menu() {
    start_screens();
    text_row text[1] = {"Test menu"};
    text_row items[5] = {"A Alpha", "\xFE Beta", "C Gamma", "D Delta", "E Epsilon"};
    text_row help[1] = {"Choose an item."};
    menu_result result[6];
    std::int16_t cursor = 0;
    if (select_menu_scrolled(&cursor, 5, 5, text, 1, items, 5, help, 1, result, "single", 3) != 1) return 9;
    return 10 + cursor;
}

int run_crash(std::string_view how) {
    clear_to(1);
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
    clear_to(1);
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
    if (mode == "menu") return run_menu();
    if (mode == "fatal" || mode == "segv" || mode == "abort") return run_crash(mode);
    if (mode == "shell") return run_shell();
    shutdown_console();
    std::fprintf(stderr, "qvz_testdriver: unknown mode \"%s\"\n", mode.c_str());
    return 2;
}
