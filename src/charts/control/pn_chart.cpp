// The PN chart ("PN"): the number of defective items in samples of one constant size, with
// straight limits.
#include "charts/control/attribute_chart.h"

namespace {

using namespace control;

// The binomial variance of a count of defectives: n p (1 - p) with p = pn-bar / n.
float variance(float pn, int n) { return pn * (1.0f - pn / static_cast<float>(n)); }

// The sample size, written once before the counts, is read as one number and must be
// whole ("50.0" is 50); at most that many defectives per sample.
constexpr constant_chart this_chart{"setupch_PN", "Creating PN Control Chart ...", "PN CHART", " pn =  %4.2f ",
                                  {true, true, true}, true, variance};

constexpr control_display display{"PN", "showcht_PN", &pn_fields, 0, 0, nullptr, &straight_limit_steps};

}  // namespace

int check_pn_data(RawDataReader& in) { return check_attribute_data(in, this_chart.rules, false, true); }

std::int16_t setupch_PN(const char* raw_data_file, const char* chart_file, int print_driver) {
    return setup_constant_chart(this_chart, raw_data_file, chart_file, print_driver);
}

std::int16_t showcht_PN(const char* chart_file, int first, int last, const char* mark, const char* message,
                        int print_driver) {
    return show_control_chart(display, chart_file, first, last, mark, message, print_driver);
}

constinit const chart_type_entry pn_chart::chart_type = control_chart_entry(
    display, "PN CHART", pn_record::bytes, check_pn_data, setupch_PN, showcht_PN, pn_record_ok, pn_series);
