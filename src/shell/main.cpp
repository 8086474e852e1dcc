// QVZ: the program's entry.
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "shell/demonstration.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

namespace {

constexpr const char* kUsage =
    "Usage: qvz [RAW_DATA_FILE [CHART_TYPE [PATTERN_FILE]]]\n"
    "       qvz -a          the demonstration menu\n"
    "       qvz -d SECONDS  the slide show of every chart type, then the main menu\n"
    "       qvz -h | --help | --version\n"
    "\n"
    "QVZ: statistical process control in an 80 x 25 text terminal. Started in the directory\n"
    "of your raw data files; a raw data file and chart type given here stay fixed for the\n"
    "session. Chart types: XBAR_R XBAR_S XMR RUN P U PN C BAR PARETO PIE HISTOGRAM POLYGON\n"
    "CDF SCATTER. File names have at most 19 characters.\n"
    "\n"
    "Environment: QVZ_DATA_DIR (the system's data), QVZ_GRAPHICS=inline|window|text|png,\n"
    "QVZ_CAPTURE_DIR, QVZ_NO_MOUSE, QVZ_LPT1, QVZ_LPT2, QVZ_COM1, QVZ_COM2. See qvz(1).\n";

// --help and --version are answered before the terminal is touched, and an option this
// program does not have is refused there; every other argument keeps its meaning for the
// main menu.
bool answered_at_once(int argc, char** argv, int& code) {
    if (argc < 2) return false;
    // Only unknown options with a double dash are refused here; -a and -d pass through, as does a
    // file name that begins with a single dash.
    if (std::strncmp(argv[1], "--", 2) == 0 && std::strcmp(argv[1], "--help") != 0 &&
        std::strcmp(argv[1], "--version") != 0) {
        std::fprintf(stderr, "qvz: unknown option \"%s\"; qvz --help lists the arguments\n", argv[1]);
        code = 2;
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        const auto dirs = platform::locate_system_dirs(argv[0]);
        std::printf("qvz %s\nsystem data: %s\n", QVZ_VERSION, dirs.data.empty() ? "(not found)" : dirs.data.c_str());
    } else {
        return false;
    }
    // Buffered output can fail as late as the flush, for example on a full disk, so success is
    // reported only after it; otherwise the exit code is 3.
    code = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 3;
    return true;
}

}  // namespace

// The system directories are looked up while an error can still go to stderr as a plain line, and
// the console backend is installed before any menu runs.
int main(int argc, char** argv) {
    if (int code = 0; answered_at_once(argc, argv, code)) return code;
    platform::set_system_dirs(platform::locate_system_dirs(argv[0]));
    if (platform::system_dirs().data.empty()) {
        std::fputs("qvz: cannot find the system's data directory (paragraph files); set QVZ_DATA_DIR\n", stderr);
        return 1;
    }
    auto console = platform::open_terminal_console();
    if (!console) return 1;
    // The console is handed over here, so the local variable must not be used afterwards.
    platform::install_backend(std::move(console));
    start_up();
    // demonstration_menu never returns, so main_menu below is reached only without -a. The -d
    // option is not tested here but in the main menu's preset code.
    if (argc > 1 && std::strcmp(argv[1], "-a") == 0) shell::demonstration_menu();
    main_menu(argc, argv);
    platform::exit_program(0);
}
