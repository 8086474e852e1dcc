// The options record "qvzopt.cfg": how control limits are derived, the user's process
// values and tolerance limits, display switches and the chart fonts.
#pragma once

#include <cstdint>

#include "platform/record_layout.h"

// In memory, one field per field of the 183-byte record; the record's bytes are written and
// read from options_fields alone (encode_options, decode_options). Texts are
// zero-terminated.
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

inline constexpr int options_record_bytes = 183;

// The record's fields at their offsets. Changing any of these changes the file format.
inline constexpr member_field<options_config> options_fields[] = {
    bind<&options_config::control_limit_type>("control_limit_type", 0),
    bind<&options_config::process_mean>("process_mean", 21),
    bind<&options_config::process_sigma>("process_sigma", 25),
    bind<&options_config::show_specs>("show_specs", 29),
    bind<&options_config::upper_spec>("upper_spec", 31),
    bind<&options_config::lower_spec>("lower_spec", 35),
    bind<&options_config::process_potential>("process_potential", 39),
    bind<&options_config::detailed_statistics>("detailed_statistics", 41),
    bind<&options_config::eliminate_outliers>("eliminate_outliers", 43),
    bind<&options_config::highlight_outliers>("highlight_outliers", 45),
    bind<&options_config::outlier_definition>("outlier_definition", 47),
    bind<&options_config::enhanced_print>("enhanced_print", 68),
    bind<&options_config::regression_line>("regression_line", 70),
    bind<&options_config::default_directory>("default_directory", 72),
    bind<&options_config::sound>("sound", 113),
    bind<&options_config::title_font>("title_font", 115),
    bind<&options_config::title_font_name>("title_font_name", 117),
    bind<&options_config::title_font_size>("title_font_size", 148),
    bind<&options_config::text_font>("text_font", 150),
    bind<&options_config::text_font_name>("text_font_name", 152),
};
static_assert(fields_are_sound(options_fields, options_record_bytes));
