/*
 * Serves a raw data file as one stream of characters held in memory, from which lines, tokens and
 * checks are built. All reading goes through get(), so line ends and the end mark are treated
 * alike everywhere. The position is shared: header lines come first, and a check that scans ahead
 * uses up the text until rewind().
 */
#include "charts/raw_data.h"

#include <cstdlib>

namespace {
// A raw data file larger than this is no set of measurements the charts can plot.
constexpr std::size_t max_raw_data_bytes = 64u << 20;
}  // namespace

// A null or empty path leaves error_ at missing, so ok() is false and get() gives EOF at once.
RawDataReader::RawDataReader(const char* path) {
    // Only a regular file: a named pipe would hold the program until something writes.
    if (path && *path) error_ = platform::read_file(platform::system_file(path), bytes_, max_raw_data_bytes);
}

int RawDataReader::get() {
    if (!ok() || ended_) return EOF;
    int c;
    if (has_pending_) {
        has_pending_ = false;
        c = pending_;
    } else {
        c = next_byte();
    }
    if (c == 26) {
        ended_ = true;
        return EOF;
    }
    // A lone carriage return is passed on and the character after it waits in pending_. That one
    // goes through the same tests on the next call, so "\r\r\n" yields '\r', then '\n'.
    if (c == '\r') {
        int next = next_byte();
        if (next == '\n') return '\n';
        pending_ = next;
        has_pending_ = next != EOF;
    }
    return c;
}

void RawDataReader::rewind() {
    pos_ = 0;
    has_pending_ = false;
    ended_ = false;
}

bool RawDataReader::read_line(std::string& line, std::size_t keep) {
    line.clear();
    int c = get();
    // Only EOF before any character means failure; an empty line returns true.
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        if (line.size() < keep) line.push_back(static_cast<char>(c));
        c = get();
    }
    return true;
}

static bool is_separator(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool RawDataReader::read_token(std::string& token, std::size_t keep) {
    token.clear();
    int c = get();
    while (c != EOF && is_separator(c)) c = get();
    if (c == EOF) return false;
    while (c != EOF && !is_separator(c)) {
        if (token.size() < keep) token.push_back(static_cast<char>(c));
        c = get();
    }
    return true;
}

raw_data_header read_header_lines(RawDataReader& in, std::size_t keep) {
    raw_data_header h;
    std::string* fields[] = {&h.title, &h.subtitle, &h.vertical_label, &h.horizontal_label};
    for (std::string* f : fields) in.read_line(*f, keep);
    return h;
}

int rest_is_numeric(RawDataReader& in) {
    for (int c = in.get(); c != EOF; c = in.get()) {
        const bool ok = (c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '\n' || c == '-' ||
                        c == '+';
        if (!ok) return 0;
    }
    return 1;
}

bool numbers_follow_header(RawDataReader& in) {
    in.rewind();
    read_header_lines(in);
    if (!rest_is_numeric(in)) return false;
    // The scan ran to the end, so the header must be read again.
    in.rewind();
    read_header_lines(in);
    return true;
}

float token_value(const std::string& token) { return std::strtof(token.c_str(), nullptr); }

bool token_is_number(const std::string& token) {
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    int digits = 0, points = 0;
    for (; i < token.size(); ++i) {
        if (token[i] >= '0' && token[i] <= '9')
            ++digits;
        else if (token[i] == '.' && points == 0)
            ++points;
        else
            return false;
    }
    // "-.5" passes with one digit; "+." has none and fails.
    return digits > 0;
}
