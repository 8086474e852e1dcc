// PostScript: the page's display list drawn as lines, arcs and filled rectangles, in page
// pixels scaled to the sheet, so that it prints sharp at the printer's own resolution.
#include <cstdio>
#include <string>

#include "platform/devices/printer.h"

namespace platform::print {

namespace {

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    template <typename... A>
    void fmt(const char* format, A... args) {
        char buf[256];
        const int n = std::snprintf(buf, sizeof buf, format, args...);
        if (n > 0) out_.insert(out_.end(), buf, buf + std::min<int>(n, sizeof buf - 1));
    }

private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace

void encode_postscript(const PrintSettings& s, const PageGeometry& g, const Framebuffer&, const DisplayList& list,
                       std::vector<std::uint8_t>& out) {
    const bool level1 = s.printer_type == 7;
    const Ink ink = s.printer_type == 8 ? Ink::colour : Ink::black_only;
    const double k = 72.0 / g.dpi;
    const double w_pt = (g.sideways ? g.height : g.width) * k, h_pt = (g.sideways ? g.width : g.height) * k;
    Writer w(out);
    w.put("%!PS-Adobe-3.0\n%%Creator: QVZ\n%%Title: QVZ chart\n");
    w.fmt("%%%%BoundingBox: %d %d %d %d\n", static_cast<int>(g.origin_x_pt), static_cast<int>(g.origin_y_pt),
          static_cast<int>(g.origin_x_pt + w_pt + 0.999), static_cast<int>(g.origin_y_pt + h_pt + 0.999));
    w.fmt("%%%%LanguageLevel: %d\n", level1 ? 1 : 2);
    w.put("%%Pages: 1\n%%DocumentData: Clean7Bit\n%%EndComments\n%%BeginProlog\n");
    // S: a segment between pixel centres; R: a rectangle of whole pixels; A: an elliptic arc
    // (centre, radii, start and end angle, counter-clockwise as seen on the page); C: a clip.
    w.put("/S { 4 2 roll moveto lineto stroke } bind def\n");
    if (level1) {
        w.put("/R { 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath fill } bind def\n");
        w.put("/C { grestore gsave 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath clip"
              " newpath } bind def\n");
    } else {
        w.put("/R { rectfill } bind def\n/C { grestore gsave rectclip } bind def\n");
    }
    w.put("/A { 6 dict begin /e exch def /s exch def /b exch def /a exch def /y exch def /x exch def\n"
          "  matrix currentmatrix newpath x y translate a b neg scale 0 0 1 s e arc setmatrix stroke end } bind def\n");
    w.put("%%EndProlog\n%%Page: 1 1\ngsave\n");
    w.fmt("%.3f %.3f translate %.6f dup scale\n", g.origin_x_pt, g.origin_y_pt, k);
    // Page pixels from the top left, y downwards; a sideways page turned a quarter.
    if (g.sideways)
        w.put("[0 1 1 0 0 0] concat\n");
    else
        w.fmt("[1 0 0 -1 0 %d] concat\n", g.height);
    w.put("1 setlinewidth 2 setlinecap 0 setgray\ngsave\n");

    std::uint32_t rgb = 0;
    int cl = 0, ct = 0, cr = g.width - 1, cb = g.height - 1;
    for (const DrawItem& d : list.items) {
        const std::uint32_t c = paper_rgb(d.colour, ink);
        if (d.clip_l != cl || d.clip_t != ct || d.clip_r != cr || d.clip_b != cb) {
            cl = d.clip_l, ct = d.clip_t, cr = d.clip_r, cb = d.clip_b;
            w.fmt("%d %d %d %d C\n", cl, ct, cr - cl + 1, cb - ct + 1);
            rgb = 0;  // the colour went with the restored state
            w.put("0 setgray\n");
        }
        if (c != rgb) {
            rgb = c;
            if ((c >> 16) == (c & 0xff) && ((c >> 8) & 0xff) == (c & 0xff))
                w.fmt("%.3f setgray\n", (c & 0xff) / 255.0);
            else
                w.fmt("%.3f %.3f %.3f setrgbcolor\n", (c >> 16) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0);
        }
        switch (d.kind) {
            case DrawItem::Kind::segment:
                if (d.x1 == d.x2 && d.y1 == d.y2)
                    w.fmt("%d %d 1 1 R\n", d.x1, d.y1);
                else
                    w.fmt("%d.5 %d.5 %d.5 %d.5 S\n", d.x1, d.y1, d.x2, d.y2);
                break;
            case DrawItem::Kind::rect:
                w.fmt("%d %d %d %d R\n", d.x1, d.y1, d.x2 - d.x1 + 1, d.y2 - d.y1 + 1);
                break;
            case DrawItem::Kind::arc:
                if (d.x2 <= 0 || d.y2 <= 0)
                    w.fmt("%d.5 %d.5 %d.5 %d.5 S\n", d.x1 - d.x2, d.y1 - d.y2, d.x1 + d.x2, d.y1 + d.y2);
                else
                    w.fmt("%d.5 %d.5 %d %d %d %d A\n", d.x1, d.y1, d.x2, d.y2, d.start, d.start + d.span);
                break;
        }
    }
    w.put("grestore grestore\nshowpage\n%%Trailer\n%%EOF\n");
}

}  // namespace platform::print
