#include "platform/graphics_testpage.h"

#include <cstdio>
#include <string>

#include "platform/graphics.h"

namespace platform {

void draw_test_page() {
    const int W = getmaxx() + 1, H = getmaxy() + 1;
    auto px = [&](int per_mille) { return W * per_mille / 1000; };
    auto py = [&](int per_mille) { return H * per_mille / 1000; };
    setbkcolor(BLACK);
    cleardevice();
    setviewport(0, 0, W - 1, H - 1, 1);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(YELLOW);
    rectangle(0, 0, W - 1, H - 1);

    // The sixteen colours.
    for (int c = 0; c < 16; ++c) {
        setfillstyle(SOLID_FILL, c);
        bar(px(20) + c * px(30), py(20), px(20) + c * px(30) + px(25), py(60));
    }
    // The line styles, thin and thick.
    for (int s = 0; s < 4; ++s) {
        setcolor(WHITE);
        setlinestyle(s, 0, NORM_WIDTH);
        line(px(20), py(90) + s * py(25), px(300), py(90) + s * py(25));
        setlinestyle(s, 0, THICK_WIDTH);
        line(px(320), py(90) + s * py(25), px(500), py(90) + s * py(25));
    }
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    // The twelve fill patterns as 3-D bars.
    for (int p = 0; p < 12; ++p) {
        setcolor(LIGHTGRAY);
        setfillstyle(p, p % 7 + 1);
        const int l = px(20) + p * px(40);
        bar3d(l, py(230), l + px(28), py(330), px(10), 1);
    }
    // Circles, arcs, a pie, ellipses, a polygon and a flood fill.
    setcolor(LIGHTGREEN);
    circle(px(100), py(450), py(70));
    setcolor(LIGHTRED);
    arc(px(100), py(450), 30, 150, py(85));
    ArcCoordsType ac;
    getarccoords(&ac);
    setcolor(WHITE);
    line(ac.x, ac.y, ac.xend, ac.yend);
    const int slices[][3] = {{0, 120, 1}, {120, 250, 2}, {250, 360, 4}};
    for (const auto& s : slices) {
        setcolor(WHITE);
        setfillstyle(SOLID_FILL, s[2]);
        pieslice(px(300), py(450), s[0], s[1], py(80));
    }
    setcolor(CYAN);
    setfillstyle(HATCH_FILL, MAGENTA);
    fillellipse(px(470), py(450), px(60), py(50));
    const int poly[] = {px(560), py(380), px(640), py(400), px(620), py(520), px(550), py(500)};
    setfillstyle(SLASH_FILL, BROWN);
    setcolor(YELLOW);
    fillpoly(4, poly);
    setcolor(WHITE);
    rectangle(px(680), py(380), px(760), py(520));
    setfillstyle(CLOSE_DOT_FILL, LIGHTBLUE);
    floodfill(px(720), py(450), WHITE);

    // Text in every font, horizontal and upright.
    std::string sample = "QVZ chart text \xE5 123";
    int y = py(570);
    for (int f = 0; f <= 4; ++f) {
        settextstyle(f, HORIZ_DIR, f == 0 ? 2 : 0);
        setcolor(f == 0 ? WHITE : 9 + f);
        char label[40];
        std::snprintf(label, sizeof label, "Font %d: ", f);
        outtextxy(px(20), y, std::string(label) + sample);
        y += textheight("X") + py(8);
    }
    settextstyle(SANS_SERIF_FONT, VERT_DIR, 0);
    setcolor(LIGHTCYAN);
    outtextxy(W - px(20), py(80), "Upright text");
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    outtextxy(W - px(80), py(80), "Reads upwards");
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);

    // Clipping: a viewport with lines running out of it.
    setviewport(px(820), py(230), px(980), py(330), 1);
    setcolor(LIGHTMAGENTA);
    for (int i = -5; i < 30; ++i) line(i * px(10), -py(50), i * px(10) - px(100), py(200));
    setviewport(0, 0, W - 1, H - 1, 1);
    setcolor(WHITE);
    rectangle(px(820), py(230), px(980), py(330));
}

}  // namespace platform
