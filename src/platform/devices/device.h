// The printer device: the printing kit's part of the graphics layer. It opens a page device
// at the printer's size and density, keeps the page's display list, and when the page ends
// (cleardevice) encodes it in the printer's language and delivers the job to the port's
// destination (destination.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/devices/printer.h"

namespace platform::print {

// Statuses of the last output: 0 or positive is fine; a failure is negative, with its kind
// in bits 8..14 and a detail in the low byte (for a port error, the low byte of errno).
enum class FailureKind : int { port_io = 0, open_work_file = 1, write_work_file = 2, read_work_file = 3,
                               user_escape = 4, no_memory = 5, no_prologue = 6 };
int failure_status(FailureKind kind, int detail = 0);
// "I/O Port Error 0x05 (device not online?)", "Error opening work file", "Error writing work
// file (disk full?)", "Error reading work file", "User ESCAPE", "Insufficient memory for this
// mode", "Postscript prologue not found"; "No Error" for a status that is not negative.
std::string printer_error_text(int status);

// The graphics driver numbers of registered printer drivers: the same name gives the same
// number (from 10 on, after the library's own drivers); -1 for an empty name.
int installuserdriver(std::string_view driver_name);
int registered_driver_count();

// Opens the printer device for one job: grOk, or grInvalidPrinterInit when the driver name
// is not a printer language this system speaks (graphics are then not open). job_name
// names a job written as a file.
int printer_open(const PrintSettings& settings, std::string_view job_name);
// How much larger text is drawn on a page of the density than on a 75-dpi page, so that
// printed text keeps its size on paper: 1 up to 112 dpi, 2 at 150 and 180, 4 at 300.
int text_scale_for(int dpi);

// The status of the last output (0 before any).
int printer_status();
// Where the last job went or was meant to go, and why it failed (empty on success); empty
// where when the page had nothing on it and no job was sent.
const std::string& printer_job_where();
const std::string& printer_job_reason();
// Ends graphics on the printer device; a page not ended with cleardevice is not printed.
void printer_close();

// Tests: with keep on, the device keeps a copy of the page and the geometry of the last job
// it sent (the page a job was made from, to compare a rendering of the job with).
void keep_job_pages(bool keep);
const Framebuffer& last_job_page();
const PageGeometry& last_job_geometry();

// Encodes a page as its job bytes (what the device sends at cleardevice; benchmarks and
// tests call it directly).
std::vector<std::uint8_t> encode_job(const PrintSettings& s, const PageGeometry& g, const Framebuffer& page,
                                     const DisplayList& list);

}  // namespace platform::print
