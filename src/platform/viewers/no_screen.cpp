// The stand-in for the screen viewers in a program that never shows a page (qvz-batch): there
// is no screen here, so every page goes only to its file (and the capture directory), and the
// program loads none of the screen's libraries (SDL2, chafa and what they bring).
#include "platform/viewers/screen_viewers.h"

namespace platform::gfx {

std::unique_ptr<Viewer> make_screen_viewer(PageView) { return nullptr; }

bool terminal_speaks_pictures() { return false; }

}  // namespace platform::gfx
