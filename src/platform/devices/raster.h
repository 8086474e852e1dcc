// The raster core shared by the printers that print dots (ESC/P, PCL): a finished page as
// one bit per pixel, set where the page has ink (any colour but the background, 0).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace platform::print {

struct InkBitmap {
    int width = 0, height = 0;
    int row_bytes = 0;               // (width + 7) / 8
    std::vector<std::uint8_t> bits;  // row by row, bit 7 of a byte is its leftmost pixel

    bool ink(int x, int y) const {
        return (bits[static_cast<std::size_t>(y) * row_bytes + x / 8] >> (7 - x % 8)) & 1;
    }
    const std::uint8_t* row(int y) const { return &bits[static_cast<std::size_t>(y) * row_bytes]; }
};

// The page's ink. With sideways, the page (drawn wider than high) is turned a quarter
// counter-clockwise onto upright paper: its left edge comes to lie along the paper's bottom,
// so the page's pixel (x, y) is the paper's (y, width - 1 - x).
InkBitmap ink_bitmap(const Framebuffer& page, bool sideways);

}  // namespace platform::print
