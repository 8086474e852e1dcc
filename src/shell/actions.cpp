#include "shell/actions.h"

#include "screen/primitives.h"

// The slide show comes with the demonstration; until then the main menu starts at once.
void run_slide_show(int) {}
