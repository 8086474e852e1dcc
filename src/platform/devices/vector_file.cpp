#include "platform/devices/vector_file.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/graphics.h"

namespace platform {
namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void set_colour(cairo_t* cr, int colour) {
    const std::uint32_t rgb = palette_rgb(colour);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Strokes the path. The tolerance only shapes the pen with which cairo works out how far
// the stroke reaches (the file holds the path itself): a coarse pen for a line one pixel wide
// finds that at a fraction of the work. The arcs of the path were made at the default.
void stroke(cairo_t* cr) {
    const double tolerance = cairo_get_tolerance(cr);
    cairo_set_tolerance(cr, 1.0);
    cairo_stroke(cr);
    cairo_set_tolerance(cr, tolerance);
}

bool same_state(const DrawItem& a, const DrawItem& b) {
    return a.clip_l == b.clip_l && a.clip_t == b.clip_t && a.clip_r == b.clip_r && a.clip_b == b.clip_b &&
           a.colour == b.colour;
}

// A row of pixels x1..x2 at y, or (upright) a column y1..y2 at x: its line is one pixel wide
// with square-cut ends along the middle of the pixels, which covers exactly those pixels.
struct PixelRun {
    bool upright;
    int at, from, to;  // the row (column), and the first and last pixel along it
    auto operator<=>(const PixelRun&) const = default;
};

// The rectangle or segment as a pixel run: one pixel high (a row) or wide (a column).
bool as_pixel_run(const DrawItem& it, PixelRun& run) {
    if (it.y1 == it.y2) run = {false, it.y1, std::min(it.x1, it.x2), std::max(it.x1, it.x2)};
    else if (it.x1 == it.x2) run = {true, it.x1, std::min(it.y1, it.y2), std::max(it.y1, it.y2)};
    else return false;
    return true;
}

void add_pixel_run(cairo_t* cr, const PixelRun& r, int length) {
    if (r.upright) {
        cairo_move_to(cr, r.at + 0.5, r.from);
        cairo_line_to(cr, r.at + 0.5, r.from + length);
    } else {
        cairo_move_to(cr, r.from, r.at + 0.5);
        cairo_line_to(cr, r.from + length, r.at + 0.5);
    }
}

// One run of items with the same clip and colour. They all paint one opaque colour, so the
// order among them does not show, and they are drawn as few paths (a page's fills are runs
// of rows and its text strokes and dots, thousands of items: one path element each would
// make a file many times larger and slower to write and to render):
//   - a dotted or dashed line (three or more level or upright dashes of one length at one
//     spacing, one after the other) as one line with that dash pattern;
//   - the rectangles one pixel high or wide as pixel runs, those that touch along a row or
//     column joined, in one path;
//   - the other rectangles as one filled path;
//   - the other segments and the arcs as one stroked path with round ends and joins, a
//     segment that starts (or ends) where the last one ended continuing its line: with
//     round joins a joined line covers what its pieces with round ends cover.
// The pixel runs and the dashes cover exactly the pixels the framebuffer got.
void draw_run(cairo_t* cr, const DrawItem* first, const DrawItem* last) {
    const std::size_t n = static_cast<std::size_t>(last - first);
    std::vector<char> done(n, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Dotted and dashed lines.
    for (std::size_t i = 0; i < n; ++i) {
        PixelRun a, b;
        if (first[i].kind != DrawItem::Kind::segment || !as_pixel_run(first[i], a)) continue;
        // The dashes that follow at one step either way (more than a dash's length: a gap
        // between).
        const int length = a.to - a.from + 1;
        std::size_t count = 1;
        int step = 0;
        for (std::size_t j = i + 1; j < n && first[j].kind == DrawItem::Kind::segment && as_pixel_run(first[j], b);
             ++j, ++count) {
            if (b.upright != a.upright || b.at != a.at || b.to - b.from != a.to - a.from) break;
            if (count == 1) step = b.from - a.from;
            if (std::abs(step) <= length || b.from - a.from != static_cast<int>(count) * step) break;
        }
        if (count < 3) continue;
        const int span = static_cast<int>(count - 1) * std::abs(step);
        PixelRun start = a;
        if (step < 0) start.from -= span;
        const double pattern[2] = {static_cast<double>(length), static_cast<double>(std::abs(step) - length)};
        cairo_new_path(cr);
        add_pixel_run(cr, start, span + length);
        cairo_set_dash(cr, pattern, 2, 0);
        stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        std::fill(done.begin() + static_cast<std::ptrdiff_t>(i), done.begin() + static_cast<std::ptrdiff_t>(i + count), 1);
        i += count - 1;
    }
    // Pixel runs, sorted so that runs touching along a row or column follow each other.
    std::vector<PixelRun> runs;
    for (std::size_t i = 0; i < n; ++i) {
        PixelRun r;
        if (!done[i] && first[i].kind == DrawItem::Kind::rect && as_pixel_run(first[i], r)) {
            runs.push_back(r);
            done[i] = 1;
        }
    }
    std::sort(runs.begin(), runs.end());
    cairo_new_path(cr);
    for (std::size_t i = 0; i < runs.size();) {
        PixelRun joined = runs[i];
        for (++i; i < runs.size() && runs[i].upright == joined.upright && runs[i].at == joined.at &&
                  runs[i].from <= joined.to + 1;
             ++i)
            joined.to = std::max(joined.to, runs[i].to);
        add_pixel_run(cr, joined, joined.to - joined.from + 1);
    }
    if (!runs.empty()) stroke(cr);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const DrawItem& it = first[i];
        if (done[i] || it.kind != DrawItem::Kind::rect) continue;
        cairo_rectangle(cr, it.x1, it.y1, it.x2 - it.x1 + 1, it.y2 - it.y1 + 1);
        any = true;
    }
    if (any) cairo_fill(cr);
    any = false;
    bool chained = false;
    int end_x = 0, end_y = 0;  // where the line in progress ends
    for (std::size_t i = 0; i < n; ++i) {
        const DrawItem& it = first[i];
        if (done[i]) continue;
        if (it.kind == DrawItem::Kind::segment) {
            // Pixel centres: a pixel x covers x .. x + 1.
            if (chained && it.x1 == end_x && it.y1 == end_y) {
                end_x = it.x2, end_y = it.y2;
            } else if (chained && it.x2 == end_x && it.y2 == end_y) {
                end_x = it.x1, end_y = it.y1;
            } else {
                cairo_move_to(cr, it.x1 + 0.5, it.y1 + 0.5);
                end_x = it.x2, end_y = it.y2;
                chained = true;
            }
            cairo_line_to(cr, end_x + 0.5, end_y + 0.5);
            any = true;
        } else if (it.kind == DrawItem::Kind::arc) {
            chained = false;
            if (it.x2 <= 0 || it.y2 <= 0) continue;
            cairo_save(cr);
            cairo_translate(cr, it.x1 + 0.5, it.y1 + 0.5);
            cairo_scale(cr, it.x2, it.y2);
            // Degrees counter-clockwise with y growing downwards: negative angles.
            const double a0 = -it.start * M_PI / 180.0, a1 = -(it.start + it.span) * M_PI / 180.0;
            cairo_new_sub_path(cr);
            if (it.span >= 360) cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            else cairo_arc_negative(cr, 0, 0, 1, a0, a1);
            cairo_restore(cr);
            any = true;
        }
    }
    if (any) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        stroke(cr);
    }
}

void draw(cairo_t* cr, const DisplayList& list) {
    set_colour(cr, BLACK);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const DrawItem* items = list.items.data();
    const std::size_t n = list.items.size();
    for (std::size_t at = 0; at < n;) {
        std::size_t end = at + 1;
        while (end < n && same_state(items[at], items[end])) ++end;
        const DrawItem& it = items[at];
        cairo_save(cr);
        cairo_rectangle(cr, it.clip_l, it.clip_t, it.clip_r - it.clip_l + 1, it.clip_b - it.clip_t + 1);
        cairo_clip(cr);
        set_colour(cr, it.colour);
        draw_run(cr, items + at, items + end);
        cairo_restore(cr);
        at = end;
    }
}

}  // namespace

bool encode_vector_page(const DisplayList& list, VectorFormat format, std::string& bytes) {
    bytes.clear();
    const double w = list.width, h = list.height;
    cairo_surface_t* surface = nullptr;
    switch (format) {
        case VectorFormat::svg:
            surface = cairo_svg_surface_create_for_stream(append, &bytes, w, h);
            cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);  // one pixel a unit
            break;
        case VectorFormat::pdf: surface = cairo_pdf_surface_create_for_stream(append, &bytes, w, h); break;
        case VectorFormat::postscript:
            surface = cairo_ps_surface_create_for_stream(append, &bytes, w, h);
            break;
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        errno = ENOMEM;
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    draw(cr, list);
    cairo_show_page(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!drawn || !finished) {
        errno = EIO;
        return false;
    }
    return true;
}

bool write_vector_page(const DisplayList& list, VectorFormat format, const std::string& path) {
    std::string bytes;
    return encode_vector_page(list, format, bytes) && write_file_atomic(path, bytes.data(), bytes.size());
}

}  // namespace platform
