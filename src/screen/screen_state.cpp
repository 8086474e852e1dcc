#include "screen/screen_state.h"

interface_config* cfg = nullptr;
std::uint8_t* screen_buffer = nullptr;
char banner_text[80] = {};
std::int16_t banner_on = 0;
std::int16_t notice_rows = 0;
std::int16_t replay_delay = 0;
bool slide_show_running = false;
