// Showing finished pages: the choice of the viewer (the screen viewers are in
// platform/viewers/; where the program has none, or nothing can be shown, the PNG-only view
// here), the capture of every shown page and the wait for a key or a click.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/devices/graphics_show.h"
#include "platform/viewers/screen_viewers.h"

namespace platform {
namespace gfx {

namespace {

// An unset variable and one set to nothing both come back as an empty string, so callers need only
// test empty().
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// ---- nothing shown: only the capture --------------------------------------------------------------
// The page is not shown, so the bottom row of the text screen says where it went and that a
// key goes on; the row is given back when graphics close.
class PngViewer : public Viewer {
public:
    bool start() override { return true; }
    void show(const Framebuffer&, std::string_view) override {
        if (!backend()) return;
        // The row is saved only before the first notice. Saving again on a later page would store
        // the notice itself, and stop() would then put that back instead of the user's text.
        if (!saved_) {
            gettext(1, text_rows, text_cols, text_rows, row_);
            saved_ = true;
        }
        const std::string line = png_only_notice(last_capture_path());
        for (int x = 1; x <= text_cols; ++x) {
            const std::size_t i = static_cast<std::size_t>(x - 1);
            // Columns past the end of the notice get spaces in the same attribute, so the bar
            // spans the full width and a shorter notice leaves nothing of a longer one behind.
            put_cell(x, text_rows, static_cast<std::uint8_t>(i < line.size() ? line[i] : ' '), 0x70);
        }
        flush();
    }
    void stop() override {
        // Does nothing unless a notice was drawn, and clearing saved_ afterwards makes a second
        // stop() harmless and lets a later show() save the row afresh.
        if (!saved_ || !backend()) return;
        puttext(1, text_rows, text_cols, text_rows, row_);
        flush();
        saved_ = false;
    }

private:
    bool saved_ = false;
    // Two bytes per cell, character and attribute, for one full text row.
    std::uint8_t row_[2 * text_cols] = {};
};

// ---- the session ------------------------------------------------------------------------------
struct Session {
    // Starts true so that a wait before any explicit show_page still shows the page first.
    bool dirty = true;
    std::string last_name = "page";
    bool chosen = false;
    PageView view = PageView::text;
    std::unique_ptr<Viewer> viewer;
};
Session session;
// The number last used. It outlives show_close, so numbering runs on across graphics sessions; 0
// makes the next capture look in the directory for the highest number.
int capture_count = 0;
std::string last_capture;  // the file the page last shown was saved as, or empty
int wait_limit_ms = 0;
bool capture_failure_reported = false;
std::string forced_note;  // forced_view_note of the view chosen

bool display_available() { return !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty(); }

std::unique_ptr<Viewer> make_viewer(PageView v) {
    if (v == PageView::png_only) return std::make_unique<PngViewer>();
    return make_screen_viewer(v);
}

// Chooses and starts the viewer: the forced one or the first that works, in the order
// inline, window, text.
void choose_viewer() {
    // Set before any viewer is tried. Each path below leaves session.viewer filled, so callers
    // that find chosen set use the pointer without a null check.
    session.chosen = true;
    const std::string forced = env("QVZ_GRAPHICS");
    std::vector<PageView> order;
    if (forced == "png") order = {PageView::png_only};
    else if (forced == "text") order = {PageView::text};
    else if (forced == "window") order = {PageView::window, PageView::text};
    else if (forced == "inline") order = {PageView::inline_image, PageView::window, PageView::text};
    else {
        if (backend() && backend()->can_write_raw() && terminal_speaks_pictures())
            order.push_back(PageView::inline_image);
        if (display_available()) order.push_back(PageView::window);
        order.push_back(PageView::text);
    }
    for (PageView v : order) {
        // Matters for a forced window or inline view, whose lists include the window without
        // testing for a display; the automatic list has already tested.
        if (v == PageView::window && !display_available()) continue;
        auto viewer = make_viewer(v);
        // A viewer that cannot be made or does not start is dropped at the end of this pass, and
        // the next view in the list is tried.
        if (viewer && viewer->start()) {
            session.view = v;
            session.viewer = std::move(viewer);
            forced_note = forced_view_note(forced, v);
            return;
        }
    }
    // Last resort when every listed view failed. PngViewer::start() has no work to do, so it is
    // not called here.
    session.view = PageView::png_only;
    session.viewer = std::make_unique<PngViewer>();
    forced_note = forced_view_note(forced, PageView::png_only);
}

// The highest number of a page already saved in dir ("NNNN-....png"), 0 when none.
int highest_capture_number(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int highest = 0;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        const std::size_t len = std::strlen(n);
        // Nine characters is the shortest match: four digits, the dash and ".png". The length is
        // tested first because n[4] and n + len - 4 rely on it.
        if (len < 9 || n[4] != '-' || std::strcmp(n + len - 4, ".png") != 0) continue;
        if (!std::all_of(n, n + 4, [](char c) { return c >= '0' && c <= '9'; })) continue;
        highest = std::max(highest, (n[0] - '0') * 1000 + (n[1] - '0') * 100 + (n[2] - '0') * 10 + (n[3] - '0'));
    }
    ::closedir(d);
    return highest;
}

void capture(const Framebuffer& page, std::string_view name) {
    // Cleared before anything can return early, so that without a capture directory, or after a
    // failed write, the notices do not name the previous page's file.
    last_capture.clear();
    const std::string dir = env("QVZ_CAPTURE_DIR");
    if (dir.empty()) return;
    // The capture directory is made when it does not exist yet (one level, as named).
    if (!is_directory(dir)) ::mkdir(dir.c_str(), 0777);
    // A run goes on after the pages an earlier run saved there, never replacing them.
    if (capture_count == 0) capture_count = highest_capture_number(dir);
    // The number is used up even when the write fails, so the next page gets a new one.
    const std::string path = dir + "/" + capture_name(++capture_count, name);
    if (write_png(page, path)) {
        last_capture = path;
    } else if (!capture_failure_reported) {
        // A failed save is reported once, not for every page; reset_capture_numbering arms the
        // message again.
        capture_failure_reported = true;
        std::fprintf(stderr, "QVZ: the page cannot be saved as %s\n", path.c_str());
    }
}

}  // namespace

const std::string& last_capture_path() { return last_capture; }

std::vector<std::uint8_t> page_rgba(const Framebuffer& page) {
    std::vector<std::uint8_t> rgba(page.pixels.size() * 4);
    for (std::size_t i = 0; i < page.pixels.size(); ++i) {
        const std::uint32_t c = palette_rgb(page.pixels[i]);
        rgba[4 * i] = (c >> 16) & 0xFF;
        rgba[4 * i + 1] = (c >> 8) & 0xFF;
        rgba[4 * i + 2] = c & 0xFF;
        rgba[4 * i + 3] = 0xFF;
    }
    return rgba;
}

// Answers without waiting for input: a key if one is ready, else 1 for a press of button 0 or 2, 2
// for button 1, and -1 when there is nothing. Keys are looked at before the mouse.
int poll_terminal() {
    if (!backend()) return -1;
    if (kbhit()) return getch();
    if (backend()->has_mouse()) {
        int presses[3];
        for (int b = 0; b < 3; ++b) {
            int ax = 5, bx = b, cx = 0, dx = 0;
            mouse_driver(ax, bx, cx, dx);
            presses[b] = bx;
        }
        if (presses[0] > 0 || presses[2] > 0) return 1;
        if (presses[1] > 0) return 2;
    }
    return -1;
}

int Viewer::poll() {
    // 27 is the Escape code. poll_terminal would answer -1 for ever without a backend, and a
    // caller looping on poll() would never finish.
    if (!backend()) return 27;  // nothing could ever answer
    return poll_terminal();
}

void page_touched() { session.dirty = true; }

std::string kitty_png_picture(const std::vector<std::uint8_t>& png, int cols, int rows) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Four characters for every three bytes, a partial group counted as whole: 5 bytes give (5 +
    // 2) / 3 * 4 = 8.
    b64.reserve((png.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < png.size(); i += 3) {
        // Three bytes make 24 bits, read out as four 6-bit indices; missing bytes count as zero
        // and their characters become '='. The single byte 0x4D gives indices 19 and 16, hence
        // "TQ==".
        const std::uint32_t v = (static_cast<std::uint32_t>(png[i]) << 16) |
                                (i + 1 < png.size() ? static_cast<std::uint32_t>(png[i + 1]) << 8 : 0) |
                                (i + 2 < png.size() ? png[i + 2] : 0);
        b64 += digits[(v >> 18) & 63];
        b64 += digits[(v >> 12) & 63];
        b64 += i + 1 < png.size() ? digits[(v >> 6) & 63] : '=';
        b64 += i + 2 < png.size() ? digits[v & 63] : '=';
    }
    // Chunks of at most 4096 characters; the first carries the keys, m=1 while more follow.
    constexpr std::size_t chunk = 4096;
    std::string out;
    // 5000 characters go out as 4096 with m=1 and 904 with m=0; exactly 4096 make one chunk with
    // m=0. As 4096 is a multiple of four, no base64 group is split between chunks. The at == 0
    // test lets empty data still produce one command.
    for (std::size_t at = 0; at < b64.size() || at == 0; at += chunk) {
        const bool more = at + chunk < b64.size();
        out += "\x1b_G";
        // In the kitty protocol a=T sends and displays at once, f=100 says PNG, and q=2 silences
        // the terminal's replies, which would otherwise arrive as keyboard input.
        if (at == 0)
            out += "a=T,f=100,q=2,c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",";
        out += more ? "m=1;" : "m=0;";
        out += b64.substr(at, chunk);
        out += "\x1b\\";
        if (b64.empty()) break;
    }
    return out;
}

std::vector<std::uint8_t> highlight_widened_rgba(const Framebuffer& page) {
    // The pattern highlight (a yellow ring one pixel wide) is widened to five pixels, so that
    // it weighs enough in its cells to keep its colour.
    Framebuffer widened = page;
    constexpr std::uint8_t highlight = 14;
    constexpr int reach = 2;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // The test reads the untouched page, not the copy. Reading the copy would find pixels
            // just painted and spread the colour on across the page. A highlight pixel at (10, 10)
            // fills 8 to 12 in both directions.
            if ((page.at(x, y) & 15) != highlight) continue;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < page.width && ny < page.height)
                        widened.pixels[static_cast<std::size_t>(ny) * page.width + nx] = highlight;
                }
        }
    return page_rgba(widened);
}

std::string picture_notice(const std::string& saved_as) {
    if (!forced_note.empty())
        return forced_note + ".  Press a key." + (saved_as.empty() ? std::string() : "  Saved as " + saved_as);
    if (saved_as.empty()) return "Press a key.  QVZ_CAPTURE_DIR=DIR saves every chart as a PNG file in DIR.";
    return "Press a key.  Saved as " + saved_as;
}

std::string forced_view_note(const std::string& forced, PageView chosen) {
    if (forced.empty()) return {};
    // Unknown values are caught first; only 12 characters of them are quoted, to keep the notice
    // short.
    if (forced != "inline" && forced != "window" && forced != "text" && forced != "png")
        return "QVZ_GRAPHICS=" + forced.substr(0, 12) + " is not inline, window, text or png";
    if (forced == "window" && chosen != PageView::window)
        return "QVZ_GRAPHICS=window: no window can be opened here; text instead";
    if (forced == "inline" && chosen != PageView::inline_image && chosen != PageView::window)
        return "QVZ_GRAPHICS=inline: no pictures in this terminal; text instead";
    return {};
}

std::string png_only_notice(const std::string& saved_as) {
    const std::string tail = "  -  press a key";
    if (saved_as.empty()) return "Chart not shown (QVZ_GRAPHICS=png); QVZ_CAPTURE_DIR=DIR saves it" + tail;
    std::string path = saved_as;
    // With 80 columns, 15 go to the lead-in and 16 to the tail, leaving 49 for the path. A longer
    // path becomes "..." and its last 46 characters, which keeps the file name end in view.
    const std::size_t room = text_cols - std::strlen("Chart saved as ") - tail.size();
    if (path.size() > room) path = "..." + path.substr(path.size() - (room - 3));
    return "Chart saved as " + path + tail;
}

void set_wait_limit_ms(int ms) { wait_limit_ms = ms; }

void reset_capture_numbering() {
    capture_count = 0;
    capture_failure_reported = false;
}

// Only the page state is reset; the viewer is chosen later, when a page is first shown or waited
// on.
void show_open() {
    session.dirty = true;
    session.last_name = "page";
}

void show_close() {
    if (session.viewer) session.viewer->stop();
    session.viewer.reset();
    // Makes the next session choose again, reading QVZ_GRAPHICS and the display variables anew.
    session.chosen = false;
}

std::string capture_name(int number, std::string_view chart_name) {
    char num[16];
    std::snprintf(num, sizeof num, "%04d-", number);
    std::string name = num;
    for (char c : chart_name) {
        // Bytes other than ASCII letters, digits, '-' and '_' become '_', so a slash in a chart
        // name cannot turn into a directory: number 7 with "XBAR/R" gives "0007-XBAR_R.png".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        name += keep ? c : '_';
    }
    if (chart_name.empty()) name += "page";
    return name + ".png";
}

std::vector<std::uint8_t> text_picture(const Framebuffer& page) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(text_cols) * text_rows * 2);
    // The colour a half cell shows: the most frequent colour other than black in it, black
    // when it has none (so thin lines stay visible).
    auto half_colour = [&](int x0, int x1, int y0, int y1) {
        int count[16] = {};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ++count[page.at(x, y) & 15];
        int best = 0;
        // Black is never counted against the others: 3 yellow pixels among 97 black ones make the
        // half yellow. On a tie the lower colour index stays.
        for (int c = 1; c < 16; ++c)
            if (count[c] > 0 && (best == 0 || count[c] > count[best])) best = c;
        return best;
    };
    for (int row = 0; row < text_rows; ++row) {
        // Each row ends where the next begins, so no scan line is skipped or used twice even when
        // the height does not divide evenly: 480 lines over 25 rows start at 0, 19, 38, 57.
        const int y0 = row * page.height / text_rows, y2 = (row + 1) * page.height / text_rows;
        const int y1 = (y0 + y2) / 2;
        for (int col = 0; col < text_cols; ++col) {
            const int x0 = col * page.width / text_cols, x1 = (col + 1) * page.width / text_cols;
            const int t = half_colour(x0, x1, y0, y1), b = half_colour(x0, x1, y1, y2);
            std::uint8_t ch = ' ', attr = 0x07;
            // Character 219 is the full block, 223 the upper half and 220 the lower half. The
            // foreground can hold 16 colours but the background here only 0 to 7, so the branches
            // pick the half block that puts a bright colour in the foreground.
            if (t == b) {
                if (t != 0) ch = 219, attr = static_cast<std::uint8_t>(t);
            } else if (b == 0) {
                ch = 223, attr = static_cast<std::uint8_t>(t);
            } else if (t == 0) {
                ch = 220, attr = static_cast<std::uint8_t>(b);
            } else if (b < 8) {
                ch = 223, attr = static_cast<std::uint8_t>(t | (b << 4));
            } else if (t < 8) {
                // Top 2 and bottom 14 arrive here and give the lower half block with attribute
                // 0x2E.
                ch = 220, attr = static_cast<std::uint8_t>(b | (t << 4));
            } else {  // two bright colours: the lower one dimmed as the background
                // Top 14 and bottom 12 give 14 | (4 << 4) = 0x4E, so the lower half shows as
                // colour 4.
                ch = 223, attr = static_cast<std::uint8_t>(t | ((b & 7) << 4));
            }
            const std::size_t i = (static_cast<std::size_t>(row) * text_cols + col) * 2;
            out[i] = ch;
            out[i + 1] = attr;
        }
    }
    return out;
}

}  // namespace gfx

PageView page_view() {
    // Asking for the view may start the viewer as a side effect, since which one works is only
    // known by trying.
    if (!gfx::session.chosen) gfx::choose_viewer();
    return gfx::session.view;
}

void show_page(std::string_view chart_name) {
    if (!graphics_open()) return;
    gfx::session.last_name = std::string(chart_name);
    gfx::session.dirty = false;
    // Must come before the viewer's show(), because PngViewer builds its notice from
    // last_capture_path(). It also precedes the device test, so pages for devices other than the
    // screen are captured too.
    gfx::capture(current_page(), chart_name);
    if (current_device().kind != DeviceKind::screen) return;
    if (!gfx::session.chosen) gfx::choose_viewer();
    gfx::session.viewer->show(current_page(), chart_name);
}

int wait_key_or_click() {
    if (!graphics_open()) {
        // Outside graphics: the terminal alone.
        for (;;) {
            const int c = gfx::poll_terminal();
            if (c >= 0) return c;
            // Without a backend no key can ever come, so the loop ends with Escape.
            if (!backend()) return 27;
        }
    }
    // Drawing since the last show marks the page dirty, so the user sees the current state before
    // being asked for a key; a page already shown is not captured twice.
    if (gfx::session.dirty) show_page(gfx::session.last_name);
    // Still needed after show_page, which returns before choosing a viewer when the device is not
    // a screen; the loop below uses the viewer unconditionally.
    if (!gfx::session.chosen) gfx::choose_viewer();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int c = gfx::session.viewer->poll();
        if (c >= 0) return c;
        // Tested after a poll, so input already waiting wins over the limit. The clock starts once
        // the page is up, and the time spent showing it does not count.
        if (gfx::wait_limit_ms > 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(gfx::wait_limit_ms))
            return -1;
    }
}

}  // namespace platform
