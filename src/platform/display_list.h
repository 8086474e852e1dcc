// The drawing of a page as primitives: the vector side of the graphics device.
//
// While a display list is attached, every drawing call of graphics.h hands what it draws on
// as primitives in device pixels as well as into the framebuffer, so that a vector printer
// (PostScript, HP-GL) can draw the same page with lines, arcs and filled rectangles instead
// of dots. The primitives cover exactly the pixels the framebuffer got, up to the shape of a
// line's ends and the rounding of an arc:
//   - segment: a straight piece of line from pixel centre (x1, y1) to (x2, y2), both ends
//     drawn. A dotted or dashed line arrives as its visible dashes; a thick line as three
//     parallel segments, as the framebuffer draws it. Stroked text arrives as its strokes.
//   - rect: the filled rectangle of pixels x1..x2, y1..y2 (inclusive). Fills of bars,
//     polygons, sectors and flood fills arrive as the runs of their rows, merged into
//     rectangles where rows repeat; the bitmap font's dots arrive as small squares. A rect
//     in the background colour erases (clearviewport, a fill pattern's clear bits).
//   - arc: the outline of the ellipse around (x1, y1) with radii x2 (along x) and y2 (along
//     y), from `start` degrees counter-clockwise through `span` degrees (360: whole).
// Every item keeps the clip rectangle it was drawn under (device pixels, inclusive); the
// pixels of an item outside it were not drawn.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct DrawItem {
    enum class Kind : std::uint8_t { segment, rect, arc };
    Kind kind = Kind::segment;
    std::uint8_t colour = 0;  // palette index 0-15
    std::int16_t start = 0, span = 0;  // arcs only, degrees
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int clip_l = 0, clip_t = 0, clip_r = 0, clip_b = 0;
};

struct DisplayList {
    int width = 0, height = 0;  // of the device the page was drawn on
    std::vector<DrawItem> items;
    bool empty() const { return items.empty(); }
};

// Attaches a list that receives every later drawing call's primitives (null detaches).
// cleardevice empties it after the page has been handed on; opening or closing a device
// detaches it. The list must outlive its attachment.
void attach_display_list(DisplayList* list);
DisplayList* attached_display_list();

}  // namespace platform
