// The U chart ("U"): defects per inspection unit in samples whose number of units varies
// (fractions of a unit allowed), with stepped limits from each sample's own sigma.
#include <cmath>

#include "charts/control/attribute_chart.h"
#include "platform/graphics.h"

namespace {

using namespace control;

// u-bar: all defects over all inspection units.
float centre(const sample_data& s) {
    std::int32_t defects = 0;
    float units = 0.0f;
    for (int i = 0; i < s.count; ++i) {
        defects += static_cast<std::int32_t>(s.counts[i]);
        units += s.size[i];
    }
    return static_cast<float>(defects) / units;
}

float sigma(float u, float units) { return std::sqrt(u / units); }

// Any positive number of units; any whole number of defects, more than the units too.
constexpr varying_chart this_chart{"setupch_U",
                                "Creating U Control Chart ...",
                                "U CHART",
                                "u = %%%d.%df ",
                                {false, false, true},
                                false,
                                centre,
                                sigma,
                                "\nCould not open file \"%s\"\n",
                                "\n Write error in setupch_U\n"};

void labels(const control_panel& c) { stepped_limit_labels(c, platform::WHITE); }

constexpr control_display_steps u_steps() {
    control_display_steps s;
    s.viewport = whole_page_viewport;
    s.centre_line = centre_line_to_edge;
    s.message = message_under_title_default_font;
    s.axis = axis_below_title;
    s.limits = stepped_limits;
    s.limit_labels = labels;
    s.over_points = zero_line;
    return s;
}
constexpr control_display_steps steps = u_steps();

constexpr control_display display{"U", "showcht_U", &p_fields, 0, 0, nullptr, &steps};

}  // namespace

int check_u_data(RawDataReader& in) { return check_attribute_data(in, this_chart.rules, true, false); }

std::int16_t setupch_U(const char* raw_data_file, const char* chart_file, int print_driver) {
    return setup_varying_chart(this_chart, raw_data_file, chart_file, print_driver);
}

std::int16_t showcht_U(const char* chart_file, int first, int last, const char* mark, const char* message,
                       int print_driver) {
    return show_control_chart(display, chart_file, first, last, mark, message, print_driver);
}

constinit const chart_type_entry u_chart::chart_type =
    control_chart_entry(display, "U CHART", p_record::bytes, check_u_data, setupch_U, showcht_U, p_record_ok,
                        p_series, most_label_decimals);
