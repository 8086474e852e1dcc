// Bytes the terminal back end sends for typical screen changes. The output goes to a
// temporary file as to an xterm-256color terminal of 80 x 25; the counters are bytes per
// screen update.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "counting_terminal.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"

namespace {

using bench_support::CountingTerminal;
using platform::Cell;
using platform::TextScreen;

void fill(TextScreen& s, int x0, int y0, int x1, int y1, std::uint8_t ch, std::uint8_t attr) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) s.at(x, y) = Cell{ch, attr};
}

void text(TextScreen& s, int x, int y, std::string_view t, std::uint8_t attr) {
    for (char c : t) {
        if (x > platform::text_cols) break;
        s.at(x++, y) = Cell{static_cast<std::uint8_t>(c), attr};
    }
}

// A double-line frame with its inside filled.
void box(TextScreen& s, int x0, int y0, int x1, int y1, std::uint8_t attr) {
    fill(s, x0, y0, x1, y1, ' ', attr);
    for (int x = x0 + 1; x < x1; ++x) s.at(x, y0) = s.at(x, y1) = Cell{205, attr};
    for (int y = y0 + 1; y < y1; ++y) s.at(x0, y) = s.at(x1, y) = Cell{186, attr};
    s.at(x0, y0) = Cell{201, attr};
    s.at(x1, y0) = Cell{187, attr};
    s.at(x0, y1) = Cell{200, attr};
    s.at(x1, y1) = Cell{188, attr};
}

// A main-menu-like screen: banner, a text box, a menu with a response box, the key bar.
// The two variants differ in every cell (background, colours and texts).
TextScreen menu_screen(int variant, int highlighted) {
    TextScreen s;
    std::uint8_t bg = variant ? 0x10 : 0x30;
    fill(s, 1, 1, 80, 25, ' ', bg);
    fill(s, 1, 1, 80, 1, ' ', variant ? 0x4F : 0x5E);
    text(s, 20, 1, variant ? "QVZ  Statistical Process Control  v1.1" : "QVZ  Pattern Search and Consultation", variant ? 0x4F : 0x5E);
    box(s, 3, 3, 40, 14, variant ? 0x2F : 0x4E);
    static const char* const lines[] = {"Choose the raw data file, the chart", "type and the options, then show the",
                                        "chart or search it for patterns of", "instability. F1 gives help on the",
                                        "item under the highlight bar."};
    for (int i = 0; i < 5; ++i) text(s, 5, 5 + i, lines[i], variant ? 0x2E : 0x4F);
    box(s, 44, 3, 77, 18, variant ? 0x70 : 0x71);
    static const char* const items[] = {"A  Raw data file", "B  Chart type", "C  Show chart", "D  Search patterns",
                                        "E  Pattern views", "F  Consultation", "G  Options", "H  Printer",
                                        "I  Editor", "J  File manager", "Q  Quit"};
    for (int i = 0; i < 11; ++i) {
        std::uint8_t a = variant ? 0x71 : 0x70;
        if (i == highlighted) a = variant ? 0x1F : 0x0E;
        fill(s, 46, 5 + i, 75, 5 + i, ' ', a);
        text(s, 47, 5 + i, items[i], a);
    }
    box(s, 3, 17, 40, 21, variant ? 0x5E : 0x1E);
    text(s, 5, 19, variant ? "Current chart: XBAR_R   valid" : "Current chart: PARETO   none", variant ? 0x5F : 0x1F);
    fill(s, 1, 25, 80, 25, ' ', variant ? 0x30 : 0x70);
    text(s, 1, 25, "   Prev (Esc)      Home (Ctrl-Home)      Exit (F2)      Help (F1)", variant ? 0x30 : 0x71);
    for (int x : {2, 18, 40, 55}) s.at(x, 25) = Cell{254, static_cast<std::uint8_t>(variant ? 0x3A : 0x7A)};
    s.cursor = platform::CursorShape::off;
    return s;
}

// The highlight bar moves one item down (wrapping): one 30-cell row returns to the item
// colours, the next takes the bar's.
void BM_TerminalHighlightBarMove(benchmark::State& state) {
    CountingTerminal t;
    if (!t.console) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    int item = 0;
    t.console->present(menu_screen(0, item));
    t.take_bytes();
    long bytes = 0, worst = 0;
    TextScreen screens[11];
    for (int i = 0; i < 11; ++i) screens[i] = menu_screen(0, i);
    for (auto _ : state) {
        item = (item + 1) % 11;
        t.console->present(screens[item]);
        long b = t.take_bytes();
        bytes += b;
        worst = std::max(worst, b);
    }
    state.counters["bytes_per_move"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
    state.counters["bytes_worst"] = static_cast<double>(worst);
}
BENCHMARK(BM_TerminalHighlightBarMove);

// A full clear and redraw: every cell changes, in the colours of a busy screen.
void BM_TerminalFullRedraw(benchmark::State& state) {
    CountingTerminal t;
    if (!t.console) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    TextScreen screens[2] = {menu_screen(0, 0), menu_screen(1, 3)};
    t.console->present(screens[1]);
    t.take_bytes();
    long bytes = 0, worst = 0;
    int v = 0;
    for (auto _ : state) {
        t.console->present(screens[v]);
        v ^= 1;
        long b = t.take_bytes();
        bytes += b;
        worst = std::max(worst, b);
    }
    state.counters["bytes_per_redraw"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
    state.counters["bytes_worst"] = static_cast<double>(worst);
}
BENCHMARK(BM_TerminalFullRedraw);

// An unchanged screen: the comparison alone, nothing written.
void BM_TerminalUnchangedPresent(benchmark::State& state) {
    CountingTerminal t;
    if (!t.console) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    TextScreen s = menu_screen(0, 0);
    t.console->present(s);
    t.take_bytes();
    for (auto _ : state) t.console->present(s);
    state.counters["bytes_total"] = static_cast<double>(t.take_bytes());
}
BENCHMARK(BM_TerminalUnchangedPresent);

// Decoding a burst of typed keys, cursor keys and mouse reports.
void BM_KeyDecoder(benchmark::State& state) {
    const std::string input = std::string("hello world\r") + "\x1b[A\x1b[B\x1b[1;5H\x1bOP\x1b[<0;12;5M\x1b[<0;12;5m" + "\xc3\xa9\x7f";
    long events = 0;
    for (auto _ : state) {
        std::string_view rest(input);
        while (!rest.empty()) {
            platform::DecodeResult r = platform::decode_input(rest);
            benchmark::DoNotOptimize(r);
            rest.remove_prefix(r.used ? r.used : 1);
            ++events;
        }
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_KeyDecoder);

}  // namespace
