// Builds the indexes of the delivered paragraph files into a directory, for installing
// beside them (an installed program then finds its indexes current and never has to write
// any). Usage: qvz_paragraph_index DATA_DIR INDEX_DIR. Exit 1 when any index failed.
#include <cstdio>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/scratch_dir.h"
#include "screen/paragraph.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: qvz_paragraph_index DATA_DIR INDEX_DIR\n", stderr);
        return 2;
    }
    if (!platform::make_directories(argv[2])) {
        std::perror(argv[2]);
        return 1;
    }
    platform::set_system_dirs({argv[1], argv[2]});
    platform::use_headless_console(false);
    int failed = 0;
    for (const auto& f : paragraph_files) {
        if (index_paragraphs(f.paragraph_file, f.index_file) < 0) {
            std::fprintf(stderr, "qvz_paragraph_index: %s: the index could not be built\n", f.paragraph_file);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
