// The table of printer languages, the dot-matrix printers' rows and the page sizes.
#include <cctype>

#include "platform/devices/printer.h"

namespace platform::print {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

using namespace std::string_view_literals;

// ESC @ resets an Epson; ESC 3 n sets the line spacing to n/216 inch (9-pin) or n/180 inch
// (24-pin). The IBM family sets its vertical unit to 1/180 inch with ESC [ \ first.
const std::vector<DotMatrixType> kDotMatrix = {
    {"$FX", 8, 72, "\x1b@\x1b" "3\x18"sv, BitImageCommand::epson_star, 5, "\r\n"sv, "\x0c"sv},
    {"$LQ", 24, 180, "\x1b@\x1b" "3\x18"sv, BitImageCommand::epson_star, 39, "\r\n"sv, "\x0c"sv},
    {"$PP24", 24, 180, "\x1b[\\\x04\x00\x00\x00\x00\xb4\x1b" "3\x18"sv, BitImageCommand::ibm_bracket_g, 11,
     "\r\n"sv, "\x0c"sv},
    {"$IBMQ", 24, 180, "\x1b[\\\x04\x00\x00\x00\x00\xb4\x1b" "3\x18"sv, BitImageCommand::ibm_bracket_g, 11,
     "\r\n"sv, "\x0c"sv},
    // Toshiba's 24-pin printers take the Epson reset and line spacing, and their own graphics.
    {"$TSH", 24, 180, "\x1b@\x1b" "3\x18"sv, BitImageCommand::toshiba_semicolon, 0, "\r\n"sv, "\x0c"sv},
};

constexpr std::string_view kPlotterInit =
    "\x1b.Y\x1b.J\x1b.K\x1b.R\x1b.@;0:\x1b.I80;;17:\x1b.N;19:";
static_assert(kPlotterInit.size() == 35);

const LanguageDriver kDrivers[] = {
    {Language::escp, "ESC/P bit image", "prn", false, encode_escp},
    {Language::pcl, "PCL raster", "pcl", false, encode_pcl},
    {Language::postscript, "PostScript", "ps", true, encode_postscript},
    {Language::hpgl, "HP-GL", "hpgl", true, encode_hpgl},
};

}  // namespace

const std::vector<DotMatrixType>& dot_matrix_types() { return kDotMatrix; }

const DotMatrixType* find_dot_matrix(std::string_view driver) {
    for (const DotMatrixType& t : kDotMatrix)
        if (equal_ignoring_case(driver, t.driver)) return &t;
    return nullptr;
}

bool language_of(std::string_view driver, Language& out) {
    if (find_dot_matrix(driver)) {
        out = Language::escp;
    } else if (equal_ignoring_case(driver, "$LJ")) {
        out = Language::pcl;
    } else if (equal_ignoring_case(driver, "$PS")) {
        out = Language::postscript;
    } else if (driver.size() >= 3 && equal_ignoring_case(driver.substr(0, 3), "$HP")) {
        out = Language::hpgl;
    } else {
        return false;
    }
    return true;
}

bool page_geometry(const PrintSettings& s, PageGeometry& g) {
    g = PageGeometry{};
    if (!language_of(s.driver_name, g.language)) return false;
    switch (g.language) {
        case Language::escp: g.dpi = find_dot_matrix(s.driver_name)->dpi; break;
        case Language::pcl: g.dpi = (s.density == 150 || s.density == 300) ? s.density : 75; break;
        case Language::postscript: g.dpi = 300; break;
        // Four plotter steps (1/1016 inch) to the pixel: every pixel lies on a plotter step.
        case Language::hpgl: g.dpi = 254; break;
    }
    // Inches, as drawn: half page, full page, full page sideways.
    double w = 8, h = 5;
    if (s.orientation == 1) h = 10;
    if (s.orientation == 2) {
        w = 10;
        h = 8;
        g.sideways = true;
    }
    g.width = static_cast<int>(w * g.dpi);
    g.height = static_cast<int>(h * g.dpi);
    // The drawing's top edge half an inch under the top of a 10.5-inch-high frame.
    g.origin_x_pt = 18.0;
    g.origin_y_pt = 36.0 + (g.sideways ? 0.0 : (10.0 - h) * 72.0);
    return true;
}

std::uint32_t paper_rgb(int colour, Ink ink) {
    colour &= 15;
    if (colour == BLACK) return 0xFFFFFF;  // the paper
    if (ink == Ink::black_only || colour == WHITE || colour == LIGHTGRAY) return 0x000000;
    if (colour == YELLOW) return 0xC8A000;  // readable on white paper
    return palette_rgb(colour);
}

const LanguageDriver& language_driver(Language language) {
    for (const LanguageDriver& d : kDrivers)
        if (d.language == language) return d;
    return kDrivers[0];
}

std::string_view plotter_init_string() { return kPlotterInit; }

int hpgl_pen(int colour) {
    switch (colour & 15) {
        case BLACK: return 0;
        case RED: case LIGHTRED: case BROWN: return 2;
        case GREEN: case LIGHTGREEN: return 3;
        case BLUE: case LIGHTBLUE: return 4;
        case CYAN: case LIGHTCYAN: return 5;
        case MAGENTA: case LIGHTMAGENTA: return 6;
        case YELLOW: return 7;
        default: return 1;  // white, light grey, dark grey: the black pen
    }
}

}  // namespace platform::print
