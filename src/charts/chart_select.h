// The chart-type dialog: a chart type named from a list, or found by questions about the data.
#pragma once

// Once at start-up: retrieves the dialog's paragraphs and resets its remembered cursors.
void init_select_chart_type();

// The dialog. Writes a chart type name into chart_type (a 20-byte buffer) or leaves it
// unchanged; a written name sets current_status.chart_type_selected to 1 and
// search_not_applicable to 0 for a control chart, 1 for a diagram.
void select_chart_type(char* chart_type);
void select_control_chart(char* chart_type);
void select_diagram(char* chart_type);
