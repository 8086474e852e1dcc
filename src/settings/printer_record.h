// The printer record "qvzprint.cfg": which printer or plotter prints the charts, with
// which orientation and density, through which port.
#pragma once

#include <cstdint>

// In memory, one field per field of the 176-byte record; the bytes are produced and read
// only by the printer serialiser (settings/printer_config.cpp). Texts are zero-terminated.
struct printer_config {
    char reserved_text[20];
    std::int16_t port_code;          // 0 LPT1, 32 LPT2, 128 COM1, 160 COM2
    char driver_name[10];
    std::int16_t mode_bits;
    std::int16_t serial_setup_flag;
    std::int16_t serial_param;       // the PC BIOS serial initialisation byte
    std::int16_t reserved;
    char printer_type_name[40];
    std::int16_t orientation;        // 0, 1 or 2
    char orientation_name[40];
    std::int16_t density;            // 75, 150 or 300 dots per inch
    char density_name[40];
    char port_name[10];
    std::int16_t printer_type;       // 0 to 8
};

inline constexpr int printer_record_bytes = 176;
