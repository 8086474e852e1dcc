// The viewer over hostile text: the input before a "=====" line is a text file, loaded and
// then (for one input in two, one of the two) shown through a window (scrolled, its links
// stepped through and followed) or shown as the same lines in rows in memory; the part
// after the line is link content.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "harness_support.h"
#include "platform/console.h"
#include "screen/hypertext.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Four keys of the input's choice: scrolls, steps through links and pages, follows links
// (the text holds no command link: see below), then leaves every window it opened. Every
// key redraws the window, so a few per input keep the input cheap; over many inputs every
// key meets every text.
void navigate(platform::HeadlessConsole& c, unsigned seed) {
    using namespace platform::scan;
    const int keys[] = {down, pgdn, end, ctrl_down, ctrl_up, up, pgup, home, f1};
    for (int i = 0; i < 4; ++i) {
        const unsigned k = (seed + static_cast<unsigned>(i) * 7u) % 12u;
        if (k < 9) c.ext(keys[k]);
        else if (k < 11) c.key(9);
        else c.key(13);
    }
    for (int i = 0; i < 24; ++i) c.key(27);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    auto [text, link] = fuzz::split(data, size);
    static auto page = std::make_unique<hypertext_page>();

    // Link content as a line holds it.
    {
        const std::string content(link.substr(0, 300));
        char display[hypertext_name_bytes], name[hypertext_name_bytes], file[hypertext_name_bytes];
        parse_link(content.c_str(), "dflt.ind", display, name, file);
        check(strnlen(display, sizeof display) < sizeof display && strnlen(name, sizeof name) < sizeof name &&
              strnlen(file, sizeof file) < sizeof file);
    }

    // A command link would run its command: every "#s" becomes a text link "#t".
    std::string shown(text);
    for (std::size_t p = shown.find("#s"); p != std::string::npos; p = shown.find("#s", p)) shown[p + 1] = 't';
    fuzz::write_file("t.txt", shown);
    const unsigned seed = size > 0 ? data[0] * 257u + data[size - 1] : 0;
    std::string error, notice;
    fuzz::console();
    fuzz::guarded([&] {
        if (load_hypertext(*page, "t.txt", "", error, notice) == 1) {
            check(page->line_count >= 1 && page->line_count <= hypertext_max_lines);
            check(page->link_count >= 0 && page->link_count <= hypertext_max_links);
            for (int i = 0; i < page->link_count; ++i) {
                const hypertext_link& l = page->links[i];
                check(l.line >= 0 && l.line < page->line_count && l.start_col >= 0 &&
                      l.start_col <= hypertext_line_width && l.end_col < hypertext_line_width);
            }
            for (int n = 0; n < page->line_count; ++n)
                check(std::strlen(hypertext_line(*page, n)) <= static_cast<std::size_t>(hypertext_line_width));
        }
    });
    // Then, for one input in two, one of: the text file through a window, or its lines as
    // rows in memory (each costs twice the load; the load is what meets the hostile text).
    const unsigned action = fuzz::action_of(data, size, 4);
    if (action >= 2) return 0;
    if (action == 0) {
        platform::HeadlessConsole& c = fuzz::console(0);
        navigate(c, seed);
        fuzz::guarded([&] { hypertext_window(-1, -1, "t.txt", "", 14, 0); });
        return 0;
    }

    // The same lines as rows in memory.
    static text_row rows[120];
    int count = 0;
    std::string_view rest = shown;
    while (!rest.empty() && count < 120) {
        const std::size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        const std::size_t n = std::min<std::size_t>(line.size(), row_bytes - 1);
        std::memcpy(rows[count], line.data(), n);
        rows[count++][n] = '\0';
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
    if (count > 0) {
        platform::HeadlessConsole& c2 = fuzz::console(0);
        navigate(c2, seed * 31u);
        fuzz::guarded([&] { show_rows_in_viewer(-1, -1, rows, count, 10); });
    }
    return 0;
}
