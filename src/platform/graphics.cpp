// The graphics state and the drawing primitives on the current framebuffer.
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "platform/console.h"
#include "platform/display_list.h"
#include "platform/graphics_fonts.h"
#include "platform/devices/graphics_show.h"

namespace platform {

namespace {

struct State {
    bool open = false;
    DeviceSpec device{};
    Framebuffer page{};
    ViewportType view{};
    // The clip rectangle in device pixels: the viewport (clipping on) or the whole device,
    // always inside the device.
    int clip_l = 0, clip_t = 0, clip_r = -1, clip_b = -1;
    int colour = WHITE;
    int bkcolour = BLACK;
    int cx = 0, cy = 0;
    LineSettingsType line{};
    FillSettingsType fill{};
    std::uint8_t fill_bits[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint8_t user_bits[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    TextSettingsType text{};
    ArcCoordsType arc{};
    PageSink end_page;
    DisplayList* list = nullptr;  // receives the primitives too, when attached
};

State g;

// The pixels of the last screen-sized page, kept between graphics sessions so that showing
// chart after chart does not map and clear a fresh page each time. Larger pages (a printer
// page) are given back at once.
constexpr std::size_t kept_page_bytes = 4u << 20;
std::vector<std::uint8_t> spare_pixels;

void keep_pixels(std::vector<std::uint8_t>&& pixels) {
    // A closed device has no pixels: the spare kept when it closed stays.
    if (pixels.capacity() > spare_pixels.capacity() && pixels.capacity() <= kept_page_bytes)
        spare_pixels = std::move(pixels);
}
int result = grOk;

// The fill patterns, 8 rows of 8 pixels, bit 7 leftmost.
constexpr std::uint8_t patterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // line
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slash
    {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},  // slash
    {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},  // backslash
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light backslash
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // wide dot
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dot
};

constexpr unsigned style_patterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

// Calls outside graphics only record the error. Drawing calls also mark the page as
// changed since it was last shown; settings calls do not.
#define REQUIRE_OPEN_SETTING(...)    \
    do {                             \
        if (!g.open) {               \
            result = grNoInitGraph;  \
            return __VA_ARGS__;      \
        }                            \
    } while (0)
#define REQUIRE_OPEN(...)            \
    do {                             \
        REQUIRE_OPEN_SETTING(__VA_ARGS__); \
        gfx::page_touched();         \
    } while (0)

void set_clip() {
    const int maxx = g.device.width - 1, maxy = g.device.height - 1;
    if (g.view.clip) {
        g.clip_l = std::max(0, g.view.left);
        g.clip_t = std::max(0, g.view.top);
        g.clip_r = std::min(maxx, g.view.right);
        g.clip_b = std::min(maxy, g.view.bottom);
    } else {
        g.clip_l = 0;
        g.clip_t = 0;
        g.clip_r = maxx;
        g.clip_b = maxy;
    }
}

// ---- pixel level (device coordinates) -----------------------------------------------------
inline void plot_dev(int ax, int ay, int c) {
    if (ax < g.clip_l || ax > g.clip_r || ay < g.clip_t || ay > g.clip_b) return;
    g.page.pixels[static_cast<std::size_t>(ay) * g.page.width + ax] = static_cast<std::uint8_t>(c);
}
// Viewport coordinates.
inline void plot(int x, int y, int c) { plot_dev(x + g.view.left, y + g.view.top, c); }

// ---- the display list (device coordinates) ------------------------------------------------
DrawItem list_item(DrawItem::Kind kind, int c) {
    DrawItem d;
    d.kind = kind;
    d.colour = static_cast<std::uint8_t>(c & 15);
    d.clip_l = g.clip_l;
    d.clip_t = g.clip_t;
    d.clip_r = g.clip_r;
    d.clip_b = g.clip_b;
    return d;
}

void list_segment(int ax1, int ay1, int ax2, int ay2, int c) {
    DrawItem d = list_item(DrawItem::Kind::segment, c);
    d.x1 = ax1;
    d.y1 = ay1;
    d.x2 = ax2;
    d.y2 = ay2;
    g.list->items.push_back(d);
}

// A filled rectangle, merged with the last item when it continues it: the next pixels of
// the same row, or the same columns one row further down.
void list_rect(int ax1, int ay1, int ax2, int ay2, int c) {
    ax1 = std::max(ax1, g.clip_l);
    ay1 = std::max(ay1, g.clip_t);
    ax2 = std::min(ax2, g.clip_r);
    ay2 = std::min(ay2, g.clip_b);
    if (ax1 > ax2 || ay1 > ay2) return;
    auto& items = g.list->items;
    if (!items.empty()) {
        DrawItem& last = items.back();
        if (last.kind == DrawItem::Kind::rect && last.colour == (c & 15) && last.clip_l == g.clip_l &&
            last.clip_t == g.clip_t && last.clip_r == g.clip_r && last.clip_b == g.clip_b) {
            if (last.y1 == ay1 && last.y2 == ay2 && last.x2 + 1 == ax1) {
                last.x2 = ax2;
                return;
            }
            if (last.x1 == ax1 && last.x2 == ax2 && last.y2 + 1 == ay1 && ay1 == ay2) {
                last.y2 = ay2;
                return;
            }
        }
    }
    DrawItem d = list_item(DrawItem::Kind::rect, c);
    d.x1 = ax1;
    d.y1 = ay1;
    d.x2 = ax2;
    d.y2 = ay2;
    items.push_back(d);
}

// One pixel in viewport coordinates, for the list.
inline void list_dot(int x, int y, int c) {
    if (g.list) list_rect(x + g.view.left, y + g.view.top, x + g.view.left, y + g.view.top, c);
}

inline int fill_colour_at(int ax, int ay) {
    bool on = (g.fill_bits[ay & 7] >> (7 - (ax & 7))) & 1;
    return on ? g.fill.color : g.bkcolour;
}

// One row of fill from x0 to x1 inclusive (viewport coordinates).
void fill_span(int y, int x0, int x1) {
    if (x0 > x1) std::swap(x0, x1);
    const int ay = y + g.view.top;
    if (ay < g.clip_t || ay > g.clip_b) return;
    const int a0 = std::max(x0 + g.view.left, g.clip_l);
    const int a1 = std::min(x1 + g.view.left, g.clip_r);
    std::uint8_t* row = &g.page.pixels[static_cast<std::size_t>(ay) * g.page.width];
    for (int ax = a0; ax <= a1; ++ax) row[ax] = static_cast<std::uint8_t>(fill_colour_at(ax, ay));
    if (g.list)
        for (int ax = a0; ax <= a1; ++ax) list_rect(ax, ay, ax, ay, row[ax]);
}

// A line in viewport coordinates with a 16-bit pattern walked from its first point, and a
// thickness of 1 or 3. Solid lines cover the same pixels whichever end comes first: the
// pixels are always computed from the leftmost (then topmost) end.
void draw_line(int x1, int y1, int x2, int y2, unsigned pattern, int thickness, int c) {
    const bool swapped = x2 < x1 || (x2 == x1 && y2 < y1);
    if (swapped) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const bool steep = dy > dx;
    const int n = std::max(dx, dy) + 1;
    int x = x1, y = y1;
    int err = (steep ? dy : dx) / 2;
    // Only the steps that can reach the clip rectangle are taken: a line between far-out
    // points (a chart of hostile values) would otherwise step through up to 65536 pixels
    // off the page for nothing. The display list wants the whole line, so it keeps all.
    int k_first = 0, k_last = n - 1;
    if (!g.list) {
        const int margin = 2;  // a thick line's side pixels
        const double lo_x = g.clip_l - g.view.left - margin, hi_x = g.clip_r - g.view.left + margin;
        const double lo_y = g.clip_t - g.view.top - margin, hi_y = g.clip_b - g.view.top + margin;
        // Steps k at which a coordinate that moves by d per step from a lies in [lo, hi].
        double k0 = 0, k1 = n - 1;
        auto keep = [&](double a, double d, double lo, double hi) {
            if (d == 0) {
                if (a < lo || a > hi) k1 = -1;
                return;
            }
            double t0 = (lo - a) / d, t1 = (hi - a) / d;
            if (t0 > t1) std::swap(t0, t1);
            k0 = std::max(k0, t0 - 2);
            k1 = std::min(k1, t1 + 2);
        };
        const double steps = std::max(1, n - 1);
        keep(x1, static_cast<double>(x2 - x1) / steps, lo_x, hi_x);
        keep(y1, static_cast<double>(y2 - y1) / steps, lo_y, hi_y);
        if (k1 < k0) return;
        k_first = static_cast<int>(std::max(0.0, std::floor(k0)));
        k_last = static_cast<int>(std::min<double>(n - 1, std::ceil(k1)));
        if (k_first > 0) {
            // The state after k_first steps: the minor coordinate has moved once for every
            // time the error went below zero.
            const long long k = k_first, major = steep ? dy : dx, minor = steep ? dx : dy;
            const long long e = err - k * minor;
            const long long m = e >= 0 ? 0 : (-e + major - 1) / major;
            err = static_cast<int>(e + m * major);
            if (steep) {
                y += static_cast<int>(k) * sy;
                x += static_cast<int>(m) * sx;
            } else {
                x += static_cast<int>(k) * sx;
                y += static_cast<int>(m) * sy;
            }
        }
    }
    // The list gets each visible dash as a segment (three for a thick line).
    bool in_run = false;
    int run_x = 0, run_y = 0, last_x = 0, last_y = 0;
    auto end_run = [&]() {
        if (!in_run || !g.list) return;
        in_run = false;
        const int ox = g.view.left, oy = g.view.top;
        list_segment(run_x + ox, run_y + oy, last_x + ox, last_y + oy, c);
        if (thickness == THICK_WIDTH) {
            const int ddx = steep ? 1 : 0, ddy = steep ? 0 : 1;
            list_segment(run_x + ox - ddx, run_y + oy - ddy, last_x + ox - ddx, last_y + oy - ddy, c);
            list_segment(run_x + ox + ddx, run_y + oy + ddy, last_x + ox + ddx, last_y + oy + ddy, c);
        }
    };
    for (int k = k_first; k <= k_last; ++k) {
        const int idx = swapped ? n - 1 - k : k;
        if (!((pattern >> (15 - (idx & 15))) & 1)) {
            end_run();
        } else {
            if (!in_run) {
                in_run = true;
                run_x = x;
                run_y = y;
            }
            last_x = x;
            last_y = y;
        }
        if ((pattern >> (15 - (idx & 15))) & 1) {
            plot(x, y, c);
            if (thickness == THICK_WIDTH) {
                if (steep) {
                    plot(x - 1, y, c);
                    plot(x + 1, y, c);
                } else {
                    plot(x, y - 1, c);
                    plot(x, y + 1, c);
                }
            }
        }
        if (steep) {
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        } else {
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        }
    }
    end_run();
}

unsigned current_pattern() {
    return g.line.linestyle == USERBIT_LINE ? (g.line.upattern & 0xFFFF)
                                            : style_patterns[g.line.linestyle];
}

void styled_line(int x1, int y1, int x2, int y2) {
    draw_line(x1, y1, x2, y2, current_pattern(), g.line.thickness, g.colour);
}

// ---- ellipse outlines -------------------------------------------------------------------------
struct Offset {
    int dx, dy;
    bool operator<(const Offset& o) const { return dy != o.dy ? dy < o.dy : dx < o.dx; }
    bool operator==(const Offset&) const = default;
};

// The outline pixels of the ellipse of radii a, b around (0, 0), sorted by row then column.
std::vector<Offset> compute_ellipse_outline(int a, int b);

// The outlines of the last few radii drawn: a pie draws arcs of the same three radii for
// every slice.
std::vector<Offset> ellipse_outline(int a, int b) {
    struct Kept {
        int a = -1, b = -1;
        std::vector<Offset> pts;
    };
    static std::array<Kept, 8> kept;
    static std::size_t next = 0;
    for (const Kept& k : kept)
        if (k.a == a && k.b == b) return k.pts;
    Kept& k = kept[next];
    next = (next + 1) % kept.size();
    k.a = a;
    k.b = b;
    k.pts = compute_ellipse_outline(a, b);
    return k.pts;
}

std::vector<Offset> compute_ellipse_outline(int a, int b) {
    std::vector<Offset> pts;
    a = std::max(a, 0);
    b = std::max(b, 0);
    auto add4 = [&](int x, int y) {
        pts.push_back({x, y});
        pts.push_back({-x, y});
        pts.push_back({x, -y});
        pts.push_back({-x, -y});
    };
    if (a == 0 || b == 0) {
        for (int x = 0; x <= a; ++x) add4(x, 0);
        for (int y = 0; y <= b; ++y) add4(0, y);
    } else if (a == b) {
        // Midpoint circle, eight-way symmetric.
        int x = 0, y = a, d = 1 - a;
        while (x <= y) {
            add4(x, y);
            add4(y, x);
            if (d < 0) {
                d += 2 * x + 3;
            } else {
                d += 2 * (x - y) + 5;
                --y;
            }
            ++x;
        }
    } else {
        // Midpoint ellipse in two regions, in 64-bit to stay exact for large radii.
        const long long a2 = 1LL * a * a, b2 = 1LL * b * b;
        long long x = 0, y = b;
        long long px = 0, py = 2 * a2 * y;
        long long p = b2 - a2 * b + a2 / 4;
        while (px < py) {
            add4(static_cast<int>(x), static_cast<int>(y));
            ++x;
            px += 2 * b2;
            if (p < 0) {
                p += b2 + px;
            } else {
                --y;
                py -= 2 * a2;
                p += b2 + px - py;
            }
        }
        p = static_cast<long long>(b2 * (x * x + x) + b2 / 4 + a2 * (y - 1) * (y - 1) - a2 * b2);
        while (y >= 0) {
            add4(static_cast<int>(x), static_cast<int>(y));
            --y;
            py -= 2 * a2;
            if (p > 0) {
                p += a2 - py;
            } else {
                ++x;
                px += 2 * b2;
                p += a2 - py + px;
            }
        }
    }
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    return pts;
}

// An angle range in whole degrees, counter-clockwise from start.
struct AngleRange {
    int start = 0;  // 0..359
    int span = 0;   // 0..360
    double sx = 1, sy = 0, ex = 1, ey = 0;  // unit vectors of start and end (y up)

    AngleRange(int stangle, int endangle) {
        start = ((stangle % 360) + 360) % 360;
        const int end = ((endangle % 360) + 360) % 360;
        span = end - start;
        if (span < 0) span += 360;
        if (span == 0 && stangle != endangle) span = 360;
        const double d2r = std::numbers::pi / 180.0;
        sx = std::cos(start * d2r);
        sy = std::sin(start * d2r);
        ex = std::cos((start + span) * d2r);
        ey = std::sin((start + span) * d2r);
    }
    // (x, y) with y up; the origin itself belongs to every range.
    bool contains(double x, double y) const {
        if (span >= 360 || (x == 0 && y == 0)) return true;
        constexpr double eps = 1e-9;
        const double c1 = sx * y - sy * x;  // > 0: left of (counter-clockwise from) start
        const double c2 = x * ey - y * ex;  // > 0: right of (clockwise from) end
        if (span <= 180) {
            if (c1 < -eps || c2 < -eps) return false;
            // Within 180 degrees both tests also accept the opposite ray; rule it out.
            return x * (sx + ex) + y * (sy + ey) > -eps || span == 180;
        }
        return !(c1 < -eps && c2 < -eps);
    }
};

// The parametric direction of an outline offset (y up), scaled so that a circle gives the
// plain direction.
inline void offset_dir(const Offset& o, int a, int b, double& x, double& y) {
    x = static_cast<double>(o.dx) * std::max(b, 1);
    y = -static_cast<double>(o.dy) * std::max(a, 1);
}

// The outline pixel nearest in angle to the given angle (degrees).
Offset nearest_outline_point(const std::vector<Offset>& pts, int a, int b, int angle) {
    const double t = angle * std::numbers::pi / 180.0;
    const double ux = std::cos(t), uy = std::sin(t);
    Offset best{0, 0};
    double best_score = -2;
    // On a circle the nearest pixel lies within a pixel or two of the true point; only
    // those near it are weighed.
    const bool near_only = a == b && a > 2;
    const double px = a * ux, py = -a * uy;
    for (const Offset& o : pts) {
        if (near_only && (std::fabs(o.dx - px) > 2.5 || std::fabs(o.dy - py) > 2.5)) continue;
        double x, y;
        offset_dir(o, a, b, x, y);
        const double len = std::hypot(x, y);
        if (len == 0) continue;
        const double score = (x * ux + y * uy) / len;
        if (score > best_score + 1e-12) {
            best_score = score;
            best = o;
        }
    }
    return best;
}

// Draws the outline part within the range (solid, current thickness, current colour) and
// records the arc's coordinates.
void draw_arc(int x, int y, int stangle, int endangle, int a, int b) {
    const AngleRange range(stangle, endangle);
    const std::vector<Offset> pts = ellipse_outline(a, b);
    const Offset s = nearest_outline_point(pts, a, b, range.start);
    const Offset e = nearest_outline_point(pts, a, b, range.start + range.span);
    auto draw_ring = [&](int ra, int rb) {
        if (g.list) {
            DrawItem d = list_item(DrawItem::Kind::arc, g.colour);
            d.x1 = x + g.view.left;
            d.y1 = y + g.view.top;
            d.x2 = ra;
            d.y2 = rb;
            d.start = static_cast<std::int16_t>(range.start);
            d.span = static_cast<std::int16_t>(range.span);
            g.list->items.push_back(d);
        }
        for (const Offset& o : ellipse_outline(ra, rb)) {
            double dx, dy;
            offset_dir(o, ra, rb, dx, dy);
            if (range.contains(dx, dy)) plot(x + o.dx, y + o.dy, g.colour);
        }
    };
    draw_ring(a, b);
    if (g.line.thickness == THICK_WIDTH) {
        if (a > 0 && b > 0) draw_ring(a - 1, b - 1);
        draw_ring(a + 1, b + 1);
    }
    plot(x + s.dx, y + s.dy, g.colour);
    plot(x + e.dx, y + e.dy, g.colour);
    g.arc = ArcCoordsType{x, y, x + s.dx, y + s.dy, x + e.dx, y + e.dy};
}

// Fills the inside of the ellipse (outline rows included) within the angle range.
// The offsets a sector of the ellipse can reach: the centre, both ends of its arc and every
// axis end within its angles, one pixel wider all round. Only these are tested pixel by pixel.
struct SectorBox {
    int left, top, right, bottom;
};
SectorBox sector_box(int a, int b, const AngleRange& range) {
    double l = 0, t = 0, r = 0, bo = 0;
    auto add = [&](double px, double py) {
        l = std::min(l, px), r = std::max(r, px), t = std::min(t, py), bo = std::max(bo, py);
    };
    const double d2r = std::numbers::pi / 180.0;
    for (int end : {range.start, range.start + range.span})
        add(a * std::cos(end * d2r), -b * std::sin(end * d2r));
    for (int axis = 0; axis < 360; axis += 90)
        if ((axis - range.start + 360) % 360 <= range.span)
            add(a * std::cos(axis * d2r), -b * std::sin(axis * d2r));
    return {static_cast<int>(std::floor(l)) - 1, static_cast<int>(std::floor(t)) - 1,
            static_cast<int>(std::ceil(r)) + 1, static_cast<int>(std::ceil(bo)) + 1};
}

void fill_sector(int x, int y, int a, int b, const AngleRange& range) {
    const std::vector<Offset> pts = ellipse_outline(a, b);
    const SectorBox box = sector_box(std::max(a, 0), std::max(b, 0), range);
    std::size_t i = 0;
    while (i < pts.size()) {
        const int dy = pts[i].dy;
        int lo = pts[i].dx, hi = pts[i].dx;
        while (i < pts.size() && pts[i].dy == dy) hi = std::max(hi, pts[i++].dx);
        if (range.span >= 360) {
            fill_span(y + dy, x + lo, x + hi);
            continue;
        }
        if (dy < box.top || dy > box.bottom) continue;
        lo = std::max(lo, box.left);
        hi = std::min(hi, box.right);
        for (int dx = lo; dx <= hi; ++dx) {
            double vx, vy;
            offset_dir(Offset{dx, dy}, a, b, vx, vy);
            if (!range.contains(vx, vy)) continue;
            const int ax = x + dx + g.view.left, ay = y + dy + g.view.top;
            plot_dev(ax, ay, fill_colour_at(ax, ay));
            if (g.list) list_rect(ax, ay, ax, ay, fill_colour_at(ax, ay));
        }
    }
}

void sector_shape(int x, int y, int stangle, int endangle, int a, int b) {
    const AngleRange range(stangle, endangle);
    fill_sector(x, y, a, b, range);
    draw_arc(x, y, stangle, endangle, a, b);
    if (range.span < 360) {
        const unsigned solid = 0xFFFF;
        draw_line(x, y, g.arc.xstart, g.arc.ystart, solid, g.line.thickness, g.colour);
        draw_line(x, y, g.arc.xend, g.arc.yend, solid, g.line.thickness, g.colour);
    }
}

// ---- text -----------------------------------------------------------------------------------
// Pixels of box height per size step of each stroked font (the small font is smaller).
constexpr int stroke_units[5] = {8, 8, 6, 8, 8};

struct TextMetrics {
    const gfx::StrokeFont* stroke = nullptr;  // null: the 8 x 8 font
    int size = 1;
    int box = 8;  // text box height in pixels
};

TextMetrics metrics() {
    TextMetrics m;
    m.size = g.text.charsize;
    if (g.text.font >= 1 && g.text.font <= 4) m.stroke = gfx::stroke_font(g.text.font);
    if (m.stroke) {
        if (m.size == 0) m.size = 4;
        m.box = stroke_units[g.text.font] * m.size;
    } else {
        if (m.size == 0) m.size = 1;
        m.box = 8 * m.size;
    }
    // A device of finer dots draws text at the size it has on paper at 75 dpi.
    if (g.device.text_scale > 1) {
        m.size *= g.device.text_scale;
        m.box *= g.device.text_scale;
    }
    return m;
}

// Floor division for design coordinates that may be negative.
inline int floordiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

// Design-unit advance of a character in a stroked font; a character the design lacks (the
// codes beyond ASCII but sigma) is drawn from the 8 x 8 font in a square of the box height.
inline int stroke_advance(const gfx::StrokeFont& f, std::uint8_t c) {
    const gfx::StrokeGlyph* gl = f.glyph(c);
    return gl ? gl->right - gl->left : f.height();
}

int text_width_of(const TextMetrics& m, std::string_view text) {
    if (!m.stroke) return 8 * m.size * static_cast<int>(text.size());
    long long units = 0;
    for (unsigned char c : text) units += stroke_advance(*m.stroke, c);
    return floordiv(units * m.box, m.stroke->height());
}

// Where text is drawn: (u, v) in the unrotated text box (u along the reading direction,
// v downwards from the box top) maps to viewport coordinates.
struct TextFrame {
    bool vertical = false;
    int x0 = 0, y0 = 0;  // top left of the box as drawn
    int width = 0;       // textwidth
    void map(int u, int v, int& x, int& y) const {
        if (vertical) {
            x = x0 + v;
            y = y0 + width - 1 - u;
        } else {
            x = x0 + u;
            y = y0 + v;
        }
    }
};

// An n x n block of a scaled glyph: a rectangle on the page in either direction.
void text_block(const TextFrame& f, int u0, int v0, int n, int c) {
    if (n < 1) return;
    int xa, ya, xb, yb;
    f.map(u0, v0, xa, ya);
    f.map(u0 + n - 1, v0 + n - 1, xb, yb);
    const int left = std::min(xa, xb) + g.view.left, top = std::min(ya, yb) + g.view.top;
    const int right = std::max(xa, xb) + g.view.left, bottom = std::max(ya, yb) + g.view.top;
    if (g.list) list_rect(left, top, right, bottom, c);
    const int l = std::max(left, g.clip_l), r = std::min(right, g.clip_r);
    const int t = std::max(top, g.clip_t), b = std::min(bottom, g.clip_b);
    if (l > r) return;
    for (int y = t; y <= b; ++y)
        std::fill_n(&g.page.pixels[static_cast<std::size_t>(y) * g.page.width + l], r - l + 1,
                    static_cast<std::uint8_t>(c));
}

// One 8 x 8 glyph scaled into a square of `cell` pixels at u.
void draw_bitmap_glyph(const TextFrame& f, std::uint8_t code, int u, int cell, int c) {
    const gfx::Glyph8& gl = gfx::bitmap_glyph(code);
    for (int r = 0; r < 8; ++r) {
        if (!gl[r]) continue;
        const int v0 = r * cell / 8, v1 = (r + 1) * cell / 8;
        for (int col = 0; col < 8; ++col) {
            if (!((gl[r] >> (7 - col)) & 1)) continue;
            const int u0 = u + col * cell / 8, u1 = u + (col + 1) * cell / 8;
            if (g.list && u1 > u0 && v1 > v0) {
                int xa, ya, xb, yb;
                f.map(u0, v0, xa, ya);
                f.map(u1 - 1, v1 - 1, xb, yb);
                list_rect(std::min(xa, xb) + g.view.left, std::min(ya, yb) + g.view.top,
                          std::max(xa, xb) + g.view.left, std::max(ya, yb) + g.view.top, c);
            }
            for (int uu = u0; uu < u1; ++uu)
                for (int vv = v0; vv < v1; ++vv) {
                    int x, y;
                    f.map(uu, vv, x, y);
                    plot(x, y, c);
                }
        }
    }
}

void draw_text(int x, int y, std::string_view text) {
    const TextMetrics m = metrics();
    TextFrame f;
    f.vertical = g.text.direction == VERT_DIR;
    f.width = text_width_of(m, text);
    const int h = m.box;
    const int along = g.text.horiz == CENTER_TEXT ? f.width / 2
                      : g.text.horiz == RIGHT_TEXT ? f.width
                                                   : 0;
    if (!f.vertical) {
        f.x0 = x - along;
        f.y0 = g.text.vert == TOP_TEXT ? y : g.text.vert == 1 ? y - h / 2 : y - h;
    } else {
        f.y0 = y - along;
        f.x0 = g.text.vert == TOP_TEXT ? x - h + 1 : g.text.vert == 1 ? x - h / 2 : x;
    }
    const int c = g.colour;
    if (!m.stroke) {
        const int s = m.size;
        int u = 0;
        for (unsigned char ch : text) {
            const gfx::Glyph8& gl = gfx::bitmap_glyph(ch);
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col)
                    if ((gl[r] >> (7 - col)) & 1) text_block(f, u + col * s, r * s, s, c);
            u += 8 * s;
        }
        return;
    }
    const gfx::StrokeFont& sf = *m.stroke;
    const int hd = sf.height();
    long long units = 0;
    for (unsigned char ch : text) {
        const int u = floordiv(units * h, hd);
        if (!sf.glyph(ch)) {
            draw_bitmap_glyph(f, ch, u, h, c);
        } else {
            const auto& gl = *sf.glyph(ch);
            for (const auto& stroke : gl.strokes) {
                int px = 0, py = 0;
                for (std::size_t i = 0; i < stroke.size(); ++i) {
                    const int du = std::min(f.width - 1, floordiv((units + stroke[i].first - gl.left) * h, hd));
                    // The lowest descender would land just under the box: keep it inside.
                    const int dv = std::min(
                        h - 1, floordiv(static_cast<long long>(stroke[i].second - sf.top) * h, hd));
                    int qx, qy;
                    f.map(du, dv, qx, qy);
                    if (i == 0 && stroke.size() == 1) {
                        plot(qx, qy, c);
                        list_dot(qx, qy, c);
                    }
                    if (i > 0) draw_line(px, py, qx, qy, 0xFFFF, NORM_WIDTH, c);
                    px = qx;
                    py = qy;
                }
            }
        }
        units += stroke_advance(sf, ch);
    }
}

void blank_text_screen() {
    TextScreen& s = screen();
    s.cells.fill(Cell{' ', 0x07});
    s.cursor_x = 1;
    s.cursor_y = 1;
}

}  // namespace

// ---- palette, devices, opening ----------------------------------------------------------------
std::uint32_t palette_rgb(int colour) {
    static const std::uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                          0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    return rgb[colour & 15];
}

DeviceSpec screen_device() { return DeviceSpec{}; }

void open_device(const DeviceSpec& device, PageSink end_page) {
    // 10000 x 10000 is a page of 33 by 33 inches at 300 dots per inch.
    if (device.width < 1 || device.height < 1 || device.width > 10000 || device.height > 10000) {
        result = grInvalidMode;
        return;
    }
    if (g.open) gfx::show_close();
    keep_pixels(std::move(g.page.pixels));
    g = State{};
    try {
        g.page.width = device.width;
        g.page.height = device.height;
        g.page.pixels = std::move(spare_pixels);
        spare_pixels = {};
        g.page.pixels.assign(static_cast<std::size_t>(device.width) * device.height, 0);
    } catch (const std::bad_alloc&) {
        g.page = Framebuffer{};
        result = grNoLoadMem;
        return;
    }
    g.open = true;
    g.device = device;
    g.view = ViewportType{0, 0, device.width - 1, device.height - 1, 1};
    g.end_page = std::move(end_page);
    set_clip();
    result = grOk;
    gfx::show_open();
}

void initgraph(int* driver, int* mode, const char*) {
    if (!driver || !mode) {
        result = grError;
        return;
    }
    open_device(screen_device());
    *driver = 9;
    *mode = 2;
}

void closegraph() {
    if (!g.open) return;
    gfx::show_close();
    keep_pixels(std::move(g.page.pixels));
    g = State{};
    blank_text_screen();
}

bool graphics_open() { return g.open; }
const DeviceSpec& current_device() { return g.device; }

int graphresult() {
    const int r = result;
    result = grOk;
    return r;
}

std::string grapherrormsg(int code) {
    switch (code) {
        case grOk: return "No error";
        case grNoInitGraph: return "Graphics not initialized (use initgraph)";
        case grNotDetected: return "Graphics hardware not detected";
        case grFileNotFound: return "Device driver file not found";
        case grInvalidDriver: return "Invalid device driver file";
        case grNoLoadMem: return "Not enough memory to load driver";
        case grNoScanMem: return "Out of memory in scan fill";
        case grNoFloodMem: return "Out of memory in flood fill";
        case grFontNotFound: return "Font file not found";
        case grNoFontMem: return "Not enough memory to load font";
        case grInvalidMode: return "Invalid graphics mode for selected driver";
        case grError: return "Graphics error";
        case grIOerror: return "Graphics I/O error";
        case grInvalidFont: return "Invalid font file";
        case grInvalidFontNum: return "Invalid font number";
        case grInvalidDeviceNum: return "Invalid device number";
        case grInvalidPrinterInit: return "Invalid Printer Initialize";
        case grPrinterNotLinked: return "Printer Module Not Linked";
        case grInvalidFileVersion: return "Invalid File Version Number";
        default: return "Graphics error (" + std::to_string(code) + ")";
    }
}

const Framebuffer& current_page() { return g.page; }

void attach_display_list(DisplayList* list) {
    if (list) {
        list->width = g.device.width;
        list->height = g.device.height;
    }
    g.list = g.open ? list : nullptr;
}
DisplayList* attached_display_list() { return g.list; }

// ---- size, colours, viewports ---------------------------------------------------------------
int getmaxx() { return g.open ? g.device.width - 1 : 0; }
int getmaxy() { return g.open ? g.device.height - 1 : 0; }
int getmaxcolor() { return 15; }

void setcolor(int colour) {
    REQUIRE_OPEN_SETTING();
    if (colour < 0 || colour > 15) {
        result = grError;
        return;
    }
    g.colour = colour;
}
int getcolor() { return g.colour; }
void setbkcolor(int colour) {
    REQUIRE_OPEN_SETTING();
    if (colour < 0 || colour > 15) {
        result = grError;
        return;
    }
    g.bkcolour = colour;
}
int getbkcolor() { return g.bkcolour; }

void setviewport(int left, int top, int right, int bottom, int clip) {
    REQUIRE_OPEN_SETTING();
    if (left < 0 || top < 0 || right >= g.device.width || bottom >= g.device.height ||
        right < left || bottom < top) {
        result = grError;
        return;
    }
    g.view = ViewportType{left, top, right, bottom, clip};
    set_clip();
    g.cx = g.cy = 0;
}
void getviewsettings(ViewportType* viewport) {
    if (viewport) *viewport = g.view;
}

void cleardevice() {
    REQUIRE_OPEN();
    if (g.device.kind == DeviceKind::printer && g.end_page) g.end_page(g.page);
    std::fill(g.page.pixels.begin(), g.page.pixels.end(), static_cast<std::uint8_t>(g.bkcolour));
    if (g.list) g.list->items.clear();
    g.cx = g.cy = 0;
}

void clearviewport() {
    REQUIRE_OPEN();
    const int l = std::max(0, g.view.left), t = std::max(0, g.view.top);
    const int r = std::min(g.device.width - 1, g.view.right);
    const int b = std::min(g.device.height - 1, g.view.bottom);
    for (int y = t; y <= b; ++y)
        std::fill_n(&g.page.pixels[static_cast<std::size_t>(y) * g.page.width + l], r - l + 1,
                    static_cast<std::uint8_t>(g.bkcolour));
    if (g.list && l <= r && t <= b) {
        const int kl = g.clip_l, kt = g.clip_t, kr = g.clip_r, kb = g.clip_b;
        g.clip_l = 0, g.clip_t = 0, g.clip_r = g.device.width - 1, g.clip_b = g.device.height - 1;
        list_rect(l, t, r, b, g.bkcolour);
        g.clip_l = kl, g.clip_t = kt, g.clip_r = kr, g.clip_b = kb;
    }
    g.cx = g.cy = 0;
}

// ---- pixels and lines ------------------------------------------------------------------------
void putpixel(int x, int y, int colour) {
    REQUIRE_OPEN();
    plot(x, y, colour & 15);
    list_dot(x, y, colour & 15);
}

int getpixel(int x, int y) {
    if (!g.open) return 0;
    const int ax = x + g.view.left, ay = y + g.view.top;
    return g.page.contains(ax, ay) ? g.page.at(ax, ay) : 0;
}

void setlinestyle(int style, unsigned pattern, int thickness) {
    if (style < SOLID_LINE || style > USERBIT_LINE ||
        (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
        result = grError;
        return;
    }
    g.line = LineSettingsType{style, pattern & 0xFFFF, thickness};
}
void getlinesettings(LineSettingsType* settings) {
    if (settings) *settings = g.line;
}

void line(int x1, int y1, int x2, int y2) {
    REQUIRE_OPEN();
    styled_line(x1, y1, x2, y2);
}
void moveto(int x, int y) {
    g.cx = x;
    g.cy = y;
}
void moverel(int dx, int dy) { moveto(g.cx + dx, g.cy + dy); }
void lineto(int x, int y) {
    REQUIRE_OPEN();
    styled_line(g.cx, g.cy, x, y);
    moveto(x, y);
}
void linerel(int dx, int dy) { lineto(g.cx + dx, g.cy + dy); }
int getx() { return g.cx; }
int gety() { return g.cy; }

void rectangle(int left, int top, int right, int bottom) {
    REQUIRE_OPEN();
    styled_line(left, top, right, top);
    styled_line(right, top, right, bottom);
    styled_line(right, bottom, left, bottom);
    styled_line(left, bottom, left, top);
}

void drawpoly(int num_points, const int* points) {
    REQUIRE_OPEN();
    if (!points || num_points < 2) return;
    for (int i = 1; i < num_points; ++i)
        styled_line(points[2 * i - 2], points[2 * i - 1], points[2 * i], points[2 * i + 1]);
}

// ---- circles and arcs -------------------------------------------------------------------------
void circle(int x, int y, int radius) {
    REQUIRE_OPEN();
    const ArcCoordsType keep = g.arc;
    draw_arc(x, y, 0, 360, radius, radius);
    g.arc = keep;  // a circle is not an arc: getarccoords keeps the last arc
}

void arc(int x, int y, int stangle, int endangle, int radius) {
    REQUIRE_OPEN();
    draw_arc(x, y, stangle, endangle, radius, radius);
}

void getarccoords(ArcCoordsType* coords) {
    if (coords) *coords = g.arc;
}

void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius) {
    REQUIRE_OPEN();
    draw_arc(x, y, stangle, endangle, xradius, yradius);
}

// ---- filled shapes ----------------------------------------------------------------------------
void setfillstyle(int pattern, int colour) {
    if (pattern < EMPTY_FILL || pattern > USER_FILL || colour < 0 || colour > 15) {
        result = grError;
        return;
    }
    g.fill = FillSettingsType{pattern, colour};
    std::copy_n(pattern == USER_FILL ? g.user_bits : patterns[pattern], 8, g.fill_bits);
}

void setfillpattern(const std::uint8_t pattern[8], int colour) {
    if (!pattern || colour < 0 || colour > 15) {
        result = grError;
        return;
    }
    std::copy_n(pattern, 8, g.user_bits);
    setfillstyle(USER_FILL, colour);
}

void getfillsettings(FillSettingsType* settings) {
    if (settings) *settings = g.fill;
}

const std::uint8_t* fill_pattern_bits(int pattern) {
    if (pattern == USER_FILL) return g.user_bits;
    return patterns[std::clamp(pattern, 0, 11)];
}

void bar(int left, int top, int right, int bottom) {
    REQUIRE_OPEN();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    for (int y = top; y <= bottom; ++y) fill_span(y, left, right);
}

void bar3d(int left, int top, int right, int bottom, int depth, int topflag) {
    REQUIRE_OPEN();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    for (int y = top; y <= bottom; ++y) fill_span(y, left, right);
    styled_line(left, top, right, top);
    styled_line(right, top, right, bottom);
    styled_line(right, bottom, left, bottom);
    styled_line(left, bottom, left, top);
    if (depth <= 0) return;
    const int rise = depth * 3 / 4;
    styled_line(right, bottom, right + depth, bottom - rise);
    styled_line(right + depth, bottom - rise, right + depth, top - rise);
    if (topflag) {
        styled_line(right, top, right + depth, top - rise);
        styled_line(left, top, left + depth, top - rise);
        styled_line(left + depth, top - rise, right + depth, top - rise);
    }
}

void pieslice(int x, int y, int stangle, int endangle, int radius) {
    REQUIRE_OPEN();
    sector_shape(x, y, stangle, endangle, radius, radius);
}

void sector(int x, int y, int stangle, int endangle, int xradius, int yradius) {
    REQUIRE_OPEN();
    sector_shape(x, y, stangle, endangle, xradius, yradius);
}

void fillellipse(int x, int y, int xradius, int yradius) {
    REQUIRE_OPEN();
    const ArcCoordsType keep = g.arc;
    fill_sector(x, y, xradius, yradius, AngleRange(0, 360));
    draw_arc(x, y, 0, 360, xradius, yradius);
    g.arc = keep;
}

void fillpoly(int num_points, const int* points) {
    REQUIRE_OPEN();
    if (!points || num_points < 2) return;
    int miny = points[1], maxy = points[1];
    for (int i = 1; i < num_points; ++i) {
        miny = std::min(miny, points[2 * i + 1]);
        maxy = std::max(maxy, points[2 * i + 1]);
    }
    std::vector<double> xs;
    for (int y = miny; y <= maxy; ++y) {
        xs.clear();
        const double yc = y + 0.5;  // sample at pixel centres (even-odd rule)
        for (int i = 0; i < num_points; ++i) {
            const int j = (i + 1) % num_points;
            const double x0 = points[2 * i], y0 = points[2 * i + 1];
            const double x1 = points[2 * j], y1 = points[2 * j + 1];
            if ((y0 <= yc) == (y1 <= yc)) continue;
            xs.push_back(x0 + (yc - y0) * (x1 - x0) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const int a = static_cast<int>(std::ceil(xs[k] - 0.5));
            const int b = static_cast<int>(std::floor(xs[k + 1] - 0.5));
            if (a <= b) fill_span(y, a, b);
        }
    }
    drawpoly(num_points, points);
    styled_line(points[2 * num_points - 2], points[2 * num_points - 1], points[0], points[1]);
}

void floodfill(int x, int y, int border) {
    REQUIRE_OPEN();
    const int sx = x + g.view.left, sy = y + g.view.top;
    if (sx < g.clip_l || sx > g.clip_r || sy < g.clip_t || sy > g.clip_b) return;
    const int w = g.page.width;
    auto is_border = [&](int ax, int ay) { return g.page.at(ax, ay) == (border & 15); };
    if (is_border(sx, sy)) return;
    // The region first (on the page as it was), then the paint, so that a pattern pixel
    // in the border colour cannot stop or leak the fill.
    std::vector<std::uint8_t> in(static_cast<std::size_t>(w) * g.page.height, 0);
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (in[static_cast<std::size_t>(py) * w + px] || is_border(px, py)) continue;
        int l = px, r = px;
        while (l > g.clip_l && !is_border(l - 1, py) && !in[static_cast<std::size_t>(py) * w + l - 1]) --l;
        while (r < g.clip_r && !is_border(r + 1, py) && !in[static_cast<std::size_t>(py) * w + r + 1]) ++r;
        for (int i = l; i <= r; ++i) in[static_cast<std::size_t>(py) * w + i] = 1;
        for (int ny : {py - 1, py + 1}) {
            if (ny < g.clip_t || ny > g.clip_b) continue;
            for (int i = l; i <= r; ++i)
                if (!in[static_cast<std::size_t>(ny) * w + i] && !is_border(i, ny)) stack.push_back({i, ny});
        }
    }
    for (int ay = g.clip_t; ay <= g.clip_b; ++ay)
        for (int ax = g.clip_l; ax <= g.clip_r; ++ax)
            if (in[static_cast<std::size_t>(ay) * w + ax]) {
                g.page.at(ax, ay) = static_cast<std::uint8_t>(fill_colour_at(ax, ay));
                if (g.list) list_rect(ax, ay, ax, ay, fill_colour_at(ax, ay));
            }
}

// ---- text -------------------------------------------------------------------------------------
void settextstyle(int font, int direction, int charsize) {
    if (font < DEFAULT_FONT || font > GOTHIC_FONT) {
        result = grInvalidFontNum;
        return;
    }
    if (direction != HORIZ_DIR && direction != VERT_DIR) {
        result = grError;
        return;
    }
    if (font != DEFAULT_FONT && !gfx::stroke_font(font)) font = DEFAULT_FONT;  // reported once
    g.text.font = font;
    g.text.direction = direction;
    g.text.charsize = charsize == 0 ? 0 : std::clamp(charsize, 1, 10);
}

void gettextsettings(TextSettingsType* settings) {
    if (settings) *settings = g.text;
}

void settextjustify(int horiz, int vert) {
    if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
        result = grError;
        return;
    }
    g.text.horiz = horiz;
    g.text.vert = vert;
}

int textwidth(std::string_view text) { return text_width_of(metrics(), text); }

int textheight(std::string_view) { return metrics().box; }

void outtextxy(int x, int y, std::string_view text) {
    REQUIRE_OPEN();
    draw_text(x, y, text);
}

void outtext(std::string_view text) {
    REQUIRE_OPEN();
    draw_text(g.cx, g.cy, text);
    if (g.text.direction == HORIZ_DIR && g.text.horiz == LEFT_TEXT) g.cx += textwidth(text);
}

}  // namespace platform
