// The pattern summary, the pattern views and the consultation.
#pragma once

// Once at start-up: loads the consultation and view screen texts.
void init_show_consult_pats();
// Reads the pattern file, shows its summary and returns the number of patterns in it.
int show_pattern_summary(const char* pattern_file);
// The menu of the patterns found, each shown on the chart.
void view_patterns_menu();
// The consultation: every pattern found with its lesson, then the wrap-up screens.
void consult_patterns();
