// Paragraph files (".pgh") and their indexes (".ind"). A paragraph file holds named
// paragraphs of text; its index records each paragraph's name, where its text starts and
// how many lines it has, so that one paragraph is fetched with one read of the index,
// one seek and exactly its own lines.
#pragma once

#include <cstdint>

#include "platform/record_layout.h"
#include "screen/rows.h"

// The index file's layout. Changing any of these changes the file format.
inline constexpr int paragraph_index_bytes = 6052;
inline constexpr int max_paragraphs = 100;
inline constexpr int paragraph_name_bytes = 50;  // a name holds at most 49 characters
inline constexpr int index_source_offset = 0;    // the paragraph file's name
inline constexpr int index_count_offset = 50;
inline constexpr int index_names_offset = 52;
inline constexpr int index_offsets_offset = 5052;  // file positions of the texts
inline constexpr int index_lines_offset = 5452;
// Bytes 5652-6051 are reserved: written as zeros, never read.

// A text line holds at most this many characters before its line end.
inline constexpr int max_text_line = 97;

// The index in memory.
struct paragraph_index {
    char source_file[paragraph_name_bytes];
    std::int16_t paragraph_count;
    char paragraph_names[max_paragraphs][paragraph_name_bytes];
    std::int32_t text_offsets[max_paragraphs];
    std::int16_t line_counts[max_paragraphs];
};

// The record's fields at their offsets.
inline constexpr member_field<paragraph_index> paragraph_index_fields[] = {
    bind<&paragraph_index::source_file>("source_file", index_source_offset),
    bind<&paragraph_index::paragraph_count>("paragraph_count", index_count_offset),
    bind<&paragraph_index::paragraph_names>("paragraph_names", index_names_offset),
    bind<&paragraph_index::text_offsets>("text_offsets", index_offsets_offset),
    bind<&paragraph_index::line_counts>("line_counts", index_lines_offset),
};
static_assert(fields_are_sound(paragraph_index_fields, paragraph_index_bytes));

// The serialiser, from paragraph_index_fields: the whole record; the slots past the
// paragraph count (cut to 0-100) are written as zeros.
void encode_paragraph_index(const paragraph_index& index, std::uint8_t* bytes /* 6052 */);
// False when the record cannot be sound: a count outside 0-100, or a name or the source
// file name without its terminating zero. The slots past the count are left zero.
bool decode_paragraph_index(const std::uint8_t* bytes /* 6052 */, paragraph_index& index);
// True when every paragraph's text lies inside a paragraph file of file_size bytes (each
// counted line takes at least one byte).
bool index_fits_file(const paragraph_index& index, long long file_size);

// Builds the index of a paragraph file. 3: the index exists, is current and sound, nothing
// was written; 0: built and written; -5: a text line is too long; -1: any other failure.
// Every failure has shown its message box, and leaves no index file behind.
std::int16_t index_paragraphs(const char* paragraph_file, const char* index_file);

// Copies the lines of the named paragraph into rows (without line ends, zero-terminated)
// and returns how many it copied; -1 when a file cannot be opened or read (with a message
// box), or silently when no paragraph has that name. At most max_rows rows are filled
// (a negative max_rows: the caller holds room for the whole paragraph).
std::int16_t retrieve_paragraph(const char* index_file, const char* paragraph_name, text_row* rows,
                                int max_rows = -1);

// 1 when both files open and the index's DOS date and time are the same as or later than
// the paragraph file's, else 0.
std::int16_t index_is_current(const char* paragraph_file, const char* index_file);
