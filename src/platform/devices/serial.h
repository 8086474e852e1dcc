// Serial ports for plotters: the PC BIOS serial initialisation byte applied through termios.
#pragma once

#include <string>

namespace platform::print {

// The byte as the BIOS read it: bits 7-5 the baud rate (110, 150, 300, 600, 1200, 2400,
// 4800, 9600), bits 4-3 the parity (x0 none, 01 odd, 11 even), bit 2 the stop bits (0: one,
// 1: two), bits 1-0 the word length (5 to 8 bits). 163 is 2400 baud, no parity, one stop
// bit, 8 data bits.
struct SerialParams {
    int baud = 2400;
    char parity = 'N';  // 'N', 'O' or 'E'
    int stop_bits = 1;
    int data_bits = 8;
    bool operator==(const SerialParams&) const = default;
};
SerialParams decode_serial_param(int byte);

// Puts the terminal device fd in raw mode with the byte's settings (no flow control, the
// modem lines ignored). False with the reason when the device refuses them.
bool apply_serial_param(int fd, int byte, std::string& reason);
// Reads a terminal device's settings back as the byte describes them (for tests and
// diagnostics). False when fd is not a terminal.
bool read_serial_params(int fd, SerialParams& out);

}  // namespace platform::print
