#include "screen/mouse.h"

#include <deque>
#include <new>

#include "platform/console.h"

std::int16_t mouse_present = 0;

namespace {

struct pending_click {
    std::int16_t button, row, col;
};

// Clicks found by one poll beyond the first, waiting for the next calls.
std::deque<pending_click>& click_queue() {
    static std::deque<pending_click> q;
    return q;
}

std::int16_t cell_of(std::int16_t pixels) { return static_cast<std::int16_t>(pixels / 8); }

}  // namespace

std::int16_t mouse_call(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx) {
    int a = ax, b = bx, c = cx, d = dx;
    platform::mouse_driver(a, b, c, d);
    ax = static_cast<std::int16_t>(a);
    bx = static_cast<std::int16_t>(b);
    cx = static_cast<std::int16_t>(c);
    dx = static_cast<std::int16_t>(d);
    return ax;
}

std::int16_t mouse_init() {
    mouse_present = 0;
    click_queue().clear();
    std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    mouse_call(ax, bx, cx, dx);
    if (ax != -1) return 0;  // the reset must answer -1, or there is no driver
    mouse_present = 1;
    mouse_set_text_cursor(0, 1, 0);  // software text cursor
    return 1;
}

std::int16_t mouse_show() {
    if (!mouse_present) return 0;
    std::int16_t ax = 1, bx = 0, cx = 0, dx = 0;
    mouse_call(ax, bx, cx, dx);
    return 1;
}

std::int16_t mouse_hide() {
    if (!mouse_present) return 0;
    std::int16_t ax = 2, bx = 0, cx = 0, dx = 0;
    mouse_call(ax, bx, cx, dx);
    return 1;
}

std::int16_t mouse_get_position(std::int16_t* x, std::int16_t* y) {
    if (!mouse_present) return 0;
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    mouse_call(ax, bx, cx, dx);
    if (x) *x = cx;
    if (y) *y = dx;
    return 1;
}

std::int16_t mouse_set_position(std::int16_t row, std::int16_t col) {
    if (!mouse_present) return 0;
    std::int16_t ax = 4, bx = 0;
    std::int16_t cx = static_cast<std::int16_t>(col * 8), dx = static_cast<std::int16_t>(row * 8);
    mouse_call(ax, bx, cx, dx);
    return 1;
}

std::int16_t mouse_button_pressed(std::int16_t button, std::int16_t* count, std::int16_t* row,
                                  std::int16_t* col) {
    if (!mouse_present) return 0;
    std::int16_t ax = 5, bx = button, cx = 0, dx = 0;
    mouse_call(ax, bx, cx, dx);
    if (count) *count = bx;
    if (row) *row = cell_of(dx);
    if (col) *col = cell_of(cx);
    return bx != 0;
}

std::int16_t mouse_set_window(std::int16_t top, std::int16_t left, std::int16_t bottom,
                              std::int16_t right) {
    if (!mouse_present) return 0;
    std::int16_t ax = 7, bx = 0;
    std::int16_t cx = static_cast<std::int16_t>(left * 8), dx = static_cast<std::int16_t>(right * 8 + 7);
    mouse_call(ax, bx, cx, dx);
    ax = 8;
    cx = static_cast<std::int16_t>(top * 8);
    dx = static_cast<std::int16_t>(bottom * 8 + 7);
    mouse_call(ax, bx, cx, dx);
    return 1;
}

std::int16_t mouse_set_text_cursor(std::int16_t type, std::int16_t screen_mask,
                                   std::int16_t cursor_mask) {
    if (!mouse_present) return 0;
    std::int16_t ax = 10, bx = type, cx = screen_mask, dx = cursor_mask;
    mouse_call(ax, bx, cx, dx);
    return 1;
}

std::int16_t mouse_moved(std::int16_t* row, std::int16_t* col) {
    if (!mouse_present) return 0;
    std::int16_t ax = 11, bx = 0, cx = 0, dx = 0;
    mouse_call(ax, bx, cx, dx);
    bool moved = cx != 0 || dx != 0;
    std::int16_t x = 0, y = 0;
    mouse_get_position(&x, &y);
    if (row) *row = cell_of(y);
    if (col) *col = cell_of(x);
    return moved;
}

std::int16_t mouse_clear_buttons() {
    if (!mouse_present) return 0;
    for (std::int16_t b : {0, 2, 1}) mouse_button_pressed(b, nullptr, nullptr, nullptr);
    return 1;
}

std::int16_t mouse_get_click(std::int16_t* button, std::int16_t* row, std::int16_t* col) {
    if (!mouse_present) return 0;
    auto& queue = click_queue();
    bool found = false;
    pending_click result{};
    if (!queue.empty()) {
        result = queue.front();
        queue.pop_front();
        found = true;
    }
    for (std::int16_t b : {0, 1, 2}) {
        std::int16_t count = 0, r = 0, c = 0;
        if (!mouse_button_pressed(b, &count, &r, &c)) continue;
        pending_click click{static_cast<std::int16_t>(b == 1 ? 1 : 0), r, c};
        if (!found) {
            result = click;
            found = true;
        } else {
            try {
                queue.push_back(click);
            } catch (const std::bad_alloc&) {
                // A click that cannot be queued is lost.
            }
        }
    }
    if (!found) return 0;
    if (button) *button = result.button;
    if (row) *row = result.row;
    if (col) *col = result.col;
    return 1;
}
