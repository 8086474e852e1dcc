// The entries of the chart types whose own files do not exist yet: the name, the kind, the
// record size and, for a control chart, where its record keeps the plotted series. The
// dispatch refuses them; the pattern search can still read a series from such a record.
// A type's own file replaces its entry here (see chart_file.h).
#pragma once

#include "charts/chart_file.h"

namespace planned {

inline constexpr chart_type_entry histogram = planned_chart_type("HISTOGRAM", chart_kind::diagram, 2245);
inline constexpr chart_type_entry polygon = planned_chart_type("POLYGON", chart_kind::diagram, 2245);
inline constexpr chart_type_entry cdf = planned_chart_type("CDF", chart_kind::diagram, 2245);
inline constexpr chart_type_entry scatter = planned_chart_type("SCATTER", chart_kind::diagram, 3128);

}  // namespace planned
