#include "shell/batch.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "charts/chart_drawing.h"
#include "charts/chart_file.h"
#include "platform/devices/vector_file.h"
#include "platform/display_list.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/scratch_dir.h"
#include "search/pattern_list.h"
#include "search/search.h"
#include "search/search_config.h"
#include "search/series_search.h"
#include "settings/config_files.h"
#include "settings/current_settings.h"

namespace shell::batch {
namespace {

constexpr const char* kChartFile = "batch.cht";
constexpr int kDriver = 1;  // any printer driver number: the batch page device below

// ---- the page device: a page of any size that keeps its pixels and its display list ----
struct PageDevice {
    int width = 640, height = 480;
    bool keep_prompt = false;
    bool displaying = false;  // the display's page is kept; a set-up's is not
    bool vector = false;      // the display list is kept too (for a vector page)
    bool captured = false;
    bool unmade = false;  // a page of the size could not be made (no memory for it)
    platform::DisplayList list;
    platform::Framebuffer page;
};
PageDevice g_device;

void device_open(int) {
    platform::DeviceSpec page = platform::screen_device();
    page.width = g_device.width;
    page.height = g_device.height;
    platform::open_device(page);
    if (!platform::graphics_open()) g_device.unmade = true;
    if (g_device.displaying && g_device.vector) {
        g_device.list = {};
        platform::attach_display_list(&g_device.list);
    }
}
void device_close() {
    if (g_device.displaying) {
        g_device.page = platform::current_page();
        g_device.list.width = g_device.width;
        g_device.list.height = g_device.height;
        g_device.captured = true;
        platform::attach_display_list(nullptr);
    }
    platform::closegraph();
}
void device_leave() {
    platform::attach_display_list(nullptr);
    platform::closegraph();
}
int device_printer_type() { return -1; }  // the screen's page layout, no printer margins
bool device_keeps_prompt() { return g_device.keep_prompt; }
bool device_screen_colours() { return true; }  // the page stands for the screen's
const printer_device_ops kPageDevice{device_open, device_close, device_leave, device_printer_type,
                                     device_keeps_prompt, device_screen_colours};

// What the data after the four header lines hold, said so that the user can find what the
// check refused: the first token that is not a plain number (with its line), a tab, or else
// how many numbers there are beside the layout the chart type takes.
const char* layout_of(const std::string& type) {
    static const std::pair<const char*, const char*> layouts[] = {
        {"XBAR_R", "the subgroup size, then the values of the subgroups"},
        {"XBAR_S", "the subgroup size, then the values of the subgroups"},
        {"XMR", "the individual measurements"},
        {"RUN", "the measurements"},
        {"P", "one pair per sample: its size, then its number of defectives"},
        {"U", "one pair per sample: its size, then its number of defects"},
        {"PN", "the one sample size, then the number of defectives of each sample"},
        {"C", "the number of defects of each sample"},
        {"BAR", "one category per line: its value, then its name"},
        {"PARETO", "one category per line: its value, then its name"},
        {"PIE", "one category per line: its value, then its name"},
        {"HISTOGRAM", "the values"},
        {"POLYGON", "the values"},
        {"CDF", "the values"},
        {"SCATTER", "x and y pairs"},
    };
    for (const auto& [name, layout] : layouts)
        if (type == name) return layout;
    return "the numbers of its layout";
}

bool plain_number(const std::string& t) {
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i]))) digits = true;
        else if (t[i] == '.' && !point) point = true;
        else return false;
    }
    return digits;
}

std::string unsuitable_reason(const std::string& file, const std::string& type) {
    std::vector<std::uint8_t> bytes;
    if (platform::read_file(file, bytes) != platform::ReadError::none) return "it cannot be read";
    const std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string line;
    int number = 0, headers = 0, numbers = 0;
    const bool categories = type == "BAR" || type == "PARETO" || type == "PIE";
    while (std::getline(in, line)) {
        ++number;
        if (headers < 4) {
            ++headers;
            continue;
        }
        if (line.find('\t') != std::string::npos && !categories)
            return "line " + std::to_string(number) + " holds a tab (separate the numbers with blanks)";
        std::istringstream words(line);
        std::string w;
        bool first = true;
        while (words >> w) {
            // A category's name follows its value.
            if (categories && !first) break;
            if (!plain_number(w))
                return "line " + std::to_string(number) + ": \"" + w.substr(0, 20) + "\" is not a plain number";
            ++numbers;
            first = false;
        }
    }
    if (headers < 4) return "it has fewer than the four header lines (title, subtitle, the two axis labels)";
    return std::to_string(numbers) + (categories ? " categories" : " numbers") +
           " follow the four header lines; the chart takes " + layout_of(type) +
           ", within the counts its raw data page in the manual gives";
}

// ---- one file's scratch directory ----
class Workspace {
public:
    // The raw data file copied in under its own name; the settings the chart takes.
    Outcome open(const std::string& raw_data, const std::string& chart_type, const std::string& options_file) {
        if (!find_chart_type(chart_type.c_str())) return {exit_usage, "unknown chart type \"" + chart_type + "\""};
        if (!chart_type_available(chart_type.c_str())) return {exit_usage, chart_unavailable_text(chart_type.c_str())};
        const auto slash = raw_data.find_last_of('/');
        name_ = slash == std::string::npos ? raw_data : raw_data.substr(slash + 1);
        if (name_.empty() || name_.size() > 19)
            return {exit_file, "the file name \"" + name_ + "\" has more than 19 characters (or none); rename it"};
        if (!platform::is_regular_file(raw_data)) {
            // A directory, a named pipe or a device is never opened; a name that is none of
            // these does not exist.
            errno = platform::is_directory(raw_data) ? EISDIR : platform::modification_time(raw_data) ? EINVAL : ENOENT;
            return {exit_file, "cannot be read: " + platform::file_error_text(errno)};
        }
        if (!options_file.empty()) {
            std::vector<std::uint8_t> bytes;
            const auto e = platform::read_file(options_file, bytes, 1u << 16);
            if (e != platform::ReadError::none)
                return {exit_file, "the options " + options_file + " cannot be read: " + platform::read_error_text(e)};
            options_ = std::make_unique<options_config>();
            set_options_defaults(*options_);
            decode_options(bytes.data(), bytes.size(), *options_);
        }
        const std::string from = platform::absolute_path(raw_data);
        if (!dir_.ok() || !dir_.clear() || !dir_.enter())
            return {exit_file, std::string("cannot make a scratch directory: ") + std::strerror(errno)};
        if (!dir_.copy_in(from, name_)) return {exit_file, "cannot be read: " + platform::file_error_text(errno)};
        // The chart options in force, as the option menu leaves them.
        optcfg = options_.get();
        active_enhanced_print = options_ ? options_->enhanced_print : 0;
        active_regression_line = options_ ? options_->regression_line : 0;
        if (check_raw_data(name_.c_str(), chart_type.c_str()) != 1)
            return {exit_unsuitable, "the data do not suit the " + chart_type + " chart: " +
                                         unsuitable_reason(name_, chart_type)};
        return {};
    }
    ~Workspace() {
        optcfg = nullptr;
        active_enhanced_print = active_regression_line = 0;
        dir_.leave();
        dir_.clear();  // the copy of the raw data goes now, not at the end of the run
    }
    const std::string& name() const { return name_; }

private:
    // The process's one scratch directory, emptied for each file.
    platform::ScratchDirectory& dir_ = platform::shared_scratch_directory();
    std::string name_;
    std::unique_ptr<options_config> options_;
};

std::string setup_failure(std::int16_t code) {
    switch (code) {
        case chart_raw_data_unopenable: return "cannot be read";
        case chart_file_unopenable:
        case chart_file_unreadable: return "the chart file could not be written in the scratch directory";
        case chart_data_unusable: return "the data do not suit the chart";
        default: return "the chart could not be set up";
    }
}

// The text and the records of one search.
std::vector<Pattern> parse_patterns(const std::string& text) {
    std::vector<Pattern> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        char chart[32] = {}, name[32] = {};
        Pattern p;
        if (std::sscanf(line.c_str(), "%31s %d %d %31s %lf", chart, &p.first, &p.last, name, &p.score) != 5) continue;
        p.chart = chart;
        p.name = name;
        out.push_back(p);
    }
    return out;
}

// Watches one chart's search: what the list holds when the exhaustive stage begins is what
// the class searches found (the rules' stage); a short search never gets there, so all of
// its patterns are the rules'.
class StageObserver : public search_observer {
public:
    explicit StageObserver(const pattern_list& list) : list_(list) {}
    void exhaustive_stage() override { rules_ = std::make_unique<pattern_list>(list_); }
    // The patterns of the rules' stage (all of them when the exhaustive stage did not run).
    const pattern_list& rules() const { return rules_ ? *rules_ : list_; }

private:
    const pattern_list& list_;
    std::unique_ptr<pattern_list> rules_;
};

// One search of the series: the pattern file's text, and the patterns with their stage.
std::string run_search(const char* chart_type, const chart_series& series, search_length length,
                       std::vector<Pattern>& patterns) {
    auto first = std::make_unique<pattern_list>();
    auto second = std::make_unique<pattern_list>();
    StageObserver first_stage(*first), second_stage(*second);
    search_chart_series(chart_type, series, length, *first, second.get(), first_stage, second_stage);
    const bool two_charts = series.extra_charts == 1;
    const std::string text = chart_pattern_text(*first, two_charts ? second.get() : nullptr);
    patterns = parse_patterns(text);
    // What the class searches alone found is the rules' stage; the rest the windows'.
    const std::string rules = chart_pattern_text(first_stage.rules(), two_charts ? &second_stage.rules() : nullptr);
    std::set<std::tuple<std::string, std::string, int, int>> by_rules;
    for (const Pattern& p : parse_patterns(rules)) by_rules.insert({p.chart, p.name, p.first, p.last});
    for (Pattern& p : patterns) p.stage = by_rules.count({p.chart, p.name, p.first, p.last}) ? "rules" : "windows";
    return text;
}

}  // namespace

bool locate_data(const char* argv0) {
    platform::set_system_dirs(platform::locate_system_dirs(argv0));
    platform::use_headless_console(false);
    return !platform::system_dirs().data.empty();
}

Outcome check(const std::string& raw_data, const std::string& chart_type) {
    Workspace w;
    Outcome o = w.open(raw_data, chart_type, "");
    if (o.code == exit_ok) o.message = raw_data + ": the data suit the " + chart_type + " chart";
    return o;
}

bool format_of(const std::string& path, Format& format) {
    auto ends = [&](const char* ext) {
        const std::size_t n = std::strlen(ext);
        if (path.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
        return true;
    };
    if (ends(".png")) format = Format::png;
    else if (ends(".svg")) format = Format::svg;
    else if (ends(".pdf")) format = Format::pdf;
    else if (ends(".ps")) format = Format::postscript;
    else return false;
    return true;
}

Outcome chart(const std::string& raw_data, const std::string& chart_type, const std::string& out, Format format,
              const ChartOptions& options) {
    const std::string target = platform::absolute_path(out);
    Workspace w;
    if (Outcome o = w.open(raw_data, chart_type, options.options_file); o.code != exit_ok) return o;
    g_device = PageDevice{};
    g_device.width = options.width;
    g_device.height = options.height;
    g_device.keep_prompt = options.keep_prompt;
    g_device.vector = format != Format::png;
    install_printer_device(&kPageDevice);
    struct Uninstall {
        ~Uninstall() { install_printer_device(nullptr); }
    } uninstall;
    const std::int16_t made = setup_chart(chart_type.c_str(), w.name().c_str(), kChartFile, kDriver);
    if (made <= 0) return {made == chart_data_unusable ? exit_unsuitable : exit_file, setup_failure(made)};
    if (options.mark_first > 0) {
        // Marks beyond the chart's points would ring nothing, and say nothing of it.
        const std::string marks = "--mark " + std::to_string(options.mark_first) + "-" + std::to_string(options.mark_last);
        chart_series series;
        if (is_diagram_type(chart_type.c_str()) || read_plotted_series(chart_type.c_str(), kChartFile, series) != 1)
            return {exit_usage, marks + ": marks are rung on the points of a control chart; " + chart_type + " is a diagram"};
        if (options.mark_last > series.point_count)
            return {exit_usage, marks + ": the chart has " + std::to_string(series.point_count) + " points"};
    }
    g_device.displaying = true;
    const std::int16_t shown = show_chart(chart_type.c_str(), kChartFile, options.mark_first, options.mark_last,
                                          options.mark_chart.c_str(), "", kDriver);
    if (g_device.unmade)
        return {exit_file, "there is no memory for a page of " + std::to_string(options.width) + " x " +
                               std::to_string(options.height) + " pixels"};
    if (shown != 1 || !g_device.captured) return {exit_file, "the chart could not be drawn"};
    // The page is made again from its data whenever it is asked for, so it is written without
    // the wait for the disk (platform::write_output_file), still whole or not at all.
    bool written = false;
    if (format == Format::png) {
        const std::vector<std::uint8_t> png = platform::encode_png(g_device.page);
        errno = EIO;
        written = !png.empty() && platform::write_output_file(target, png.data(), png.size());
    } else {
        std::string page;
        written = platform::encode_vector_page(g_device.list,
                                               format == Format::svg   ? platform::VectorFormat::svg
                                               : format == Format::pdf ? platform::VectorFormat::pdf
                                                                       : platform::VectorFormat::postscript,
                                               page) &&
                  platform::write_output_file(target, page.data(), page.size());
    }
    if (!written) return {exit_file, out + " cannot be written: " + platform::file_error_text(errno)};
    return {exit_ok, raw_data + " -> " + out};
}

Outcome search(const std::string& raw_data, const std::string& chart_type, const SearchOptions& options,
               std::string& text, std::vector<Pattern>* patterns) {
    const std::string config = options.config_file.empty() ? std::string() : platform::absolute_path(options.config_file);
    const std::string pattern_file = options.pattern_file.empty() ? std::string() : platform::absolute_path(options.pattern_file);
    Workspace w;
    if (Outcome o = w.open(raw_data, chart_type, ""); o.code != exit_ok) return o;
    if (is_diagram_type(chart_type.c_str())) return {exit_usage, "the pattern search is for control charts; " + chart_type + " is a diagram"};
    const std::string config_path = config.empty() ? search_config_path("qvz.cfg") : config;
    if (read_search_cfg(config_path.c_str()) < 0) return {exit_file, "cannot read the search settings " + config_path};
    const std::int16_t made = setup_chart(chart_type.c_str(), w.name().c_str(), kChartFile, 0);
    if (made <= 0) return {made == chart_data_unusable ? exit_unsuitable : exit_file, setup_failure(made)};
    chart_series series;
    if (read_plotted_series(chart_type.c_str(), kChartFile, series) != 1) return {exit_file, "the chart file could not be read back"};

    const search_length length = options.long_search ? search_length::long_search : search_length::short_search;
    std::vector<Pattern> list;
    const std::string found = run_search(chart_type.c_str(), series, length, list);

    if (!pattern_file.empty() && !platform::write_file_atomic(pattern_file, found.data(), found.size()))
        return {exit_file, options.pattern_file + " cannot be written: " + platform::file_error_text(errno)};
    switch (options.format) {
        case SearchFormat::text: text = found; break;
        case SearchFormat::json: text = patterns_json(raw_data, list); break;
        case SearchFormat::csv: text = patterns_csv(raw_data, list, true); break;
    }
    if (patterns) *patterns = list;
    return {exit_ok, raw_data + ": " + std::to_string(list.size()) + " patterns"};
}

std::string patterns_json(const std::string& file, const std::vector<Pattern>& patterns) {
    nlohmann::json array = nlohmann::json::array();
    for (const Pattern& p : patterns)
        array.push_back({{"file", file}, {"chart", p.chart}, {"pattern", p.name}, {"first", p.first},
                         {"last", p.last}, {"score", p.score}, {"stage", p.stage}});
    // A file name is bytes: one that is not UTF-8 is written with U+FFFD for each bad byte.
    return array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {
// A CSV field by RFC 4180: quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}
}  // namespace

std::string patterns_csv(const std::string& file, const std::vector<Pattern>& patterns, bool header) {
    std::string out = header ? "file,chart,pattern,first,last,score,stage\r\n" : "";
    char score[32];
    for (const Pattern& p : patterns) {
        std::snprintf(score, sizeof score, "%.3f", p.score);
        out += csv_field(file) + "," + csv_field(p.chart) + "," + csv_field(p.name) + "," + std::to_string(p.first) +
               "," + std::to_string(p.last) + "," + score + "," + p.stage + "\r\n";
    }
    return out;
}

}  // namespace shell::batch
