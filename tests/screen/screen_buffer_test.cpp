// The screen copies that message boxes and questions take are freed on every way out of
// them, a wait for input that ends in an exception included (a test script that runs out, a
// program end while a test console is installed). The no-throw array allocations of a
// screen's size are counted here while they live.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/console.h"
#include "platform/exit.h"
#include "platform/headless.h"
#include "screen/mouse.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "support/test_kit.h"

namespace {

constexpr std::size_t screen_copy_bytes = 4001;
constexpr int slots = 16;
void* live[slots] = {};

}  // namespace

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    void* p = std::malloc(n ? n : 1);
    if (p && n == screen_copy_bytes)
        for (void*& s : live)
            if (!s) {
                s = p;
                break;
            }
    return p;
}

void operator delete[](void* p) noexcept {
    for (void*& s : live)
        if (s == p) s = nullptr;
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }

namespace {

int live_copies() {
    int n = 0;
    for (void* s : live) n += s != nullptr;
    return n;
}

TEST(ScreenCopies, AreFreedWhenTheWaitForInputEndsInAnException) {
    test_kit::Scratch dir;
    replay_delay = 0;  // a message box then waits for its key
    const int before = live_copies();
    struct Case {
        const char* what;
        void (*run)();
    };
    const Case cases[] = {
        {"error box", [] { show_error_box("A message"); }},
        {"yes/no question", [] { ask_yes_no("Exit Program?", 0); }},
    };
    for (const Case& c : cases) {
        platform::use_headless_console(false);  // an empty script: the first wait throws
        mouse_init();  // no mouse on this console, no click left over from before,
        while (platform::kbhit()) platform::getch();  // nor the scan code of an arrow key
        EXPECT_THROW(c.run(), platform::ScriptExhausted) << c.what;
        EXPECT_EQ(live_copies(), before) << c.what;
    }
}

}  // namespace
