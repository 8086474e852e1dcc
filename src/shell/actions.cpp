#include "shell/actions.h"

#include "screen/primitives.h"

void printer_menu() { show_error_box(" The printer settings are not available in this build. "); }

// The slide show comes with the demonstration; until then the main menu starts at once.
void run_slide_show(int) {}
