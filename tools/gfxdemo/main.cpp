// Draws the graphics device's test page and shows it (QVZ_GRAPHICS picks the viewer), or
// with an argument only writes it as a PNG file: qvz_gfxdemo [out.png]
#include <cstdio>

#include "platform/graphics.h"
#include "platform/graphics_testpage.h"

int main(int argc, char** argv) {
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
    int k = platform::wait_key_or_click();
    platform::closegraph();
    std::printf("answer %d\n", k);
    return 0;
}
