// qvz_viewerdriver: the hypertext viewer and the file-name entry on the terminal console,
// for the end-to-end tests. Both start as the program does ("intface.cfg" loaded or made
// with the defaults, the mouse started) on a screen holding the line "behind the windows".
//
//   qvz_viewerdriver viewer   the viewer on paragraph TOP of "viewer.pgh" (written and indexed
//                             in the working directory): TOP links to CHILD, CHILD to GRAND,
//                             and CHILD has 60 lines (a long text) so that it scrolls. Shows
//                             "viewer result N", waits for a key and ends with 10 + N.
//   qvz_viewerdriver picker   the file-name entry on row 12, the picker at column 35, row 10;
//                             shows "answer: <name>", waits for a key and ends with 0.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "screen/filename.h"
#include "screen/hypertext.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"

using namespace platform;

namespace {

void text(int x, int y, const std::string& s, int attr) {
    for (char c : s) put_cell(x++, y, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(attr));
}

void start_screens() {
    system_up();
    clear_screen();
    text(2, 2, "behind the windows", 0x3F);
}

std::string viewer_paragraphs() {
    std::string s =
        "@ paragraphs of the viewer driver\n"
        "TOP\n"
        "The first window: see #mthe child;CHILD#m for more.\n"
        "A second line of the first window.\n"
        "@\n"
        "CHILD\n";
    for (int i = 1; i <= 60; ++i) {
        s += "child line " + std::to_string(i);
        if (i == 30) s += " with #mthe grandchild;GRAND#m";
        s += "\n";
    }
    s += "@\nGRAND\nThe third window.\n@\n";
    return s;
}

int run_viewer() {
    std::FILE* f = std::fopen("viewer.pgh", "w");
    if (!f) return 3;
    std::fputs(viewer_paragraphs().c_str(), f);
    std::fclose(f);
    start_screens();
    if (index_paragraphs("viewer.pgh", "viewer.ind") < 0) return 3;
    int r = hypertext_window(-1, -1, "viewer.ind", "TOP", 18, 0);
    text(2, 3, "viewer result " + std::to_string(r), 0x3F);
    getch();
    return 10 + r;
}

int run_picker(const char* argv0) {
    // The picker's help comes from the system's own paragraph files, as in the program.
    set_system_dirs(locate_system_dirs(argv0));
    start_screens();
    if (index_paragraphs("mlox_scr.pgh", "mlox_scr.ind") < 0) return 3;
    char name[20];
    get_file_name(name, sizeof name, "Enter Raw Data File Name  (<Enter> for Menu)", 12, 10, 35);
    text(2, 3, std::string("answer: ") + name + "|", 0x3F);
    getch();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "viewer";
    install_backend(open_terminal_console());
    if (mode == "viewer") return run_viewer();
    if (mode == "picker") return run_picker(argv[0]);
    shutdown_console();
    std::fprintf(stderr, "qvz_viewerdriver: unknown mode \"%s\"\n", mode.c_str());
    return 2;
}
