// The C chart ("C"): the number of defects on each inspection unit of one constant size,
// with straight limits. The raw data hold the counts alone, one per unit, after the four
// header lines: there is no leading size.
#include "charts/control/attribute_chart.h"

namespace {

using namespace control;

// The Poisson variance of a count of defects is its mean.
float variance(float c, int) { return c; }

// Whole counts of 0 or more, with no upper bound.
constexpr constant_chart this_chart{"setupch_C", "Creating C Control Chart ...", "C CHART", " c =  %4.2f ",
                                 {false, false, false}, false, variance};

constexpr control_display display{"C", "showcht_C", &pn_fields, 0, 0, nullptr, &straight_limit_steps};

}  // namespace

int check_c_data(RawDataReader& in) { return check_attribute_data(in, this_chart.rules, false, false); }

std::int16_t setupch_C(const char* raw_data_file, const char* chart_file, int print_driver) {
    return setup_constant_chart(this_chart, raw_data_file, chart_file, print_driver);
}

std::int16_t showcht_C(const char* chart_file, int first, int last, const char* mark, const char* message,
                       int print_driver) {
    return show_control_chart(display, chart_file, first, last, mark, message, print_driver);
}

constinit const chart_type_entry c_chart::chart_type = control_chart_entry(
    display, "C CHART", pn_record::bytes, check_c_data, setupch_C, showcht_C, c_record_ok, pn_series);
