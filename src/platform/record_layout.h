// Declaring and using the fixed layouts of records (chart files, configuration files,
// indexes).
//
// Every record is declared once, field by field: a name, the byte offset, the element type
// and the element count (for a text field, its width in bytes including the terminator).
// The offsets are part of a file format: changing one changes the format. Next to each
// layout, a static_assert on layout_is_sound over its field_info list checks at compile time
// that the fields lie in the record, in order, without overlapping.
//
// A FixedRecord holds the bytes of one record and reads and writes each field little-endian
// at its offset through platform/record.h; an element index outside its field is a
// programming error and throws std::out_of_range, so a count read back from a file can
// never make the program read or write past the record.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record.h"

enum class field_kind : std::uint8_t { i16, i32, f32, text };

constexpr std::size_t field_kind_bytes(field_kind k) {
    return k == field_kind::i16 ? 2 : k == field_kind::text ? 1 : 4;
}

template <field_kind K>
struct record_field {
    std::string_view name;
    std::uint16_t offset;
    std::uint16_t count = 1;  // elements; for a text field the width in bytes
    constexpr std::size_t bytes() const { return field_kind_bytes(K) * count; }
    constexpr std::size_t end() const { return offset + bytes(); }
};

using i16_field = record_field<field_kind::i16>;
using i32_field = record_field<field_kind::i32>;
using f32_field = record_field<field_kind::f32>;
using text_field = record_field<field_kind::text>;

// A field seen without its type: what the layout checks and the tests walk through.
struct field_info {
    std::string_view name;
    std::size_t offset;
    std::size_t bytes;
    field_kind kind;
};

template <field_kind K>
constexpr field_info info(const record_field<K>& f) {
    return {f.name, f.offset, f.bytes(), K};
}

// True when the fields lie inside a record of `size` bytes, in ascending order, without
// overlapping. Used in static_asserts next to each layout.
constexpr bool layout_is_sound(std::span<const field_info> fields, std::size_t size) {
    std::size_t at = 0;
    for (const field_info& f : fields) {
        if (f.offset < at || f.bytes == 0 || f.offset + f.bytes > size) return false;
        at = f.offset + f.bytes;
    }
    return true;
}

// The bytes of one fixed-layout record.
class FixedRecord {
public:
    explicit FixedRecord(std::size_t size) : bytes_(size, 0) {}

    std::size_t size() const { return bytes_.size(); }
    std::span<std::uint8_t> bytes() { return bytes_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::vector<std::uint8_t>& buffer() { return bytes_; }

    std::int16_t get(const i16_field& f, std::size_t i = 0) const {
        return platform::rec::get_i16(bytes_, at(f, i));
    }
    std::int32_t get(const i32_field& f, std::size_t i = 0) const {
        return platform::rec::get_i32(bytes_, at(f, i));
    }
    float get(const f32_field& f, std::size_t i = 0) const {
        return platform::rec::get_f32(bytes_, at(f, i));
    }
    std::string get(const text_field& f) const {
        return platform::rec::get_text(bytes_, at(f, 0), f.count);
    }

    void set(const i16_field& f, std::size_t i, std::int16_t v) {
        platform::rec::put_i16(bytes_, at(f, i), v);
    }
    void set(const i16_field& f, std::int16_t v) { set(f, 0, v); }
    void set(const i16_field& f, int v) { set(f, 0, static_cast<std::int16_t>(v)); }
    void set(const i32_field& f, std::size_t i, std::int32_t v) {
        platform::rec::put_i32(bytes_, at(f, i), v);
    }
    void set(const f32_field& f, std::size_t i, float v) {
        platform::rec::put_f32(bytes_, at(f, i), v);
    }
    void set(const f32_field& f, float v) { set(f, 0, v); }
    // Stores the text, cut to the field's width less the terminator.
    void set(const text_field& f, std::string_view text) {
        at(f, 0);
        if (text.size() + 1 > f.count) text = text.substr(0, f.count - 1u);
        platform::rec::put_text(bytes_, f.offset, f.count, text);
    }

private:
    template <field_kind K>
    std::size_t at(const record_field<K>& f, std::size_t i) const {
        if (i >= f.count && !(K == field_kind::text && i == 0))
            throw std::out_of_range(std::string("index past the field ") + std::string(f.name));
        const std::size_t off = f.offset + i * field_kind_bytes(K);
        if (!platform::rec::fits(bytes_, off, K == field_kind::text ? f.count : field_kind_bytes(K)))
            throw std::out_of_range(std::string("field past the record: ") + std::string(f.name));
        return off;
    }

    std::vector<std::uint8_t> bytes_;
};
