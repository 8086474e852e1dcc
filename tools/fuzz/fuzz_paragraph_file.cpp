// A paragraph file as the user or an editor left it: indexed, then every paragraph the
// index names retrieved and loaded into the viewer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "harness_support.h"
#include "platform/files.h"
#include "screen/hypertext.h"
#include "screen/paragraph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    fuzz::console();
    fuzz::remove_file("f.ind");
    fuzz::write_file("f.pgh", data, size);
    static auto page = std::make_unique<hypertext_page>();
    fuzz::guarded([&] {
        const std::int16_t r = index_paragraphs("f.pgh", "f.ind");
        if (r != 0 && r != 3) return;
        std::vector<std::uint8_t> bytes;
        if (platform::read_file("f.ind", bytes) != platform::ReadError::none ||
            bytes.size() != paragraph_index_bytes)
            std::abort();  // a built index is one whole record
        paragraph_index index;
        if (!decode_paragraph_index(bytes.data(), index)) std::abort();
        text_row rows[25];
        for (int i = 0; i < index.paragraph_count; ++i) {
            fuzz::console();
            const std::int16_t n = retrieve_paragraph("f.ind", index.paragraph_names[i], rows, 25);
            // A paragraph of the index just built is always found and read whole (a name
            // used twice finds its first paragraph).
            int first = i;
            for (int j = 0; j < i; ++j)
                if (std::strcmp(index.paragraph_names[j], index.paragraph_names[i]) == 0) {
                    first = j;
                    break;
                }
            const int lines = index.line_counts[first];
            if (n < 0 || n > 25 || (n < 25 && n != lines)) std::abort();
            std::string error, notice;
            load_hypertext(*page, "f.ind", index.paragraph_names[i], error, notice);
        }
    });
    return 0;
}
