#include "shell/status.h"

status_record current_status{};

interface_config* cfg = nullptr;
std::uint8_t* screen_buffer = nullptr;
char banner_text[80] = {};
std::int16_t banner_on = 0;
std::int16_t notice_rows = 0;
std::int16_t replay_delay = 0;
options_config* optcfg = nullptr;
printer_config* printcfg = nullptr;
std::int16_t active_enhanced_print = 0;
std::int16_t active_regression_line = 0;
