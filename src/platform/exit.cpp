#include "platform/exit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/tempfile.h"

namespace platform {
namespace {
bool g_exit_throws = false;
}

void set_exit_throws(bool throws) { g_exit_throws = throws; }

void register_exit_cleanup() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit([] { shutdown_console(); });
}

// Temporary files go before the console: shutting the terminal down gives the signals their
// old handlers back, and a hang-up arriving then (the terminal closed under us) would end the
// program before the exit handlers that remove them run.
void exit_program(int status) {
    if (g_exit_throws) throw ProgramExit{status, {}};
    remove_all_temp_files();
    shutdown_console();
    std::fflush(stdout);
    std::exit(status);
}

void fatal_exit(std::string_view message) {
    if (g_exit_throws) throw ProgramExit{1, std::string(message)};
    remove_all_temp_files();
    shutdown_console();
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace platform
