// Pages as vector drawings: a page's display list written as SVG, PDF or PostScript through
// cairo. Segments become stroked lines one device pixel wide with round ends and joins,
// rectangles filled rectangles over their pixels, arcs stroked elliptic arcs; dotted and
// dashed level or upright lines become dashed lines, and rectangles one pixel high or wide
// lines with square-cut ends, both covering exactly their pixels. Each item is clipped to
// the rectangle it was drawn under, and the items of one run of the same clip and colour
// share their paths. Colours are the 16-colour palette; the page background is the
// framebuffer's black. One device pixel is one unit of the drawing (a point in PDF and
// PostScript, a pixel in SVG).
#pragma once

#include <string>

#include "platform/display_list.h"

namespace platform {

enum class VectorFormat { svg, pdf, postscript };

// The list as a file of the format, in memory. False when cairo fails (errno EIO or ENOMEM).
bool encode_vector_page(const DisplayList& list, VectorFormat format, std::string& bytes);
// Writes the list as a file of the format through the safe writer (a temporary file that
// replaces path only when complete). False on failure (errno tells why; the old file is
// untouched).
bool write_vector_page(const DisplayList& list, VectorFormat format, const std::string& path);

}  // namespace platform
