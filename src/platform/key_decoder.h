// Terminal input bytes to DOS keys and mouse events. The decoder is fed the bytes read so
// far and answers for the first event among them; it keeps no state, so the terminal back
// end owns the buffer and decides, by a short timeout, when a lone Esc is only an Esc.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/console.h"

namespace platform {

enum class DecodeStatus : std::uint8_t {
    need_more,     // the bytes begin an escape sequence or a UTF-8 character not yet complete
    not_sequence,  // Esc followed by bytes that start no sequence: the Esc is a key of its own
    event,         // one key or mouse event, `used` bytes long
    ignored,       // a complete sequence that means nothing to the program (focus, wheel, F13…)
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::need_more;
    std::size_t used = 0;  // bytes taken; 1 with the Esc key for not_sequence
    InputEvent event{};    // for event and not_sequence
};

// Decodes the first event of bytes (which must not be empty). Understands the VT/xterm
// cursor and function keys in their CSI and SS3 forms with xterm's modifier parameters
// (";5" Ctrl), the rxvt and Linux console function keys, SGR (1006) and X10 mouse reports,
// and UTF-8 characters, which become their code-page-437 codes (extended_key |
// scan::untypable where it has none).
// Backspace arrives as 8 for both ^H and DEL; Enter as 13.
DecodeResult decode_input(std::string_view bytes);

// What the back end does when no more bytes came within the Esc timeout and the buffer
// still starts with an unfinished sequence: an Esc alone becomes the Esc key (1 byte), an
// unfinished UTF-8 character is dropped.
DecodeResult decode_input_timed_out(std::string_view bytes);

}  // namespace platform
