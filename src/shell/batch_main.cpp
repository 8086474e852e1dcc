// qvz-batch: the checks, charts and pattern searches of QVZ from the command line, for
// scripts, nightly jobs and reports. See `qvz-batch --help` and man/qvz-batch.1.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/scratch_dir.h"
#include "platform/workers.h"
#include "shell/batch.h"

namespace batch = shell::batch;

namespace {

// What one file's task gives back through the worker: its code, the line for the user and
// the output (the search's text).
constexpr char kSeparator = '\x1e';

platform::WorkResult pack(const batch::Outcome& o, const std::string& output = {}) {
    return {o.code, o.message + kSeparator + output};
}
void unpack(const platform::WorkResult& r, std::string& message, std::string& output) {
    const auto at = r.message.find(kSeparator);
    message = r.message.substr(0, at);
    output = at == std::string::npos ? std::string() : r.message.substr(at + 1);
}

std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Why the outputs cannot be written as named, or "": an output that is one of the raw data
// files would replace it, and two raw data files of one name would draw into one output,
// the second replacing the first.
// Each name is looked at once, so that a thousand files cost a thousand looks.
std::string output_conflict(const std::vector<std::string>& files, const std::vector<std::string>& targets) {
    std::map<platform::FileIdentity, std::size_t> raw_data;  // the first file of each identity
    for (std::size_t i = 0; i < files.size(); ++i)
        if (const auto id = platform::file_identity(files[i])) raw_data.emplace(*id, i);
    std::map<std::string, std::size_t> first_of;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (const auto id = platform::file_identity(targets[i]); id && raw_data.count(*id))
            return targets[i] + " is the raw data file " + files[raw_data.at(*id)] + " itself";
        const auto [at, fresh] = first_of.emplace(targets[i], i);
        if (!fresh && !platform::same_file(files[at->second], files[i]))
            return files[at->second] + " and " + files[i] + " would both be written to " + targets[i] +
                   "; give them different names or draw them in separate runs";
    }
    return {};
}

// A progress bar on standard error while it is a terminal.
class Progress {
public:
    explicit Progress(std::size_t total) : total_(total), on_(total > 1 && platform::is_terminal(2)) {}
    void step(std::size_t failed) {
        ++done_;
        if (!on_) return;
        const int width = 40;
        const int filled = static_cast<int>(width * done_ / total_);
        std::fprintf(stderr, "\r[%s%s] %zu/%zu%s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), done_, total_,
                     failed ? (" (" + std::to_string(failed) + " failed)").c_str() : "");
        std::fflush(stderr);
    }
    // Clears the bar before a message line.
    void clear() {
        if (on_) std::fprintf(stderr, "\r%*s\r", 70, "");
    }
    void finish() {
        if (on_) std::fprintf(stderr, "\n");
    }

private:
    std::size_t total_, done_ = 0;
    bool on_;
};

// Runs one task per file with the workers; prints each failure as it comes, the outputs
// (in file order) and a summary for several files. The exit code.
int run_files(const std::vector<std::string>& files, int jobs,
              const std::function<platform::WorkResult(const std::string&)>& task,
              const std::function<void(const std::string& file, const std::string& output)>& print,
              const char* verb) {
    std::vector<std::string> outputs(files.size());
    std::vector<int> codes(files.size(), 0);
    std::size_t failed = 0;
    Progress progress(files.size());
    const bool started = platform::run_in_workers(
        files.size(), jobs, [&](std::size_t i) { return task(files[i]); },
        [&](std::size_t i, const platform::WorkResult& r) {
            std::string message, output;
            unpack(r, message, output);
            codes[i] = r.status;
            outputs[i] = output;
            if (r.status != batch::exit_ok) {
                ++failed;
                progress.clear();
                std::fprintf(stderr, "qvz-batch: %s: %s\n", files[i].c_str(),
                             message.empty() ? "failed" : message.c_str());
            } else if (files.size() == 1 && !message.empty() && std::string(verb) == "checked") {
                std::printf("%s\n", message.c_str());
            }
            progress.step(failed);
        });
    progress.finish();
    if (!started) {
        std::perror("qvz-batch: cannot start the workers");
        return batch::exit_file;
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (codes[i] == batch::exit_ok) print(files[i], outputs[i]);
    if (files.size() == 1) return codes[0];
    std::fprintf(stderr, "qvz-batch: %zu of %zu files %s, %zu failed\n", files.size() - failed, files.size(), verb,
                 failed);
    return failed ? batch::exit_unsuitable : batch::exit_ok;
}

}  // namespace

namespace {

int run_command(int argc, char** argv) {
    CLI::App app{"qvz-batch: QVZ's raw data checks, charts and pattern searches without the screen.\n"
                 "Exit codes: 0 success; 1 the data do not suit the chart (with several files: any file failed);\n"
                 "2 usage; 3 a file could not be read or written."};
    // The version, and the system data directory this program takes the search settings from.
    const char* argv0 = argv[0];
    app.set_version_flag("--version", [argv0] {
        const auto dirs = platform::locate_system_dirs(argv0);
        return std::string("qvz-batch ") + QVZ_VERSION + "\nsystem data: " +
               (dirs.data.empty() ? std::string("(not found)") : dirs.data);
    });
    app.require_subcommand(1);

    std::vector<std::string> files;
    std::string type;
    int jobs = 1;
    auto common = [&](CLI::App* sub) {
        sub->add_option("files", files, "raw data files (names of at most 19 characters, as in QVZ)")->required();
        sub->add_option("-t,--type", type, "chart type: XBAR_R, XBAR_S, XMR, RUN, P, U, PN, C, BAR, PARETO, PIE, "
                                            "HISTOGRAM, POLYGON, CDF, SCATTER")
            ->required();
        sub->add_option("-j,--jobs", jobs, "files worked on at once, each in a process of its own")
            ->check(CLI::Range(1, 256));
    };

    CLI::App* check = app.add_subcommand("check", "whether raw data files suit the chart type, with the reason when not");
    common(check);

    CLI::App* chart = app.add_subcommand("chart", "draws the chart of raw data files into PNG, SVG, PDF or PostScript files");
    common(chart);
    std::string out, out_dir, format_name, size, mark, options_file, mark_chart = "X";
    bool keep_prompt = false;
    chart->add_option("-o,--output", out, "the output file (one raw data file); its extension gives the format");
    chart->add_option("--out-dir", out_dir, "the directory for the outputs of several files, named after each file");
    chart->add_option("--format", format_name, "png, svg, pdf or ps (with --out-dir; default png)")
        ->check(CLI::IsMember({"png", "svg", "pdf", "ps"}));
    chart->add_option("--size", size, "the page size in pixels, WxH (default 640x480), drawn at that size");
    chart->add_option("--options", options_file, "a qvzopt.cfg to take the chart options from");
    chart->add_option("--mark", mark, "FIRST-LAST: ring these points as the pattern view does");
    chart->add_option("--mark-chart", mark_chart, "the chart the marks are on (X, R, P, U, PN, C; default X)");
    chart->add_flag("--keep-prompt", keep_prompt, "keep the screen's \"Press Any Key\" box");

    CLI::App* search = app.add_subcommand("search", "searches control charts for out-of-control patterns");
    common(search);
    bool short_search = false, long_search = false;
    std::string config, search_format = "text", pattern_out;
    search->add_flag("--short", short_search, "the class searches only");
    search->add_flag("--long", long_search, "the class searches and every window (the default)");
    search->add_option("--config", config, "search settings (default: the delivered qvz.cfg)");
    search->add_option("--format", search_format, "text (the pattern file's lines), json or csv")
        ->check(CLI::IsMember({"text", "json", "csv"}));
    search->add_option("-o,--output", pattern_out, "also write the patterns as a pattern file (one raw data file)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : batch::exit_usage;
    }
    if (!batch::locate_data(argv[0])) {
        std::fputs("qvz-batch: cannot find the system's data directory; set QVZ_DATA_DIR\n", stderr);
        return batch::exit_file;
    }

    if (check->parsed()) {
        return run_files(files, jobs, [&](const std::string& f) { return pack(batch::check(f, type)); },
                         [](const std::string&, const std::string&) {}, "checked");
    }

    if (chart->parsed()) {
        batch::ChartOptions o;
        o.options_file = options_file;
        o.keep_prompt = keep_prompt;
        o.mark_chart = mark_chart;
        if (!size.empty() && (std::sscanf(size.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 64 ||
                              o.height < 48 || o.width > 10000 || o.height > 10000)) {
            std::fputs("qvz-batch: --size takes WxH, from 64x48 to 10000x10000\n", stderr);
            return batch::exit_usage;
        }
        if (!mark.empty() && (std::sscanf(mark.c_str(), "%d-%d", &o.mark_first, &o.mark_last) != 2 ||
                              o.mark_first < 1 || o.mark_last < o.mark_first)) {
            std::fputs("qvz-batch: --mark takes FIRST-LAST (1-based, FIRST <= LAST)\n", stderr);
            return batch::exit_usage;
        }
        if (out.empty() == out_dir.empty() || (!out.empty() && files.size() != 1)) {
            std::fputs("qvz-batch: chart needs -o OUT for one file, or --out-dir DIR\n", stderr);
            return batch::exit_usage;
        }
        batch::Format format = batch::Format::png;
        if (!out.empty() && !batch::format_of(out, format)) {
            std::fputs("qvz-batch: the output's extension must be .png, .svg, .pdf or .ps\n", stderr);
            return batch::exit_usage;
        }
        const std::string ext = format_name.empty() ? "png" : format_name;
        std::vector<std::string> targets;
        for (const std::string& f : files) targets.push_back(out.empty() ? out_dir + "/" + base_name(f) + "." + ext : out);
        if (const std::string why = output_conflict(files, targets); !why.empty()) {
            std::fprintf(stderr, "qvz-batch: %s\n", why.c_str());
            return batch::exit_usage;
        }
        if (!out_dir.empty() && !platform::make_directories(out_dir)) {
            std::fprintf(stderr, "qvz-batch: cannot make %s: %s\n", out_dir.c_str(), std::strerror(errno));
            return batch::exit_file;
        }
        if (!out_dir.empty()) batch::format_of("x." + ext, format);
        std::map<std::string, std::string> target_of;
        for (std::size_t i = 0; i < files.size(); ++i) target_of[files[i]] = targets[i];
        return run_files(
            files, jobs,
            [&](const std::string& f) { return pack(batch::chart(f, type, target_of.at(f), format, o)); },
            [](const std::string&, const std::string&) {}, "drawn");
    }

    batch::SearchOptions o;
    o.long_search = !short_search || long_search;
    o.config_file = config;
    o.format = search_format == "json" ? batch::SearchFormat::json
               : search_format == "csv" ? batch::SearchFormat::csv
                                        : batch::SearchFormat::text;
    if (!pattern_out.empty() && files.size() != 1) {
        std::fputs("qvz-batch: -o writes the pattern file of one raw data file\n", stderr);
        return batch::exit_usage;
    }
    if (!pattern_out.empty()) {
        if (const std::string why = output_conflict(files, {pattern_out}); !why.empty()) {
            std::fprintf(stderr, "qvz-batch: %s\n", why.c_str());
            return batch::exit_usage;
        }
    }
    o.pattern_file = pattern_out;
    // Several files: one JSON array, one CSV table, or text lines led by the file name.
    std::vector<std::string> outputs;
    const int code = run_files(
        files, jobs,
        [&](const std::string& f) {
            std::string text;
            std::vector<batch::Pattern> patterns;
            batch::Outcome r = batch::search(f, type, o, text, &patterns);
            if (files.size() > 1 && o.format == batch::SearchFormat::json) text = batch::patterns_json(f, patterns);
            if (files.size() > 1 && o.format == batch::SearchFormat::csv) text = batch::patterns_csv(f, patterns, false);
            return pack(r, text);
        },
        [&](const std::string& f, const std::string& text) {
            if (files.size() == 1) {
                std::fwrite(text.data(), 1, text.size(), stdout);
                return;
            }
            if (o.format == batch::SearchFormat::text) {
                std::size_t at = 0;
                while (at < text.size()) {
                    const std::size_t end = text.find('\n', at);
                    std::printf("%s\t%s\n", f.c_str(), text.substr(at, end - at).c_str());
                    at = end == std::string::npos ? text.size() : end + 1;
                }
            } else {
                outputs.push_back(text);
            }
        },
        "searched");
    if (files.size() > 1 && o.format == batch::SearchFormat::csv) {
        std::printf("file,chart,pattern,first,last,score,stage\r\n");
        for (const std::string& t : outputs) std::fwrite(t.data(), 1, t.size(), stdout);
    } else if (files.size() > 1 && o.format == batch::SearchFormat::json) {
        // The arrays of each file joined into one.
        std::string all = "[";
        bool first = true;
        for (const std::string& t : outputs) {
            const auto open = t.find('['), close = t.rfind(']');
            if (open == std::string::npos || close == std::string::npos || close <= open + 1) continue;
            std::string inner = t.substr(open + 1, close - open - 1);
            while (!inner.empty() && (inner.back() == '\n' || inner.back() == ' ')) inner.pop_back();
            if (inner.find_first_not_of(" \n") == std::string::npos) continue;
            all += (first ? "" : ",") + inner;
            first = false;
        }
        std::printf("%s\n]\n", all.c_str());
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    platform::keep_freed_memory();
    platform::remove_scratch_directory_on_signals();
    const int code = run_command(argc, argv);
    // Patterns, lines or help that did not reach standard output (a full disk, a closed
    // pipe) are a failure, not a success.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "qvz-batch: the output could not be written: %s\n",
                     std::strerror(errno ? errno : EIO));
        return batch::exit_file;
    }
    return code;
}
