// A damaged or foreign index with its paragraph file: the first 6052 bytes of the input
// are the index "f.ind", the rest the paragraph file "f.pgh". Of the names (a blank one,
// one the record need not hold, then those the record holds) four from one the input
// chooses are retrieved (with a row limit and with room for its whole length) and loaded
// into the viewer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness_support.h"
#include "screen/hypertext.h"
#include "screen/paragraph.h"

namespace {

constexpr std::size_t names_per_input = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    const std::size_t ind = std::min<std::size_t>(size, paragraph_index_bytes);
    fuzz::write_file("f.ind", data, ind);
    fuzz::write_file("f.pgh", data + ind, size - ind);
    static auto page = std::make_unique<hypertext_page>();
    std::vector<std::string> names = {"", "MANUAL_CONTENTS"};
    paragraph_index index;
    if (ind == paragraph_index_bytes && decode_paragraph_index(data, index)) {
        index_fits_file(index, static_cast<long long>(size - ind));
        for (int i = 0; i < index.paragraph_count; ++i) names.emplace_back(index.paragraph_names[i]);
    }
    // A few of the names per input, from one the input chooses on, so that each input stays
    // cheap; over many inputs every name is retrieved.
    const std::size_t from = size > 1 ? (data[size - 1] + 256u * data[size - 2]) % names.size() : 0;
    for (std::size_t k = from; k < names.size() && k < from + names_per_input; ++k) {
        // The paragraph a name finds is the first of that name.
        int i = static_cast<int>(k) - 2;
        for (int j = 0; j < i; ++j)
            if (names[static_cast<std::size_t>(j) + 2] == names[k]) i = j;
        fuzz::console();
        fuzz::guarded([&] {
            text_row rows[25];
            retrieve_paragraph("f.ind", names[k].c_str(), rows, 25);
            // The caller that sized its rows by the index's own line count.
            if (i >= 0 && index.line_counts[i] >= 0 && index.line_counts[i] <= 2000) {
                std::unique_ptr<text_row[]> whole(new text_row[index.line_counts[i] + 1]);
                retrieve_paragraph("f.ind", names[k].c_str(), whole.get());
            }
            std::string error, notice;
            load_hypertext(*page, "f.ind", names[k].c_str(), error, notice);
            for (int n = 0; n < page->line_count; n += 7) hypertext_line(*page, n);
        });
    }
    return 0;
}
