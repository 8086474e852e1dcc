// The chart records: each chart type declares its record with the typed fields of
// platform/record_layout.h, beginning with one of the two heads below.
#pragma once

#include <cstddef>

#include "platform/record_layout.h"

using ChartRecord = FixedRecord;

// The head of every control-chart record. The ten bytes at offset 0 are reserved: written
// as zeros, never read.
namespace control_head {
inline constexpr text_field raw_data_file{"raw_data_file", 10, 20};
inline constexpr text_field chart_file{"chart_file", 30, 20};
inline constexpr i16_field one{"one", 50};  // always 1
inline constexpr std::size_t bytes = 52;
}  // namespace control_head

// The head of every diagram record.
namespace diagram_head {
inline constexpr i16_field one{"one", 0};
inline constexpr text_field raw_data_file{"raw_data_file", 2, 20};
inline constexpr text_field chart_file{"chart_file", 22, 20};
inline constexpr std::size_t bytes = 42;
}  // namespace diagram_head

