// What every harness shares: a scratch directory of its own as the current directory, the
// headless console with a script of keys that closes whatever box or window the code
// opens, graphics drawn into memory only, and the input written out as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/exit.h"
#include "platform/headless.h"
#include "search/search.h"

namespace fuzz {

// Once per process: the scratch directory (removed at exit), the environment, and the
// supplied screen texts indexed there ("mlox_scr.ind" and the others) for screens that
// retrieve their paragraphs.
void start();

// A fresh headless console (no mouse) whose script holds `escapes` Esc keys.
platform::HeadlessConsole& console(int escapes = 64);

// Writes bytes as the named file in the scratch directory.
void write_file(const char* name, const std::uint8_t* data, std::size_t size);
inline void write_file(const char* name, std::string_view text) {
    write_file(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
void remove_file(const char* name);

// Runs the code; a script that runs out and a program end are ordinary outcomes of hostile
// input (the code asked for one key too many, or ended the program with its message).
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (const platform::ScriptExhausted&) {
    } catch (const platform::ProgramExit&) {
    }
}

// One search of a chart file (an X-bar R chart unless a type is named) on a fresh console,
// with the supplied search settings: its result, none for a search that asked for one key
// too many or ended the program.
std::optional<std::int16_t> search_once(const char* chart_file, const char* pattern_file, search_length length,
                                        const char* chart_type = "XBAR_R");

// The attribute chart type a harness input names with its first byte: P, U, PN or C.
const char* attribute_type(std::uint8_t first);

// The charts of measurements: X-bar R, X-bar S, individuals and run chart; the one a
// byte names (its value modulo 4: "D", "A", "B", "C" name them in this order).
inline constexpr const char* measurement_types[] = {"XBAR_R", "XBAR_S", "XMR", "RUN"};
inline const char* measurement_type(std::uint8_t byte) { return measurement_types[byte % 4]; }

// The work a harness does with one input is one of a few actions, chosen by the input, so
// that every input stays cheap and the fuzzer tries many a second; over many inputs every
// action is reached. The long search of a chart is taken only for charts of at most
// long_search_points points (its windows grow with the square of the points).
inline constexpr int long_search_points = 30;
inline unsigned action_of(const std::uint8_t* data, std::size_t size, unsigned actions) {
    return static_cast<unsigned>((size > 0 ? data[size / 2] : 0) + size) % actions;
}

// Splits the input at the first occurrence of a separator line, for harnesses that take
// two files; the second part is empty when there is none.
inline constexpr std::string_view part_separator = "\n=====\n";
std::pair<std::string_view, std::string_view> split(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
