#include "platform/graphics_fonts.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/cp437.h"
#include "platform/files.h"

namespace platform::gfx {

namespace {

// Shown where the font file has no glyph for a code: a hollow box.
constexpr Glyph8 box_glyph = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};

// Glyphs of our own for the Greek and mathematical codes 224-239 where Debian's VGA8
// console fonts have no true shapes (their tables send sigma to a less-or-equal sign,
// pi to an identity sign and so on). Codes not listed keep the file's glyph.
struct OwnGlyph {
    std::uint8_t code;
    Glyph8 rows;
};
constexpr OwnGlyph own_glyphs[] = {
    {224, {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00}},  // alpha
    {226, {0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00}},  // Gamma
    {227, {0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00}},  // pi
    {228, {0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00}},  // Sigma
    {229, {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00}},  // sigma
    {232, {0x7E, 0x18, 0x3C, 0x66, 0x66, 0x3C, 0x18, 0x7E}},  // Phi
    {233, {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00}},  // Theta
    {234, {0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}},  // Omega
    {235, {0x1E, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00}},  // delta
    {236, {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},  // infinity
    {237, {0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0}},  // phi
    {239, {0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},  // intersection
};

// The font files. Which Hershey design stands for each numbered font:
//   1 triplex     rowmant (Roman triplex: three-stroke serifed)
//   2 small       rowmans (Roman simplex: one stroke, legible at small sizes)
//   3 sans serif  futural (simplex sans serif)
//   4 gothic      gothgbt (Gothic, English blackletter)
constexpr const char* hershey_names[5] = {nullptr, "rowmant", "rowmans", "futural", "gothgbt"};
constexpr const char* default_hershey_dir = "/usr/share/hershey-fonts";
constexpr const char* default_console_font = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";

std::vector<std::string> messages;

void report(const std::string& text) {
    messages.push_back(text);
    std::fprintf(stderr, "%s\n", text.c_str());
}

struct Fonts {
    bool bitmap_tried = false;
    std::array<Glyph8, 256> bitmap{};
    std::array<bool, 5> stroke_tried{};
    std::array<std::unique_ptr<StrokeFont>, 5> stroke{};
};
Fonts fonts;

// A console font file, gzip-compressed or plain, read through the file layer and unpacked
// in memory.
std::optional<std::vector<std::uint8_t>> gunzip_file(const std::string& path) {
    constexpr std::size_t limit = 1u << 20;  // no console font is this large
    std::vector<std::uint8_t> packed;
    if (read_file(path, packed, limit) != ReadError::none) return std::nullopt;
    if (packed.size() < 2 || packed[0] != 0x1F || packed[1] != 0x8B) return packed;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    std::vector<std::uint8_t> out;
    std::uint8_t buf[8192];
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) break;
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
        if (out.size() > limit) r = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END) return std::nullopt;
    return out;
}

void load_bitmap() {
    fonts.bitmap_tried = true;
    fonts.bitmap.fill(box_glyph);
    std::string path = font_file(0);
    auto data = gunzip_file(path);
    if (!data || !parse_psf1(*data, fonts.bitmap)) {
        fonts.bitmap.fill(box_glyph);
        report("QVZ: the 8x8 font file " + path + " cannot be read; text is drawn as boxes");
    }
    for (const OwnGlyph& o : own_glyphs) fonts.bitmap[o.code] = o.rows;
    fonts.bitmap[0] = fonts.bitmap[32] = fonts.bitmap[255] = Glyph8{};
}

}  // namespace

std::string font_file(int font) {
    if (font == 0) {
        const char* p = std::getenv("QVZ_CONSOLE_FONT");
        return p && *p ? p : default_console_font;
    }
    if (font < 1 || font > 4) return {};
    const char* d = std::getenv("QVZ_FONT_DIR");
    std::string dir = d && *d ? d : default_hershey_dir;
    return dir + "/" + hershey_names[font] + ".jhf";
}

bool parse_psf1(const std::vector<std::uint8_t>& data, std::array<Glyph8, 256>& table) {
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) return false;
    const int mode = data[2];
    const int charsize = data[3];
    if (charsize != 8) return false;
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    const std::size_t glyph_bytes = 4 + count * 8;
    if (data.size() < glyph_bytes) return false;
    auto glyph_at = [&](std::size_t i) {
        Glyph8 g;
        for (int r = 0; r < 8; ++r) g[r] = data[4 + i * 8 + r];
        return g;
    };
    std::array<bool, 256> found{};
    if (mode & 0x02) {
        // The Unicode table: per glyph, 16-bit code points, then 0xFFFF; 0xFFFE starts
        // combining sequences, which are of no use to single CP437 codes and are skipped.
        std::size_t pos = glyph_bytes;
        for (std::size_t gi = 0; gi < count && pos + 1 < data.size(); ++gi) {
            bool in_sequence = false;
            while (pos + 1 < data.size()) {
                unsigned u = data[pos] | (data[pos + 1] << 8);
                pos += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
                if (in_sequence) continue;
                int code = unicode_to_cp437(static_cast<char32_t>(u));
                if (code >= 0 && code < 256 && !found[code]) {
                    table[code] = glyph_at(gi);
                    found[code] = true;
                }
            }
        }
    } else {
        // Without a table the glyphs are taken to be in CP437 order.
        for (int c = 0; c < 256; ++c) {
            table[c] = glyph_at(c);
            found[c] = true;
        }
    }
    for (int c = 0; c < 256; ++c)
        if (!found[c]) table[c] = box_glyph;
    return true;
}

bool parse_jhf(const std::string& text, StrokeFont& font) {
    std::size_t pos = 0;
    int index = 0;
    while (pos < text.size() && index < 96) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string rec = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (!rec.empty() && rec.back() == '\r') rec.pop_back();
        if (rec.size() < 10) continue;
        int pairs = std::atoi(rec.substr(5, 3).c_str());
        // A record may continue on following lines until it holds all its pairs.
        while (rec.size() < 8 + 2 * static_cast<std::size_t>(pairs) && pos < text.size()) {
            eol = text.find('\n', pos);
            if (eol == std::string::npos) eol = text.size();
            std::string more = text.substr(pos, eol - pos);
            if (!more.empty() && more.back() == '\r') more.pop_back();
            rec += more;
            pos = eol + 1;
        }
        if (pairs < 1 || rec.size() < 8 + 2 * static_cast<std::size_t>(pairs)) return false;
        if (index == 95) break;  // ASCII 127 and beyond are not used
        StrokeGlyph g;
        g.left = rec[8] - 'R';
        g.right = rec[9] - 'R';
        // The pairs after the bounds are strokes, each ended by a pen-up " R"; an empty
        // stroke is dropped.
        const auto pen_up = [&](int i) { return rec[8 + 2 * i] == ' ' && rec[9 + 2 * i] == 'R'; };
        for (int i = 1; i < pairs;) {
            int end = i;
            while (end < pairs && !pen_up(end)) ++end;
            if (end > i) {
                std::vector<std::pair<int, int>> stroke;
                stroke.reserve(static_cast<std::size_t>(end - i));
                for (int k = i; k < end; ++k) stroke.emplace_back(rec[8 + 2 * k] - 'R', rec[9 + 2 * k] - 'R');
                g.strokes.push_back(std::move(stroke));
            }
            i = end + 1;
        }
        // A record whose bounds give no width (the triplex 'J' has "JJ") would draw over the
        // next character: take the bounds from its strokes, with a side bearing of 2.
        if (g.right <= g.left && !g.strokes.empty()) {
            int lo = 1000, hi = -1000;
            for (const auto& st : g.strokes)
                for (auto [x, y] : st) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            g.left = lo - 2;
            g.right = hi + 2;
        }
        font.glyphs[index++] = std::move(g);
    }
    if (index < 95) return false;
    // The text box: from the top of the capitals to the lowest descender, the baseline at
    // the bottom of the capitals ('H' and the descenders of "gjpqy" of the design).
    auto extent = [&](char c, bool want_min) {
        int v = want_min ? 1000 : -1000;
        for (const auto& s : font.glyphs[c - 32].strokes)
            for (auto [x, y] : s) v = want_min ? std::min(v, y) : std::max(v, y);
        return v;
    };
    // Sigma, which the charts write in their labels, is the design's 'o' with a stroke from
    // the top of the bowl out to the right.
    {
        StrokeGlyph sg = font.glyphs['o' - 32];
        int lo = 1000, hi = -1000, top = 1000;
        for (const auto& st : sg.strokes)
            for (auto [x, y] : st) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                top = std::min(top, y);
            }
        if (lo <= hi) {
            const int extra = (hi - lo) / 2;
            sg.strokes.push_back({{(lo + hi) / 2, top}, {hi + extra, top}});
            sg.right += extra;
        }
        font.sigma = std::move(sg);
    }
    font.top = extent('H', true);
    font.baseline = extent('H', false);
    font.bottom = font.baseline;
    for (char c : std::string("gjpqy")) font.bottom = std::max(font.bottom, extent(c, false));
    return font.top < font.baseline;
}

const Glyph8& bitmap_glyph(std::uint8_t code) {
    if (!fonts.bitmap_tried) load_bitmap();
    return fonts.bitmap[code];
}

const StrokeFont* stroke_font(int font) {
    if (font < 1 || font > 4) return nullptr;
    if (!fonts.stroke_tried[font]) {
        fonts.stroke_tried[font] = true;
        std::string path = font_file(font);
        std::vector<std::uint8_t> bytes;
        auto f = std::make_unique<StrokeFont>();
        if (read_file(path, bytes, 1u << 20) == ReadError::none &&
            parse_jhf(std::string(bytes.begin(), bytes.end()), *f)) {
            fonts.stroke[font] = std::move(f);
        } else {
            report("QVZ: the font file " + path +
                   " cannot be read; the 8x8 font is used instead");
        }
    }
    return fonts.stroke[font].get();
}

void reset_fonts() {
    fonts.bitmap_tried = false;
    fonts.stroke_tried.fill(false);
    for (auto& f : fonts.stroke) f.reset();
    messages.clear();
}

const std::vector<std::string>& font_messages() { return messages; }

}  // namespace platform::gfx
