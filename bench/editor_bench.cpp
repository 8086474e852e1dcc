// The editor: loading a file of 400 lines into the buffer, and the terminal bytes one typed
// character and one PgDn send (the window draws only what a command changed; the terminal
// back end sends only the cells that differ).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "counting_terminal.h"
#include "editor/editor.h"
#include "editor/text_buffer.h"
#include "platform/console.h"

namespace {

std::string four_hundred_lines() {
    std::string text = "Bore diameter, line 3\nFinal inspection\nmm\nSubgroup\n";
    unsigned x = 12345;
    char value[16];
    for (int i = 4; i < 400; ++i) {
        for (int v = 0; v < 7; ++v) {
            x = x * 1103515245u + 12345u;
            std::snprintf(value, sizeof value, "%s%.3f", v ? " " : "", 24.9 + (x >> 16) % 200 / 1000.0);
            text += value;
        }
        text += '\n';
    }
    return text;
}

void BM_EditorLoad400Lines(benchmark::State& state) {
    const std::string text = four_hundred_lines();
    editor::TextBuffer b;
    for (auto _ : state) {
        auto changes = editor::inspect_text(text);
        benchmark::DoNotOptimize(changes);
        b.load(text);
        benchmark::DoNotOptimize(b.row(399));
    }
}
BENCHMARK(BM_EditorLoad400Lines);

// Bytes sent to the terminal for one command after the window is on the screen; undo puts
// the text back (not counted), so that every command changes what it would in a user's file.
template <class Command, class Undo>
void terminal_bytes(benchmark::State& state, const char* counter, Command command, Undo undo) {
    bench_support::CountingTerminal t;
    platform::ConsoleBackend* backend = t.console.get();
    platform::install_backend(std::move(t.console));
    const std::string text = four_hundred_lines();
    editor::TextBuffer b;
    b.load(text);
    editor::EditorView view(-1, -1, 9, 14, 7, b, "bore.dat");
    view.draw_all();
    platform::flush();
    t.take_bytes();
    long bytes = 0, worst = 0;
    for (auto _ : state) {
        view.show(command(b));
        platform::flush();
        long n = t.take_bytes();
        bytes += n;
        worst = std::max(worst, n);
        view.show(undo(b));
        platform::flush();
        t.take_bytes();
    }
    (void)backend;
    platform::install_backend(nullptr);
    state.counters[counter] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
    state.counters["bytes_worst"] = static_cast<double>(worst);
}

void BM_EditorTypedCharacterBytes(benchmark::State& state) {
    terminal_bytes(
        state, "bytes_per_key",
        [](editor::TextBuffer& b) {
            b.right();  // a digit typed inside a row of measurements
            return b.type('7');
        },
        [](editor::TextBuffer& b) {
            editor::Effect e = b.backspace();
            b.left();
            return e;
        });
}
BENCHMARK(BM_EditorTypedCharacterBytes);

void BM_EditorPageDownBytes(benchmark::State& state) {
    terminal_bytes(
        state, "bytes_per_pgdn", [](editor::TextBuffer& b) { return b.page_down(); },
        [](editor::TextBuffer& b) { return b.page_up(); });
}
BENCHMARK(BM_EditorPageDownBytes);

}  // namespace
