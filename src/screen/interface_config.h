// The interface configuration: the colours of every text screen, kept in "intface.cfg".
#pragma once

#include <cstdint>

#include "platform/record_layout.h"

// In memory, one field per colour of the 73-byte record; the record's bytes are written and
// read from interface_config_fields alone (encode_interface_config,
// decode_interface_config in screen/primitives.h).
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

// "intface.cfg": the 73-byte record of the interface colours.
inline constexpr int interface_config_bytes = 73;

// The record's fields at their offsets. Changing any of these changes the file format.
inline constexpr member_field<interface_config> interface_config_fields[] = {
    bind<&interface_config::file_name>("file_name", 0),
    bind<&interface_config::screen_bg>("screen_bg", 15),
    bind<&interface_config::info_bg>("info_bg", 17),
    bind<&interface_config::info_frame>("info_frame", 19),
    bind<&interface_config::info_text>("info_text", 21),
    bind<&interface_config::menu_text_bg>("menu_text_bg", 23),
    bind<&interface_config::menu_text_frame>("menu_text_frame", 25),
    bind<&interface_config::menu_text_text>("menu_text_text", 27),
    bind<&interface_config::response_bg>("response_bg", 29),
    bind<&interface_config::response_frame>("response_frame", 31),
    bind<&interface_config::response_text>("response_text", 33),
    bind<&interface_config::highlight_bg>("highlight_bg", 35),
    bind<&interface_config::keybar_bg>("keybar_bg", 37),
    bind<&interface_config::keybar_marker>("keybar_marker", 39),
    bind<&interface_config::keybar_text>("keybar_text", 41),
    bind<&interface_config::keybar_active>("keybar_active", 43),
    bind<&interface_config::reserved>("reserved", 45),
    bind<&interface_config::input_bg>("input_bg", 57),
    bind<&interface_config::input_frame>("input_frame", 59),
    bind<&interface_config::input_prompt>("input_prompt", 61),
    bind<&interface_config::message_bg>("message_bg", 63),
    bind<&interface_config::message_frame>("message_frame", 65),
    bind<&interface_config::message_text>("message_text", 67),
    bind<&interface_config::banner_bg>("banner_bg", 69),
    bind<&interface_config::banner_text>("banner_text", 71),
};
static_assert(fields_are_sound(interface_config_fields, interface_config_bytes));
