// The state every text screen shares: the interface colours, the one saved screen copy,
// the banner and the rows the main menu gives to a notice.
#pragma once

#include <cstdint>

#include "screen/interface_config.h"

extern interface_config* cfg;        // the interface colours ("intface.cfg"); null until loaded
extern std::uint8_t* screen_buffer;  // one saved 80 x 25 screen, 4001 bytes
extern char banner_text[80];         // the banner row's text, shown while banner_on is 1
extern std::int16_t banner_on;
extern std::int16_t notice_rows;     // rows above the main menu's items taken by a notice (0 or 7)
extern std::int16_t replay_delay;    // seconds a slide show waits instead of a key; 0: wait for a key
extern bool slide_show_running;      // a key that ends a chart's wait is left for the slide show
