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

// Items in a row with the same clip and colour share one clip and one state; segments in
// a row are stroked as one path (a page's fills are runs of lines: one path element each
// would make the file many times larger and slower to write and to render).
void draw(cairo_t* cr, const DisplayList& list) {
    set_colour(cr, BLACK);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const DrawItem* state = nullptr;  // the item whose clip and colour are in force
    bool open_path = false;           // segments added and not yet stroked
    auto flush = [&] {
        if (open_path) cairo_stroke(cr);
        open_path = false;
    };
    for (const DrawItem& it : list.items) {
        const bool same = state && state->clip_l == it.clip_l && state->clip_t == it.clip_t &&
                          state->clip_r == it.clip_r && state->clip_b == it.clip_b && state->colour == it.colour;
        if (!same) {
            flush();
            if (state) cairo_restore(cr);
            cairo_save(cr);
            cairo_rectangle(cr, it.clip_l, it.clip_t, it.clip_r - it.clip_l + 1, it.clip_b - it.clip_t + 1);
            cairo_clip(cr);
            set_colour(cr, it.colour);
            state = &it;
        }
        switch (it.kind) {
            case DrawItem::Kind::segment:
                // Pixel centres: a pixel x covers x .. x + 1.
                cairo_move_to(cr, it.x1 + 0.5, it.y1 + 0.5);
                cairo_line_to(cr, it.x2 + 0.5, it.y2 + 0.5);
                open_path = true;
                break;
            case DrawItem::Kind::rect:
                flush();
                cairo_rectangle(cr, it.x1, it.y1, it.x2 - it.x1 + 1, it.y2 - it.y1 + 1);
                cairo_fill(cr);
                break;
            case DrawItem::Kind::arc: {
                flush();
                if (it.x2 <= 0 || it.y2 <= 0) break;
                cairo_save(cr);
                cairo_translate(cr, it.x1 + 0.5, it.y1 + 0.5);
                cairo_scale(cr, it.x2, it.y2);
                // Degrees counter-clockwise with y growing downwards: negative angles.
                const double a0 = -it.start * M_PI / 180.0, a1 = -(it.start + it.span) * M_PI / 180.0;
                cairo_new_path(cr);
                if (it.span >= 360) cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                else cairo_arc_negative(cr, 0, 0, 1, a0, a1);
                cairo_restore(cr);
                cairo_stroke(cr);
                break;
            }
        }
    }
    flush();
    if (state) cairo_restore(cr);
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
