// The mouse: a thin layer over the mouse driver's services. Positions the rest of the
// program sees are text cells counted from 0 (row 0-24, column 0-79); the driver counts
// in pixels, 8 per cell in both directions. Without a mouse every operation returns 0.
#pragma once

#include <cstdint>

// 0 until mouse_init finds a driver.
extern std::int16_t mouse_present;

// One driver call; the four registers go in and come back as the driver leaves them.
// Returns ax as it comes back.
std::int16_t mouse_call(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx);

// Resets the driver; 1 and mouse_present set when a mouse answers, else 0.
std::int16_t mouse_init();
std::int16_t mouse_show();
std::int16_t mouse_hide();
// Position in driver pixels.
std::int16_t mouse_get_position(std::int16_t* x, std::int16_t* y);
std::int16_t mouse_set_position(std::int16_t row, std::int16_t col);
// Presses of one driver button (0 left, 1 right, 2 middle) since this was last asked for
// that button, and the cell of the last press; true when there was at least one.
std::int16_t mouse_button_pressed(std::int16_t button, std::int16_t* count, std::int16_t* row,
                                  std::int16_t* col);
std::int16_t mouse_set_window(std::int16_t top, std::int16_t left, std::int16_t bottom,
                              std::int16_t right);
std::int16_t mouse_set_text_cursor(std::int16_t type, std::int16_t screen_mask,
                                   std::int16_t cursor_mask);
// True when the mouse moved since the last call; gives the current cell either way.
std::int16_t mouse_moved(std::int16_t* row, std::int16_t* col);
// Empties the press counters of all three buttons.
std::int16_t mouse_clear_buttons();
// One click: button 0 for the left or middle button, 1 for the right one, and the cell
// of the press. Clicks of several buttons between two calls come out one per call,
// oldest first; several presses of one button between two calls are one click.
std::int16_t mouse_get_click(std::int16_t* button, std::int16_t* row, std::int16_t* col);
