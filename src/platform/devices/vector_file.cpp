#include "platform/devices/vector_file.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <string>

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

bool same_state(const DrawItem& a, const DrawItem& b) {
    return a.clip_l == b.clip_l && a.clip_t == b.clip_t && a.clip_r == b.clip_r && a.clip_b == b.clip_b &&
           a.colour == b.colour;
}

// One run of items with the same clip and colour. They all paint one opaque colour, so the
// order among them does not show, and they are drawn as at most three paths (a page's fills
// are runs of rows and its text strokes and dots, thousands of items: one path element each
// would make a file many times larger and slower to write and to render):
//   - the rectangles one pixel high or wide as lines one pixel wide with square-cut ends
//     along their middle, which cover exactly their pixels;
//   - the other rectangles as one filled path;
//   - the segments and arcs as one stroked path with round ends and joins, a segment that
//     starts (or ends) where the last one ended continuing its line: with round joins a
//     joined line covers what its pieces with round ends cover.
void draw_run(cairo_t* cr, const DrawItem* first, const DrawItem* last) {
    cairo_new_path(cr);
    bool any = false;
    for (const DrawItem* it = first; it != last; ++it) {
        if (it->kind != DrawItem::Kind::rect) continue;
        if (it->y1 == it->y2 && it->x2 >= it->x1) {
            cairo_move_to(cr, it->x1, it->y1 + 0.5);
            cairo_line_to(cr, it->x2 + 1, it->y1 + 0.5);
        } else if (it->x1 == it->x2 && it->y2 >= it->y1) {
            cairo_move_to(cr, it->x1 + 0.5, it->y1);
            cairo_line_to(cr, it->x1 + 0.5, it->y2 + 1);
        } else {
            continue;
        }
        any = true;
    }
    if (any) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr);
    }
    any = false;
    for (const DrawItem* it = first; it != last; ++it) {
        if (it->kind != DrawItem::Kind::rect || it->y1 == it->y2 || it->x1 == it->x2) continue;
        cairo_rectangle(cr, it->x1, it->y1, it->x2 - it->x1 + 1, it->y2 - it->y1 + 1);
        any = true;
    }
    if (any) cairo_fill(cr);
    any = false;
    bool chained = false;
    int end_x = 0, end_y = 0;  // where the line in progress ends
    for (const DrawItem* it = first; it != last; ++it) {
        if (it->kind == DrawItem::Kind::segment) {
            // Pixel centres: a pixel x covers x .. x + 1.
            if (chained && it->x1 == end_x && it->y1 == end_y) {
                end_x = it->x2, end_y = it->y2;
            } else if (chained && it->x2 == end_x && it->y2 == end_y) {
                end_x = it->x1, end_y = it->y1;
            } else {
                cairo_move_to(cr, it->x1 + 0.5, it->y1 + 0.5);
                end_x = it->x2, end_y = it->y2;
                chained = true;
            }
            cairo_line_to(cr, end_x + 0.5, end_y + 0.5);
            any = true;
        } else if (it->kind == DrawItem::Kind::arc) {
            chained = false;
            if (it->x2 <= 0 || it->y2 <= 0) continue;
            cairo_save(cr);
            cairo_translate(cr, it->x1 + 0.5, it->y1 + 0.5);
            cairo_scale(cr, it->x2, it->y2);
            // Degrees counter-clockwise with y growing downwards: negative angles.
            const double a0 = -it->start * M_PI / 180.0, a1 = -(it->start + it->span) * M_PI / 180.0;
            cairo_new_sub_path(cr);
            if (it->span >= 360) cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            else cairo_arc_negative(cr, 0, 0, 1, a0, a1);
            cairo_restore(cr);
            any = true;
        }
    }
    if (any) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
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
