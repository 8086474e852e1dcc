// Until the consultation is built, the summary counts the patterns (one per line of the
// pattern file) and the views and the consultation say that they are not available.
#include "consult/consult.h"

#include <cstdio>

#include "screen/primitives.h"

void init_show_consult_pats() {}

int show_pattern_summary(const char* pattern_file) {
    std::FILE* f = std::fopen(pattern_file, "r");
    if (!f) return 0;
    int lines = 0, c, last = '\n';
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') ++lines;
        last = c;
    }
    if (last != '\n') ++lines;
    std::fclose(f);
    return lines;
}

void view_patterns_menu() {
    show_error_box("\n The pattern views are not available in this build. \n");
}

void consult_patterns() {
    show_error_box("\n The consultation is not available in this build. \n");
}
