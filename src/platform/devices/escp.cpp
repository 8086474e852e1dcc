// ESC/P bit-image graphics for the dot-matrix printers: the page is printed in bands of as
// many rows as the print head has pins; each band is one graphics command holding its
// columns up to the last one with ink, then the band's line feed.
#include <cstdio>

#include "platform/devices/printer.h"
#include "platform/devices/raster.h"

namespace platform::print {

namespace {

void append(std::vector<std::uint8_t>& out, std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// The dots of column x in rows y0 .. y0 + pins - 1 (rows below the page are blank), the top
// row in the highest bit.
std::uint32_t column_dots(const InkBitmap& b, int x, int y0, int pins) {
    std::uint32_t dots = 0;
    for (int p = 0; p < pins; ++p) {
        dots <<= 1;
        const int y = y0 + p;
        if (y < b.height && b.ink(x, y)) dots |= 1;
    }
    return dots;
}

}  // namespace

void encode_escp(const PrintSettings& s, const PageGeometry& g, const Framebuffer& page, const DisplayList&,
                 std::vector<std::uint8_t>& out) {
    const DotMatrixType* t = find_dot_matrix(s.driver_name);
    if (!t) return;
    const InkBitmap b = ink_bitmap(page, g.sideways);
    append(out, t->init);
    const int bytes_per_column = t->command == BitImageCommand::toshiba_semicolon ? 4 : t->pins / 8;
    std::vector<std::uint32_t> dots(static_cast<std::size_t>(b.width));
    for (int y0 = 0; y0 < b.height; y0 += t->pins) {
        int columns = 0;
        for (int x = 0; x < b.width; ++x) {
            dots[x] = column_dots(b, x, y0, t->pins);
            if (dots[x]) columns = x + 1;
        }
        if (columns > 0) {
            const int n = columns;
            switch (t->command) {
                case BitImageCommand::epson_star:
                    out.insert(out.end(), {0x1b, '*', static_cast<std::uint8_t>(t->mode),
                                           static_cast<std::uint8_t>(n & 0xff), static_cast<std::uint8_t>(n >> 8)});
                    break;
                case BitImageCommand::ibm_bracket_g: {
                    const int count = n * bytes_per_column + 1;
                    out.insert(out.end(), {0x1b, '[', 'g', static_cast<std::uint8_t>(count & 0xff),
                                           static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(t->mode)});
                    break;
                }
                case BitImageCommand::toshiba_semicolon: {
                    char digits[8];
                    std::snprintf(digits, sizeof digits, "%04d", n % 10000);
                    out.insert(out.end(), {0x1b, ';'});
                    append(out, digits);
                    break;
                }
            }
            for (int x = 0; x < n; ++x) {
                const std::uint32_t d = dots[x];
                if (t->command == BitImageCommand::toshiba_semicolon) {
                    for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(0x40 | ((d >> (6 * k)) & 0x3f)));
                } else {
                    for (int k = bytes_per_column - 1; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(d >> (8 * k)));
                }
            }
        }
        append(out, t->band_feed);
    }
    append(out, t->finish);
}

}  // namespace platform::print
