// Font files moved by QVZ_CONSOLE_FONT and QVZ_FONT_DIR: the first byte chooses the 8 x 8
// console font (even) or a stroked font (odd), the rest is the file. The font is loaded
// (and so parsed) as the graphics device loads it, and text is drawn with it at one size and in one
// direction, chosen by the first byte's upper bits.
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
        fuzz::write_file("fonts/rowmant.jhf", file.data(), file.size());
        ::setenv("QVZ_FONT_DIR", dir.c_str(), 1);
    } else {
        fuzz::write_file("fonts/console.psf", file.data(), file.size());
        ::setenv("QVZ_CONSOLE_FONT", (dir + "/console.psf").c_str(), 1);
    }
    int driver = 0, mode = 0;
    platform::initgraph(&driver, &mode, "");
    // One size (0 to 10) and one direction per input, taken from the first byte.
    const std::string text = "X = 74.001 \xe5 UCL(0.049) gjpqy";
    const int charsize = (data[0] >> 1) % 11, direction = (data[0] >> 5) & 1;
    platform::settextstyle(stroked ? 1 : 0, direction, charsize);
    platform::textwidth(text);
    platform::textheight(text);
    platform::outtextxy(20, 200, text);
    platform::closegraph();
    // The fonts loaded for this input are freed with it (the next input loads its own), so
    // that every input gives back what it took and the fuzzer need not hunt for leaks.
    platform::gfx::reset_fonts();
    return 0;
}
