// Where a print job goes. Each port (LPT1, LPT2, COM1, COM2) has a destination set by an
// environment variable named after it (QVZ_LPT1, QVZ_LPT2, QVZ_COM1, QVZ_COM2):
//   - a device path, such as /dev/usb/lp0 or /dev/ttyS0: the job is written to the device,
//     which must exist (it is never created) and is opened without waiting for it; a
//     terminal device of a serial port is first set to the record's serial parameter;
//   - "|" followed by a command, such as "|lp -d Office": the command is run with the job
//     on its standard input. It is run directly, without a shell: its words are split at
//     blanks, with '...' and "..." quoting and \ escaping a character, so nothing in it is
//     expanded; its standard output is discarded and its error output kept for the message
//     when it fails (an exit status other than 0);
//   - unset or empty: a new file in the current directory named after the job, such as
//     "XBAR_R.ps", then "XBAR_R-2.ps" ... when that name is taken: an existing file is never
//     overwritten. The file appears only once the whole job is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::print {

struct Destination {
    enum class Kind : std::uint8_t { file, device, command };
    Kind kind = Kind::file;
    std::string device;              // Kind::device
    std::vector<std::string> argv;   // Kind::command
};

// The port's name ("LPT1" ...) for a port code (0, 32, 128, 160); "LPT1" for any other.
std::string_view port_name(int port_code);
bool is_serial_port(int port_code);
// The destination configured for a port.
Destination destination_for(int port_code);
// The words of a command line, split as described above. False when a quote is left open.
bool split_command(std::string_view line, std::vector<std::string>& words);

// The outcome of delivering a job: status 0, or the printing kit's negative status (see
// device.h), with where the job went (or was meant to go) and, on failure, why.
struct Delivery {
    int status = 0;
    std::string where;   // "the file \"XBAR_R.ps\"", "the device /dev/usb/lp0", "the command lp"
    std::string reason;  // empty on success
};

struct JobToSend {
    int port_code = 0;
    std::string_view name;       // "XBAR_R": names a job written as a file
    std::string_view extension;  // "ps"
    int serial_param = 163;
    std::string_view preamble;   // sent before the job (a plotter's initialisation string)
    const std::vector<std::uint8_t>* bytes = nullptr;
};
// A device or command that takes nothing of the job for 30 seconds fails the job (a printer
// off line, a command that does not read); a command still running 30 seconds after the
// whole job is written is stopped. Tests shorten the time.
Delivery deliver(const JobToSend& job);
void set_stall_time_ms(int ms);

}  // namespace platform::print
