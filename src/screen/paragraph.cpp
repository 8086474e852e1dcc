#include "screen/paragraph.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/record.h"
#include "screen/primitives.h"

namespace rec = platform::rec;

namespace {

// A paragraph file larger than this is not one of ours (the largest holds well under 1 MB).
constexpr std::size_t max_paragraph_file = 4u << 20;
// DOS text mode ends a file at a Ctrl-Z.
constexpr char end_of_text = 0x1A;

// Reads and decodes an index file; false when it cannot be read, is not exactly one record
// long, or does not decode.
bool load_sound_index(const char* index_file, paragraph_index& index) {
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0;
    return platform::read_file_part(platform::system_file(index_file), 0, paragraph_index_bytes, bytes, &size) ==
               platform::ReadError::none &&
           size == paragraph_index_bytes && decode_paragraph_index(bytes.data(), index);
}

// Lines of a paragraph file held in memory, as text mode gives them: a carriage return
// before a line feed is dropped, a Ctrl-Z ends the text.
class line_reader {
public:
    explicit line_reader(std::string_view text) : text_(text) {
        if (auto z = text_.find(end_of_text); z != std::string_view::npos) text_ = text_.substr(0, z);
    }
    std::size_t position() const { return pos_; }
    bool at_end() const { return pos_ >= text_.size(); }
    // The next line without its line end; false at the end of the text.
    bool next(std::string_view& line) {
        if (at_end()) return false;
        std::size_t nl = text_.find('\n', pos_);
        std::size_t end = nl == std::string_view::npos ? text_.size() : nl;
        line = text_.substr(pos_, end - pos_);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
        return true;
    }
    // Skips blanks and line ends; the first character after them, or -1 at the end.
    int first_token_char() {
        while (pos_ < text_.size() && std::strchr(" \t\r\n\v\f", text_[pos_]) != nullptr) ++pos_;
        return at_end() ? -1 : static_cast<unsigned char>(text_[pos_]);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The name of a paragraph as a message shows it: at most 49 characters.
std::string shown_name(std::string_view name) {
    return std::string(name.substr(0, paragraph_name_bytes - 1));
}

enum class parse_result { ok, no_separator, line_too_long, too_many_paragraphs, name_too_long, too_many_lines };

struct parse_failure {
    parse_result result = parse_result::ok;
    std::string paragraph;
};

parse_failure parse_paragraphs(std::string_view text, paragraph_index& index) {
    line_reader in(text);
    parse_failure fail;
    std::string_view line;
    if (in.first_token_char() != '@') {
        fail.result = parse_result::no_separator;
        return fail;
    }
    in.next(line);  // the rest of the first separator line
    int count = 0;
    while (in.next(line)) {
        // The name line: its trailing blanks go, down to its first character.
        std::string_view name = line;
        while (name.size() > 1 && name.back() == ' ') name.remove_suffix(1);
        if (count == max_paragraphs) {
            fail = {parse_result::too_many_paragraphs, shown_name(name)};
            return fail;
        }
        if (name.size() >= static_cast<std::size_t>(paragraph_name_bytes)) {
            fail = {parse_result::name_too_long, shown_name(name)};
            return fail;
        }
        rec::Bytes slot(reinterpret_cast<std::uint8_t*>(index.paragraph_names[count]), paragraph_name_bytes);
        rec::put_text(slot, 0, paragraph_name_bytes, name);
        index.text_offsets[count] = static_cast<std::int32_t>(in.position());
        long lines = 0;
        while (in.next(line)) {
            if (!line.empty() && line.front() == '@') break;
            if (line.size() > static_cast<std::size_t>(max_text_line)) {
                fail = {parse_result::line_too_long, std::string(index.paragraph_names[count])};
                return fail;
            }
            ++lines;
        }
        if (lines > INT16_MAX) {
            fail = {parse_result::too_many_lines, std::string(index.paragraph_names[count])};
            return fail;
        }
        index.line_counts[count] = static_cast<std::int16_t>(lines);
        ++count;
    }
    index.paragraph_count = static_cast<std::int16_t>(count);
    return fail;
}

}  // namespace

namespace {

// Clears the slots from the first unused one on.
void clear_slots_from(paragraph_index& index, int first) {
    for (int i = first; i < max_paragraphs; ++i) {
        std::memset(index.paragraph_names[i], 0, paragraph_name_bytes);
        index.text_offsets[i] = 0;
        index.line_counts[i] = 0;
    }
}

}  // namespace

void encode_paragraph_index(const paragraph_index& index, std::uint8_t* bytes) {
    paragraph_index used = index;
    const int n = index.paragraph_count < 0               ? 0
                  : index.paragraph_count > max_paragraphs ? max_paragraphs
                                                           : index.paragraph_count;
    clear_slots_from(used, n);
    encode_fields<paragraph_index>(paragraph_index_fields, used, rec::Bytes(bytes, paragraph_index_bytes));
}

bool decode_paragraph_index(const std::uint8_t* bytes, paragraph_index& index) {
    const rec::CBytes r(bytes, paragraph_index_bytes);
    // A name field holds its terminating zero.
    auto terminated = [&](std::size_t off) { return std::memchr(bytes + off, 0, paragraph_name_bytes) != nullptr; };
    index = paragraph_index{};
    decode_fields<paragraph_index>(paragraph_index_fields, r, index);
    if (!terminated(index_source_offset)) return false;
    if (index.paragraph_count < 0 || index.paragraph_count > max_paragraphs) return false;
    for (int i = 0; i < index.paragraph_count; ++i)
        if (!terminated(index_names_offset + static_cast<std::size_t>(i) * paragraph_name_bytes)) return false;
    clear_slots_from(index, index.paragraph_count);
    return true;
}

bool index_fits_file(const paragraph_index& index, long long file_size) {
    for (int i = 0; i < index.paragraph_count; ++i) {
        long long off = index.text_offsets[i], lines = index.line_counts[i];
        if (off < 0 || off > file_size || lines < 0 || lines > file_size - off) return false;
    }
    return true;
}

std::int16_t index_is_current(const char* paragraph_file, const char* index_file) {
    if (!platform::is_readable_file(platform::system_file(paragraph_file)) ||
        !platform::is_readable_file(platform::system_file(index_file)))
        return 0;
    auto p = platform::file_stamp(platform::system_file(paragraph_file));
    auto i = platform::file_stamp(platform::system_file(index_file));
    if (!p || !i) return 0;
    return *i >= *p ? 1 : 0;
}

std::int16_t index_paragraphs(const char* paragraph_file, const char* index_file) {
    const auto par_size = platform::regular_file_size(platform::system_file(paragraph_file));
    if (!par_size || !platform::is_readable_file(platform::system_file(paragraph_file))) {
        if (platform::is_directory(platform::system_file(paragraph_file)))
            show_error_message("\n***** ERROR! \"%s\" is a directory, not a file, in index_paragraphs() *****\n",
                               paragraph_file);
        else
            show_error_message("\n***** ERROR! Could not open file \"%s\" in index_paragraphs() *****\n",
                               paragraph_file);
        return -1;
    }

    // A current index is used as it is, once it checks out against its paragraph file.
    if (index_is_current(paragraph_file, index_file) == 1) {
        paragraph_index existing;
        if (load_sound_index(index_file, existing) &&
            std::strcmp(existing.source_file, paragraph_file) == 0 &&
            index_fits_file(existing, static_cast<long long>(*par_size)))
            return 3;
    }

    // The index is replaced whole at the end; it must be replaceable before any work.
    const std::string index_path = platform::system_file(index_file);
    if (!platform::can_write_file(index_path)) {
        show_error_message("\n***** ERROR! Could not open file \"%s\" in index_paragraphs() *****\n", index_file);
        return -1;
    }
    // From here on a failure removes the old index file, so that no stale index remains and
    // the next start tries again.
    auto fail = [&](std::int16_t code) {
        if (platform::is_regular_file(index_path) && !platform::is_symbolic_link(index_path))
            platform::delete_file(index_path);
        return code;
    };

    try {
        if (std::strlen(paragraph_file) >= static_cast<std::size_t>(paragraph_name_bytes)) {
            show_error_message("\n***** ERROR! File name \"%s\" is too long for its index in index_paragraphs() *****\n",
                               paragraph_file);
            return fail(-1);
        }
        std::vector<std::uint8_t> content;
        switch (const auto e = platform::read_file(platform::system_file(paragraph_file), content, max_paragraph_file)) {
            case platform::ReadError::none:
                break;
            case platform::ReadError::too_large:
                show_error_message("\n***** ERROR! File \"%s\" is too large for a paragraph file in index_paragraphs() *****\n",
                                   paragraph_file);
                return fail(-1);
            case platform::ReadError::missing:
            case platform::ReadError::not_a_file:
                show_error_message("\n***** ERROR! Could not open file \"%s\" in index_paragraphs() *****\n",
                                   paragraph_file);
                return fail(-1);
            default:
                show_error_message("\n***** ERROR! Could not read file \"%s\" in index_paragraphs(): %s *****\n",
                                   paragraph_file, platform::read_error_text(e));
                return fail(-1);
        }
        std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
        if (text.find('\0') != std::string_view::npos) {
            show_error_message("\n***** ERROR! File \"%s\" is not a text file in index_paragraphs() *****\n",
                               paragraph_file);
            return fail(-1);
        }

        auto index = std::make_unique<paragraph_index>();
        std::memset(index.get(), 0, sizeof *index);
        parse_failure parsed = parse_paragraphs(text, *index);
        switch (parsed.result) {
            case parse_result::ok:
                break;
            case parse_result::no_separator:
                show_error_message("\n***** ERROR!. Expected '%c' at begining of file \"%s\" in index_paragraphs() *****\n",
                                   '@', paragraph_file);
                return fail(-1);
            case parse_result::line_too_long:
                show_error_message("\n***** Line too long in paragraph \"%s\" in file \"%s\". *****\n",
                                   parsed.paragraph.c_str(), paragraph_file);
                return fail(-5);
            case parse_result::too_many_paragraphs:
                show_error_message("\n***** ERROR! More than %d paragraphs in file \"%s\", at paragraph \"%s\" in index_paragraphs() *****\n",
                                   max_paragraphs, paragraph_file, parsed.paragraph.c_str());
                return fail(-1);
            case parse_result::name_too_long:
                show_error_message("\n***** ERROR! Paragraph name \"%s...\" in file \"%s\" is longer than %d characters in index_paragraphs() *****\n",
                                   parsed.paragraph.c_str(), paragraph_file, paragraph_name_bytes - 1);
                return fail(-1);
            case parse_result::too_many_lines:
                show_error_message("\n***** ERROR! Paragraph \"%s\" in file \"%s\" has too many lines in index_paragraphs() *****\n",
                                   parsed.paragraph.c_str(), paragraph_file);
                return fail(-1);
        }
        std::strcpy(index->source_file, paragraph_file);
        std::vector<std::uint8_t> bytes(paragraph_index_bytes);
        encode_paragraph_index(*index, bytes.data());
        if (!platform::write_file_atomic(index_path, bytes.data(), bytes.size())) {
            show_error_message("\n***** ERROR! Could not write file \"%s\" in index_paragraphs() *****\n", index_file);
            return fail(-1);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        show_error_message("\n***** MALLOC() ERROR! in index_paragraphs() *****\n");
        return fail(-1);
    }
}

namespace {

// Reads lines from a paragraph's text in memory, as text mode gives them.
class text_lines {
public:
    explicit text_lines(std::string_view text) : text_(text) {}
    // The next line into row (at most 99 characters, the rest of a longer line skipped);
    // false at the end of the text.
    bool next(text_row row) {
        int n = 0;
        bool any = false;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == end_of_text) {
                pos_ = text_.size();
                break;
            }
            any = true;
            if (c == '\n') break;
            if (n < row_bytes - 1) row[n++] = c;
        }
        if (n > 0 && row[n - 1] == '\r') --n;  // a carriage return before the line feed
        row[n] = '\0';
        return any;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::int16_t retrieve_paragraph(const char* index_file, const char* paragraph_name, text_row* rows,
                                int max_rows) {
    std::vector<std::uint8_t> bytes;
    const platform::ReadError ie =
        platform::read_file_part(platform::system_file(index_file), 0, paragraph_index_bytes, bytes);
    if (ie == platform::ReadError::missing || ie == platform::ReadError::not_a_file) {
        show_error_message("\n***** ERROR!  Cannot open index file %s in retrieve_paragraph() *****\n", index_file);
        return -1;
    }
    if (ie != platform::ReadError::none || bytes.size() != paragraph_index_bytes) {
        show_error_message("\n***** read() ERROR in retrieve_paragraph() *****\n");
        return -1;
    }
    paragraph_index index;
    if (!decode_paragraph_index(bytes.data(), index)) {
        show_error_message("\n***** ERROR!  Index file %s is damaged in retrieve_paragraph() *****\n", index_file);
        return -1;
    }
    const std::string par_path = platform::system_file(index.source_file);
    const auto par_size = platform::regular_file_size(par_path);
    if (!par_size || !platform::is_readable_file(par_path)) {
        show_error_message("\n***** ERROR!  Could not open file \"%s\" in retrieve_paragraph() *****\n",
                           index.source_file);
        return -1;
    }
    int found = -1;
    for (int i = 0; i < index.paragraph_count && found < 0; ++i)
        if (std::strcmp(index.paragraph_names[i], paragraph_name) == 0) found = i;
    if (found < 0) return -1;
    const long long size = static_cast<long long>(*par_size);
    long long off = index.text_offsets[found];
    int lines = index.line_counts[found];
    if (off >= 0 && off <= size && lines >= 0 && lines <= size - off) {
        const int want = max_rows >= 0 && max_rows < lines ? max_rows : lines;
        // A sound paragraph's lines are at most max_text_line characters and a line end;
        // anything longer is a file changed since its index was made.
        const std::size_t span = static_cast<std::size_t>(want + 1) * (max_text_line + 3);
        std::vector<std::uint8_t> text;
        const platform::ReadError pe =
            platform::read_file_part(par_path, static_cast<std::uint64_t>(off), span, text);
        if (pe != platform::ReadError::none) {
            show_error_message("\n***** read() ERROR in retrieve_paragraph() *****\n");
            return -1;
        }
        text_lines in(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        int j = 0;
        while (j < want && in.next(rows[j])) ++j;
        if (j == want) return static_cast<std::int16_t>(want);
    }
    show_error_message("\n***** ERROR!  Index file %s does not match file \"%s\" in retrieve_paragraph() *****\n",
                       index_file, index.source_file);
    return -1;
}
