// Printer pages and the printers' languages.
//
// This folder holds what is done with a finished page: the screen's viewers (inline
// picture, window, character-cell picture, PNG file: graphics_show.h) and the printers
// (this header, raster.h, destination.h, serial.h, device.h).
//
// A chart is printed by drawing it on a page device (a framebuffer at the printer's size and
// density, with its display list attached) and encoding the finished page in the printer's
// own language. Every language is one driver behind one table of operations (drivers.cpp):
// the raster languages (ESC/P bit image for dot-matrix printers, PCL for laser printers)
// share the raster core (raster.h) and add only their encoder; the vector languages
// (PostScript, HP-GL) draw the page's display list with lines, arcs and fills.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_list.h"
#include "platform/graphics.h"

namespace platform::print {

// What the printer device reads of the printer record.
struct PrintSettings {
    int port_code = 0;          // 0 LPT1, 32 LPT2, 128 COM1, 160 COM2
    std::string driver_name = "$FX";
    int mode_bits = 0;
    int serial_setup_flag = 0;  // 1: open and initialise a serial port
    int serial_param = 163;     // the PC BIOS serial initialisation byte
    int orientation = 0;        // 0 half page, 1 full page, 2 full page sideways
    int density = 75;           // 75, 150 or 300 dots per inch
    int printer_type = 0;       // 0 to 8
};

enum class Language : std::uint8_t { escp, pcl, postscript, hpgl };

// The dot-matrix printers: one row per driver name, each with the graphics commands of its
// printer family.
enum class BitImageCommand : std::uint8_t {
    epson_star,     // ESC * m nL nH, then the columns (Epson FX and LQ)
    ibm_bracket_g,  // ESC [ g nL nH m, the count including m (IBM Proprinter 24, Quietwriter)
    toshiba_semicolon,  // ESC ; dddd (four decimal digits), then 6 dots per byte + 64 (Toshiba)
};
struct DotMatrixType {
    const char* driver;        // "$FX"
    int pins;                  // 8 or 24 dots printed per pass
    int dpi;                   // the graphics mode's density, the same across and down
    std::string_view init;     // sent once before the page
    BitImageCommand command;
    int mode;                  // m of the graphics command
    std::string_view band_feed;  // after each pass: to the next band of `pins` rows
    std::string_view finish;     // after the page
};
const std::vector<DotMatrixType>& dot_matrix_types();
// The row of a driver name (compared ignoring case), or null.
const DotMatrixType* find_dot_matrix(std::string_view driver);

// The printable page of a printer type, orientation and density.
struct PageGeometry {
    Language language = Language::escp;
    int dpi = 75;                 // pixels per inch of the page device, the same across and down
    int width = 0, height = 0;    // the page device in pixels, as the chart is drawn
    bool sideways = false;        // drawn wider than high, turned a quarter for upright paper
    // Where the drawing lies on the sheet, for the vector languages: its lower left corner
    // in points (1/72 inch) from the sheet's lower left corner, upright.
    double origin_x_pt = 18.0, origin_y_pt = 36.0;
};

// The language of a driver name (ignoring case): the dot-matrix rows, "$LJ" PCL, "$PS"
// PostScript, any name beginning with "$HP" HP-GL. False for any other name.
bool language_of(std::string_view driver, Language& out);
// Page sizes: a drawing 8 inches wide and 5 high (half page), 8 wide and 10 high (full
// page) or 10 wide and 8 high (sideways), a quarter inch from the left and half an inch
// from the bottom of an upright sheet, so that it fits both Letter and A4 paper. Densities:
// dot-matrix printers print at their graphics mode's density (72 dpi 9-pin, 180 dpi 24-pin)
// whatever is asked; PCL at the density asked (75, 150 or 300; any other value is 75);
// PostScript is drawn at 300 dpi and HP-GL at 254 dpi (four plotter steps to the pixel);
// the vector languages print sharp at the printer's own resolution. False when the driver name is unknown.
bool page_geometry(const PrintSettings& s, PageGeometry& out);

// How the colours of the page appear on paper. The page's background (0) is the paper;
// white and light grey, which stand out on the black screen, print black.
enum class Ink : std::uint8_t { black_only, colour };
std::uint32_t paper_rgb(int colour, Ink ink);

// One driver of the table.
struct LanguageDriver {
    Language language;
    const char* name;         // "PostScript"
    const char* extension;    // of a job written as a file: "ps"
    bool vector;              // draws the display list; raster drivers encode the framebuffer
    // Encodes one page; the job bytes are appended to out.
    void (*encode)(const PrintSettings& s, const PageGeometry& g, const Framebuffer& page,
                   const DisplayList& list, std::vector<std::uint8_t>& out);
};
const LanguageDriver& language_driver(Language language);

// The encoders, one per language (each in its own file).
void encode_escp(const PrintSettings& s, const PageGeometry& g, const Framebuffer& page,
                 const DisplayList& list, std::vector<std::uint8_t>& out);
void encode_pcl(const PrintSettings& s, const PageGeometry& g, const Framebuffer& page,
                const DisplayList& list, std::vector<std::uint8_t>& out);
// PostScript: printer types 6 and 7 print every colour black (7 uses only level 1
// operators, for printers that refuse level 2), type 8 prints in colour.
void encode_postscript(const PrintSettings& s, const PageGeometry& g, const Framebuffer& page,
                       const DisplayList& list, std::vector<std::uint8_t>& out);
// HP-GL: pens by colour (pen 1 black for white, grey and black; 2 red, 3 green, 4 blue,
// 5 cyan, 6 magenta, 7 yellow, as a plotter's carousel is usually loaded), text as its
// strokes, fills as strokes row by row, plotter units of 1/1016 inch.
void encode_hpgl(const PrintSettings& s, const PageGeometry& g, const Framebuffer& page,
                 const DisplayList& list, std::vector<std::uint8_t>& out);
int hpgl_pen(int colour);  // 0 for the paper colour (nothing is drawn)

// The 35 bytes a plotter on a serial port gets before its first job: ESC .Y, ESC .J,
// ESC .K, ESC .R, ESC .@;0:, ESC .I80;;17:, ESC .N;19: (RS-232 device control).
std::string_view plotter_init_string();

}  // namespace platform::print
