// A named pipe where a paragraph file, an index, a text file or the colour file belongs is
// refused at once: opening one for reading would wait for a writer for ever.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <sys/stat.h>

#include "platform/headless.h"
#include "screen/hypertext.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "support/test_kit.h"
#include "screen/screen_state.h"

namespace {

TEST(NamedPipes, AreRefusedWithoutWaitingForAWriter) {
    test_kit::Scratch dir;
    for (const char* name : {"p.pgh", "p.ind", "t.txt", "intface.cfg"}) ASSERT_EQ(::mkfifo(name, 0600), 0) << name;
    platform::HeadlessConsole& con = platform::use_headless_console(false);
    for (int i = 0; i < 8; ++i) con.key(' ');

    EXPECT_EQ(index_paragraphs("p.pgh", "q.ind"), -1);
    text_row rows[1];
    EXPECT_EQ(retrieve_paragraph("p.ind", "X", rows, 1), -1);
    auto page = std::make_unique<hypertext_page>();
    std::string error, notice;
    EXPECT_EQ(load_hypertext(*page, "p.ind", "X", error, notice), 0);
    EXPECT_NE(error, "");
    EXPECT_EQ(load_hypertext(*page, "t.txt", "", error, notice), 0);
    EXPECT_NE(error, "");

    // The colour file that is no file gives the default colours.
    delete cfg;
    cfg = nullptr;
    system_up();
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->screen_bg, 3);
    delete cfg;
    cfg = nullptr;
}

}  // namespace
