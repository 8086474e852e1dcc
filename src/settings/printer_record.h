// The printer record "qvzprint.cfg": which printer or plotter prints the charts, with
// which orientation and density, through which port.
#pragma once

#include <cstdint>

#include "platform/record_layout.h"

// In memory, one field per field of the 176-byte record; the record's bytes are written and
// read from printer_fields alone (encode_printer, decode_printer). Texts are
// zero-terminated.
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

// The record's fields at their offsets. Changing any of these changes the file format.
inline constexpr member_field<printer_config> printer_fields[] = {
    bind<&printer_config::reserved_text>("reserved_text", 0),
    bind<&printer_config::port_code>("port_code", 20),
    bind<&printer_config::driver_name>("driver_name", 22),
    bind<&printer_config::mode_bits>("mode_bits", 32),
    bind<&printer_config::serial_setup_flag>("serial_setup_flag", 34),
    bind<&printer_config::serial_param>("serial_param", 36),
    bind<&printer_config::reserved>("reserved", 38),
    bind<&printer_config::printer_type_name>("printer_type_name", 40),
    bind<&printer_config::orientation>("orientation", 80),
    bind<&printer_config::orientation_name>("orientation_name", 82),
    bind<&printer_config::density>("density", 122),
    bind<&printer_config::density_name>("density_name", 124),
    bind<&printer_config::port_name>("port_name", 164),
    bind<&printer_config::printer_type>("printer_type", 174),
};
static_assert(fields_are_sound(printer_fields, printer_record_bytes));
