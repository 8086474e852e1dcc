// The terminal's input bytes, decoded as the back end consumes them: event after event,
// a lone Esc or an unfinished character settled by the timeout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        platform::DecodeResult r = platform::decode_input(rest);
        if (r.status == platform::DecodeStatus::need_more) {
            // An unfinished sequence is never long: the back end would wait for it forever.
            check(rest.size() <= 64);
            r = platform::decode_input_timed_out(rest);
            check(r.status != platform::DecodeStatus::need_more);
        }
        check(r.used >= 1 && r.used <= rest.size());
        if (r.status == platform::DecodeStatus::event || r.status == platform::DecodeStatus::not_sequence) {
            const platform::InputEvent& e = r.event;
            if (e.kind == platform::InputEvent::Kind::mouse) {
                check(e.mouse.col >= 0 && e.mouse.row >= 0);
                check(e.mouse.button >= -1 && e.mouse.button <= 2);
            } else {
                check(e.kind == platform::InputEvent::Kind::key);
                check(e.key >= 0 && (e.key & ~(platform::extended_key | 0xFF)) == 0);
            }
        }
        rest.remove_prefix(r.used);
    }
    return 0;
}
