// The paragraph files supplied with QVZ, indexed and read back with the program's own
// paragraph functions: every paragraph the program asks for is there and fits the rows the
// program holds for it, every lesson the consultation can ask for exists, every link of the
// hypertext leads somewhere, and every line fits the screen that shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_select.h"
#include "consult/consult.h"
#include "editor/file_manager.h"
#include "screen/hypertext.h"
#include "screen/paragraph.h"
#include "support/test_kit.h"
#include "search/pattern_list.h"
#include "settings/options.h"
#include "settings/printer_menu.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;
using namespace test_kit;

namespace {

const fs::path data_dir = fs::path(QVZ_SOURCE_DIR) / "data";

// The ten paragraph files indexed at every start, in the order of the start-up.
const char* const paragraph_files[] = {"mlox_lsn", "mlox_scr", "mlox_inf", "qvz_xr",   "qvz_pn",
                                       "qvz_p",    "qvz_c",    "qvz_u",    "qvzpaper", "mlox_man"};

// Files whose every line is shown in the hypertext viewer, which cuts a line at 72.
const std::set<std::string> viewer_files = {"mlox_lsn", "mlox_inf", "mlox_man", "qvz_xr",
                                            "qvz_pn",   "qvz_p",    "qvz_c",    "qvz_u"};

constexpr int lesson_rows = 25;
constexpr int box_rows = 25;  // a paragraph box retrieves into 25 rows
constexpr int any_rows = -1;

// Every paragraph the program retrieves by name, with the rows it holds for it: the
// paragraph tables of the screens that hold their paragraphs in rows, and below the
// paragraphs shown by name (help texts, boxes, the viewer).
struct Wanted {
    const char* index;
    const char* name;
    int max_rows;  // any_rows: shown through the viewer or a box, no fixed room
};
const Wanted shown_by_name[] = {
    // the main menu and its pattern-search submenu
    {"mlox_scr.ind", "TOP_MENU_HELP", any_rows},
    {"mlox_scr.ind", "FIND_PAT_HELP", any_rows},
    {"mlox_scr.ind", "view_in_control_chart", box_rows},
    {"mlox_scr.ind", "Next Version", box_rows},
    // file-name entry and the file list
    {"mlox_scr.ind", "get_fname help", 10},
    {"mlox_scr.ind", "get_fname help1", any_rows},
    // pattern views and consultation
    {"mlox_scr.ind", "conclusion_1", box_rows},
    {"mlox_scr.ind", "investigate_1", box_rows},
    {"mlox_scr.ind", "investigate_2", box_rows},
    {"mlox_scr.ind", "investigate_3", box_rows},
    {"mlox_scr.ind", "banner_2", box_rows},
    {"mlox_inf.ind", "in_control1", any_rows},
    {"mlox_inf.ind", "maybe_in_control1", any_rows},
    // more information and the manual every help text leads to
    {"mlox_inf.ind", "MORE_INFO_MENU", any_rows},
    {"mlox_man.ind", "MANUAL_CONTENTS", any_rows},
    // the options menu
    {"mlox_scr.ind", "OPTION_HELP", any_rows},
    {"mlox_scr.ind", "CL_HELP", any_rows},
    {"mlox_scr.ind", "OD_HELP", any_rows},
    {"mlox_scr.ind", "FONT_HELP", any_rows},
    {"mlox_scr.ind", "FONTSIZE_HELP", any_rows},
    {"mlox_scr.ind", "TEXT_HELP", any_rows},
    // the printer menu
    {"mlox_scr.ind", "PRINT_MENU", 10},
    {"mlox_scr.ind", "PRINT_HELP", any_rows},
    {"mlox_scr.ind", "TYPE_PRINTER_TEXT", 2},
    {"mlox_scr.ind", "TYPE_PRINTER_MENU", 9},
    {"mlox_scr.ind", "TYPE_PRINTER_HELP", any_rows},
    {"mlox_scr.ind", "ORIENT_TEXT", 4},
    {"mlox_scr.ind", "ORIENT_MENU", 9},
    {"mlox_scr.ind", "ORIENT_HELP", any_rows},
    {"mlox_scr.ind", "DPI_TEXT", 4},
    {"mlox_scr.ind", "DPI_MENU", 9},
    {"mlox_scr.ind", "DPI_HELP", any_rows},
    {"mlox_scr.ind", "PORT_TEXT", 4},
    {"mlox_scr.ind", "PORT_MENU", 5},
    {"mlox_scr.ind", "PORT_HELP", any_rows},
    // the file manager
    {"mlox_scr.ind", "EDIT_TEXT", any_rows},
    {"mlox_scr.ind", "EDIT_MENU", 7},
    {"mlox_scr.ind", "EDIT_HELP", any_rows},
};

// The chart names the search writes into the pattern file: the first chart of every control
// chart type, and the second chart (ranges, standard deviations, moving ranges) as "R".
const char* const searched_charts[] = {"X", "R", "P", "U", "PN", "C"};

// Indexes every supplied paragraph file into a scratch directory once for all tests.
class DataFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test_kit::Scratch();
        con_ = &platform::use_headless_console();
        for (const char* base : paragraph_files) {
            const std::string pgh = std::string(base) + ".pgh";
            const std::string ind = std::string(base) + ".ind";
            std::error_code ec;
            fs::copy_file(data_dir / pgh, pgh, fs::copy_options::overwrite_existing, ec);
            std::int16_t result = -100;  // not copied
            if (!ec) {
                try {
                    result = index_paragraphs(pgh.c_str(), ind.c_str());
                } catch (const platform::ScriptExhausted&) {
                    result = -99;  // a message box waited for a key
                }
            }
            indexed_[base] = result;
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static std::int16_t index_result(const std::string& base) { return indexed_.at(base); }

    // The lines of a paragraph as the program retrieves them; false when it is not there.
    static bool lines_of(const std::string& index, const std::string& name, std::vector<std::string>& out) {
        static text_row rows[1000];
        int n = -1;
        try {
            n = retrieve_paragraph(index.c_str(), name.c_str(), rows, 1000);
        } catch (const platform::ScriptExhausted&) {
            // a message box (missing or unreadable index) waited for a key
        }
        out.clear();
        if (n < 0) return false;
        for (int i = 0; i < n; ++i) out.emplace_back(rows[i]);
        return true;
    }

    // The names of all paragraphs of an indexed file, read from its index.
    static std::vector<std::string> names_in(const std::string& base) {
        std::vector<std::string> names;
        auto bytes = read_bytes(base + ".ind");
        paragraph_index index{};
        if (bytes.size() != static_cast<std::size_t>(paragraph_index_bytes) ||
            !decode_paragraph_index(bytes.data(), index))
            return names;
        for (int i = 0; i < index.paragraph_count; ++i) names.emplace_back(index.paragraph_names[i]);
        return names;
    }

private:
    static inline test_kit::Scratch* dir_ = nullptr;
    static inline platform::HeadlessConsole* con_ = nullptr;
    static inline std::map<std::string, std::int16_t> indexed_;
};

// The number of link marks ("#m", "#s", "#t") in a line: each link has an opening and a
// closing mark, and the viewer drops the rest of a line after a mark left open.
int marks_in(const std::string& line) {
    int n = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (line[i] == '#' && (line[i + 1] == 'm' || line[i + 1] == 's' || line[i + 1] == 't')) {
            ++n;
            ++i;
        }
    return n;
}

TEST_F(DataFiles, EveryParagraphFileIsSuppliedAndIndexes) {
    for (const char* base : paragraph_files) {
        EXPECT_TRUE(fs::exists(data_dir / (std::string(base) + ".pgh"))) << base << ".pgh is not supplied";
        EXPECT_EQ(index_result(base), 0) << base << ".pgh does not index (too long a line or name, too many "
                                                    "paragraphs, or no '@' first)";
    }
}

std::vector<Wanted> wanted_paragraphs() {
    std::vector<Wanted> all;
    for (std::span<const paragraph_slot> table :
         {main_menu_paragraphs(), chart_type_dialog_paragraphs(), option_menu_paragraphs(), printer_menu_paragraphs(),
          consult_paragraphs(), std::span<const paragraph_slot>(editor::file_manager_paragraphs)})
        for (const paragraph_slot& p : table) all.push_back({p.index, p.name, p.rows});
    all.insert(all.end(), std::begin(shown_by_name), std::end(shown_by_name));
    return all;
}

TEST_F(DataFiles, EveryParagraphTheProgramRetrievesExistsAndFitsItsRows) {
    std::vector<std::string> lines;
    for (const auto& w : wanted_paragraphs()) {
        ASSERT_TRUE(lines_of(w.index, w.name, lines)) << w.index << " lacks \"" << w.name << "\"";
        if (w.max_rows != any_rows) {
            EXPECT_LE(static_cast<int>(lines.size()), w.max_rows)
                << "\"" << w.name << "\" has more lines than the program holds rows for";
        }
    }
}

TEST_F(DataFiles, MenuItemsBeginWithTheKeysTheProgramSwitchesOn) {
    struct Keys {
        const char* name;
        std::string leading;  // first characters of the first rows, in order
        std::string anywhere;  // first characters found on some row
    } menus[] = {
        {"TOP_MENU_RESPONSES", "ABCDEF", "GHIJq"},
        {"FIND_PAT_MENU", "123456", ""},
        {"EDIT_MENU", "1", "23456R"},
        {"PRINT_MENU", "12345678", ""},
    };
    std::vector<std::string> lines;
    for (const auto& m : menus) {
        ASSERT_TRUE(lines_of("mlox_scr.ind", m.name, lines)) << m.name;
        ASSERT_GE(lines.size(), m.leading.size()) << m.name;
        for (std::size_t i = 0; i < m.leading.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, 1), m.leading.substr(i, 1)) << m.name << " row " << i + 1;
        for (char key : m.anywhere) {
            bool found = false;
            for (const auto& l : lines) found = found || (!l.empty() && l[0] == key);
            EXPECT_TRUE(found) << m.name << " has no item with the key " << key;
        }
    }
}

// The consultation opens the lesson of every pattern line of the pattern file. The search
// writes nine of the eleven pattern names; a retrieved pattern file may hold all eleven.
TEST_F(DataFiles, EveryPatternAPatternFileCanNameHasItsLesson) {
    std::vector<std::string> lines;
    for (int type = 0; type < pattern_types; ++type) {
        for (const char* chart : searched_charts) {
            const std::string name = std::string(chart) + " " + pattern_type_name[type];
            ASSERT_TRUE(lines_of("mlox_lsn.ind", name, lines)) << "no lesson \"" << name << "\"";
            EXPECT_GT(lines.size(), 0u) << "the lesson \"" << name << "\" is empty";
            EXPECT_LE(static_cast<int>(lines.size()), lesson_rows) << "the lesson \"" << name << "\" is too long";
        }
    }
}

// The help on the search settings quotes the delivered qvz.cfg; a change of the delivered
// thresholds must not leave the help telling other numbers.
TEST_F(DataFiles, TheSearchSettingsHelpQuotesTheDeliveredNumbers) {
    std::vector<double> delivered;
    {
        std::ifstream cfg(data_dir / "qvz.cfg");
        double v;
        while (cfg >> v) delivered.push_back(v);
    }
    ASSERT_EQ(delivered.size(), 22u);
    std::vector<std::string> lines;
    ASSERT_TRUE(lines_of("mlox_inf.ind", "SEARCH_CONFIG", lines));
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("As delivered:") != std::string::npos; });
    ASSERT_TRUE(at != lines.end() && lines.end() - at > 2) << "no \"As delivered:\" rows";
    std::vector<double> quoted;
    for (int row = 1; row <= 2; ++row) {
        std::istringstream in(*(at + row));
        double v;
        while (in >> v) quoted.push_back(v);
    }
    EXPECT_EQ(quoted, delivered);
}

// Every paragraph is loaded as the hypertext viewer loads it; the viewer's own link table
// says where each link leads, and its notice tells of lines cut at the window's width or
// of lines and links beyond what a window holds.
TEST_F(DataFiles, EveryLinkLeadsToAParagraphOrFileAndEveryLineFitsTheViewer) {
    auto page = std::make_unique<hypertext_page>();
    std::vector<std::string> lines, target_lines;
    for (const char* base : paragraph_files) {
        const std::string index = std::string(base) + ".ind";
        const auto names = names_in(base);
        EXPECT_FALSE(names.empty()) << base;
        for (const auto& name : names) {
            const std::string where = std::string(base) + ": \"" + name + "\"";
            ASSERT_TRUE(lines_of(index, name, lines)) << where;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                for (unsigned char c : lines[i])
                    EXPECT_TRUE(c >= 32 && c < 127) << where << " line " << i + 1 << " holds a character that is not printable ASCII";
                EXPECT_EQ(marks_in(lines[i]) % 2, 0) << where << " line " << i + 1 << ": a link mark without closing mark";
            }
            if (lines.empty()) continue;

            std::string error, notice;
            ASSERT_EQ(load_hypertext(*page, index.c_str(), name.c_str(), error, notice), 1) << where << ": " << error;
            const bool in_viewer = viewer_files.count(base) || page->link_count > 0 ||
                                   name.find("HELP") != std::string::npos || name.find("help") != std::string::npos;
            if (in_viewer) {
                EXPECT_EQ(notice, "") << where << " does not fit the viewer: " << notice;
            }
            for (int k = 0; k < page->link_count; ++k) {
                const hypertext_link& link = page->links[k];
                const std::string what = where + " line " + std::to_string(link.line + 1) + ": the link \"" + link.display + "\"";
                switch (link.type) {
                case 'm':
                    EXPECT_TRUE(lines_of(link.target_file, link.target_name, target_lines))
                        << what << " leads to no paragraph \"" << link.target_name << "\" in " << link.target_file;
                    break;
                case 't':
                    EXPECT_TRUE(fs::exists(data_dir / link.target_name) || fs::exists(data_dir / "samples" / link.target_name))
                        << what << " shows a file that is not supplied";
                    break;
                default:
                    ADD_FAILURE() << what << " runs a command (" << link.target_name << ")";
                }
            }
        }
    }
}

// The screens of the menus: a response box stands ten columns right of its header box and
// its frame must end by column 80, so a header at column c and its items share 69 - c
// columns; without a header the items alone start ten columns right of the given column.
// The main menu's status panel is 35 wide at column 4, the options' status block 36 wide
// at column 6, the printer's 38 wide at column 4; the view and consultation items are 39
// wide right of their header at column 4.  Keys: the first characters of the rows, in
// order, where the caller switches on them or addresses the rows by position.
TEST_F(DataFiles, ScreenTextsFitTheirScreensAndCarryTheirKeys) {
    struct Screen {
        const char* name;
        int max_width;
        const char* keys;  // "" when the caller does not read them
    } screens[] = {
        {"TOP_MENU_RESPONSES", 30, ""},
        {"FIND_PAT_MENU", 34, "123456"},
        {"TOP_CHART_TEXT", 29, ""},
        {"TOP_CHART_MENU", 30, ""},
        {"CHART_MENU_TEXT", 26, ""},
        {"CHART_MENU_RESPONSES", 32, "ABCDEFGHIJ"},
        {"DIAGRAM_MENU_TEXT", 24, ""},
        {"DIAGRAM_MENU_RESPONSES", 32, "ABCDEFGH"},
        {"DATA_TYPE_TEXT", 24, ""},
        {"DATA_TYPE_MENU", 30, "12"},
        {"SAMPLE_SIZE_TEXT", 24, ""},
        {"SAMPLE_SIZE_MENU", 30, "12"},
        {"SAMPLE_CARDINALITY_TEXT", 24, ""},
        {"SAMPLE_CARDINALITY_MENU", 30, "123"},
        {"DEFECT_TEXT", 24, ""},
        {"DEFECT_MENU", 30, "12"},
        {"VIEW_TEXT", 26, ""},
        {"CONSULT_TEXT", 26, ""},
        {"OPTION_MENU", 26, "ABCDEFGHIJKLMNOPR"},
        {"CL_TEXT", 30, ""},
        {"CL_MENU", 24, "ABCD"},
        {"OD_TEXT", 30, ""},
        {"OD_MENU", 24, "ABCD"},
        {"FONT_TEXT", 30, ""},
        {"FONT_MENU", 24, "ABCDE"},
        {"FONTSIZE_TEXT", 30, ""},
        {"FONTSIZE_MENU", 24, ""},
        {"TEXT_TEXT", 30, ""},
        {"PRINT_MENU", 27, "12345678"},
        {"TYPE_PRINTER_TEXT", 27, ""},
        {"TYPE_PRINTER_MENU", 27, "ABCDEFGHI"},
        {"ORIENT_TEXT", 28, ""},
        {"ORIENT_MENU", 27, "ABC"},
        {"DPI_TEXT", 28, ""},
        {"DPI_MENU", 27, "ABC"},
        {"PORT_TEXT", 28, ""},
        {"PORT_MENU", 27, "ABCD"},
        {"EDIT_MENU", 34, "123456R"},
        // paragraph boxes: the frame and a blank on each side around the text
        {"view_in_control_chart", 76, ""},
        {"Next Version", 76, ""},
        {"conclusion_1", 76, ""},
        {"investigate_1", 76, ""},
        {"investigate_2", 76, ""},
        {"investigate_3", 76, ""},
        {"banner_2", 76, ""},
    };
    std::vector<std::string> lines;
    for (const auto& sc : screens) {
        ASSERT_TRUE(lines_of("mlox_scr.ind", sc.name, lines)) << sc.name;
        std::string keys;
        for (const auto& l : lines) {
            EXPECT_LE(static_cast<int>(l.size()), sc.max_width) << sc.name << ": " << l;
            keys += l.empty() ? ' ' : l[0];
        }
        if (*sc.keys) {
            EXPECT_EQ(keys, sc.keys) << sc.name;
        }
    }
}

// What the callers read out of menu rows: the size menu's rows as numbers, and the text
// after the "X. " prefix of a font, printer or limit item as the name a record stores and
// its status line shows in a fixed number of columns.
TEST_F(DataFiles, MenuRowsCarryWhatTheirCallersReadFromThem) {
    std::vector<std::string> lines;
    ASSERT_TRUE(lines_of("mlox_scr.ind", "FONTSIZE_MENU", lines));
    std::vector<int> sizes;
    for (const auto& l : lines) {
        int v = 0;
        if (std::sscanf(l.c_str(), "%d", &v) == 1) sizes.push_back(v);
    }
    EXPECT_EQ(sizes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    struct Names {
        const char* menu;
        std::size_t room;                // columns of the status line or record field
        std::vector<std::string> first;  // the names the first rows must give, in order
    } menus[] = {
        {"FONT_MENU", 18, {"8x8 bit mapped", "Stroked triplex"}},
        {"TYPE_PRINTER_MENU", 39, {"Epson FX/IBM Pro Printer"}},
        {"ORIENT_MENU", 39, {"Half Page"}},
        {"DPI_MENU", 39, {"75 dpi", "150 dpi", "300 dpi"}},
        {"PORT_MENU", 9, {"LPT1"}},
        {"CL_MENU", 20, {"TABLE", "SIGMA(N)", "SIGMA(N-1)", "User Defined"}},
        {"OD_MENU", 20, {"NONE", "2 SIGMA", "3 SIGMA", "4 SIGMA"}},
    };
    for (const auto& m : menus) {
        ASSERT_TRUE(lines_of("mlox_scr.ind", m.menu, lines)) << m.menu;
        ASSERT_GE(lines.size(), m.first.size()) << m.menu;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_GE(lines[i].size(), 4u) << m.menu;
            EXPECT_EQ(lines[i].substr(1, 2), ". ") << m.menu << ": " << lines[i];
            EXPECT_LE(lines[i].size() - 3, m.room) << m.menu << ": " << lines[i];
            if (i < m.first.size()) {
                EXPECT_EQ(lines[i].substr(3), m.first[i]) << m.menu;
            }
        }
    }
}

// The three investigation boxes are drawn over one another without clearing the screen,
// so each must cover the one before it exactly.
TEST_F(DataFiles, InvestigationBoxesCoverOneAnother) {
    auto shape = [](const char* name) {
        std::vector<std::string> lines;
        EXPECT_TRUE(lines_of("mlox_scr.ind", name, lines)) << name;
        std::size_t w = 0;
        for (const auto& l : lines) w = std::max(w, l.size());
        return std::make_pair(lines.size(), w);
    };
    EXPECT_EQ(shape("investigate_1"), shape("investigate_2"));
    EXPECT_EQ(shape("investigate_2"), shape("investigate_3"));
}

// Several menus show their help from rows in memory, where a link without a target file
// has no index to fall back on; so every link of the screen texts names its file.
TEST_F(DataFiles, EveryLinkOfTheScreenTextsNamesItsFile) {
    std::vector<std::string> lines;
    for (const char* base : {"mlox_scr", "qvzpaper"}) {
        for (const auto& name : names_in(base)) {
            ASSERT_TRUE(lines_of(std::string(base) + ".ind", name, lines));
            for (const auto& line : lines) {
                auto mark_at = [&](std::size_t from) {
                    for (std::size_t i = from; i + 1 < line.size(); ++i)
                        if (line[i] == '#' && (line[i + 1] == 'm' || line[i + 1] == 's' || line[i + 1] == 't'))
                            return i;
                    return std::string::npos;
                };
                for (std::size_t open = mark_at(0); open != std::string::npos;) {
                    const std::size_t close = mark_at(open + 2);
                    ASSERT_NE(close, std::string::npos) << name << ": " << line;
                    const std::string content = line.substr(open + 2, close - open - 2);
                    char display[hypertext_name_bytes], target[hypertext_name_bytes], file[hypertext_name_bytes];
                    parse_link(content.c_str(), "", display, target, file);
                    EXPECT_STRNE(file, "") << base << ": \"" << name << "\": " << line;
                    open = mark_at(close + 2);
                }
            }
        }
    }
}

}  // namespace
