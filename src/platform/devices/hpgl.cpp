// HP-GL for pen plotters: the page's display list as pen strokes, one pen per colour, in
// plotter units (1/1016 inch) with the page's bottom left at the origin.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <numbers>

#include "platform/devices/printer.h"

namespace platform::print {

namespace {

class Plotter {
public:
    Plotter(std::vector<std::uint8_t>& out, const PageGeometry& g) : out_(out), k_(1016.0 / g.dpi), h_(g.height) {}

    void put(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void pen(int p) {
        if (p == pen_) return;
        pen_ = p;
        char buf[16];
        std::snprintf(buf, sizeof buf, "SP%d;", p);
        put(buf);
    }
    // Page pixel (x, y) to plotter units.
    long px(double x) const { return std::lround(x * k_); }
    long py(double y) const { return std::lround((h_ - 1 - y) * k_); }
    void move(double x, double y) { to(px(x), py(y), false); }
    void draw(double x, double y) { to(px(x), py(y), true); }

private:
    void to(long x, long y, bool down) {
        if (x == x_ && y == y_ && (down == down_ || !down)) return;
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%ld,%ld;", down ? "PD" : "PU", x, y);
        down_ = down;
        put(buf);
        x_ = x;
        y_ = y;
    }

    std::vector<std::uint8_t>& out_;
    double k_;
    int h_;
    int pen_ = -1;
    long x_ = -1, y_ = -1;
    bool down_ = false;
};

// Cuts the segment to the clip rectangle (pixel centres l..r, t..b); false when nothing of
// it is inside.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, const DrawItem& d) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - (d.clip_l - 0.5), (d.clip_r + 0.5) - x1, y1 - (d.clip_t - 0.5), (d.clip_b + 0.5) - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

void stroke(Plotter& p, double x1, double y1, double x2, double y2, const DrawItem& d) {
    if (!clip_segment(x1, y1, x2, y2, d)) return;
    // A dot as a stroke across its pixel: a pen put down without moving marks nothing on
    // some plotters.
    if (x1 == x2 && y1 == y2) {
        x1 -= 0.375;
        x2 += 0.375;
    }
    p.move(x1, y1);
    p.draw(x2, y2);
}

}  // namespace

void encode_hpgl(const PrintSettings&, const PageGeometry& g, const Framebuffer&, const DisplayList& list,
                 std::vector<std::uint8_t>& out) {
    Plotter p(out, g);
    p.put("IN;");
    for (const DrawItem& d : list.items) {
        const int pen = hpgl_pen(d.colour);
        if (pen == 0) continue;  // the paper colour: a pen cannot erase
        p.pen(pen);
        switch (d.kind) {
            case DrawItem::Kind::segment:
                stroke(p, d.x1, d.y1, d.x2, d.y2, d);
                break;
            case DrawItem::Kind::rect:
                // A fill as the pen draws it: one stroke per row, or per column when that
                // takes fewer strokes.
                if (d.y2 - d.y1 > d.x2 - d.x1)
                    for (int x = d.x1; x <= d.x2; ++x) stroke(p, x, d.y1, x, d.y2, d);
                else
                    for (int y = d.y1; y <= d.y2; ++y) stroke(p, d.x1, y, d.x2, y, d);
                break;
            case DrawItem::Kind::arc: {
                // An arc as a polyline with a point every few degrees, fewer for small radii.
                const int r = std::max(d.x2, d.y2);
                const int steps = std::max(8, std::min(360, r * 2)) * std::max<int>(d.span, 1) / 360 + 1;
                double px = 0, py = 0;
                for (int i = 0; i <= steps; ++i) {
                    const double a = (d.start + static_cast<double>(d.span) * i / steps) * std::numbers::pi / 180.0;
                    const double x = d.x1 + d.x2 * std::cos(a), y = d.y1 - d.y2 * std::sin(a);
                    if (i > 0) stroke(p, px, py, x, y, d);
                    px = x;
                    py = y;
                }
                break;
            }
        }
    }
    p.put("PU;SP0;");
}

}  // namespace platform::print
