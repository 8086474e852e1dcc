/*
 * Runs the menu questions that settle on a chart type and writes the chosen name into the caller's
 * 20-byte buffer. A question returns the first character of the chosen item, which a switch or a
 * name list turns into a type name. The decision collects in one result shared by the whole file,
 * which the control chart and diagram dialogs clear before asking and return as a copy.
 * Initialisation has to come first, because the questions read their texts from the loaded
 * paragraph table and only the top dialog tests that it exists.
 */
#include "charts/chart_select.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "charts/chart_file.h"
#include "platform/console.h"
#include "screen/menu.h"
#include "screen/paragraph_table.h"
#include "screen/primitives.h"

namespace {

// The dialog's paragraphs, each with the room the screen gives it.
enum Para {
    TOP_CHART_MENU, TOP_CHART_TEXT, TOP_CHART_HELP,
    CHART_MENU_RESPONSES, CHART_MENU_TEXT, CHART_MENU_HELP,
    DIAGRAM_MENU_RESPONSES, DIAGRAM_MENU_TEXT, DIAGRAM_MENU_HELP,
    DATA_TYPE_TEXT, DATA_TYPE_MENU, DATA_TYPE_HELP,
    SAMPLE_SIZE_TEXT, SAMPLE_SIZE_MENU, SAMPLE_SIZE_HELP,
    SAMPLE_CARDINALITY_TEXT, SAMPLE_CARDINALITY_MENU, SAMPLE_CARDINALITY_HELP,
    DEFECT_TEXT, DEFECT_MENU, DEFECT_HELP,
    PARAGRAPH_COUNT
};

// Indexed by Para, so both lists must keep the same order: a paragraph inserted in only one of
// them shifts the texts of those after it.
constexpr paragraph_slot kSlots[PARAGRAPH_COUNT] = {
    {"mlox_scr.ind", "TOP_CHART_MENU", 5},           {"mlox_scr.ind", "TOP_CHART_TEXT", 2},
    {"mlox_scr.ind", "TOP_CHART_HELP", 28},          {"mlox_scr.ind", "CHART_MENU_RESPONSES", 11},
    {"mlox_scr.ind", "CHART_MENU_TEXT", 2},          {"mlox_scr.ind", "CHART_MENU_HELP", 16},
    {"mlox_scr.ind", "DIAGRAM_MENU_RESPONSES", 8},   {"mlox_scr.ind", "DIAGRAM_MENU_TEXT", 2},
    {"mlox_scr.ind", "DIAGRAM_MENU_HELP", 16},       {"mlox_scr.ind", "DATA_TYPE_TEXT", 2},
    {"mlox_scr.ind", "DATA_TYPE_MENU", 2},           {"mlox_scr.ind", "DATA_TYPE_HELP", 12},
    {"mlox_scr.ind", "SAMPLE_SIZE_TEXT", 2},         {"mlox_scr.ind", "SAMPLE_SIZE_MENU", 2},
    {"mlox_scr.ind", "SAMPLE_SIZE_HELP", 10},        {"mlox_scr.ind", "SAMPLE_CARDINALITY_TEXT", 3},
    {"mlox_scr.ind", "SAMPLE_CARDINALITY_MENU", 3},  {"mlox_scr.ind", "SAMPLE_CARDINALITY_HELP", 10},
    {"mlox_scr.ind", "DEFECT_TEXT", 2},              {"mlox_scr.ind", "DEFECT_MENU", 2},
    {"mlox_scr.ind", "DEFECT_HELP", 12},
};

// The dialog's paragraphs, loaded at start-up.
std::unique_ptr<ParagraphTable> scr;
// Handed to the menus by reference, so each list keeps a position of its own between runs. The
// guided questions use a local cursor instead.
std::int16_t top_cursor = 0, chart_cursor = 0, diagram_cursor = 0;

// One question: the header, the items and the help of the dialog's paragraphs; the first
// character of the chosen item, or 0 when the user leaves.
char ask(Para text, Para items, Para help, int column, int row, std::int16_t& cursor) {
    // The help is passed by index file and paragraph name, unlike the header and items, which are
    // passed as loaded rows.
    return select_menu_choice(&cursor, column, row, scr->rows(text), scr->count(text), scr->rows(items),
                              scr->count(items), kSlots[help].index, kSlots[help].name);
}

// The decision of the dialog's current run.
chart_type_choice choice;

// The search is offered for the control charts only; the kind comes from the type table.
void write_name(char* chart_type, const char* name) {
    // At most 19 characters and the terminator are written, so the caller's buffer must hold 20
    // bytes.
    std::snprintf(chart_type, 20, "%s", name);
    choice.named = true;
    choice.search_applicable = is_diagram_type(name) ? 0 : 1;
}

// Answer '2' to the data type leads to one more question, '1' to two more. Leaving any of them
// returns with no name written, while the search flag set by the caller stays 1. The rows 11, 14
// and 17 put each further question three rows below the one before.
void guided_questions(char* chart_type) {
    std::int16_t cursor = 0;
    char data_type = ask(DATA_TYPE_TEXT, DATA_TYPE_MENU, DATA_TYPE_HELP, 15, 11, cursor);
    if (data_type == '2') {
        // The cursor variable is reused, so it is reset to keep the previous question's position
        // out of this one.
        cursor = 0;
        switch (ask(SAMPLE_CARDINALITY_TEXT, SAMPLE_CARDINALITY_MENU, SAMPLE_CARDINALITY_HELP, 15, 14, cursor)) {
            case '1': write_name(chart_type, "RUN"); break;
            case '2': write_name(chart_type, "XBAR_R"); break;
            case '3': write_name(chart_type, "XBAR_S"); break;
            default: break;
        }
        return;
    }
    if (data_type != '1') return;
    cursor = 0;
    char defect = ask(DEFECT_TEXT, DEFECT_MENU, DEFECT_HELP, 15, 14, cursor);
    if (defect == 0) return;
    cursor = 0;
    char size = ask(SAMPLE_SIZE_TEXT, SAMPLE_SIZE_MENU, SAMPLE_SIZE_HELP, 15, 17, cursor);
    if (size == 0) return;
    // The defect answer picks the pair PN/P or C/U and the size answer picks within it: defect '2'
    // with size '1' gives C.
    if (defect == '1' && size == '1') write_name(chart_type, "PN");
    else if (defect == '1' && size == '2') write_name(chart_type, "P");
    else if (defect == '2' && size == '1') write_name(chart_type, "C");
    else if (defect == '2' && size == '2') write_name(chart_type, "U");
    else clear_screen();
}

}  // namespace

std::span<const paragraph_slot> chart_type_dialog_paragraphs() { return kSlots; }

void init_select_chart_type() {
    // A repeated call reloads the existing table instead of creating a second one.
    if (scr) scr->reload();
    else scr = ParagraphTable::load(kSlots, "init_select_chart_type() for scr");
    top_cursor = chart_cursor = diagram_cursor = 0;
}

chart_type_choice select_chart_type(char* chart_type) {
    if (!scr) return {};
    char answer = ask(TOP_CHART_TEXT, TOP_CHART_MENU, TOP_CHART_HELP, 10, 7, top_cursor);
    if (answer == 'A') return select_control_chart(chart_type);
    if (answer == 'B') return select_diagram(chart_type);
    // An empty result rather than the shared one, which may still hold the decision of an earlier
    // run.
    return {};
}

chart_type_choice select_control_chart(char* chart_type) {
    // Without this, leaving the menu would return the name flag of the previous run.
    choice = {};
    // The cases depend on the first letters of the menu items, so the two must change together.
    // Leaving the menu gives 0, which reaches the default and names nothing.
    switch (ask(CHART_MENU_TEXT, CHART_MENU_RESPONSES, CHART_MENU_HELP, 11, 9, chart_cursor)) {
        case 'A':
            choice.search_applicable = 1;
            guided_questions(chart_type);
            break;
        case 'B': write_name(chart_type, "RUN"); break;
        case 'C': write_name(chart_type, "XBAR_R"); break;
        case 'D': write_name(chart_type, "XMR"); break;
        case 'E': write_name(chart_type, "XBAR_S"); break;
        case 'F': write_name(chart_type, "PN"); break;
        case 'G': write_name(chart_type, "P"); break;
        case 'H': write_name(chart_type, "C"); break;
        case 'I': write_name(chart_type, "U"); break;
        default: break;
    }
    return choice;
}

chart_type_choice select_diagram(char* chart_type) {
    // In the order of the menu letters: 'D' gives index 3, HISTOGRAM.
    static const char* const names[] = {"BAR", "PARETO", "SCATTER", "HISTOGRAM", "POLYGON", "CDF", "PIE"};
    choice = {};
    char answer = ask(DIAGRAM_MENU_TEXT, DIAGRAM_MENU_RESPONSES, DIAGRAM_MENU_HELP, 13, 9, diagram_cursor);
    // The range test also keeps the 0 of a left menu from becoming a negative index.
    if (answer >= 'A' && answer <= 'G') write_name(chart_type, names[answer - 'A']);
    return choice;
}
