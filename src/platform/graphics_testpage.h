// A page that exercises every drawing operation, laid out from the open device's size, so
// that each device (the screen, each printer) can be checked by eye and by golden image.
#pragma once

namespace platform {

// Draws the test page on the open device (clears it first).
void draw_test_page();

}  // namespace platform
