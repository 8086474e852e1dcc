#include "platform/dir.h"

#include <algorithm>
#include "platform/cp437.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {
namespace {

char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "?" may stand for nothing when the pattern has only "?" left before its end or a ".",
// and the name has reached its end or a "." (DOS: "ab??.txt" matches "ab.txt").
bool question_may_be_empty(std::string_view p, std::size_t i, std::string_view n, std::size_t j) {
    if (j < n.size() && n[j] != '.') return false;
    while (i < p.size() && p[i] == '?') ++i;
    return i == p.size() || p[i] == '.';
}

bool glob_match(std::string_view p, std::string_view n) {
    // ok[i][j]: pattern from i matches name from j; filled from the ends back.
    const std::size_t P = p.size(), N = n.size();
    std::vector<std::vector<char>> ok(P + 1, std::vector<char>(N + 1, 0));
    ok[P][N] = 1;
    for (std::size_t i = P; i-- > 0;) {
        for (std::size_t j = N + 1; j-- > 0;) {
            bool m = false;
            if (p[i] == '*') {
                m = ok[i + 1][j] || (j < N && ok[i][j + 1]);
            } else if (p[i] == '?') {
                // One character of the name: all the bytes of a UTF-8 character.
                const std::size_t w = j < N ? std::min(N - j, utf8_char_bytes(n, j)) : 0;
                m = (j < N && ok[i + 1][j + w]) || (question_may_be_empty(p, i, n, j) && ok[i + 1][j]);
            } else {
                m = j < N && fold(p[i]) == fold(n[j]) && ok[i + 1][j + 1];
            }
            ok[i][j] = m;
        }
    }
    return ok[0][0];
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    if (pattern.size() >= 2 && pattern.ends_with(".*")) {
        std::string_view stem = pattern.substr(0, pattern.size() - 2);
        if (name.find('.') == std::string_view::npos && glob_match(stem, name)) return true;
        return glob_match(pattern, name);
    }
    if (pattern.ends_with('.')) {
        return name.find('.') == std::string_view::npos &&
               glob_match(pattern.substr(0, pattern.size() - 1), name);
    }
    return glob_match(pattern, name);
}

bool find_files(const std::string& dir, std::string_view pattern, std::vector<std::string>& names) {
    names.clear();
    const std::string path = dir.empty() ? "." : dir;
    DIR* d = ::opendir(path.c_str());
    if (!d) return false;
    for (;;) {
        errno = 0;
        dirent* e = ::readdir(d);
        if (!e) break;
        std::string_view name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (!dos_wildcard_match(pattern, name)) continue;
        struct stat st {};
        std::string full = path + "/" + std::string(name);
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.emplace_back(name);
    }
    int err = errno;
    ::closedir(d);
    if (err != 0) {
        errno = err;
        return false;
    }
    return true;
}

}  // namespace platform
