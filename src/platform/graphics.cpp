// The graphics state and the drawing primitives on the current framebuffer.
#include "platform/graphics.h"

namespace platform {

namespace {

struct State {
    bool open = false;
    DeviceSpec device{};
    Framebuffer page{};
    ViewportType view{};
    int colour = WHITE;
    int bkcolour = BLACK;
    int result = grOk;
    int cx = 0, cy = 0;
    LineSettingsType line{};
    FillSettingsType fill{};
    TextSettingsType text{};
    ArcCoordsType arc{};
};

State g;

}  // namespace

std::uint32_t palette_rgb(int colour) {
    static const std::uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                          0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    return rgb[colour & 15];
}

DeviceSpec screen_device() { return DeviceSpec{}; }

void open_device(const DeviceSpec& spec) {
    g = State{};
    g.open = true;
    g.device = spec;
    g.page = Framebuffer(spec.width, spec.height, 0);
    g.view = ViewportType{0, 0, spec.width - 1, spec.height - 1, 1};
}

void initgraph(int* driver, int* mode, const char*) {
    if (!driver || !mode) {
        g.result = grError;
        return;
    }
    open_device(screen_device());
    *driver = 9;
    *mode = 2;
}

void closegraph() { g = State{}; }
bool graphics_open() { return g.open; }
const DeviceSpec& current_device() { return g.device; }

int graphresult() {
    int r = g.result;
    g.result = grOk;
    return r;
}

std::string grapherrormsg(int code) { return "Graphics error (" + std::to_string(code) + ")"; }

const Framebuffer& current_page() { return g.page; }

int getmaxx() { return g.device.width - 1; }
int getmaxy() { return g.device.height - 1; }
int getmaxcolor() { return 15; }
void setcolor(int colour) { g.colour = colour & 15; }
int getcolor() { return g.colour; }
void setbkcolor(int colour) { g.bkcolour = colour & 15; }
int getbkcolor() { return g.bkcolour; }
void setviewport(int left, int top, int right, int bottom, int clip) {
    g.view = ViewportType{left, top, right, bottom, clip};
}
void getviewsettings(ViewportType* viewport) { *viewport = g.view; }
void cleardevice() {}
void clearviewport() {}
void putpixel(int, int, int) {}
int getpixel(int, int) { return 0; }
void setlinestyle(int style, unsigned pattern, int thickness) {
    g.line = LineSettingsType{style, pattern, thickness};
}
void getlinesettings(LineSettingsType* settings) { *settings = g.line; }
void line(int, int, int, int) {}
void moveto(int x, int y) { g.cx = x; g.cy = y; }
void moverel(int dx, int dy) { g.cx += dx; g.cy += dy; }
void lineto(int x, int y) { line(g.cx, g.cy, x, y); moveto(x, y); }
void linerel(int dx, int dy) { lineto(g.cx + dx, g.cy + dy); }
int getx() { return g.cx; }
int gety() { return g.cy; }
void rectangle(int, int, int, int) {}
void drawpoly(int, const int*) {}
void circle(int, int, int) {}
void arc(int, int, int, int, int) {}
void getarccoords(ArcCoordsType* coords) { *coords = g.arc; }
void ellipse(int, int, int, int, int, int) {}
void setfillstyle(int pattern, int colour) { g.fill = FillSettingsType{pattern, colour}; }
void setfillpattern(const std::uint8_t*, int colour) { g.fill = FillSettingsType{USER_FILL, colour}; }
void getfillsettings(FillSettingsType* settings) { *settings = g.fill; }
const std::uint8_t* fill_pattern_bits(int) {
    static const std::uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return solid;
}
void bar(int, int, int, int) {}
void bar3d(int, int, int, int, int, int) {}
void pieslice(int, int, int, int, int) {}
void sector(int, int, int, int, int, int) {}
void fillellipse(int, int, int, int) {}
void fillpoly(int, const int*) {}
void floodfill(int, int, int) {}
void settextstyle(int font, int direction, int charsize) {
    g.text.font = font;
    g.text.direction = direction;
    g.text.charsize = charsize;
}
void gettextsettings(TextSettingsType* settings) { *settings = g.text; }
void settextjustify(int horiz, int vert) { g.text.horiz = horiz; g.text.vert = vert; }
int textwidth(std::string_view text) { return static_cast<int>(text.size()) * 8; }
int textheight(std::string_view) { return 8; }
void outtextxy(int, int, std::string_view) {}
void outtext(std::string_view) {}
PageView page_view() { return PageView::png_only; }
void show_page(std::string_view) {}
int wait_key_or_click() { return 13; }
bool save_page_png(const std::string&) { return false; }
bool write_png(const Framebuffer&, const std::string&) { return false; }
std::vector<std::uint8_t> encode_png(const Framebuffer&) { return {}; }
bool read_png(const std::string&, Framebuffer&) { return false; }

}  // namespace platform
