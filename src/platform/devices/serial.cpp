/*
 * Converts a packed settings byte to termios settings and back. Applying decodes the byte for the
 * framing but takes the speed constant straight from the table; reading back searches that table
 * for the rate.
 */
#include "platform/devices/serial.h"

#include <cerrno>
#include <cstring>

#include <termios.h>

namespace platform::print {

namespace {

// Both tables are indexed by the same three bits, so their entries must stay in the same order.
constexpr int kBauds[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
constexpr speed_t kSpeeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};

}  // namespace

SerialParams decode_serial_param(int byte) {
    SerialParams p;
    // Higher bits are dropped, so any int decodes: 250 (binary 111 11 0 10) gives 9600 baud, even
    // parity, one stop bit, 7 data bits.
    byte &= 0xff;
    p.baud = kBauds[(byte >> 5) & 7];
    const int parity = (byte >> 3) & 3;
    p.parity = parity == 1 ? 'O' : parity == 3 ? 'E' : 'N';
    p.stop_bits = (byte & 4) ? 2 : 1;
    p.data_bits = 5 + (byte & 3);
    return p;
}

bool apply_serial_param(int fd, int byte, std::string& reason) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        reason = std::string("not a serial port: ") + std::strerror(errno);
        return false;
    }
    const SerialParams p = decode_serial_param(byte);
    // This must precede the framing flags, since raw mode itself selects 8 data bits without
    // parity and would overwrite them.
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= p.data_bits == 5 ? CS5 : p.data_bits == 6 ? CS6 : p.data_bits == 7 ? CS7 : CS8;
    if (p.parity != 'N') t.c_cflag |= PARENB;
    if (p.parity == 'O') t.c_cflag |= PARODD;
    if (p.stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    const speed_t speed = kSpeeds[(byte >> 5) & 7];
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        reason = std::string("the serial settings were refused: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool read_serial_params(int fd, SerialParams& out) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    out = SerialParams{};
    const speed_t speed = cfgetospeed(&t);
    // Stays 0 when the device runs at a speed outside the table, instead of the struct's default
    // 2400.
    out.baud = 0;
    for (int i = 0; i < 8; ++i)
        if (kSpeeds[i] == speed) out.baud = kBauds[i];
    const tcflag_t size = t.c_cflag & CSIZE;
    out.data_bits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    out.parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    out.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return true;
}

}  // namespace platform::print
