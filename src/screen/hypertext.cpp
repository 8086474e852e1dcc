// Placeholder until the viewer is built: shows nothing.
#include "screen/hypertext.h"

std::int16_t hypertext_window(int, int, const char*, const char*, int, int) { return 0; }

void show_rows_in_viewer(int, int, text_row*, int, int) {}
