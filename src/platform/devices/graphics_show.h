// Between the drawing core and the page viewers (graphics_show.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/graphics.h"

namespace platform::gfx {

// Called by every drawing operation: the page changed since it was last shown.
void page_touched();
// Graphics opened on a device; and about to close (the viewer goes away).
void show_open();
void show_close();

// The character-cell picture of a page: 80 x 25 cells of CP437 half blocks with attributes,
// character then attribute per cell, row by row (what the text viewer puts on the screen).
std::vector<std::uint8_t> text_picture(const Framebuffer& page);

// The line under the character-cell picture on a terminal: the file the page was saved as,
// or how to save pages; led by forced_view_note when QVZ_GRAPHICS asked for another view.
std::string picture_notice(const std::string& saved_as);
// Why the view QVZ_GRAPHICS names (forced) is not the one shown (chosen), in a few words;
// empty when it is, or when nothing was forced.
std::string forced_view_note(const std::string& forced, PageView chosen);
// The page's colours as RGBA pixels.
std::vector<std::uint8_t> page_rgba(const Framebuffer& page);
// A page as RGBA pixels for the terminal-graphics library, the highlight colour (yellow)
// widened by two pixels on every side so that it stays visible in character cells.
std::vector<std::uint8_t> highlight_widened_rgba(const Framebuffer& page);

// The bottom-row notice of QVZ_GRAPHICS=png, where nothing is shown: the file the page was
// saved as (its end kept when it is long), or how to save pages; always within 80 columns.
std::string png_only_notice(const std::string& saved_as);

// A kitty graphics command sequence that shows PNG data over cols x rows cells from the
// cursor: base64 in chunks of at most 4096 characters.
std::string kitty_png_picture(const std::vector<std::uint8_t>& png, int cols, int rows);

// The capture file name for a chart name and number: "0001-XBAR_R.png".
std::string capture_name(int number, std::string_view chart_name);

// Makes wait_key_or_click give up after ms milliseconds and answer -1 (0: wait forever, the
// default). Tests that drive a window from outside use it so that a lost event cannot hang
// them.
void set_wait_limit_ms(int ms);

// Starts the capture numbering again, as a new run does: after the highest number saved in
// the capture directory (tests only).
void reset_capture_numbering();

}  // namespace platform::gfx
