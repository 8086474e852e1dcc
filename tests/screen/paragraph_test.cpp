/*
 * Checks how a paragraph text file is indexed and how single paragraphs are fetched through that
 * index. index_paragraphs() writes a fixed-size record of names, text positions and line counts;
 * retrieve_paragraph() looks a name up there and then reads the lines from the text file itself,
 * so both files are needed. File times and the contents of the record decide whether an index is
 * kept or built again. The tests write small files, call these functions in that order, and
 * compare return values, rows and the messages on the headless console.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "platform/record.h"
#include "screen/paragraph.h"
#include "screen/paragraph_table.h"
#include "support/test_kit.h"

using namespace test_kit;
namespace rec = platform::rec;

namespace {

// Sets a file's modification time to base + seconds.
void set_mtime(const std::string& path, long seconds) {
    // utimes() takes the access time first and the modification time second; both get the same
    // value. The base is even, so base + 0 and base + 1 share one two-second DOS stamp, while base
    // + 10 is a later one. A failed ASSERT here returns from this helper only, not from the test
    // that called it.
    struct timeval tv[2];
    tv[0].tv_sec = tv[1].tv_sec = 1700000000 + seconds;
    tv[0].tv_usec = tv[1].tv_usec = 0;
    ASSERT_EQ(::utimes(path.c_str(), tv), 0);
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Blank lines and a comment after the first "@"; a name with trailing blanks; an empty
// paragraph; blank text lines; CR LF line ends; a duplicate name; a last line without
// its line end.
const char* sample =
    "\n"
    "   \n"
    "@ the main menu's texts\n"
    "TOP_MENU_HELP   \n"
    "  Leading blanks stay.\n"
    "\n"
    "Third line.\n"
    "@\n"
    "EMPTY\n"
    "@ another comment\n"
    "DOS_LINES\r\n"
    "one\r\n"
    "two\r\n"
    "@\n"
    "TOP_MENU_HELP\n"
    "the second paragraph of this name\n"
    "@\n"
    "LAST\n"
    "no line end";

// GoogleTest builds a new fixture object for each TEST_F, so each test asks for its own directory
// and console.
class Paragraphs : public ::testing::Test {
protected:
    test_kit::Scratch dir;
    platform::HeadlessConsole& con = platform::use_headless_console();
};

// The record has room for 100 paragraphs: the file name at 0, the count at 50, names of 50 bytes
// from 52, 4-byte positions from 52 + 5000 = 5052, 2-byte line counts from 5052 + 400 = 5452, and
// zeros from 5452 + 200 = 5652 up to 6052. Code that changes a field's size shifts all that follow
// it.
TEST_F(Paragraphs, IndexRecordHoldsEachFieldAtItsOffset) {
    write_text("t.pgh", sample);
    ASSERT_EQ(index_paragraphs("t.pgh", "t.ind"), 0);
    auto b = read_bytes("t.ind");
    ASSERT_EQ(b.size(), 6052u);
    rec::CBytes r(b);
    EXPECT_EQ(rec::get_text(r, 0, 50), "t.pgh");
    EXPECT_EQ(rec::get_i16(r, 50), 5);
    // Trailing blanks of a name line are not stored, and a repeated name gets a slot of its own.
    const char* names[] = {"TOP_MENU_HELP", "EMPTY", "DOS_LINES", "TOP_MENU_HELP", "LAST"};
    // Blank lines within a paragraph count, which makes the first one 3; a name followed directly
    // by "@" gives 0.
    const int lines[] = {3, 0, 2, 1, 1};
    std::string text = sample;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rec::get_text(r, 52 + 50 * i, 50), names[i]);
        EXPECT_EQ(rec::get_i16(r, 5452 + 2 * i), lines[i]) << names[i];
    }
    // Each offset is the position just after the paragraph's name line.
    EXPECT_EQ(rec::get_i32(r, 5052), static_cast<int>(text.find("  Leading")));
    // Slot 2, at 5052 + 8 = 5060. The position lies after the CR LF of the name line, so both
    // bytes of that line end are passed over.
    EXPECT_EQ(rec::get_i32(r, 5052 + 4 * 2), static_cast<int>(text.find("one\r\n")));
    EXPECT_EQ(rec::get_i32(r, 5052 + 4 * 4), static_cast<int>(text.find("no line end")));
    for (std::size_t off = 5652; off < 6052; ++off) ASSERT_EQ(b[off], 0) << off;
    EXPECT_TRUE(con.screens.empty() || !con.shown("ERROR"));
}

// Only the slots of the counted paragraphs belong to the index: the others are written as
// zeros and never read, so leftovers in them neither reach the file nor refuse it.
TEST(ParagraphIndexRecord, SlotsPastTheCountAreZerosBothWays) {
    // Three slots are filled but only two are counted; the third stands for leftovers.
    paragraph_index index{};
    std::strcpy(index.source_file, "t.pgh");
    index.paragraph_count = 2;
    for (int i = 0; i < 3; ++i) {
        std::snprintf(index.paragraph_names[i], paragraph_name_bytes, "NAME_%d", i);
        index.text_offsets[i] = 1000 + i;
        index.line_counts[i] = static_cast<std::int16_t>(10 + i);
    }
    // The 0xEE filling shows up any byte that the encoder leaves unwritten.
    std::vector<std::uint8_t> b(paragraph_index_bytes, 0xEE);
    encode_paragraph_index(index, b.data());
    EXPECT_EQ(rec::get_text(b, 0, 50), "t.pgh");
    EXPECT_EQ(rec::get_i16(b, 50), 2);
    EXPECT_EQ(rec::get_text(b, 52 + 50, 50), "NAME_1");
    EXPECT_EQ(rec::get_i32(b, 5052 + 4), 1001);
    EXPECT_EQ(rec::get_i16(b, 5452 + 2), 11);
    EXPECT_EQ(rec::get_text(b, 52 + 100, 50), "") << "the third slot is not counted";
    EXPECT_EQ(rec::get_i32(b, 5052 + 8), 0);
    EXPECT_EQ(rec::get_i16(b, 5452 + 4), 0);
    EXPECT_EQ(std::count(b.begin(), b.end(), 0xEE), 0) << "every byte of the record is written";

    // Garbage past the count, a name without its end among it, is read as nothing.
    std::memset(b.data() + 52 + 100, 'A', 50);
    // The third slot now has a name without a terminator and a negative position. Decoding still
    // succeeds, because the count of 2 keeps it from being looked at.
    rec::put_i32(b, 5052 + 8, -5);
    paragraph_index back;
    ASSERT_TRUE(decode_paragraph_index(b.data(), back));
    EXPECT_EQ(back.paragraph_count, 2);
    EXPECT_STREQ(back.paragraph_names[1], "NAME_1");
    EXPECT_EQ(back.line_counts[1], 11);
    EXPECT_STREQ(back.paragraph_names[2], "");
    EXPECT_EQ(back.text_offsets[2], 0);
    // Counted, the same slot refuses the record; a count past 100 is written whole but
    // only 100 slots are.
    rec::put_i16(b, 50, 3);
    // With a count of 3 the name without its end falls inside the counted slots.
    EXPECT_FALSE(decode_paragraph_index(b.data(), back));
    // The encoder stores 150 as it stands, so the decoder can see that the count is out of range
    // and refuse the record.
    index.paragraph_count = 150;
    encode_paragraph_index(index, b.data());
    EXPECT_EQ(rec::get_i16(b, 50), 150);
    EXPECT_FALSE(decode_paragraph_index(b.data(), back));
}

// The result is the number of lines, so 0 means a paragraph that is there but empty and -1 a name
// that was not found. A requested name is compared exactly: the trailing blanks dropped when
// indexing are not dropped from the request.
TEST_F(Paragraphs, RetrieveGivesThePargraphsOwnLines) {
    write_text("t.pgh", sample);
    ASSERT_EQ(index_paragraphs("t.pgh", "t.ind"), 0);
    struct Case {
        const char* name;
        int result;
        std::vector<std::string> rows;
    } cases[] = {
        {"TOP_MENU_HELP", 3, {"  Leading blanks stay.", "", "Third line."}},  // the first of two
        {"EMPTY", 0, {}},
        {"DOS_LINES", 2, {"one", "two"}},
        {"LAST", 1, {"no line end"}},
        {"top_menu_help", -1, {}},  // names are case-sensitive
        {"TOP_MENU_HELP   ", -1, {}},
        {"NOWHERE", -1, {}},
    };
    for (const auto& c : cases) {
        // The longest paragraph has three lines, so there is a spare row after each one to show
        // that nothing more was written.
        text_row rows[5];
        for (auto& r : rows) std::strcpy(r, "untouched");
        EXPECT_EQ(retrieve_paragraph("t.ind", c.name, rows), c.result) << c.name;
        for (std::size_t j = 0; j < c.rows.size(); ++j) EXPECT_EQ(std::string(rows[j]), c.rows[j]) << c.name;
        EXPECT_STREQ(rows[c.rows.size()], "untouched") << c.name << ": no row beyond the paragraph is written";
    }
    EXPECT_FALSE(con.shown("ERROR")) << "a paragraph not in the index is no error";
}

TEST_F(Paragraphs, RetrieveFillsNoMoreRowsThanTheCallerHolds) {
    write_text("t.pgh", sample);
    ASSERT_EQ(index_paragraphs("t.pgh", "t.ind"), 0);
    text_row rows[3];
    std::strcpy(rows[2], "untouched");
    // The paragraph has three lines; the result is the number of rows filled, not the full length.
    EXPECT_EQ(retrieve_paragraph("t.ind", "TOP_MENU_HELP", rows, 2), 2);
    EXPECT_STREQ(rows[1], "");
    EXPECT_STREQ(rows[2], "untouched");
}

TEST_F(Paragraphs, TextLinesOf97CharactersAreTheLongestAccepted) {
    std::string ok = "@\nP\n" + std::string(97, 'x') + "\n";
    write_text("ok.pgh", ok);
    EXPECT_EQ(index_paragraphs("ok.pgh", "ok.ind"), 0);
    text_row rows[1];
    EXPECT_EQ(retrieve_paragraph("ok.ind", "P", rows), 1);
    EXPECT_EQ(std::string(rows[0]), std::string(97, 'x'));

    // One character too many is refused with and without a line end, so the last line of a file is
    // measured as well. The 300-character line is far past the limit.
    for (const std::string& tail : {std::string(98, 'y') + "\n", std::string(98, 'y'), std::string(300, 'y') + "\n"}) {
        write_text("long.pgh", "@\nFIRST\nshort\n@\nLONG_ONE\n" + tail);
        // An index from before the call must also be gone afterwards; otherwise a reader would go
        // on using it for a text file that was refused.
        write_text("long.ind", "an old index");
        // Queued ahead of a call that puts up a message, so that a key is there if the message
        // waits for one. The other failing calls in these tests do the same.
        con.key(' ');
        // A line that is too long has its own result, -5; the other failures tested here give -1.
        EXPECT_EQ(index_paragraphs("long.pgh", "long.ind"), -5);
        EXPECT_TRUE(con.shown("***** Line too long in paragraph \"LONG_ONE\" in file \"long.pgh\". *****"));
        EXPECT_FALSE(exists("long.ind")) << "no index remains after a failure";
    }
}

// The first line that is not blank has to be the separator. An empty file and one with only blank
// lines fail in the same way, and so does "x@", where the sign does not begin the line.
TEST_F(Paragraphs, FileMustBeginWithTheSeparator) {
    for (const char* text : {"TOP\n@\nNAME\n", "", "\n\n  \n", "x@\nNAME\n"}) {
        write_text("bad.pgh", text);
        con.key(' ');
        EXPECT_EQ(index_paragraphs("bad.pgh", "bad.ind"), -1) << text;
        EXPECT_TRUE(con.shown("***** ERROR!. Expected '@' at begining of file \"bad.pgh\" in index_paragraphs() *****"));
        EXPECT_FALSE(exists("bad.ind"));
    }
}

TEST_F(Paragraphs, CurrentIndexIsKeptAndANewerParagraphFileRebuildsIt) {
    write_text("t.pgh", sample);
    set_mtime("t.pgh", 0);
    ASSERT_EQ(index_paragraphs("t.pgh", "t.ind"), 0);
    set_mtime("t.ind", 0);  // the same stamp counts as current
    EXPECT_EQ(index_is_current("t.pgh", "t.ind"), 1);
    // 3 means that the index was kept, 0 that it was written.
    EXPECT_EQ(index_paragraphs("t.pgh", "t.ind"), 3);
    set_mtime("t.ind", 1);  // within the same two seconds: still the same DOS stamp
    set_mtime("t.pgh", 0);
    EXPECT_EQ(index_paragraphs("t.pgh", "t.ind"), 3);

    write_text("t.pgh", "@\nNEW\nnew text\n");
    // The kept index still has its time of base + 1, so base + 10 makes the text file clearly
    // newer.
    set_mtime("t.pgh", 10);  // touched after the index was written
    EXPECT_EQ(index_is_current("t.pgh", "t.ind"), 0);
    EXPECT_EQ(index_paragraphs("t.pgh", "t.ind"), 0);
    text_row rows[1];
    EXPECT_EQ(retrieve_paragraph("t.ind", "NEW", rows), 1);

    // If either file is missing the index does not count as current; the answer is a plain 0 and
    // not an error value.
    EXPECT_EQ(index_is_current("missing.pgh", "t.ind"), 0);
    EXPECT_EQ(index_is_current("t.pgh", "missing.ind"), 0);
}

// An index whose stamp is current but whose contents cannot be right: index_paragraphs
// builds it again, retrieve_paragraph refuses it with a message.
TEST_F(Paragraphs, DamagedIndexIsRebuiltOrRefused) {
    write_text("t.pgh", sample);
    struct Case {
        const char* what;
        // The damage is done to the bytes of a good record, so each case breaks just one thing.
        // The lambdas capture nothing and therefore convert to this plain function pointer.
        void (*damage)(std::vector<std::uint8_t>&);
        const char* message;
    } cases[] = {
        {"truncated", [](std::vector<std::uint8_t>& b) { b.resize(3000); },
         "***** read() ERROR in retrieve_paragraph() *****"},
        {"more than 100 paragraphs", [](std::vector<std::uint8_t>& b) { rec::put_i16(b, 50, 30000); },
         "***** ERROR!  Index file t.ind is damaged in retrieve_paragraph() *****"},
        {"negative count", [](std::vector<std::uint8_t>& b) { rec::put_i16(b, 50, -2); },
         "***** ERROR!  Index file t.ind is damaged in retrieve_paragraph() *****"},
        {"name without its end", [](std::vector<std::uint8_t>& b) { std::memset(b.data() + 52, 'A', 50); },
         "***** ERROR!  Index file t.ind is damaged in retrieve_paragraph() *****"},
        {"offset beyond the file", [](std::vector<std::uint8_t>& b) { rec::put_i32(b, 5052, 1 << 30); },
         "***** ERROR!  Index file t.ind does not match file \"t.pgh\" in retrieve_paragraph() *****"},
        {"negative offset", [](std::vector<std::uint8_t>& b) { rec::put_i32(b, 5052, -40); },
         "***** ERROR!  Index file t.ind does not match file \"t.pgh\" in retrieve_paragraph() *****"},
        {"line count beyond the file", [](std::vector<std::uint8_t>& b) { rec::put_i16(b, 5452, 32000); },
         "***** ERROR!  Index file t.ind does not match file \"t.pgh\" in retrieve_paragraph() *****"},
    };
    for (const auto& c : cases) {
        // Removing the old index makes sure that the damage starts from a newly written record.
        std::filesystem::remove("t.ind");
        ASSERT_EQ(index_paragraphs("t.pgh", "t.ind"), 0);
        auto b = read_bytes("t.ind");
        c.damage(b);
        write_text("t.ind", std::string(b.begin(), b.end()));
        set_mtime("t.pgh", 0);
        // The index is dated 100 seconds after the text file, so its time alone would have it kept
        // and only its contents can give it away.
        set_mtime("t.ind", 100);
        text_row rows[30];
        con.key(' ');
        EXPECT_EQ(retrieve_paragraph("t.ind", "TOP_MENU_HELP", rows), -1) << c.what;
        EXPECT_TRUE(con.shown(c.message)) << c.what;
        // The result has to be 0; a 3 would mean that the damaged record was kept.
        EXPECT_EQ(index_paragraphs("t.pgh", "t.ind"), 0) << c.what << ": rebuilt although its stamp is current";
        EXPECT_EQ(retrieve_paragraph("t.ind", "TOP_MENU_HELP", rows), 3) << c.what;
        // Several cases expect the same message, so an earlier screen must not be able to satisfy
        // the next check.
        con.screens.clear();
    }
}

TEST_F(Paragraphs, IndexFromAnotherParagraphFileIsRebuilt) {
    write_text("a.pgh", "@\nA\nfrom a\n");
    write_text("b.pgh", "@\nB\nfrom b\n");
    ASSERT_EQ(index_paragraphs("a.pgh", "x.ind"), 0);
    set_mtime("b.pgh", 0);
    // By time x.ind is current for b.pgh. It is rebuilt because the record names a.pgh as its
    // source.
    set_mtime("x.ind", 100);
    EXPECT_EQ(index_paragraphs("b.pgh", "x.ind"), 0);
    text_row rows[1];
    EXPECT_EQ(retrieve_paragraph("x.ind", "B", rows), 1);
}

TEST_F(Paragraphs, BadParagraphFilesAreRefusedAndLeaveNoIndex) {
    std::string many;
    // Counts from 0 through 100, so this makes 101 paragraphs, the last of them "P100".
    for (int i = 0; i <= 100; ++i) many += "@\nP" + std::to_string(i) + "\ntext\n";
    // The zero byte is added as a single character, because a string literal converted to
    // std::string would end there.
    std::string binary = std::string("@\nBIN\nab") + '\0' + "cd\n";
    // The huge file is one line of 5 MiB, yet it is reported as too large with -1 and not as a
    // long line with -5, so the size is judged first. In the message about a long name the first
    // 49 characters are shown, followed by "...".
    struct Case {
        const char* what;
        const char* file;
        std::string content;  // written unless empty; "<dir>" makes a directory
        std::string message;
    } cases[] = {
        {"missing", "none.pgh", "", "***** ERROR! Could not open file \"none.pgh\" in index_paragraphs() *****"},
        {"directory", "adir.pgh", "<dir>", "\"adir.pgh\" is a directory, not a file"},
        {"binary", "bin.pgh", binary, "***** ERROR! File \"bin.pgh\" is not a text file in index_paragraphs() *****"},
        {"huge", "huge.pgh", "@\nHUGE\n" + std::string(5u << 20, 'x'), "File \"huge.pgh\" is too large"},
        {"101 paragraphs", "many.pgh", many, "More than 100 paragraphs in file \"many.pgh\", at paragraph \"P100\""},
        {"50-character name", "name.pgh", "@\n" + std::string(50, 'N') + "\nx\n",
         "Paragraph name \"" + std::string(49, 'N') + "...\" in file \"name.pgh\" is longer than 49 characters"},
    };
    for (const auto& c : cases) {
        // A case with empty content creates nothing, which is how the missing file stays missing.
        if (c.content == "<dir>") std::filesystem::create_directory(c.file);
        else if (!c.content.empty()) write_text(c.file, c.content);
        con.key(' ');
        EXPECT_EQ(index_paragraphs(c.file, "out.ind"), -1) << c.what;
        EXPECT_TRUE(con.shown(c.message)) << c.what;
        EXPECT_FALSE(exists("out.ind")) << c.what;
        con.screens.clear();
    }
    // Exactly 100 paragraphs and a 49-character name are fine.
    many.resize(many.rfind("@\nP100"));
    // P0 to P99 remain after the cut, and the long name makes them 101. The three blanks after the
    // name do not count towards its 49 characters.
    write_text("hundred.pgh", many + "@\n" + std::string(49, 'N') + "   \nx\n");
    con.key(' ');
    EXPECT_EQ(index_paragraphs("hundred.pgh", "out.ind"), -1) << "101 with the long name";
    many.resize(many.rfind("@\nP99"));
    // Now P0 to P98 and the long name make exactly 100.
    write_text("hundred.pgh", many + "@\n" + std::string(49, 'N') + "   \nx\n");
    EXPECT_EQ(index_paragraphs("hundred.pgh", "out.ind"), 0);
    text_row rows[1];
    EXPECT_EQ(retrieve_paragraph("out.ind", std::string(49, 'N').c_str(), rows), 1);
}

// Failures elsewhere remove the index, but a directory under that name has to survive. A missing
// parent directory is reported with the same message.
TEST_F(Paragraphs, IndexThatCannotBeWrittenIsReported) {
    write_text("t.pgh", sample);
    std::filesystem::create_directory("dir.ind");
    con.key(' ');
    EXPECT_EQ(index_paragraphs("t.pgh", "dir.ind"), -1);
    EXPECT_TRUE(con.shown("***** ERROR! Could not open file \"dir.ind\" in index_paragraphs() *****"));
    EXPECT_TRUE(std::filesystem::is_directory("dir.ind")) << "nothing of the user's is removed";

    con.key(' ');
    EXPECT_EQ(index_paragraphs("t.pgh", "nodir/t.ind"), -1);
    EXPECT_TRUE(con.shown("Could not open file \"nodir/t.ind\""));
}

TEST_F(Paragraphs, RetrieveReportsMissingFiles) {
    con.key(' ');
    text_row rows[1];
    EXPECT_EQ(retrieve_paragraph("none.ind", "X", rows), -1);
    EXPECT_TRUE(con.shown("***** ERROR!  Cannot open index file none.ind in retrieve_paragraph() *****"));

    write_text("gone.pgh", "@\nX\nline\n");
    ASSERT_EQ(index_paragraphs("gone.pgh", "gone.ind"), 0);
    // The index is complete and finds "X", but it holds only the position of the text, so without
    // the paragraph file the lines cannot be read.
    std::filesystem::remove("gone.pgh");
    con.key(' ');
    EXPECT_EQ(retrieve_paragraph("gone.ind", "X", rows), -1);
    EXPECT_TRUE(con.shown("***** ERROR!  Could not open file \"gone.pgh\" in retrieve_paragraph() *****"));
}

}  // namespace

namespace {

// A screen's paragraph table: each slot keeps at most its rows, a missing paragraph has
// none, and a reload puts back what the screen changed in its rows.
TEST_F(Paragraphs, TableHoldsEachParagraphInItsRowsAndReloads) {
    write_text("t.pgh", sample);
    ASSERT_EQ(index_paragraphs("t.pgh", "t.ind"), 0);
    static const paragraph_slot slots[] = {
        {"t.ind", "TOP_MENU_HELP", 2},
        {"t.ind", "NOT_THERE", 4},
        {"t.ind", "DOS_LINES", 5},
    };
    auto table = ParagraphTable::load(slots, "the test");
    // The table is tested before use, as the checks below go through the pointer.
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ(table->count(0), 2) << "cut to the rows the screen holds";
    EXPECT_STREQ(table->rows(0)[0], "  Leading blanks stay.");
    EXPECT_STREQ(table->rows(0)[1], "");
    // The table gives 0 for a name that was not found, where retrieve_paragraph() gives -1, so a
    // screen can loop over count() without a special case.
    EXPECT_EQ(table->count(1), 0);
    EXPECT_EQ(table->count(2), 2);
    EXPECT_STREQ(table->rows(2)[1], "two");
    // Rows can be changed in place; the reload that follows has to bring back "one" in the same
    // slot.
    std::strcpy(table->rows(2)[0], "changed");
    table->reload();
    EXPECT_STREQ(table->rows(2)[0], "one");
    EXPECT_STREQ(table->slot(2).name, "DOS_LINES");
}

}  // namespace
