// Reading printer jobs back into pages: small decoders of the raster languages and renders
// of the vector languages by Ghostscript and hp2xx, and the comparison of a page with its
// rendering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/print/printer.h"
#include "platform/print/raster.h"

namespace print_test {

// A page of ink dots as a decoder or a renderer gives it back.
struct Dots {
    int width = 0, height = 0;
    std::vector<std::uint8_t> ink;  // 1 where there is ink
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x]; }
};

Dots from_bitmap(const platform::print::InkBitmap& b);
Dots from_page(const platform::Framebuffer& page, bool sideways);

// Decodes an ESC/P job of the given dot-matrix type into the dots it prints, the paper's
// width given. Fails the test (and gives an empty page) on a byte it does not expect.
Dots decode_escp(const std::vector<std::uint8_t>& job, const platform::print::DotMatrixType& type, int width);
// Decodes a PCL raster job; dpi and the cursor position are checked against the expected.
Dots decode_pcl(const std::vector<std::uint8_t>& job, int width, int expected_dpi);

bool have_program(const char* name);
// Renders a PostScript job with Ghostscript at dpi on a sheet of the given size in pixels;
// the rendered sheet's dots (gray below 250).
Dots render_postscript(const std::vector<std::uint8_t>& job, int dpi, int sheet_w, int sheet_h);
// Renders an HP-GL job with hp2xx at dpi with the plotter-unit range 0..xmax, 0..ymax.
Dots render_hpgl(const std::vector<std::uint8_t>& job, int dpi, long xmax, long ymax);
// The part of a sheet from (x0, y0) with the size of want.
Dots crop(const Dots& sheet, int x0, int y0, int w, int h);

// Fraction of the ink dots of a that have an ink dot of b within `reach` pixels.
double covered(const Dots& a, const Dots& b, int reach);
long ink_count(const Dots& d);

}  // namespace print_test
