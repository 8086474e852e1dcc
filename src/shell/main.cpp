// QVZ: the program's entry.
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "shell/demonstration.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    platform::set_system_dirs(platform::locate_system_dirs(argv[0]));
    if (platform::system_dirs().data.empty()) {
        std::fputs("qvz: cannot find the system's data directory (paragraph files); set QVZ_DATA_DIR\n", stderr);
        return 1;
    }
    auto console = platform::open_terminal_console();
    if (!console) return 1;
    platform::install_backend(std::move(console));
    start_up();
    if (argc > 1 && std::strcmp(argv[1], "-a") == 0) shell::demonstration_menu();
    main_menu(argc, argv);
    platform::exit_program(0);
}
