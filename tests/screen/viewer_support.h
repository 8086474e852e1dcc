// Support for the viewer and file-name tests: the kit's console paced, and its scratch
// directory holding the temporary directory too, so a test can see every temporary file
// left behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/exit.h"
#include "platform/headless.h"
#include "screen/mouse.h"
#include "screen/rows.h"
#include "support/test_kit.h"

namespace viewer_test {

// The kit's console, paced, with the mouse driver initialised.
inline platform::HeadlessConsole& use_recording_console() {
    platform::HeadlessConsole& con = platform::use_headless_console(true);
    con.paced();
    mouse_init();
    return con;
}

// The kit's scratch directory with a temporary directory of its own.
class Scratch : public test_kit::Scratch {
public:
    Scratch() : test_kit::Scratch({.private_tmpdir = true}) {}
};

using test_kit::write_text;

// Rows in memory as the viewer and the menus take them.
inline std::vector<std::array<char, row_bytes>> make_rows(const std::vector<std::string>& lines) {
    std::vector<std::array<char, row_bytes>> rows(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) std::snprintf(rows[i].data(), row_bytes, "%s", lines[i].c_str());
    return rows;
}

inline std::string screen_text(int x, int y, int n) { return platform::text_at(x, y, n); }

inline std::vector<std::uint8_t> whole_screen() {
    std::vector<std::uint8_t> s(4000);
    platform::gettext(1, 1, 80, 25, s.data());
    return s;
}

}  // namespace viewer_test
