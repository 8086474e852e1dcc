// Code page 437: the character set of the text screen and of the 8 x 8 chart font.
#pragma once

#include <cstdint>

namespace platform {

// The Unicode character shown for a CP437 code. Codes 1-31 and 127 are the PC's
// graphic characters (smileys, arrows, the house), not control characters.
char32_t cp437_to_unicode(std::uint8_t code);

// The CP437 code of a Unicode character, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t ch);

}  // namespace platform
