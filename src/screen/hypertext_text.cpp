// The hypertext viewer's text: loading a paragraph, rows or a text file, the link mark-up,
// the long-text file with its 50-line cache, and the page's bytes while a child is open.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/record.h"
#include "screen/hypertext.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"

namespace {

// The rows the paragraph name "@n" reads, while a rows_source names them.
const char* rows_in_memory = nullptr;

constexpr std::size_t raw_line_chars = 99;  // what one line read takes from a source
constexpr std::size_t binary_probe_bytes = 4096;

// Copies at most size - 1 characters and always terminates, so longer text is cut without a
// signal. The size must be at least 1, since size - 1 would wrap at zero.
void copy_field(char* dst, std::size_t size, std::string_view src) {
    std::size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// The format text must hold exactly one %s and no other conversion. The buffer is the length of
// both strings plus the terminator, which is enough because the argument takes the place of the
// %s.
std::string format(const char* fmt, const std::string& arg) {
    std::vector<char> buf(std::strlen(fmt) + arg.size() + 1);
    std::snprintf(buf.data(), buf.size(), fmt, arg.c_str());
    return buf.data();
}

// A text source held in memory, read line by line.
struct source_text {
    std::string_view text;
    std::size_t pos = 0;
};

// Reads one line of a text source: its first 99 characters without the line end (a
// carriage return before the line feed is dropped, as a text-mode read does). *longer is
// set when the line held more. False at the end of the text.
bool read_source_line(source_text& in, std::string& line, bool* longer) {
    line.clear();
    if (in.pos >= in.text.size()) return false;
    const std::size_t end = std::min(in.text.find('\n', in.pos), in.text.size());
    const std::size_t length = end - in.pos;
    // One character more than the limit is kept, so that a carriage return can be dropped before
    // the length is judged. A line of 99 characters ending in CR LF has length 100, loses the CR
    // and is not reported as longer; 100 characters before a bare LF are cut to 99 and reported.
    const std::size_t kept = std::min<std::size_t>(length, raw_line_chars + 1);
    line.assign(in.text.data() + in.pos, kept);
    if (length > kept && longer) *longer = true;
    // Steps over the line feed. After a last line without one, pos ends up one past the text,
    // which the test at the top also takes as the end; a final line feed therefore adds no empty
    // line.
    in.pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > raw_line_chars) {
        line.resize(raw_line_chars);
        if (longer) *longer = true;
    }
    return true;
}

bool has_zero_byte(std::string_view text) {
    return text.substr(0, binary_probe_bytes).find('\0') != std::string_view::npos;
}

// The most of a text file the viewer reads: far more than its 900 lines of any sound text.
constexpr std::size_t max_text_bytes = 16u << 20;

// A mark is '#' followed by m, s or t, and the letter itself is returned as the link type. The
// length test lets callers pass a '#' that is the last character.
int link_type_at(const std::string& s, std::size_t p) {
    if (p + 1 >= s.size() || s[p] != '#') return 0;
    char t = s[p + 1];
    return t == 'm' || t == 's' || t == 't' ? t : 0;
}

std::size_t find_mark(const std::string& s, std::size_t from) {
    for (std::size_t p = from; p + 1 < s.size(); ++p)
        if (link_type_at(s, p)) return p;
    return std::string::npos;
}

// Works through the lines of one page in order, adding their links to the page's table. The three
// flags are only ever set, never cleared, so after the last line they tell load_hypertext which
// notices to give.
struct Loader {
    hypertext_page& page;
    std::string default_index;
    bool lines_left_out = false, links_left_out = false, cut = false;

    // Replaces the mark-up of line k by the display texts and records its links.
    std::string process_line(std::string line, int k) {
        page.first_link[k] = -1;
        std::size_t pos = 0;
        for (;;) {
            // Each round turns one marked link into its display text. "See #mHelp;intro#m now" has
            // p = 4; with the opening mark erased, q = 14, the content is "Help;intro" and the
            // line becomes "See Help now". The link covers columns 4 to 7 and the search goes on
            // at 8.
            std::size_t p = find_mark(line, pos);
            if (p == std::string::npos) break;
            char type = line[p + 1];
            line.erase(p, 2);
            // Any of the three marks closes the link; the type comes from the opening mark alone.
            std::size_t q = find_mark(line, p);
            if (q == std::string::npos) {  // no closing mark: the rest of the line goes
                line.resize(p);
                break;
            }
            std::string content = line.substr(p, q - p);
            std::string rest = line.substr(q + 2);
            char display[hypertext_name_bytes], name[hypertext_name_bytes], file[hypertext_name_bytes];
            parse_link(content.c_str(), default_index.c_str(), display, name, file);
            std::string shown(display);
            if (shown.size() > static_cast<std::size_t>(hypertext_line_width)) shown.resize(hypertext_line_width);
            line = line.substr(0, p) + shown + rest;
            // With the table full the mark-up is still replaced, so the line reads the same but
            // has no link there.
            if (page.link_count < hypertext_max_links) {
                hypertext_link& l = page.links[page.link_count];
                l.type = type;
                copy_field(l.display, sizeof l.display, shown);
                copy_field(l.target_name, sizeof l.target_name, name);
                copy_field(l.target_file, sizeof l.target_file, file);
                l.line = static_cast<std::int16_t>(k);
                l.start_col = static_cast<std::int16_t>(p);
                // The end column is inclusive, hence the - 1.
                l.end_col = static_cast<std::int16_t>(p + shown.size()) - 1;
                // Lines are processed in order, so a line's links stand next to each other in the
                // table and the index of the first one is enough to find them.
                if (page.first_link[k] < 0) page.first_link[k] = page.link_count;
                ++page.link_count;
            } else {
                links_left_out = true;  // shown as plain text
            }
            // Going on after the display text keeps a '#' at its end from joining the following
            // letter into a new mark.
            pos = p + shown.size();
        }
        // The width is judged only after the mark-up is gone, so a raw line may be longer than the
        // screen line and still not be cut.
        if (line.size() > static_cast<std::size_t>(hypertext_line_width)) {
            line.resize(hypertext_line_width);
            cut = true;
            // Links that now start past the end cannot be seen or clicked: they go, and
            // the last visible one ends at the line's end.
            while (page.first_link[k] >= 0 && page.link_count > page.first_link[k] &&
                   page.links[page.link_count - 1].start_col >= hypertext_line_width) {
                // Links are taken off the end of the table, which works because the last entries
                // belong to line k. Losing the line's first link resets first_link to -1, and that
                // ends the loop.
                page.links[--page.link_count] = hypertext_link{};
                if (page.link_count == page.first_link[k]) page.first_link[k] = -1;
            }
            if (page.first_link[k] >= 0)
                page.links[page.link_count - 1].end_col = std::min<std::int16_t>(
                    page.links[page.link_count - 1].end_col, hypertext_line_width - 1);
        }
        return line;
    }
};

}  // namespace

// The colours repeat every four levels. Adding 4 before the second remainder keeps negative depths
// in range: -1 gives row 3. The fourth value is the first colour of the next level, so depth 3
// gives 4, 15, 14 and then 7 from row 0.
hypertext_colours level_colours(int depth) {
    static const int table[4][3] = {{7, 4, 1}, {1, 14, 7}, {7, 1, 1}, {4, 15, 14}};
    int d = ((depth % 4) + 4) % 4;
    return {table[d][0], table[d][1], table[d][2], table[(d + 1) % 4][0]};
}

// Splits "display;name;file" at the semicolons. "Help" alone targets the paragraph "Help" in the
// default index, while "Help;intro;guide.txt" shows "Help" and targets "intro" in "guide.ind".
// Text after a third semicolon is ignored, and null content gives empty fields. Each output must
// have room for hypertext_name_bytes.
void parse_link(const char* content, const char* default_index, char* display, char* target_name,
                char* target_file) {
    std::string_view c = content ? content : "";
    std::string_view fields[3];
    for (int i = 0; i < 3; ++i) {
        std::size_t semi = c.find(';');
        fields[i] = c.substr(0, semi);
        if (semi == std::string_view::npos) break;
        c.remove_prefix(semi + 1);
    }
    copy_field(display, hypertext_name_bytes, fields[0]);
    copy_field(target_name, hypertext_name_bytes, fields[1].empty() ? fields[0] : fields[1]);
    if (fields[2].empty()) {
        copy_field(target_file, hypertext_name_bytes, default_index ? default_index : "");
    } else {
        // Whatever extension is given, everything from the first dot on is replaced by ".ind".
        std::string index(fields[2].substr(0, fields[2].find('.')));
        index += ".ind";
        copy_field(target_file, hypertext_name_bytes, index);
    }
}

// Only the pointer is kept, so the rows must stay alive as long as this object. The former pointer
// is put back by the destructor, which lets sources nest as long as they end in reverse order.
rows_source::rows_source(const text_row* rows) : previous_(rows_in_memory) {
    rows_in_memory = reinterpret_cast<const char*>(rows);
}
rows_source::~rows_source() { rows_in_memory = previous_; }

// Gathers raw lines from memory rows, a whole text file (empty paragraph name) or an indexed
// paragraph, then strips their mark-up into the page. Returns 1 when the page is ready. A return
// of 0 with an empty error means there was nothing to open, and callers should stay silent.
std::int16_t load_hypertext(hypertext_page& page, const char* source, const char* paragraph_name,
                            std::string& error, std::string& notice) {
    error.clear();
    notice.clear();
    const std::string name = paragraph_name ? paragraph_name : "";
    // The source is compared by address, not by content. Unless a rows_source has named exactly
    // this pointer, "@3" is an ordinary paragraph name looked up in an index file.
    const bool from_rows = !name.empty() && name[0] == '@' && source && source == rows_in_memory;
    const bool from_file = name.empty();
    const std::string src = from_rows || !source ? "" : source;
    // Tested before any page field changes, so a name that is too long leaves the page as it was.
    // It also ensures that the later copy into index_file is not cut.
    if (!from_rows && src.size() >= sizeof page.index_file) {
        error = "***** ERROR!  File name too long in process_hypertext() *****";
        return 0;
    }
    page.link_count = 0;
    page.current_link = 0;
    page.width = 0;
    page.long_file.remove();
    page.links[0] = hypertext_link{};

    // The raw lines, at most 900 of them.
    std::vector<std::string> raw;
    bool longer = false;
    long total = 0;
    if (from_rows) {
        char* end = nullptr;
        long n = std::strtol(name.c_str() + 1, &end, 10);
        // The whole rest of the name must be a number of at least 1: "@12" passes, "@" and "@12x"
        // open nothing and give no error.
        if (!source || n < 1 || *end != '\0') return 0;
        const text_row* rows = reinterpret_cast<const text_row*>(source);
        total = n;
        for (long i = 0; i < std::min<long>(n, hypertext_max_lines); ++i) {
            // A row may fill all its bytes without a terminator, so the length search stops at
            // row_bytes.
            std::size_t len = strnlen(rows[i], row_bytes);
            raw.emplace_back(rows[i], std::min(len, raw_line_chars));
        }
        page.source_file[0] = '\0';
        page.text_offset = 0;
    } else {
        std::string text_name = src;
        long offset = 0, count = -1;
        if (!from_file) {
            std::vector<std::uint8_t> bytes;
            paragraph_index index{};
            platform::ReadError e = platform::ReadError::none;
            try {
                e = platform::read_file_part(platform::system_file(src), 0, paragraph_index_bytes, bytes);
            } catch (const std::bad_alloc&) {
                char msg[100];
                std::snprintf(msg, sizeof msg, "***** MALLOC ERROR in process_hypertext()   coreleft = %ld *****",
                              platform::available_memory_bytes());
                error = msg;
                return 0;
            }
            if (e == platform::ReadError::missing || e == platform::ReadError::not_a_file) {
                error = format("***** ERROR!  Cannot open index file %s in process_hypertext() *****", src);
                return 0;
            }
            // A short read counts as damage just like a failed decode, so the index is used only
            // when complete.
            const bool ok = e == platform::ReadError::none && bytes.size() == paragraph_index_bytes &&
                            decode_paragraph_index(bytes.data(), index);
            if (!ok) {
                error = "***** read() ERROR in process_hypertext() *****";
                return 0;
            }
            text_name = index.source_file;
            // The text file is checked before the paragraph is looked up. A missing text file is
            // thus reported even when the paragraph is missing too.
            const auto par_size = platform::regular_file_size(platform::system_file(text_name));
            const long long size = par_size ? static_cast<long long>(*par_size) : 0;
            if (!par_size) {
                error = format("***** ERROR!  Could not open file \"%s\" in process_hypertext() *****", text_name);
                return 0;
            }
            // With duplicate names the first one wins.
            int found = -1;
            for (int i = 0; i < index.paragraph_count; ++i)
                if (std::strncmp(index.paragraph_names[i], name.c_str(), paragraph_name_bytes) == 0) {
                    found = i;
                    break;
                }
            if (found < 0) return 0;  // a missing paragraph opens nothing, silently
            // The offset and line count are taken from the index only after it has been checked
            // against the size of the text file.
            if (!index_fits_file(index, size)) {
                error = "***** read() ERROR in process_hypertext() *****";
                return 0;
            }
            offset = index.text_offsets[found];
            count = index.line_counts[found];
            copy_field(page.source_file, sizeof page.source_file, text_name);
        } else {
            page.source_file[0] = '\0';
        }
        const std::string text_path = platform::system_file(text_name);
        std::vector<std::uint8_t> bytes;
        std::uint64_t file_size = 0;
        const platform::ReadError e =
            platform::read_file_part(text_path, static_cast<std::uint64_t>(offset), max_text_bytes, bytes, &file_size);
        if (e == platform::ReadError::missing || e == platform::ReadError::not_a_file) {
            error = format("***** ERROR!  Could not open file \"%s\" in process_hypertext() *****", text_name);
            return 0;
        }
        if (e != platform::ReadError::none) {
            error = "***** read() ERROR in process_hypertext() *****";
            return 0;
        }
        source_text in{std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())};
        // Only a whole file is probed for zero bytes; a paragraph found through an index is taken
        // as text.
        if (from_file && has_zero_byte(in.text)) {
            error = format("***** ERROR!  \"%s\" is not a text file *****", text_name);
            return 0;
        }
        std::string line;
        if (from_file) {
            while (read_source_line(in, line, &longer)) {
                ++total;
                if (total > hypertext_max_lines) break;
                raw.push_back(line);
            }
            // A file larger than what was read has more lines than are shown.
            if (static_cast<std::uint64_t>(offset) + bytes.size() < file_size && total <= hypertext_max_lines)
                total = hypertext_max_lines + 1;
        } else {
            total = count;
            for (long i = 0; i < std::min<long>(count, hypertext_max_lines); ++i) {
                // If the text ends before the indexed line count, the remaining lines become
                // empty, so the page still has as many lines as the index promises, up to the
                // limit.
                if (!read_source_line(in, line, &longer)) line.clear();
                raw.push_back(line);
            }
        }
        page.text_offset = static_cast<std::int32_t>(offset);
    }
    // An empty file or a paragraph of zero lines ends here, with no error text.
    if (raw.empty()) return 0;

    page.line_count = static_cast<std::int16_t>(raw.size());
    page.long_text = raw.size() > static_cast<std::size_t>(hypertext_cache_lines) ? 1 : 0;
    copy_field(page.index_file, sizeof page.index_file, src);

    if (page.long_text && !page.long_file.create("qvzht")) {
        error = "***** ERROR!  Could not create a temporary file in process_hypertext() *****";
        return 0;
    }
    // The cut flag starts from longer, because a raw line shortened to 99 characters has already
    // lost text even if the rest fits the screen once its mark-up is gone.
    Loader loader{page, src, total > hypertext_max_lines, false, longer};
    std::string out;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        std::string line = loader.process_line(raw[k], static_cast<int>(k));
        page.width = std::max<std::int16_t>(page.width, static_cast<std::int16_t>(line.size()));
        if (page.long_text) {
            // Records the byte where the line starts in the temporary file. Lines "Menu" and
            // "Help" start at 0 and 5, the line feed counting as one byte; hypertext_line relies
            // on that line feed to find the end.
            page.line_pos[k] = static_cast<std::int32_t>(out.size());
            out += line;
            out += '\n';
        }
        // The first 50 lines go into the cache for long texts too, matching the window set below,
        // so the first screen needs no file read.
        if (k < static_cast<std::size_t>(hypertext_cache_lines)) copy_field(page.cache[k], row_bytes, line);
    }
    // With a full table this writes at index hypertext_max_links, so the array needs one entry
    // beyond the maximum.
    page.links[page.link_count] = hypertext_link{};  // line -1 ends the table
    if (page.long_text) {
        if (!page.long_file.write_at(0, out.data(), out.size())) {
            page.long_file.remove();
            error = "***** write() ERROR in process_hypertext() *****";
            return 0;
        }
    }
    page.first_cached = 0;
    // Inclusive: a text of 10 lines gives 9, one of 200 lines gives 49.
    page.last_cached = static_cast<std::int16_t>(std::min<int>(hypertext_cache_lines, page.line_count) - 1);
    page.current_link = 0;

    // Each notice must end in a line feed, because process_hypertext splits them there.
    if (loader.lines_left_out) notice += "***** Only the first 900 lines of this text are shown *****\n";
    if (loader.links_left_out) notice += "***** Only the first 80 links of this text can be followed *****\n";
    if (loader.cut) notice += "***** Lines over 72 characters long are cut; the rest is left out *****\n";
    return 1;
}

// Loads the page and shows the messages in boxes, one for each notice. Errors and notices do not
// come together, since load_hypertext adds notices only after its last failure return.
std::int16_t process_hypertext(hypertext_page& page, const char* source, const char* paragraph_name) {
    std::string error, notice;
    std::int16_t r = load_hypertext(page, source, paragraph_name, error, notice);
    if (!error.empty()) show_error_box(error.c_str());
    std::size_t start = 0;
    while (start < notice.size()) {
        std::size_t end = notice.find('\n', start);
        show_error_box(notice.substr(start, end - start).c_str());
        // Relies on a line feed being found. Without one, end would be npos, end + 1 would wrap to
        // 0 and the loop would start over.
        start = end + 1;
    }
    return r;
}

// Returns a pointer into the page's cache, so a later call for a line outside the cached window
// can overwrite the text; copy it if it must last. Line numbers outside the page give an empty
// string.
const char* hypertext_line(hypertext_page& page, int n) {
    if (n < 0 || n >= page.line_count) return "";
    if (page.long_text && (n < page.first_cached || n > page.last_cached)) {
        int first = std::clamp(n - hypertext_cache_lines / 2, 0, page.line_count - hypertext_cache_lines);
        for (int i = 0; i < hypertext_cache_lines; ++i) {
            char* row = page.cache[i];
            row[0] = '\0';
            if (!page.long_file.valid()) continue;
            // Reads a fixed length that may run into the following lines; cutting at the first
            // line feed leaves just the wanted one. A failed read leaves the row empty.
            long got = page.long_file.read_at(page.line_pos[first + i], row, row_bytes - 1);
            if (got < 0) got = 0;
            row[got] = '\0';
            if (char* nl = std::strchr(row, '\n')) *nl = '\0';
        }
        page.first_cached = static_cast<std::int16_t>(first);
        page.last_cached = static_cast<std::int16_t>(first + hypertext_cache_lines - 1);
    }
    if (!page.long_text && n >= hypertext_cache_lines) return "";
    return page.cache[n - page.first_cached];
}

// ---- the page's bytes ------------------------------------------------------------------
namespace {

// Lists the page's fields once, for writing and for reading.
template <class Io>
void each_field(Io& io, auto& page) {
    // The order of these calls is the stored layout, shared by Writer and Reader, so a field added
    // here is both saved and restored. The long_file handle is not listed: after a load, line_pos
    // refers to whatever file the receiving page holds.
    io.i16(page.depth);
    io.bytes(page.saved_screen, sizeof page.saved_screen);
    io.bytes(page.source_file, sizeof page.source_file);
    io.bytes(page.index_file, sizeof page.index_file);
    io.i16(page.line_count);
    io.i32(page.text_offset);
    io.i16(page.width);
    io.i16(page.link_count);
    io.bytes(page.cache, sizeof page.cache);
    io.i16(page.long_text);
    io.i16(page.first_cached);
    io.i16(page.last_cached);
    for (auto& p : page.line_pos) io.i32(p);
    for (auto& f : page.first_link) io.i16(f);
    for (auto& l : page.links) {
        io.bytes(&l.type, 1);
        io.bytes(l.display, sizeof l.display);
        io.bytes(l.target_file, sizeof l.target_file);
        io.bytes(l.target_name, sizeof l.target_name);
        io.i16(l.line);
        io.i16(l.start_col);
        io.i16(l.end_col);
    }
    io.i16(page.current_link);
}

struct Writer {
    std::vector<std::uint8_t> out;
    void bytes(const void* p, std::size_t n) {
        auto b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void i16(std::int16_t v) {
        std::uint8_t b[2];
        platform::rec::put_i16(b, 0, v);
        bytes(b, 2);
    }
    void i32(std::int32_t v) {
        std::uint8_t b[4];
        platform::rec::put_i32(b, 0, v);
        bytes(b, 4);
    }
};

// Does no bounds checks; the buffer must hold at least page_bytes() bytes before each_field runs
// over it.
struct Reader {
    const std::vector<std::uint8_t>& in;
    std::size_t at = 0;
    void bytes(void* p, std::size_t n) {
        std::memcpy(p, in.data() + at, n);
        at += n;
    }
    void i16(std::int16_t& v) {
        v = platform::rec::get_i16(platform::rec::CBytes(in.data() + at, 2), 0);
        at += 2;
    }
    void i32(std::int32_t& v) {
        v = platform::rec::get_i32(platform::rec::CBytes(in.data() + at, 4), 0);
        at += 4;
    }
};

// Measures the layout by writing a blank page, once. The result fits every page because each_field
// writes whole arrays, however many lines or links are in use.
std::size_t page_bytes() {
    static const std::size_t n = [] {
        Writer w;
        const hypertext_page* blank = new hypertext_page;
        each_field(w, *blank);
        delete blank;
        return w.out.size();
    }();
    return n;
}

}  // namespace

bool save_hypertext_page(const hypertext_page& page, platform::TempFile& file) {
    Writer w;
    each_field(w, page);
    return file.write_at(0, w.out.data(), w.out.size());
}

// The page is changed only after the full length has been read, so on false it keeps its former
// contents.
bool load_hypertext_page(hypertext_page& page, const platform::TempFile& file) {
    std::vector<std::uint8_t> in(page_bytes());
    if (file.read_at(0, in.data(), in.size()) != static_cast<long>(in.size())) return false;
    Reader r{in};
    each_field(r, page);
    return true;
}
