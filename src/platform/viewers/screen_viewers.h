// The viewers that put a finished page on a screen: inline in the terminal (kitty or sixel
// graphics through chafa), in an SDL2 window, or as a character-cell picture in the text
// console. They live in a library of their own (screen_viewers.cpp, with SDL2 and chafa) that
// only the interactive program, its tests and its tools link; qvz-batch, which never shows a
// page, links the stand-in no_screen.cpp instead and so never loads those libraries.
// graphics_show.cpp chooses among them and keeps the capture and the PNG-only view itself.
#pragma once

#include <memory>
#include <string_view>

#include "platform/graphics.h"

namespace platform::gfx {

class Viewer {
public:
    virtual ~Viewer() = default;
    // False when the viewer cannot work here (the next in the order is tried).
    virtual bool start() = 0;
    virtual void show(const Framebuffer& page, std::string_view name) = 0;
    // A key code or click code, or -1 after waiting a short while.
    virtual int poll();
    virtual void stop() {}
};

// A key from the terminal, or a click counted by the mouse driver since the last poll; -1
// when nothing came (every viewer's input besides its own window's).
int poll_terminal();

// The file the page last shown was saved as (QVZ_CAPTURE_DIR), or empty.
const std::string& last_capture_path();

// The viewer for one of the screen views (inline_image, window, text); null when this
// program has no such viewer (the stand-in has none at all).
std::unique_ptr<Viewer> make_screen_viewer(PageView view);

// Whether the terminal on the output shows pictures (kitty or sixel graphics); false in the
// stand-in.
bool terminal_speaks_pictures();

}  // namespace platform::gfx
