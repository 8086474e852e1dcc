// The P chart ("P"): the fraction of defective items in samples whose sizes vary, with
// stepped limits from each sample's own sigma.
#include <cmath>

#include "charts/control/attribute_chart.h"
#include "platform/graphics.h"

namespace {

using namespace control;

// p-bar: all defectives over all items (large samples weigh more than small ones).
float centre(const sample_data& s) {
    std::int32_t defectives = 0, items = 0;
    for (int i = 0; i < s.count; ++i) {
        defectives += static_cast<std::int32_t>(s.counts[i]);
        items += static_cast<std::int32_t>(s.size[i]);
    }
    return static_cast<float>(defectives) / static_cast<float>(items);
}

float sigma(float p, float n) { return std::sqrt(p * (1.0f - p) / n); }

// Whole sample sizes; at most as many defectives as items.
constexpr varying_chart this_chart{"setupch_P", "Creating P Control Chart ...", "P CHART", "p = %%%d.%df ",
                                {true, true, true}, true, centre, sigma};

void labels(const control_panel& c) { stepped_limit_labels(c, platform::MAGENTA); }
// The highlight is white on the printer, yellow on the screen.
int highlight(const control_panel& c) { return printer_colours(c.print_driver) ? platform::WHITE : platform::YELLOW; }

constexpr control_display_steps p_steps() {
    control_display_steps s;
    s.viewport = whole_page_viewport;
    s.message = message_under_title;
    s.axis = axis_below_title;
    s.limits = stepped_limits;
    s.limit_labels = labels;
    s.over_points = zero_line;
    s.highlight_colour = highlight;
    return s;
}
constexpr control_display_steps steps = p_steps();

constexpr control_display display{"P", "showcht_P", &p_fields, 0, 0, nullptr, &steps,
                                  "\nCould not open file \"%s\" in showcht_P()\n",
                                  "\nCould not read file \"%s\" in showcht_P()\n"};

}  // namespace

int check_p_data(RawDataReader& in) { return check_attribute_data(in, this_chart.rules, true, false); }

std::int16_t setupch_P(const char* raw_data_file, const char* chart_file, int print_driver) {
    return setup_varying_chart(this_chart, raw_data_file, chart_file, print_driver);
}

std::int16_t showcht_P(const char* chart_file, int first, int last, const char* mark, const char* message,
                       int print_driver) {
    return show_control_chart(display, chart_file, first, last, mark, message, print_driver);
}

constinit const chart_type_entry p_chart::chart_type =
    control_chart_entry(display, "P CHART", p_record::bytes, check_p_data, setupch_P, showcht_P, p_record_ok,
                        p_series, most_label_decimals);
