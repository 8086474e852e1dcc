// The entries of the chart types whose own files do not exist yet: the name, the kind, the
// record size and, for a control chart, where its record keeps the plotted series. The
// dispatch refuses them; the pattern search can still read a series from such a record.
// A type's own file replaces its entry here (see chart_file.h).
#pragma once

#include "charts/chart_file.h"

namespace planned {

inline constexpr chart_type_entry xbar_s = planned_chart_type(
    "XBAR_S", chart_kind::control, 1485, {56, 50, {66, 58, 266, false}, true, 54, {470, 670, 674, false}});
inline constexpr chart_type_entry xmr = planned_chart_type(
    "XMR", chart_kind::control, 2279, {54, 100, {64, 56, 60, false}, true, 0, {864, 1264, 1268, false}});
inline constexpr chart_type_entry run =
    planned_chart_type("RUN", chart_kind::control, 1447, {52, 100, {54, 454, 458, false}, false, 0, {}});
inline constexpr chart_type_entry bar = planned_chart_type("BAR", chart_kind::diagram, 1456);
inline constexpr chart_type_entry pareto = planned_chart_type("PARETO", chart_kind::diagram, 1783);
inline constexpr chart_type_entry pie = planned_chart_type("PIE", chart_kind::diagram, 1549);
inline constexpr chart_type_entry histogram = planned_chart_type("HISTOGRAM", chart_kind::diagram, 2245);
inline constexpr chart_type_entry polygon = planned_chart_type("POLYGON", chart_kind::diagram, 2245);
inline constexpr chart_type_entry cdf = planned_chart_type("CDF", chart_kind::diagram, 2245);
inline constexpr chart_type_entry scatter = planned_chart_type("SCATTER", chart_kind::diagram, 3128);

}  // namespace planned
