// Reading printer jobs back into pages: small decoders of the raster languages and renders
// of the vector languages by Ghostscript and hp2xx, and the comparison of a page with its
// rendering.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/devices/printer.h"
#include "platform/devices/raster.h"

namespace print_test {


// A page of ink dots as a decoder or a renderer gives it back.
struct Dots {
    int width = 0, height = 0;
    std::vector<std::uint8_t> ink;  // 1 where there is ink
    // Dots are stored row by row. A position outside the page reads as no ink, which crop and
    // covered rely on when they look past an edge.
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x]; }
};


// ---- declarations
inline Dots from_bitmap(const platform::print::InkBitmap& b);
inline Dots from_page(const platform::Framebuffer& page, bool sideways);

// Decodes an ESC/P job of the given dot-matrix type into the dots it prints, the paper's
// width given. Fails the test (and gives an empty page) on a byte it does not expect.
inline Dots decode_escp(const std::vector<std::uint8_t>& job, const platform::print::DotMatrixType& type, int width);
// Decodes a PCL raster job; dpi and the cursor position are checked against the expected.
inline Dots decode_pcl(const std::vector<std::uint8_t>& job, int width, int expected_dpi);

inline bool have_program(const char* name);
// Renders a PostScript job with Ghostscript at dpi on a sheet of the given size in pixels;
// the rendered sheet's dots (gray below 250).
inline Dots render_postscript(const std::vector<std::uint8_t>& job, int dpi, int sheet_w, int sheet_h);
// Renders an HP-GL job with hp2xx at dpi with the plotter-unit range 0..xmax, 0..ymax.
inline Dots render_hpgl(const std::vector<std::uint8_t>& job, int dpi, long xmax, long ymax);
// The part of a sheet from (x0, y0) with the size of want.
inline Dots crop(const Dots& sheet, int x0, int y0, int w, int h);

// Fraction of the ink dots of a that have an ink dot of b within `reach` pixels.
inline double covered(const Dots& a, const Dots& b, int reach);
inline long ink_count(const Dots& d);


// ---- definitions
namespace fs = std::filesystem;
using platform::print::BitImageCommand;



inline Dots from_bitmap(const platform::print::InkBitmap& b) {
    // The cast makes the product a size_t before multiplying, so a large page does not overflow
    // int.
    Dots d{b.width, b.height, std::vector<std::uint8_t>(static_cast<std::size_t>(b.width) * b.height)};
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) d.ink[y * b.width + x] = b.ink(x, y);
    return d;
}

// Goes through the same ink_bitmap conversion as the printer code, so the result can be compared
// dot by dot with a decoded job.
inline Dots from_page(const platform::Framebuffer& page, bool sideways) {
    return from_bitmap(platform::print::ink_bitmap(page, sideways));
}

namespace detail {

// A read position in a job. It keeps a reference, so the job must outlive the reader.
struct Reader {
    const std::vector<std::uint8_t>& b;
    std::size_t i = 0;
    bool more() const { return i < b.size(); }
    // Past the end this gives -1, which equals no byte value, so a job cut short fails the
    // comparisons instead of reading beyond the vector.
    int next() { return i < b.size() ? b[i++] : -1; }
    // Stops at the first difference, with the differing byte already consumed.
    bool expect(std::string_view s) {
        for (char c : s)
            if (next() != static_cast<std::uint8_t>(c)) return false;
        return true;
    }
};

}  // namespace detail
using namespace detail;

// Reads the job as bands of pins rows: graphics commands put dots in the current band, CR LF moves
// to the next, and a form feed ends the page. Most mismatches are only recorded and decoding goes
// on; a byte that can start no command gives up with an empty page.
inline Dots decode_escp(const std::vector<std::uint8_t>& job, const platform::print::DotMatrixType& t, int width) {
    Dots d;
    d.width = width;
    Reader r{job};
    EXPECT_TRUE(r.expect(t.init)) << "the job does not begin with the printer's initialisation";
    int band = 0;
    const int pins = t.pins;
    // Only ever grows the page. The width is fixed, so dots already stored keep their index. Bands
    // without graphics get their blank rows when a later band prints, and blank bands at the end
    // add no height.
    auto ensure_rows = [&](int rows) {
        if (rows > d.height) {
            d.ink.resize(static_cast<std::size_t>(width) * rows, 0);
            d.height = rows;
        }
    };
    while (r.more()) {
        const int c = r.next();
        if (c == '\r') {
            EXPECT_EQ(r.next(), '\n');
            ++band;
            continue;
        }
        if (c == 0x0c) {
            EXPECT_FALSE(r.more()) << "bytes after the form feed";
            break;
        }
        EXPECT_EQ(c, 0x1b) << "unexpected byte at " << r.i - 1;
        if (c != 0x1b) return Dots{};
        int columns = 0;
        switch (t.command) {
            case BitImageCommand::epson_star: {
                EXPECT_EQ(r.next(), '*');
                EXPECT_EQ(r.next(), t.mode);
                // The column count comes low byte first: 0x68 then 0x01 is 360.
                columns = r.next();
                columns |= r.next() << 8;
                break;
            }
            case BitImageCommand::ibm_bracket_g: {
                EXPECT_TRUE(r.expect("[g"));
                // This count is in bytes and includes the mode byte, with three bytes to a column:
                // 1081 means (1081 - 1) / 3 = 360 columns.
                int count = r.next();
                count |= r.next() << 8;
                EXPECT_EQ(r.next(), t.mode);
                EXPECT_EQ((count - 1) % 3, 0);
                columns = (count - 1) / 3;
                break;
            }
            case BitImageCommand::toshiba_semicolon: {
                EXPECT_EQ(r.next(), ';');
                // Here the count is four decimal digits, so "0360" means 360 columns.
                for (int k = 0; k < 4; ++k) {
                    const int digit = r.next();
                    EXPECT_TRUE(digit >= '0' && digit <= '9');
                    columns = columns * 10 + (digit - '0');
                }
                break;
            }
        }
        EXPECT_LE(columns, width);
        // The rows must exist before the dots of this band are stored below.
        ensure_rows((band + 1) * pins);
        for (int x = 0; x < columns; ++x) {
            std::uint32_t dots = 0;
            if (t.command == BitImageCommand::toshiba_semicolon) {
                // Each byte carries six dots under the fixed top bits 01, so four bytes make a
                // column of 24. A byte of 0x60 leaves 0x20, the uppermost dot of its six.
                for (int k = 0; k < 4; ++k) {
                    const int b = r.next();
                    EXPECT_EQ(b & 0xc0, 0x40);
                    dots = (dots << 6) | (b & 0x3f);
                }
            } else {
                for (int k = 0; k < pins / 8; ++k) dots = (dots << 8) | static_cast<std::uint32_t>(r.next());
            }
            // The top pin is the highest bit: with 24 pins, pin 0 is bit 23. Pin 5 of band 2 lands
            // in row 2 * 24 + 5 = 53.
            for (int p = 0; p < pins; ++p)
                if ((dots >> (pins - 1 - p)) & 1) d.ink[static_cast<std::size_t>(band * pins + p) * width + x] = 1;
        }
    }
    return d;
}

inline Dots decode_pcl(const std::vector<std::uint8_t>& job, int width, int expected_dpi) {
    Dots d;
    d.width = width;
    std::string s(job.begin(), job.end());
    // The literal is split after \x1b because E is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    const std::string head = "\x1b" "E\x1b&l0O\x1b*t" + std::to_string(expected_dpi) + "R";
    EXPECT_EQ(s.compare(0, head.size(), head), 0) << "PCL job head";
    std::size_t i = s.find("\x1b*r1A");
    EXPECT_NE(i, std::string::npos);
    // Rows are read as uncompressed data, so the command selecting method 0 has to follow the
    // start of the raster. The 5 added below is the length of that command.
    i = s.find("\x1b*b0M", i);
    EXPECT_NE(i, std::string::npos);
    i += 5;
    while (i < s.size()) {
        if (s.compare(i, 4, "\x1b*rB") == 0) break;
        EXPECT_EQ(s.compare(i, 3, "\x1b*b"), 0) << "row command at " << i;
        i += 3;
        // The digits before W give the number of data bytes. The data may itself contain a W, so
        // the position moves on by that count and not by another search.
        std::size_t end = s.find('W', i);
        const int n = std::stoi(s.substr(i, end - i));
        i = end + 1;
        // A row is padded to whole bytes: a width of 2397 needs 300 bytes, or 2400 dots, within
        // the 2404 allowed.
        EXPECT_LE(n * 8, width + 7);
        // A row is added for every row command, so one with 0 bytes still counts as a blank line
        // and keeps later rows in place.
        d.ink.resize(static_cast<std::size_t>(width) * (d.height + 1), 0);
        for (int k = 0; k < n; ++k) {
            const auto byte = static_cast<std::uint8_t>(s[i + k]);
            // The leftmost dot is the highest bit, and padding bits beyond the width are dropped.
            for (int bit = 0; bit < 8; ++bit)
                if ((byte >> (7 - bit)) & 1 && k * 8 + bit < width) d.ink[static_cast<std::size_t>(d.height) * width + k * 8 + bit] = 1;
        }
        i += n;
        ++d.height;
    }
    return d;
}

// The shell does the lookup, so it follows the same PATH as the render commands. The name goes in
// unquoted and must be a plain program name.
inline bool have_program(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

namespace detail {

// Per test process: ctest runs the test programs at the same time.
inline fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(QVZ_BINARY_DIR) / "test-tmp" / ("print-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

inline void write_bytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A binary PGM (P5) or PBM (P4) file.
inline Dots read_netpbm(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::string magic;
    f >> magic;
    // Skips blanks and '#' comment lines before each number, since a netpbm header may have
    // comments between its fields.
    auto number = [&]() {
        int v = 0;
        f >> std::ws;
        while (f.peek() == '#') {
            std::string line;
            std::getline(f, line);
            f >> std::ws;
        }
        f >> v;
        return v;
    };
    Dots d;
    d.width = number();
    d.height = number();
    // A PBM header has no maximum value, so reading one there would eat into the pixels.
    const int maxval = magic == "P5" ? number() : 1;
    // Exactly one blank separates the header from the pixels. Skipping all white space would lose
    // pixel bytes that happen to look like blanks.
    f.get();
    d.ink.assign(static_cast<std::size_t>(d.width) * d.height, 0);
    if (magic == "P5") {
        // Grays are scaled to 0..255 before the test: with a maximum of 255, 249 is ink and 250 is
        // paper.
        for (std::size_t i = 0; i < d.ink.size(); ++i) d.ink[i] = f.get() * 255 / maxval < 250;
    } else if (magic == "P4") {
        // PBM rows are padded to whole bytes, so 10 dots take 2 bytes. A set bit is black, which
        // matches ink without inverting.
        const int rb = (d.width + 7) / 8;
        std::vector<char> row(rb);
        for (int y = 0; y < d.height; ++y) {
            f.read(row.data(), rb);
            for (int x = 0; x < d.width; ++x) d.ink[y * d.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
    } else {
        ADD_FAILURE() << "not a netpbm file: " << p;
    }
    return d;
}

}  // namespace detail
using namespace detail;

inline Dots render_postscript(const std::vector<std::uint8_t>& job, int dpi, int sheet_w, int sheet_h) {
    const fs::path in = scratch("job.ps"), out = scratch("job.pgm");
    write_bytes(in, job);
    // The file names are reused within a process. Removing the old output keeps a failed render
    // from passing off the previous page as its own; read_netpbm then reports the absent file.
    fs::remove(out);
    // One alpha bit turns anti-aliasing off, so edges do not blur into grays near the ink
    // threshold. The sheet size is in pixels and has to suit the dpi: 8.5 by 11 inches at 300 dpi
    // is 2550 by 3300.
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -dGraphicsAlphaBits=1 -dTextAlphaBits=1 -r" +
                            std::to_string(dpi) + " -g" + std::to_string(sheet_w) + "x" + std::to_string(sheet_h) +
                            " -sOutputFile=" + out.string() + " " + in.string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read_netpbm(out);
}

inline Dots render_hpgl(const std::vector<std::uint8_t>& job, int dpi, long xmax, long ymax) {
    const fs::path in = scratch("job.hpgl"), out = scratch("job.pbm");
    write_bytes(in, job);
    fs::remove(out);
    // The fixed coordinate range ties the image to the plotter's area and not to the extent of
    // what was drawn, so positions stay comparable between jobs.
    const std::string cmd = "hp2xx -q -m pbm -t -d " + std::to_string(dpi) + " -x 0 -X " + std::to_string(xmax) +
                            " -y 0 -Y " + std::to_string(ymax) + " -f " + out.string() + " " + in.string() +
                            " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read_netpbm(out);
}

inline Dots crop(const Dots& sheet, int x0, int y0, int w, int h) {
    Dots d{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)};
    // Reading through at() fills whatever lies outside the sheet with blank paper, so the result
    // is always w by h, even for a negative origin.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d.ink[y * w + x] = sheet.at(x0 + x, y0 + y);
    return d;
}

// The measure goes one way: extra ink in b does not lower it, so finding that takes a second call
// with the pages swapped. If 190 of 200 dots in a have a neighbour in b, the result is 0.95.
inline double covered(const Dots& a, const Dots& b, int reach) {
    long total = 0, hit = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.ink[y * a.width + x]) continue;
            ++total;
            bool found = false;
            // The neighbourhood is a square, so a reach of 1 looks at 3 by 3 dots and a reach of 0
            // at the same dot alone. Both loops stop at the first hit.
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx) found = b.at(x + dx, y + dy);
            hit += found;
        }
    // A page without ink counts as fully covered, which also avoids dividing by zero; ink_count
    // can tell such a page apart.
    return total ? static_cast<double>(hit) / total : 1.0;
}

inline long ink_count(const Dots& d) {
    long n = 0;
    // Ink bytes are 0 or 1, so their sum is the number of dots.
    for (auto v : d.ink) n += v;
    return n;
}

}  // namespace print_test
