// The real terminal as the text console: the screen model shown through ncursesw (terminfo,
// UTF-8), keys and mouse reports read raw from the terminal and decoded to DOS codes.
//
//   platform::install_backend(platform::open_terminal_console());
//
// The user's terminal is restored on every way out: shutdown() (called by exit_program,
// fatal_exit and at exit), the ending signals (INT, TERM, HUP, QUIT) and the crashes (SEGV,
// ABRT, BUS, FPE), which restore it from their handlers and then take their default action.
// Ctrl-Z suspends with the terminal restored; a resume redraws the screen. Keys are decoded
// by key_decoder.h; a lone Esc is told from an escape sequence after ESCDELAY ms (30 by
// default).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {

// Where the terminal console writes and reads. The defaults are the process's own terminal;
// the benchmarks and tests send the output to a file of their own with a fixed size.
struct TerminalOptions {
    int input_fd = 0;
    std::FILE* output = nullptr;  // null: standard output
    std::string term;             // terminal type; empty: $TERM
    // When true, input_fd and the output are the user's terminal: raw mode, the signal
    // handlers, the window size from the terminal and its changes. When false nothing but
    // the output is touched and the size is cols x rows.
    bool own_terminal = true;
    int cols = 80, rows = 25;
    // Mouse reporting when the terminal has it; off also when QVZ_NO_MOUSE=1.
    bool mouse = true;
};

// The console on the process's terminal. When standard input or output is not a terminal,
// or the terminal type and its family are unknown, prints why on standard error and ends with status 1.
std::unique_ptr<ConsoleBackend> open_terminal_console();

// The same with options; null (and the reason in *error) when it cannot be opened.
std::unique_ptr<ConsoleBackend> open_terminal_console(const TerminalOptions& options,
                                                      std::string* error);

// The known terminal types tried, in order, when the type's own entry is missing: the
// same family's 256-colour entry, then its base ("xterm-kitty": "xterm-256color", "xterm").
std::vector<std::string> terminal_family(const std::string& term);

// The line shown instead of the screen while the terminal is smaller than 80 x 25.
std::string enlarge_request(int cols, int rows);

}  // namespace platform
