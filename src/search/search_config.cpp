#include "search/search_config.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "search/pattern_list.h"

int parse_search_cfg(const char* text, unsigned long size) {
    for (int t = 0; t < pattern_types; ++t) {
        pattern_threshold[t] = default_pattern_threshold[t];
        pattern_overlap[t] = default_pattern_overlap[t];
    }
    int read = 0;
    unsigned long p = 0;
    while (read < 2 * pattern_types) {
        while (p < size && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
        if (p >= size) break;
        // A word is at most 29 characters; a longer one goes on as the next word.
        std::string word;
        while (p < size && word.size() < 29 && !std::isspace(static_cast<unsigned char>(text[p])) &&
               text[p] != '\0')
            word += text[p++];
        if (word.empty()) {  // a NUL byte: no number here
            ++p;
            continue;
        }
        const float v = static_cast<float>(std::strtod(word.c_str(), nullptr));
        if (read < pattern_types)
            pattern_threshold[read] = v;
        else
            pattern_overlap[read - pattern_types] = v;
        ++read;
    }
    return read;
}

int read_search_cfg(const char* file_name) {
    std::vector<std::uint8_t> bytes;
    if (platform::read_file(file_name, bytes, 1u << 20) != platform::ReadError::none) return -1;
    return parse_search_cfg(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
