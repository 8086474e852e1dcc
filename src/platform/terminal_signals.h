// The terminal back end's signal handling. Handlers only restore the user's terminal with
// async-signal-safe calls (tcsetattr of the saved modes, write(2) of a reset sequence
// prepared beforehand), remove the temporary files and then let the signal take its
// default action, or set a flag and wake the input wait (window size change, resume after
// a stop).
#pragma once

#include <string_view>
#include <termios.h>

namespace platform::terminal_signals {

// Installs the handlers for the terminal on tty_fd. saved: the user's terminal modes;
// reset: the bytes that undo the program's terminal modes (mouse reporting off, cursor
// shown, attributes reset, alternate screen left). Returns the read end of a pipe that
// becomes readable when a flag is set. Idempotent; a second call replaces the data.
int install(int tty_fd, const termios& saved, std::string_view reset);

// While armed, a fatal signal or a stop restores the terminal first. The back end disarms
// around its own orderly restoration and while an outside command owns the terminal.
void set_armed(bool armed);

// The flags, each cleared as it is read.
bool take_resized();
bool take_resumed();
// Empties the wake-up pipe.
void drain_wakeups();

// True when Ctrl-Z may suspend the program (the stop signal was not ignored at start-up).
bool can_suspend();
// Stops the process as Ctrl-Z does in a shell, once the caller has restored the terminal.
// Returns after the program was continued; take_resumed() is then true.
void suspend();

// Restores the signal dispositions found at install time.
void uninstall();

}  // namespace platform::terminal_signals
