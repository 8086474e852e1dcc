/*
 * Packs a page of one byte per pixel into rows of bits, either as drawn or turned a quarter.
 */
#include "platform/devices/raster.h"

namespace platform::print {

InkBitmap ink_bitmap(const Framebuffer& page, bool sideways) {
    InkBitmap b;
    b.width = sideways ? page.height : page.width;
    b.height = sideways ? page.width : page.height;
    b.row_bytes = (b.width + 7) / 8;
    // Every bit starts clear and the loops only set ink, so the spare bits ending a row stay
    // blank: width 601 takes 76 bytes, 7 bits unused.
    b.bits.assign(static_cast<std::size_t>(b.row_bytes) * b.height, 0);
    if (!sideways) {
        for (int y = 0; y < page.height; ++y) {
            const std::uint8_t* src = &page.pixels[static_cast<std::size_t>(y) * page.width];
            std::uint8_t* dst = &b.bits[static_cast<std::size_t>(y) * b.row_bytes];
            for (int x = 0; x < page.width; ++x)
                if (src[x]) dst[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        return b;
    }
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* src = &page.pixels[static_cast<std::size_t>(y) * page.width];
        const int u = y;
        for (int x = 0; x < page.width; ++x) {
            if (!src[x]) continue;
            // The page's last column becomes the top row: at width 750, x = 749 lands in row 0 and
            // x = 0 in row 749.
            const int v = page.width - 1 - x;
            b.bits[static_cast<std::size_t>(v) * b.row_bytes + (u >> 3)] |= static_cast<std::uint8_t>(0x80 >> (u & 7));
        }
    }
    return b;
}

}  // namespace platform::print
