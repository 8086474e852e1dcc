// The graphics device: our own stand-in for the BGI library the charts draw through.
//
// A device is a framebuffer of colour indices (0-15, the standard VGA palette) with a size
// and a resolution. The screen device is 640 x 480 with square pixels. Drawing never
// depends on a display being present: every operation below only changes the framebuffer.
// Showing a finished page (in the terminal, in a window, as a character-cell picture, or
// only as a PNG file) is a separate step: show_page and wait_key_or_click.
//
// The state is program-wide, as with the library it stands in for: one device is open at a
// time, with one current viewport, colour, line style, fill style, text style and current
// position. Coordinates are device pixels relative to the top left of the current
// viewport, y growing downwards. Every operation outside initgraph .. closegraph sets
// graphresult to grNoInitGraph and draws nothing.
//
// Text is code-page-437 bytes (229 is sigma).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- colours (the standard 16-colour palette) ---------------------------------------------
inline constexpr int BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6,
                     LIGHTGRAY = 7, DARKGRAY = 8, LIGHTBLUE = 9, LIGHTGREEN = 10,
                     LIGHTCYAN = 11, LIGHTRED = 12, LIGHTMAGENTA = 13, YELLOW = 14, WHITE = 15;

// The RGB value of a colour index (0-15; other values are taken modulo 16): 0xRRGGBB.
std::uint32_t palette_rgb(int colour);

// ---- result codes --------------------------------------------------------------------------
inline constexpr int grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
                     grInvalidDriver = -4, grNoLoadMem = -5, grNoScanMem = -6,
                     grNoFloodMem = -7, grFontNotFound = -8, grNoFontMem = -9,
                     grInvalidMode = -10, grError = -11, grIOerror = -12, grInvalidFont = -13,
                     grInvalidFontNum = -14, grInvalidDeviceNum = -15,
                     // The printer device's own codes.
                     grInvalidPrinterInit = -16, grPrinterNotLinked = -17,
                     grInvalidFileVersion = -18;

// ---- the framebuffer and the devices ----------------------------------------------------
// One page: width x height colour indices, row by row from the top left.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    Framebuffer() = default;
    Framebuffer(int w, int h, std::uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// What kind of device a framebuffer stands for. Drawing is the same on both; they differ
// in size and resolution and in what happens to a finished page (the screen shows it, a
// printer device encodes it for the printer).
enum class DeviceKind : std::uint8_t { screen, printer };

struct DeviceSpec {
    DeviceKind kind = DeviceKind::screen;
    int width = 640;    // pixels
    int height = 480;
    int dpi_x = 96;     // resolution, dots per inch (the screen's is nominal)
    int dpi_y = 96;
    // Text sizes are multiplied by this (a printer page of fine dots keeps its text the size
    // it has at 75 dpi; textwidth and textheight follow). 1 on the screen.
    int text_scale = 1;
};

// The screen device: 640 x 480, square pixels.
DeviceSpec screen_device();

// ---- opening and closing -------------------------------------------------------------------
// Opens the screen device. *driver 0 asks for detection; on return *driver and *mode name
// the device opened (driver 9, mode 2: 640 x 480, 16 colours). path is where the library
// looked up drivers and fonts; it is accepted and not used (fonts are found in the system's
// font directories). Afterwards: the whole device is the viewport (clipping on), colour 15,
// background 0, solid thin lines, solid fill in colour 15, font 0 horizontal size 1,
// justification left/top, current position (0, 0), the page cleared to black.
// A null driver or mode sets grError. graphresult tells the outcome.
void initgraph(int* driver, int* mode, const char* path);
// Opens a device of the given size and resolution (the printer device uses this); same
// initial state as initgraph. A printer device ends each page in cleardevice: the page is
// handed to end_page (which encodes and sends it), then cleared for the next one.
using PageSink = std::function<void(const Framebuffer& page)>;
void open_device(const DeviceSpec& device, PageSink end_page = {});
// Leaves graphics: the page is forgotten, a shown page or window goes away, and the text
// screen is back blank (every cell a blank in light grey on black, cursor at 1,1), as after
// a DOS mode switch; callers redraw it. Harmless when graphics are not open.
void closegraph();
bool graphics_open();
const DeviceSpec& current_device();

// The result of the last operation that can fail, then resets it to grOk.
int graphresult();
// The text of a result code (an unknown code gives "Graphics error (n)").
std::string grapherrormsg(int code);

// The current page (valid while graphics are open). Tests and page encoders read it.
const Framebuffer& current_page();

// ---- device size, colours, viewports ---------------------------------------------------
int getmaxx();  // width - 1 of the open device (639 on the screen)
int getmaxy();  // height - 1 (479 on the screen)
int getmaxcolor();  // 15

void setcolor(int colour);  // 0-15; lines, outlines, text and pixels drawn afterwards
int getcolor();
// The background colour: what cleardevice and clearviewport paint, and the colour of
// pattern pixels that are "off" in a fill. Only the palette index is kept (the page is
// indices); 0 is black.
void setbkcolor(int colour);
int getbkcolor();

struct ViewportType {
    int left = 0, top = 0, right = 0, bottom = 0;
    int clip = 1;
};
// Later coordinates are relative to (left, top). With clip non-zero nothing is drawn
// outside left..right, top..bottom (inclusive). Corners outside the device, or right <
// left or bottom < top, set grError and leave the viewport as it was. The current position
// moves to (0, 0).
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(ViewportType* viewport);

// Fills the whole device with the background colour (after handing a printer page to its
// sink); the viewport stays, the current position moves to (0, 0).
void cleardevice();
// Fills the current viewport with the background colour; current position to (0, 0).
void clearviewport();

// ---- pixels and lines --------------------------------------------------------------------
void putpixel(int x, int y, int colour);
int getpixel(int x, int y);  // colour at (x, y) in the viewport's coordinates; 0 outside

inline constexpr int SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3,
                     USERBIT_LINE = 4;
inline constexpr int NORM_WIDTH = 1, THICK_WIDTH = 3;
// Line style for line, lineto, linerel, rectangle, drawpoly and the edges of bar3d.
// Each style is a 16-bit pattern walked one bit per pixel from bit 15, restarting at every
// line (dotted 0xCCCC, centre 0xFC78, dashed 0xF8F8; pattern is used only for
// USERBIT_LINE). Thickness 3 draws three parallel lines (the line moved one pixel either
// side across its main direction). Circles, arcs and ellipses always draw solid, but honour
// the thickness. An unknown style or thickness sets grError and changes nothing.
void setlinestyle(int style, unsigned pattern, int thickness);
struct LineSettingsType {
    int linestyle = SOLID_LINE;
    unsigned upattern = 0xFFFF;
    int thickness = NORM_WIDTH;
};
void getlinesettings(LineSettingsType* settings);

// From (x1, y1) to (x2, y2) inclusive, both end points drawn (Bresenham; the same pixels
// whichever end is given first for solid lines).
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void moverel(int dx, int dy);
void lineto(int x, int y);   // line from the current position, which moves to (x, y)
void linerel(int dx, int dy);
int getx();
int gety();
// The outline of the rectangle with corners (left, top) and (right, bottom).
void rectangle(int left, int top, int right, int bottom);
// Closed or open polyline through num_points points given as x, y pairs (close it by
// repeating the first point).
void drawpoly(int num_points, const int* points);

// ---- circles and arcs (square pixels: no aspect correction needed) --------------------
// Angles are degrees counter-clockwise from 3 o'clock; any integer values (taken modulo
// 360; an end angle at or below the start angle runs on through 360).
void circle(int x, int y, int radius);
// The arc of the circle from stangle to endangle, drawn counter-clockwise.
void arc(int x, int y, int stangle, int endangle, int radius);
// Where the last arc, pieslice or ellipse went: its centre and the pixels at its start and
// end angles, which lie on the drawn circle (x + round(r cos a), y - round(r sin a)).
struct ArcCoordsType {
    int x = 0, y = 0;
    int xstart = 0, ystart = 0, xend = 0, yend = 0;
};
void getarccoords(ArcCoordsType* coords);
// Elliptical arc of radii xradius, yradius.
void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius);

// ---- filled shapes -----------------------------------------------------------------------
inline constexpr int EMPTY_FILL = 0,       // background colour
    SOLID_FILL = 1,                        // fill colour
    LINE_FILL = 2,                         // --- horizontal lines
    LTSLASH_FILL = 3,                      // /// thin
    SLASH_FILL = 4,                        // /// thick
    BKSLASH_FILL = 5,                      // \\\ thick
    LTBKSLASH_FILL = 6,                    // \\\ thin
    HATCH_FILL = 7,                        // light hatch (+++)
    XHATCH_FILL = 8,                       // heavy cross-hatch (xxx)
    INTERLEAVE_FILL = 9,                   // interleaving lines
    WIDE_DOT_FILL = 10,                    // widely spaced dots
    CLOSE_DOT_FILL = 11,                   // closely spaced dots
    USER_FILL = 12;                        // the pattern given to setfillpattern
// Fill pattern and colour of bar, bar3d, pieslice, sector, fillellipse, fillpoly and
// floodfill. Patterns are 8 x 8 bit cells anchored at the device's top left (so adjacent
// fills line up); a set bit is the fill colour, a clear bit the background colour.
// A pattern outside 0..12 or a colour outside 0..15 sets grError and changes nothing.
void setfillstyle(int pattern, int colour);
void setfillpattern(const std::uint8_t pattern[8], int colour);
struct FillSettingsType {
    int pattern = SOLID_FILL;
    int color = WHITE;
};
void getfillsettings(FillSettingsType* settings);
// The 8 rows of a numbered pattern (bit 7 is the leftmost pixel).
const std::uint8_t* fill_pattern_bits(int pattern);

// Filled rectangle without outline.
void bar(int left, int top, int right, int bottom);
// A filled front face with outline (current colour and line style) and, for depth > 0,
// the side face to the right and (with topflag non-zero) the top face, receding up and to
// the right by depth pixels in x and depth * 3 / 4 in y. With topflag 0 the top face is
// left open so another bar can be stacked on it.
void bar3d(int left, int top, int right, int bottom, int depth, int topflag);
// Filled sector of the circle from stangle to endangle: outlined (arc and both radii) in
// the current colour, filled with the fill style. getarccoords reports it.
void pieslice(int x, int y, int stangle, int endangle, int radius);
void sector(int x, int y, int stangle, int endangle, int xradius, int yradius);
// Filled ellipse outlined in the current colour.
void fillellipse(int x, int y, int xradius, int yradius);
// Filled polygon (num_points x, y pairs), outlined in the current colour and line style.
void fillpoly(int num_points, const int* points);
// Fills the region around (x, y) bounded by pixels of colour border (4-connected), with
// the fill style, inside the viewport. A seed on the border colour fills nothing.
void floodfill(int x, int y, int border);

// ---- text ----------------------------------------------------------------------------------
inline constexpr int DEFAULT_FONT = 0,  // 8 x 8 bitmap, sizes 1-10 multiply it
    TRIPLEX_FONT = 1, SMALL_FONT = 2, SANS_SERIF_FONT = 3, GOTHIC_FONT = 4;  // stroked
inline constexpr int HORIZ_DIR = 0, VERT_DIR = 1;
inline constexpr int LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2;  // horizontal
inline constexpr int BOTTOM_TEXT = 0, TOP_TEXT = 2;                  // vertical (1 = centre)

// Font 0..4, direction 0 (horizontal) or 1 (rotated a quarter turn counter-clockwise,
// reading upwards), size 0..10. Size 0 is 1 for font 0 and a stroked font's default size
// (4). A font number or direction out of range sets grInvalidFontNum / grError and leaves
// the style as it was; a size out of range is clamped to 1..10. A stroked font whose data
// cannot be read falls back to font 0, with one message on the diagnostics stream (once
// per font); graphresult stays grOk, so a chart still draws.
//
// Metrics (all exact, integers):
//   font 0, size s: every character is 8s wide and 8s high.
//   stroked fonts, size s (1-10): scale s/4 of the font's design, so that size 4 has the
//   glyph sizes of its design (capital height of about 21-25 pixels for triplex, sans serif
//   and gothic, smaller for the small font), size 1 a quarter of that, size 10 two and a
//   half times. textheight is the same for every string in a font and size (the design's
//   cell height scaled); textwidth is the sum of the scaled character advances.
void settextstyle(int font, int direction, int charsize);
struct TextSettingsType {
    int font = DEFAULT_FONT;
    int direction = HORIZ_DIR;
    int charsize = 1;
    int horiz = LEFT_TEXT;
    int vert = TOP_TEXT;
};
void gettextsettings(TextSettingsType* settings);
// Justification of outtextxy and outtext relative to the reference point.
// Horizontal: LEFT_TEXT / CENTER_TEXT / RIGHT_TEXT; vertical: BOTTOM_TEXT / 1 / TOP_TEXT.
// The default is LEFT_TEXT, TOP_TEXT. For vertical text the horizontal justification runs
// along y and the vertical one along x (see outtextxy).
void settextjustify(int horiz, int vert);
// Extent of the string in pixels in the current style: its width along the reading
// direction and its height across it (for vertical text the width runs along y).
int textwidth(std::string_view text);
int textheight(std::string_view text);
// Draws the string in the current colour (clipped to the viewport).
// With the default justification (left, top):
//   horizontal text occupies x .. x + textwidth - 1 and y .. y + textheight - 1;
//   vertical text occupies x - textheight + 1 .. x and y .. y + textwidth - 1, reading
//   upwards: its first character is at the bottom (near y + textwidth), the tops of the
//   characters face left (towards x - textheight).
// Other justifications shift this box: centre by half the extent, right/bottom by all of
// it (for horizontal text: right moves the box left by textwidth, bottom moves it up by
// textheight; for vertical text: right moves it up by textwidth, bottom moves it right by
// textheight so that the box spans x .. x + textheight - 1).
void outtextxy(int x, int y, std::string_view text);
// outtextxy at the current position; with left justification of horizontal text the
// current position then moves on by textwidth.
void outtext(std::string_view text);

// ---- showing the page -----------------------------------------------------------------------
// How a page is shown, chosen once per graphics session: QVZ_GRAPHICS=inline|window|text|png
// forces one; otherwise inline when the console back end can write to a terminal that
// speaks kitty or sixel graphics, a window when a display is available (DISPLAY or
// WAYLAND_DISPLAY set), else the character-cell picture in the text console. A back end that
// cannot start falls back along the same order (never to nothing).
enum class PageView : std::uint8_t { inline_image, window, text, png_only };
PageView page_view();

// Shows the current page (the screen device only; a printer page is not shown) and, when
// QVZ_CAPTURE_DIR=DIR is set, saves it as DIR/NNNN-<chart_name>.png, NNNN counting from
// 0001 per run. chart_name is used in the file name with every character other than a
// letter, digit, '-' or '_' replaced by '_'. A capture that cannot be written is reported
// once on the console and drawing goes on.
void show_page(std::string_view chart_name);
// Waits for a key or a mouse click while graphics are open (the loop of the text screen's
// wait: a waiting key first, else a button press the mouse driver counted since its last
// poll, so a click made while the chart was drawn answers too). Shows the page first if it
// changed since the last show_page (under the last chart name given, "page" if none).
// Keys and clicks both in the window and in the terminal answer. Returns the key's
// character code (an extended key gives 0; its scan code stays waiting on the console only
// when the key came from the terminal), 1 for a left or middle click, 2 for a right click.
// It knows nothing of a slide show's replay delay: a caller that honours one sleeps instead
// of calling it (after show_page).
int wait_key_or_click();

// Writes the current page (or any framebuffer) as a 4-bit palette PNG of the 16 colours. False
// on failure.
bool save_page_png(const std::string& path);
bool write_png(const Framebuffer& page, const std::string& path);
// Encodes into memory (for benchmarks and tests).
std::vector<std::uint8_t> encode_png(const Framebuffer& page);
// Reads a PNG written by write_png (or any RGB or palette PNG whose colours are all in the
// palette) back into colour indices. False when the file is not such a PNG.
bool read_png(const std::string& path, Framebuffer& page);

}  // namespace platform
