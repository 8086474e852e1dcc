// Draws the graphics device's test page and shows it on the terminal (QVZ_GRAPHICS picks
// the viewer) until a key or click, or with an argument only writes it as a PNG file:
//     qvz_gfxdemo [out.png]
#include <unistd.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/graphics_testpage.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
    if (argc <= 1 && isatty(0) && isatty(1)) platform::install_backend(platform::open_terminal_console());
    int gd = 0, gm = 0;
    platform::initgraph(&gd, &gm, "");
    if (platform::graphresult() != platform::grOk) return 1;
    platform::draw_test_page();
    if (argc > 1) {
        bool ok = platform::save_page_png(argv[1]);
        platform::closegraph();
        return ok ? 0 : 1;
    }
    platform::show_page("testpage");
    const int k = platform::wait_key_or_click();
    platform::closegraph();
    platform::shutdown_console();
    std::printf("answer %d\n", k);
    return 0;
}
