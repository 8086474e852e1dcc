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
//
// A record that lives in memory as a struct (a configuration file, an index) is declared
// instead as one list of member_field, each binding a struct member to its name and offset:
//     inline constexpr member_field<options_config> options_fields[] = {
//         bind<&options_config::control_limit_type>("control_limit_type", 0), ...};
//     static_assert(fields_are_sound(options_fields, 183));
// The member's type gives the field's kind and width (std::int16_t, std::int32_t, float, an
// array of them, char[N] for a text of width N, char[M][N] for M texts). encode_fields and
// decode_fields write and read the whole record from that one list.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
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

// ---- records held in a struct ------------------------------------------------------------

namespace record_codec {

template <class T>
constexpr bool is_text = std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char> &&
                         std::rank_v<T> == 1;

// The bytes a member of type T takes in the record.
template <class T>
constexpr std::size_t width() {
    if constexpr (std::is_same_v<T, std::int16_t>) return 2;
    else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>) return 4;
    else if constexpr (is_text<T>) return std::extent_v<T>;
    else if constexpr (std::is_array_v<T>) return std::extent_v<T> * width<std::remove_extent_t<T>>();
    else static_assert(sizeof(T) == 0, "a record member is an int16, an int32, a float, a text or an array of them");
}

template <class T>
constexpr field_kind kind() {
    if constexpr (std::is_same_v<T, std::int16_t>) return field_kind::i16;
    else if constexpr (std::is_same_v<T, std::int32_t>) return field_kind::i32;
    else if constexpr (std::is_same_v<T, float>) return field_kind::f32;
    else if constexpr (is_text<T>) return field_kind::text;
    else return kind<std::remove_extent_t<T>>();
}

// A text is written zero-padded and always keeps its terminator inside the field.
template <class T>
void put(platform::rec::Bytes r, std::size_t off, const T& v) {
    namespace rec = platform::rec;
    if constexpr (std::is_same_v<T, std::int16_t>) rec::put_i16(r, off, v);
    else if constexpr (std::is_same_v<T, std::int32_t>) rec::put_i32(r, off, v);
    else if constexpr (std::is_same_v<T, float>) rec::put_f32(r, off, v);
    else if constexpr (is_text<T>)
        rec::put_text(r, off, std::extent_v<T>, std::string_view(v, strnlen(v, std::extent_v<T> - 1)));
    else
        for (std::size_t i = 0; i < std::extent_v<T>; ++i)
            put(r, off + i * width<std::remove_extent_t<T>>(), v[i]);
}

// Reads what lies wholly within the bytes: a number or a text whole, an array element by
// element; the rest keeps its value. A text is read up to its first zero byte, cut to the
// field's width less the terminator.
template <class T>
void get(platform::rec::CBytes r, std::size_t off, T& v) {
    namespace rec = platform::rec;
    if constexpr (std::is_array_v<T> && !is_text<T>) {
        for (std::size_t i = 0; i < std::extent_v<T>; ++i)
            get(r, off + i * width<std::remove_extent_t<T>>(), v[i]);
        return;
    } else {
        if (!rec::fits(r, off, width<T>())) return;
        if constexpr (std::is_same_v<T, std::int16_t>) v = rec::get_i16(r, off);
        else if constexpr (std::is_same_v<T, std::int32_t>) v = rec::get_i32(r, off);
        else if constexpr (std::is_same_v<T, float>) v = rec::get_f32(r, off);
        else {
            const char* p = reinterpret_cast<const char*>(r.data() + off);
            std::size_t n = 0;
            while (n < std::extent_v<T> - 1 && p[n] != '\0') ++n;
            std::memset(v, 0, std::extent_v<T>);
            std::memcpy(v, p, n);
        }
    }
}

template <class M>
struct member_of;
template <class S, class T>
struct member_of<T S::*> {
    using owner = S;
    using type = T;
};

}  // namespace record_codec

// One field of a record held in a struct S: where it lies, and how it is written from and
// read into its member.
template <class S>
struct member_field {
    field_info field;
    void (*put)(const S& s, platform::rec::Bytes r, std::size_t off);
    void (*get)(platform::rec::CBytes r, std::size_t off, S& s);
};

// The field of member Member at offset in its record.
template <auto Member>
constexpr member_field<typename record_codec::member_of<decltype(Member)>::owner> bind(
    std::string_view name, std::uint16_t offset) {
    using S = typename record_codec::member_of<decltype(Member)>::owner;
    using T = typename record_codec::member_of<decltype(Member)>::type;
    return {{name, offset, record_codec::width<T>(), record_codec::kind<T>()},
            [](const S& s, platform::rec::Bytes r, std::size_t off) { record_codec::put(r, off, s.*Member); },
            [](platform::rec::CBytes r, std::size_t off, S& s) { record_codec::get(r, off, s.*Member); }};
}

// True when the fields lie inside a record of `size` bytes, in ascending order, without
// overlapping.
template <class S, std::size_t N>
constexpr bool fields_are_sound(const member_field<S> (&fields)[N], std::size_t size) {
    std::array<field_info, N> infos{};
    for (std::size_t i = 0; i < N; ++i) infos[i] = fields[i].field;
    return layout_is_sound(infos, size);
}

// Writes every field of s into the record's bytes; the bytes no field covers are zeros.
template <class S>
void encode_fields(std::span<const member_field<S>> fields, const S& s, platform::rec::Bytes out) {
    std::memset(out.data(), 0, out.size());
    for (const member_field<S>& f : fields)
        if (platform::rec::fits(out, f.field.offset, f.field.bytes)) f.put(s, out, f.field.offset);
}

// Reads every field that lies within the bytes into s; the others keep their values (a
// record cut short keeps what the caller put there, such as the defaults).
template <class S>
void decode_fields(std::span<const member_field<S>> fields, platform::rec::CBytes in, S& s) {
    for (const member_field<S>& f : fields) f.get(in, f.field.offset, s);
}
