// Reading the user's raw data files: four header lines, then numbers separated by blanks
// and line ends.
//
// The files are read as text: a carriage return before a line feed is dropped (files made
// on DOS end their lines with both) and a Ctrl-Z (26) ends the file, as the DOS text mode
// read them. Reads never keep more than a bounded amount of text, whatever the file holds:
// a line or a token of any length is read whole and cut to its buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

class RawDataReader {
public:
    // Reads the whole file into memory; ok() tells whether that worked, error() why not.
    explicit RawDataReader(const char* path);
    // Reads text already in memory.
    explicit RawDataReader(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), error_(platform::ReadError::none) {}
    RawDataReader(const RawDataReader&) = delete;
    RawDataReader& operator=(const RawDataReader&) = delete;

    bool ok() const { return error_ == platform::ReadError::none; }
    platform::ReadError error() const { return error_; }
    // The next character (text mode), or EOF.
    int get();
    void rewind();

    // The next line without its line end, of which at most `keep` characters are kept (the
    // rest of a longer line is read and dropped). False at the end of the file when nothing
    // was left to read.
    bool read_line(std::string& line, std::size_t keep);
    // Skips blanks, tabs and line ends, then reads the characters up to the next one of them
    // (at most `keep` are kept). False at the end of the file when no token was left.
    bool read_token(std::string& token, std::size_t keep = 79);

private:
    int next_byte() { return pos_ < bytes_.size() ? bytes_[pos_++] : EOF; }

    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    platform::ReadError error_ = platform::ReadError::missing;
    int pending_ = EOF;  // a character read ahead after a carriage return
    bool has_pending_ = false;
    bool ended_ = false;  // Ctrl-Z seen
};

// The four header lines of every raw data file: title, subtitle, vertical and horizontal
// label. A line holds at most 78 characters; a longer one is cut and its rest skipped, so
// that it never runs into the next field. A missing line is empty.
struct raw_data_header {
    std::string title, subtitle, vertical_label, horizontal_label;
};
inline constexpr std::size_t header_line_chars = 78;
// keep: the characters kept of each line (the diagrams keep 80, their fields' width).
raw_data_header read_header_lines(RawDataReader& in, std::size_t keep = header_line_chars);

// 1 when every character from the current position to the end is a digit, '.', blank,
// line end, '-' or '+'; 0 at the first other character (a tab, a letter such as the 'e' of
// an exponent, any punctuation).
int rest_is_numeric(RawDataReader& in);
// The start of every raw data check of numbers alone: true when everything after the four
// header lines is made of the characters of numbers (rest_is_numeric); the reader is then
// back at the first token after the header lines.
bool numbers_follow_header(RawDataReader& in);

// The number at the start of a token, as the C library's text-to-number conversion reads
// it (0 when the token does not begin with a number).
float token_value(const std::string& token);
// True when the whole token is a number in the plain decimal form the raw data allow
// (optional sign, digits with at most one point, at least one digit).
bool token_is_number(const std::string& token);
