// Font data of the graphics device, read at run time from the system's font files:
// the 8 x 8 bitmap font from a PSF1 console font (CP437 codes found through Unicode), the
// stroked fonts from Hershey ".jhf" files. Nothing here draws; graphics.cpp does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx {

// One 8 x 8 glyph, rows from the top, bit 7 the leftmost pixel.
using Glyph8 = std::array<std::uint8_t, 8>;

// The glyph of a CP437 code (a box for a code the font file lacks; blanks for 0, 32, 255).
const Glyph8& bitmap_glyph(std::uint8_t code);

// A glyph of a stroked font in design units: x to the right, y downwards, relative to the
// glyph's reference point; the advance runs from left to right.
struct StrokeGlyph {
    int left = 0;
    int right = 0;
    std::vector<std::vector<std::pair<int, int>>> strokes;  // pen-down polylines
};

struct StrokeFont {
    std::array<StrokeGlyph, 95> glyphs;  // ASCII 32..126
    StrokeGlyph sigma;                   // CP437 229, made from the design's 'o'
    // The glyph of a CP437 code, or null when the design has none.
    const StrokeGlyph* glyph(std::uint8_t code) const {
        if (code >= 32 && code <= 126) return &glyphs[code - 32];
        if (code == 229) return &sigma;
        return nullptr;
    }
    int top = 0;       // design y of the top of the text box (capital top)
    int baseline = 0;  // design y of the baseline
    int bottom = 0;    // design y of the bottom of the text box (descender bottom)
    int height() const { return bottom - top; }
};

// The stroked font 1-4, or null when its file cannot be read. The first failure for a font
// writes one message to the diagnostics stream; later calls are quiet.
const StrokeFont* stroke_font(int font);

// The file a font is read from (the directories can be moved with QVZ_FONT_DIR for the
// Hershey files and QVZ_CONSOLE_FONT for the bitmap font file).
std::string font_file(int font);

// Parses Hershey ".jhf" text (one glyph per record, ASCII 32 upwards). False when the text
// holds no usable glyph records.
bool parse_jhf(const std::string& text, StrokeFont& font);
// Parses a PSF1 font (already decompressed) into a CP437 table. False when it is not PSF1
// with 8 x 8 glyphs.
bool parse_psf1(const std::vector<std::uint8_t>& data, std::array<Glyph8, 256>& table);

// Forgets the loaded fonts and the messages about them, so the next use reads the files
// again (tests and fuzz harnesses only).
void reset_fonts();
// Messages written about unreadable font files since the start or the last reset_fonts
// (tests read them).
const std::vector<std::string>& font_messages();

}  // namespace platform::gfx
