// The option and printer records: their defaults, their bytes, and loading them at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/options_record.h"
#include "settings/printer_record.h"

// Defaults as a new "qvzopt.cfg" holds them.
void set_options_defaults(options_config& o);
// The record's 183 bytes at their offsets.
void encode_options(const options_config& o, std::uint8_t* out);
// Reads the fields that lie wholly within the first n bytes; the others keep their values
// (so a short file leaves its missing fields at the defaults the caller put there).
void decode_options(const std::uint8_t* in, std::size_t n, options_config& o);

void set_printer_defaults(printer_config& p);
void encode_printer(const printer_config& p, std::uint8_t* out);
void decode_printer(const std::uint8_t* in, std::size_t n, printer_config& p);

// Fill the record with its defaults and write it as the named file: 1, or -1 (with the
// message shown and a key waited for) when the file cannot be written.
int create_options_cfg_file(options_config* o, const char* file_name);
int save_options_cfg(const char* file_name, const options_config* o);
int create_printer_cfg_file(printer_config* p, const char* file_name);
int save_printer_cfg(const char* file_name, const printer_config* p);

// Start-up: allocate and load the records (creating the files with defaults when missing).
// Both end the program on failure.
void load_printer_cfg();
void load_options_cfg();
