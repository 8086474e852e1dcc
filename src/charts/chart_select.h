// The chart-type dialog: a chart type named from a list, or found by questions about the data.
#pragma once

#include <span>

#include "screen/paragraph_table.h"

// The paragraphs of the dialog, with the rows it holds for each.
std::span<const paragraph_slot> chart_type_dialog_paragraphs();

// Once at start-up: retrieves the dialog's paragraphs and resets its remembered cursors.
void init_select_chart_type();

// What the dialog decided, for the caller to record in the current work.
struct chart_type_choice {
    bool named = false;           // a chart type name was written
    // Whether the pattern search applies: 1 for a control chart, 0 for a diagram, -1 when
    // the dialog left it as it was. "Help Me Choose" makes it applicable even when one of
    // its questions is then left with Esc.
    int search_applicable = -1;
};

// The dialog. Writes a chart type name into chart_type (a 20-byte buffer) or leaves it
// unchanged.
chart_type_choice select_chart_type(char* chart_type);
chart_type_choice select_control_chart(char* chart_type);
chart_type_choice select_diagram(char* chart_type);
