// Ways out of the program. Every one restores the user's terminal first.
#pragma once

#include <string>

namespace platform {

// Thrown instead of ending the process while a test console is installed, so that tests
// can see a program end ("q" at a chart's closing prompt, Ctrl-C, a fatal error).
struct ProgramExit {
    int status;
    std::string message;
};

// Makes exit_program and fatal_exit throw ProgramExit (the headless console sets this).
void set_exit_throws(bool throws);

// Registers the terminal restoration with the run time's exit handlers (idempotent).
void register_exit_cleanup();

}  // namespace platform
