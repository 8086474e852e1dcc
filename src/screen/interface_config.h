// The interface configuration: the colours of every text screen, kept in "intface.cfg".
#pragma once

#include <cstdint>

// In memory, one field per colour of the 73-byte record; the record's bytes are produced
// and read only by the serialiser in screen/primitives.cpp.
struct interface_config {
    char file_name[15];
    std::int16_t screen_bg;
    std::int16_t info_bg, info_frame, info_text;
    std::int16_t menu_text_bg, menu_text_frame, menu_text_text;
    std::int16_t response_bg, response_frame, response_text;
    std::int16_t highlight_bg;
    std::int16_t keybar_bg, keybar_marker, keybar_text, keybar_active;
    std::int16_t reserved[6];
    std::int16_t input_bg, input_frame, input_prompt;
    std::int16_t message_bg, message_frame, message_text;
    std::int16_t banner_bg, banner_text;
};
