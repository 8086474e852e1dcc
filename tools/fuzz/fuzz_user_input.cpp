// What a user types and clicks, as the terminal decodes it, reaching the input widgets: the
// line input with a short field, a value prompt scanned as a number and as a short word,
// the yes/no question, and a scrolling menu of more items than it shows, in both modes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "harness_support.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "screen/menu.h"
#include "screen/primitives.h"

namespace {

// The input's events, then Esc and Enter enough to leave any widget.
platform::HeadlessConsole& script(std::string_view bytes) {
    platform::HeadlessConsole& c = fuzz::console(0);
    c.paced();
    while (!bytes.empty()) {
        platform::DecodeResult r = platform::decode_input(bytes);
        if (r.status == platform::DecodeStatus::need_more) r = platform::decode_input_timed_out(bytes);
        bytes.remove_prefix(r.used);
        if (r.status != platform::DecodeStatus::event && r.status != platform::DecodeStatus::not_sequence) continue;
        const platform::InputEvent& e = r.event;
        if (e.kind == platform::InputEvent::Kind::key) {
            if (e.key & platform::extended_key) c.ext(e.key & 0xFF);
            else c.key(e.key);
        } else if (e.mouse.kind == platform::MouseEvent::Kind::move) {
            c.move(e.mouse.col, e.mouse.row);
        } else if (e.mouse.kind == platform::MouseEvent::Kind::press && e.mouse.button >= 0) {
            c.click(e.mouse.button, e.mouse.col, e.mouse.row);
        }
    }
    for (int i = 0; i < 6; ++i) c.key(27).key(13);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    script(bytes);
    fuzz::guarded([] {
        const std::string s = platform::read_line(12);
        if (s.size() > 12) std::abort();
    });
    script(bytes);
    fuzz::guarded([] {
        float value = 1.0f;
        prompt_and_scan(12, "Enter The Process Average", "%f", &value);
    });
    script(bytes);
    fuzz::guarded([] {
        char word[20] = {};
        prompt_and_scan(12, "Enter a name", "%19s", word);
        if (strnlen(word, sizeof word) == sizeof word) std::abort();
    });
    script(bytes);
    fuzz::guarded([] { ask_yes_no("Do you want to go on", 1); });
    for (const char* mode : {"single", "multiple"}) {
        script(bytes);
        fuzz::guarded([&] {
            static text_row items[30];
            for (int i = 0; i < 30; ++i) std::snprintf(items[i], row_bytes, "%c. Item number %d", 'A' + i % 26, i);
            items[3][0] = static_cast<char>(disabled_key);
            text_row text[2] = {"A menu", "of thirty items"};
            menu_result result[32] = {};
            std::int16_t cursor = 0;
            select_menu_scrolled(&cursor, 6, 5, text, 2, items, 30, text, 2, result, mode, 10);
            if (cursor < 0 || cursor >= 30) std::abort();
        });
    }
    return 0;
}
