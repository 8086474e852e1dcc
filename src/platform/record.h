// Little-endian fields of fixed-layout records (configuration files, indexes, chart files).
// Every record is read and written through these, field by field at its offset; a record
// is never a C struct written raw. Offsets and widths are part of the file formats.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace platform::rec {

using Bytes = std::span<std::uint8_t>;
using CBytes = std::span<const std::uint8_t>;

inline bool fits(CBytes r, std::size_t off, std::size_t width) {
    return off <= r.size() && width <= r.size() - off;
}

inline void put_u16(Bytes r, std::size_t off, std::uint16_t v) {
    r[off] = static_cast<std::uint8_t>(v);
    r[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint16_t get_u16(CBytes r, std::size_t off) {
    return static_cast<std::uint16_t>(r[off] | (r[off + 1] << 8));
}
inline void put_i16(Bytes r, std::size_t off, std::int16_t v) { put_u16(r, off, static_cast<std::uint16_t>(v)); }
inline std::int16_t get_i16(CBytes r, std::size_t off) { return static_cast<std::int16_t>(get_u16(r, off)); }

inline void put_u32(Bytes r, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t get_u32(CBytes r, std::size_t off) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(r[off + i]) << (8 * i);
    return v;
}
inline void put_i32(Bytes r, std::size_t off, std::int32_t v) { put_u32(r, off, static_cast<std::uint32_t>(v)); }
inline std::int32_t get_i32(CBytes r, std::size_t off) { return static_cast<std::int32_t>(get_u32(r, off)); }

// 32-bit IEEE single precision.
inline void put_f32(Bytes r, std::size_t off, float v) { put_u32(r, off, std::bit_cast<std::uint32_t>(v)); }
inline float get_f32(CBytes r, std::size_t off) { return std::bit_cast<float>(get_u32(r, off)); }

// A zero-terminated text in a field of `width` bytes, zero-padded. False (and the field
// left unchanged) when the text and its terminator do not fit.
inline bool put_text(Bytes r, std::size_t off, std::size_t width, std::string_view text) {
    if (text.size() + 1 > width) return false;
    std::memset(r.data() + off, 0, width);
    std::memcpy(r.data() + off, text.data(), text.size());
    return true;
}
// The text of a field: up to its first zero byte, or the whole field when it has none.
inline std::string get_text(CBytes r, std::size_t off, std::size_t width) {
    const char* p = reinterpret_cast<const char*>(r.data() + off);
    std::size_t n = 0;
    while (n < width && p[n] != '\0') ++n;
    return std::string(p, n);
}

}  // namespace platform::rec
