// Pages as PNG files: 4-bit palette images with the 16 standard colours.
#include <png.h>
#include <zlib.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files.h"
#include "platform/graphics.h"

namespace platform {

namespace {

struct Sink {
    std::vector<std::uint8_t>* out = nullptr;
    bool failed = false;
};

void write_cb(png_structp png, png_bytep data, png_size_t len) {
    auto* s = static_cast<Sink*>(png_get_io_ptr(png));
    s->out->insert(s->out->end(), data, data + len);
}

void flush_cb(png_structp) {}

void quiet_warning(png_structp, png_const_charp) {}

// A row of colour indices two to a byte, the left pixel of a pair in the high half; eight
// pixels at a time where the machine is little-endian.
void pack_row(const std::uint8_t* src, int width, std::uint8_t* out) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= width; x += 8) {
            std::uint64_t v;
            std::memcpy(&v, src + x, 8);
            v &= 0x0F0F0F0F0F0F0F0Full;
            // Bytes 0, 2, 4, 6 become (pixel 2k << 4) | pixel 2k + 1; then they close up.
            v = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFull;
            v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
            v = (v | (v >> 16)) & 0x00000000FFFFFFFFull;
            const std::uint32_t packed = static_cast<std::uint32_t>(v);
            std::memcpy(out + x / 2, &packed, 4);
        }
    }
    for (; x + 1 < width; x += 2)
        out[x / 2] = static_cast<std::uint8_t>(((src[x] & 15) << 4) | (src[x + 1] & 15));
    if (x < width) out[x / 2] = static_cast<std::uint8_t>((src[x] & 15) << 4);
}

bool encode(const Framebuffer& page, Sink& sink) {
    if (page.width < 1 || page.height < 1) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, write_cb, flush_cb);
    // Fast settings: pages are runs of flat colour, which run-length matching compresses as
    // well as a full search and several times faster (and without its hash tables), rows
    // unfiltered. Two pixels go to a byte, and every index is one of the palette's.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_mem_level(png, 5);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, page.width, page.height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[16];
    for (int i = 0; i < 16; ++i) {
        std::uint32_t c = palette_rgb(i);
        pal[i].red = (c >> 16) & 0xFF;
        pal[i].green = (c >> 8) & 0xFF;
        pal[i].blue = c & 0xFF;
    }
    png_set_PLTE(png, info, pal, 16);
    png_write_info(png, info);
    std::vector<std::uint8_t> row((static_cast<std::size_t>(page.width) + 1) / 2);
    for (int y = 0; y < page.height; ++y) {
        pack_row(&page.pixels[static_cast<std::size_t>(y) * page.width], page.width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !sink.failed;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Framebuffer& page) {
    std::vector<std::uint8_t> out;
    Sink s;
    s.out = &out;
    if (!encode(page, s)) out.clear();
    return out;
}

bool write_png(const Framebuffer& page, const std::string& path) {
    const std::vector<std::uint8_t> bytes = encode_png(page);
    return !bytes.empty() && write_file_atomic(path, bytes.data(), bytes.size());
}

bool save_page_png(const std::string& path) {
    if (!graphics_open()) return false;
    return write_png(current_page(), path);
}

bool read_png(const std::string& path, Framebuffer& page) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> bytes;
    if (read_file(path, bytes, 64u << 20) != ReadError::none) return false;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    if (img.width > 20000 || img.height > 20000) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    Framebuffer fb(static_cast<int>(img.width), static_cast<int>(img.height));
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) {
        std::uint32_t c = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
        int idx = -1;
        for (int k = 0; k < 16; ++k)
            if (palette_rgb(k) == c) {
                idx = k;
                break;
            }
        if (idx < 0) return false;
        fb.pixels[i] = static_cast<std::uint8_t>(idx);
    }
    page = std::move(fb);
    return true;
}

}  // namespace platform
