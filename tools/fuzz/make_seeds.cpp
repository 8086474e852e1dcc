// Writes the seed corpus of every harness, from the supplied data files and the test data:
// qvz_fuzz_seeds DIR makes DIR/<harness>/ for each.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "charts/chart_file.h"
#include "harness_support.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "search/pattern_file.h"
#include "search/pattern_list.h"
#include "search/series_search.h"
#include "settings/config_files.h"

namespace fs = std::filesystem;

namespace {

fs::path out;
const fs::path source = QVZ_SOURCE_DIR;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void seed(const char* harness, const std::string& name, const std::string& bytes) {
    fs::create_directories(out / harness);
    std::ofstream(out / harness / name, std::ios::binary) << bytes;
}

std::string gunzip(const char* path) {
    std::string out;
    if (gzFile f = gzopen(path, "rb")) {
        char buf[4096];
        for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        gzclose(f);
    }
    return out;
}

std::string bytes_of(const std::uint8_t* p, std::size_t n) { return {reinterpret_cast<const char*>(p), n}; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvz_fuzz_seeds DIR\n");
        return 2;
    }
    out = fs::absolute(argv[1]);
    fuzz::start();

    // Terminal input: keys, function keys, both mouse reports, UTF-8.
    const char* input[] = {"\x1b[A\x1b[1;5B\x1bOP\x1b[15~", "\x1b[<0;10;5M\x1b[<0;10;5m", "\x1b[M !!\x1b[M#!!",
                           "\xc3\xa9\xe2\x94\x80x\r\x7f", "\x1b[[A\x1bOj\x1b[Z\x1b[200~", "\x1bx\x1b"};
    for (std::size_t i = 0; i < std::size(input); ++i) seed("fuzz_key_decoder", "input" + std::to_string(i), input[i]);

    // Paragraph files, and their indexes built as "f.pgh".
    for (const char* name : {"qvz_c", "qvz_p", "qvz_pn", "qvz_u", "qvz_xr", "qvzpaper"}) {
        const std::string text = slurp(source / "data" / (std::string(name) + ".pgh"));
        seed("fuzz_paragraph_file", name, text);
        fuzz::write_file("f.pgh", text);
        fuzz::remove_file("f.ind");
        fuzz::console();
        if (index_paragraphs("f.pgh", "f.ind") == 0) seed("fuzz_paragraph_index", name, slurp("f.ind") + text);
    }

    // Viewer texts: the samples and the chart guides, with link content after the separator.
    const std::string link = std::string(fuzz::part_separator) + "User Manual;MANUAL_CONTENTS;mlox_man.pgh";
    for (const char* name : {"data/samples/bore.dat", "data/qvz_xr.pgh", "data/qvzpaper.pgh"})
        seed("fuzz_hypertext", fs::path(name).filename().string(), slurp(source / name) + link);

    // Raw data, and the chart files and pattern files made from them.
    std::vector<fs::path> raw = {source / "tests/data/charts/piston.dat"};
    for (const auto& e : fs::directory_iterator(source / "data/samples")) raw.push_back(e.path());
    for (const fs::path& p : raw) {
        const std::string name = p.stem().string();
        fs::copy_file(p, "r.dat", fs::copy_options::overwrite_existing);
        // For each chart of measurements the data suit: the file with a first letter of the
        // title that names the chart, and its chart file.
        for (std::uint8_t letter : {'D', 'A', 'B', 'C'}) {
            const char* type = fuzz::measurement_type(letter);
            fuzz::console();
            if (check_raw_data("r.dat", type) != 1) continue;
            seed("fuzz_raw_data", name + "-" + type, std::string(1, static_cast<char>(letter)) + slurp(p));
            fuzz::console();
            if (type != std::string("XBAR_R") && setup_chart(type, "r.dat", "r.cht", 0) == 1)
                seed("fuzz_chart_record", name + "-" + type, slurp("r.cht"));
        }
        fuzz::console();
        if (setup_chart("XBAR_R", "r.dat", "r.cht", 0) != 1) continue;
        seed("fuzz_chart_record", name, slurp("r.cht"));
        chart_series s;
        fuzz::console();
        if (read_plotted_series("XBAR_R", "r.cht", s) != 1) continue;
        std::string patterns;
        for (int chart = s.extra_charts; chart >= 0; --chart) {
            const plotted_series& ps = chart ? s.second : s.first;
            pattern_list list;
            init_pattern_list(chart ? "R" : "X", list);
            search_observer quiet;
            search_series(list, s.point_count, ps.values.data(), ps.centre, ps.sigma.data(), true, quiet);
            write_pattern_list(patterns, list);
        }
        seed("fuzz_pattern_file", name, patterns);
    }

    // Attribute chart data and their chart files, each after the byte that names the type.
    const std::pair<const char*, std::uint8_t> attribute[] = {
        {"data/samples/ptest.gph", 0}, {"data/samples/utest.gph", 1}, {"data/samples/pntest.gph", 2},
        {"data/samples/ctest.gph", 3}, {"tests/data/charts/attribute/orders.dat", 0},
        {"tests/data/charts/attribute/cloth.dat", 1}, {"tests/data/charts/attribute/juicepn.dat", 2},
        {"tests/data/charts/attribute/bodies.dat", 3}};
    for (const auto& [file, type] : attribute) {
        const std::string name = fs::path(file).stem().string();
        const std::string tag(1, static_cast<char>(type));
        seed("fuzz_attribute_data", name, tag + slurp(source / file));
        fs::copy_file(source / file, "a.dat", fs::copy_options::overwrite_existing);
        fuzz::console();
        if (setup_chart(fuzz::attribute_type(type), "a.dat", "a.cht", 0) == 1)
            seed("fuzz_attribute_record", name, tag + slurp("a.cht"));
    }

    seed("fuzz_search_config", "qvz.cfg", slurp(source / "data/qvz.cfg"));

    // The three records with their defaults, each after the byte that chooses it.
    options_config o;
    set_options_defaults(o);
    std::uint8_t ob[options_record_bytes];
    encode_options(o, ob);
    seed("fuzz_config_records", "options", std::string(1, '\0') + bytes_of(ob, sizeof ob));
    printer_config p;
    set_printer_defaults(p);
    std::uint8_t pb[printer_record_bytes];
    encode_printer(p, pb);
    seed("fuzz_config_records", "printer", std::string(1, '\1') + bytes_of(pb, sizeof pb));
    interface_config c{};
    set_config_defaults(&c);
    std::uint8_t cb[interface_config_bytes];
    encode_interface_config(c, cb);
    seed("fuzz_config_records", "interface", std::string(1, '\2') + bytes_of(cb, sizeof cb));
    // The fonts the device reads: the console font (gzip or plain both load) and a stroked
    // font, each after the byte that chooses it.
    seed("fuzz_fonts", "console", std::string(1, '\0') + gunzip("/usr/share/consolefonts/Uni2-VGA8.psf.gz"));
    seed("fuzz_fonts", "rowmans", std::string(1, '\1') + slurp("/usr/share/hershey-fonts/rowmans.jhf"));
    // Typed answers and directories of names: the samples' names, long and odd names.
    seed("fuzz_file_names", "samples", "*.dat\nbore.dat\nflange.dat\nshaft.dat\npiston.dat\nqvz_xr.pgh\n");
    seed("fuzz_file_names", "long", "\n" + std::string(120, 'n') + ".dat\nA name with blanks.txt\n\xc3\xa9t\xe9.dat\n");
    seed("fuzz_file_names", "typed", "mlox.cht\n");
    // Typing, editing and clicking in the input widgets.
    seed("fuzz_user_input", "typing", "12.5\x7f\x7f" "7\x1b[D\x1b[3~\x1b[H9\r");
    seed("fuzz_user_input", "menu", "\x1b[B\x1b[B\x1b[6~ \x1b[B \x1bOP\x1b\x1b[<0;12;8M\x1b[<0;12;8m\r");
    seed("fuzz_user_input", "yes", "yY\tn\r");
    std::printf("seeds written to %s\n", out.c_str());
    return 0;
}
