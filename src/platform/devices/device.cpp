/*
 * Runs one print job at a time, from opening a page device to closing it. printer_open registers
 * end_page with the graphics layer and attaches the display list; when a page ends, end_page
 * encodes the page and list, delivers the bytes and records the outcome in the shared job state.
 * That outcome can still be read after printer_close and lasts until the next successful settings
 * check in printer_open clears it.
 */
#include "platform/devices/device.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/devices/destination.h"

namespace platform::print {

namespace {

struct Job {
    bool open = false;
    PrintSettings settings;
    PageGeometry geometry;
    std::string name;
    DisplayList list;
    int status = 0;
    std::string where, reason;
};

Job g_job;
// A driver's number is its index plus 10. Entries are never removed or reordered, so numbers given
// out stay valid.
std::vector<std::string> g_drivers;
bool g_keep = false;
Framebuffer g_kept_page;
PageGeometry g_kept_geometry;

bool page_has_ink(const Framebuffer& page) {
    for (std::uint8_t p : page.pixels)
        if (p) return true;
    return false;
}

// The end of a page: encoded and delivered. A page with nothing on it (a set-up draws none)
// sends no job.
void end_page(const Framebuffer& page) {
    // Returns without touching the recorded outcome, which after a fresh printer_open is status 0
    // and an empty where.
    if (g_job.list.empty() && !page_has_ink(page)) return;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = encode_job(g_job.settings, g_job.geometry, page, g_job.list);
    } catch (const std::bad_alloc&) {
        g_job.status = failure_status(FailureKind::no_memory);
        g_job.where.clear();
        g_job.reason = "the job did not fit in memory";
        return;
    }
    const LanguageDriver& driver = language_driver(g_job.geometry.language);
    // Holds only views and a pointer, into g_job, the driver table and the local bytes, so it must
    // not outlive this call.
    JobToSend send;
    send.port_code = g_job.settings.port_code;
    send.name = g_job.name;
    send.extension = driver.extension;
    send.serial_param = g_job.settings.serial_param;
    // A plotter on a serial port gets its initialisation string first when the record asks.
    if (g_job.geometry.language == Language::hpgl && is_serial_port(g_job.settings.port_code) &&
        g_job.settings.serial_setup_flag == 1)
        send.preamble = plotter_init_string();
    send.bytes = &bytes;
    // Copied before the delivery, so the page can be compared even when the job fails.
    if (g_keep) {
        g_kept_page = page;
        g_kept_geometry = g_job.geometry;
    }
    const Delivery d = deliver(send);
    g_job.status = d.status;
    g_job.where = d.where;
    g_job.reason = d.reason;
}

}  // namespace

int failure_status(FailureKind kind, int detail) {
    // Bit 15 makes the 16-bit value negative even for kind 0 with detail 0. Kind 2 with detail 28
    // gives 0x821C, which is -32228. A detail above 255 keeps only its low byte.
    return static_cast<std::int16_t>(0x8000 | ((static_cast<int>(kind) & 0x7f) << 8) | (detail & 0xff));
}

std::string printer_error_text(int status) {
    if (status >= 0) return "No Error";
    // The mask drops the sign bits that the shift brings down: -32228 gives kind 2 again.
    switch ((status >> 8) & 0x7f) {
        case 0: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "I/O Port Error 0x%02x (device not online?)", status & 0xff);
            return buf;
        }
        case 1: return "Error opening work file";
        case 2: return "Error writing work file (disk full?)";
        case 3: return "Error reading work file";
        case 4: return "User ESCAPE";
        case 5: return "Insufficient memory for this mode";
        case 6: return "Postscript prologue not found";
        default: return "I/O Port Error 0x" + std::to_string(status & 0xff) + " (device not online?)";
    }
}

int installuserdriver(std::string_view driver_name) {
    if (driver_name.empty()) return -1;
    // Names are compared exactly, case included; the first one registered gets 10, the next 11.
    for (std::size_t i = 0; i < g_drivers.size(); ++i)
        if (g_drivers[i] == driver_name) return static_cast<int>(10 + i);
    g_drivers.emplace_back(driver_name);
    return static_cast<int>(10 + g_drivers.size() - 1);
}

int registered_driver_count() { return static_cast<int>(g_drivers.size()); }

std::vector<std::uint8_t> encode_job(const PrintSettings& s, const PageGeometry& g, const Framebuffer& page,
                                     const DisplayList& list) {
    std::vector<std::uint8_t> out;
    language_driver(g.language).encode(s, g, page, list, out);
    return out;
}

int printer_open(const PrintSettings& settings, std::string_view job_name) {
    PageGeometry g;
    // Refused settings leave the previous job and its status as they were.
    if (!page_geometry(settings, g)) return grInvalidPrinterInit;
    g_job = Job{};
    g_job.settings = settings;
    g_job.geometry = g;
    g_job.name = job_name.empty() ? "chart" : std::string(job_name);
    DeviceSpec page;
    page.kind = DeviceKind::printer;
    page.width = g.width;
    page.height = g.height;
    page.dpi_x = page.dpi_y = g.dpi;
    page.text_scale = text_scale_for(g.dpi);
    open_device(page, end_page);
    const int r = graphresult();
    // The job is not yet marked open, so a later printer_close does nothing.
    if (r != grOk) return r;
    // The graphics layer holds this pointer until printer_close detaches it; g_job is static, so
    // the address stays good.
    attach_display_list(&g_job.list);
    g_job.open = true;
    return grOk;
}

void keep_job_pages(bool keep) {
    g_keep = keep;
    if (!keep) g_kept_page = Framebuffer{};
}
const Framebuffer& last_job_page() { return g_kept_page; }
const PageGeometry& last_job_geometry() { return g_kept_geometry; }

// Rounds to the nearest multiple of 75 dpi, at least 1: 254 gives 291 / 75, which is 3.
int text_scale_for(int dpi) { return std::max(1, (dpi + 37) / 75); }

int printer_status() { return g_job.status; }
const std::string& printer_job_where() { return g_job.where; }
const std::string& printer_job_reason() { return g_job.reason; }

void printer_close() {
    if (!g_job.open) return;
    g_job.open = false;
    // Detached before graphics end and before the list is emptied.
    attach_display_list(nullptr);
    closegraph();
    g_job.list.items.clear();
    // Clearing alone would keep the storage reserved until the next job.
    g_job.list.items.shrink_to_fit();
}

}  // namespace platform::print
