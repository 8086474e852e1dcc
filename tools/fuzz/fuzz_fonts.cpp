// Font files moved by QVZ_CONSOLE_FONT and QVZ_FONT_DIR: the first byte chooses the 8 x 8
// console font (even) or a stroked font (odd), the rest is the file. The font is parsed,
// loaded as the graphics device loads it, and text is drawn with it at every size and in
// both directions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness_support.h"
#include "platform/graphics.h"
#include "platform/graphics_fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    if (size == 0) return 0;
    const bool stroked = data[0] & 1;
    const std::vector<std::uint8_t> file(data + 1, data + size);
    std::filesystem::create_directories("fonts");
    const std::string dir = std::filesystem::absolute("fonts").string();
    if (stroked) {
        platform::gfx::StrokeFont parsed;
        platform::gfx::parse_jhf(std::string(file.begin(), file.end()), parsed);
        fuzz::write_file("fonts/rowmant.jhf", file.data(), file.size());
        ::setenv("QVZ_FONT_DIR", dir.c_str(), 1);
    } else {
        std::array<platform::gfx::Glyph8, 256> table{};
        platform::gfx::parse_psf1(file, table);
        fuzz::write_file("fonts/console.psf", file.data(), file.size());
        ::setenv("QVZ_CONSOLE_FONT", (dir + "/console.psf").c_str(), 1);
    }
    platform::gfx::reset_fonts();
    int driver = 0, mode = 0;
    platform::initgraph(&driver, &mode, "");
    const std::string text = "X = 74.001 \xe5 UCL(0.049) gjpqy";
    for (int charsize = 0; charsize <= 10; charsize += 3)
        for (int direction = 0; direction <= 1; ++direction) {
            platform::settextstyle(stroked ? 1 : 0, direction, charsize);
            platform::textwidth(text);
            platform::textheight(text);
            platform::outtextxy(20, 200, text);
        }
    platform::closegraph();
    return 0;
}
