// Code page 437: the character set of the text screen and of the 8 x 8 chart font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character shown for a CP437 code. Codes 1-31 and 127 are the PC's
// graphic characters (smileys, arrows, the house), not control characters.
char32_t cp437_to_unicode(std::uint8_t code);

// The CP437 code of a Unicode character, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t ch);

// File names at the file-system boundary. Names on disk are UTF-8; the screen and the keys
// typed are CP437. A name typed on the screen becomes its UTF-8 form before any file is
// opened by it (each code's Unicode character; codes below 32 are kept as they are).
std::string cp437_to_utf8(std::string_view text);
// What the screen shows of a text that may hold UTF-8: each UTF-8 character as its CP437
// code, "?" for a character code page 437 lacks. A byte that begins no valid UTF-8
// character stays as it is (text that was CP437 already: the screen's own characters).
std::string utf8_to_cp437(std::string_view text);
// The number of bytes of the UTF-8 character at text[i] (1 for a byte that begins none).
std::size_t utf8_char_bytes(std::string_view text, std::size_t i);

}  // namespace platform
