// Directory search with a DOS wildcard, as the file picker needs it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS wildcard matching on long names: case-insensitive; "*" matches any run of characters
// (dots included), "?" one character, or nothing at the end of the name or before a ".";
// a pattern ending in ".*" also matches the name without any extension, so "*.*" matches
// every name; a pattern ending in a lone "." matches only names without ".".
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// The names, as they are on disk and in directory order, of the regular files (symbolic
// links to regular files included) in directory dir ("" is the current directory) that
// match the wildcard. Names beginning with "." (the hidden files of Unix) are left out.
// False, with errno set, when the directory cannot be read.
bool find_files(const std::string& dir, std::string_view pattern, std::vector<std::string>& names);

}  // namespace platform
