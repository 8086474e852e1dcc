// PCL raster graphics for laser printers: the page as raster rows at the print density,
// each row without its trailing blank bytes.
#include <string>

#include "platform/devices/printer.h"
#include "platform/devices/raster.h"

namespace platform::print {

namespace {

void append(std::vector<std::uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

void encode_pcl(const PrintSettings&, const PageGeometry& g, const Framebuffer& page, const DisplayList&,
                std::vector<std::uint8_t>& out) {
    const InkBitmap b = ink_bitmap(page, g.sideways);
    // Reset, upright page, the raster's density, the cursor a quarter inch from the left and
    // half an inch from the top (in dots), raster from the cursor, uncompressed rows.
    append(out, "\x1b" "E\x1b&l0O\x1b*t" + std::to_string(g.dpi) + "R");
    append(out, "\x1b*p" + std::to_string(g.dpi / 4) + "x" + std::to_string(g.dpi / 2) + "Y");
    append(out, "\x1b*r1A\x1b*b0M");
    for (int y = 0; y < b.height; ++y) {
        const std::uint8_t* row = b.row(y);
        int n = b.row_bytes;
        while (n > 0 && row[n - 1] == 0) --n;
        append(out, "\x1b*b" + std::to_string(n) + "W");
        out.insert(out.end(), row, row + n);
    }
    append(out, "\x1b*rB\x0c\x1b" "E");
}

}  // namespace platform::print
