// Reading a drawn X-bar R page back: which plotted points carry the yellow ring of a
// highlighted pattern. The point positions come from the chart record, as the display
// draws them (each chart's positions are relative to its own viewport).
#pragma once

#include <string>
#include <vector>

#include "charts/control/xbar_r.h"
#include "charts/chart_record.h"
#include "platform/files.h"
#include "platform/graphics.h"

namespace consult_test {

inline ChartRecord read_chart(const std::string& path) {
    ChartRecord r(0);
    platform::read_file(path, r.buffer());
    return r;
}

// For each point of one chart of a control chart whose viewport begins at origin_y: whether
// yellow pixels lie within reach of it.
inline std::vector<bool> yellow_points(const platform::Framebuffer& page, const ChartRecord& r,
                                       const control_chart_fields& f, const control_panel_fields& panel,
                                       int origin_y) {
    const int k = r.get(f.point_count);
    const int reach = (r.get(f.area_right) - r.get(f.area_left)) / 200 + 2;
    std::vector<bool> marked;
    for (int j = 0; j < k; ++j) {
        const int px = r.get(panel.point_x, static_cast<std::size_t>(j));
        const int py = origin_y + r.get(panel.point_y, static_cast<std::size_t>(j));
        bool yellow = false;
        for (int y = py - reach; y <= py + reach; ++y)
            for (int x = px - reach; x <= px + reach; ++x)
                if (page.contains(x, y) && page.at(x, y) == platform::YELLOW) yellow = true;
        marked.push_back(yellow);
    }
    return marked;
}

// The same for an X-bar R chart ('X' the means, 'R' the ranges).
inline std::vector<bool> yellow_points(const platform::Framebuffer& page, const ChartRecord& r, char chart) {
    const control_chart_fields& f = xbar_r::chart_fields();
    const int top = r.get(f.title_bottom);
    const int bottom = r.get(f.area_bottom);
    const int origin_y = chart == 'X' ? top : bottom - (bottom - top) / 2;
    return yellow_points(page, r, f, chart == 'X' ? f.chart1 : f.chart2, origin_y);
}

// The expected answer: points first to last (1-based) marked, the rest not.
inline std::vector<bool> marked_range(int points, int first, int last) {
    std::vector<bool> v(static_cast<std::size_t>(points), false);
    for (int j = first; j <= last && j <= points; ++j) v[static_cast<std::size_t>(j - 1)] = true;
    return v;
}

}  // namespace consult_test
