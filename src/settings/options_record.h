// The options record "qvzopt.cfg": how control limits are derived, the user's process
// values and specification limits, display switches and the chart fonts.
#pragma once

#include <cstdint>

// In memory, one field per field of the 183-byte record; the bytes are produced and read
// only by the options serialiser (settings/options.cpp). Texts are zero-terminated.
struct options_config {
    char control_limit_type[21];
    float process_mean;
    float process_sigma;
    std::int16_t show_specs;
    float upper_spec;
    float lower_spec;
    std::int16_t process_potential;
    std::int16_t detailed_statistics;
    std::int16_t eliminate_outliers;
    std::int16_t highlight_outliers;
    char outlier_definition[21];
    std::int16_t enhanced_print;
    std::int16_t regression_line;
    char default_directory[41];
    std::int16_t sound;
    std::int16_t title_font;
    char title_font_name[31];
    std::int16_t title_font_size;
    std::int16_t text_font;
    char text_font_name[31];
};
