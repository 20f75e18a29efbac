// Draws the performance chart: the receive path beside raw rapidjson, per
// message, and the cost of classifyPlay and canFollow by play size, from the
// JSON that Google Benchmark writes; or, with --arena, the points per game of
// each level in quartet-arena matches, from the JSON the arena writes.
//   quartet_chart --receive net.json --rules cards.json [--machine machine.txt] --out chart.png
//   quartet_chart --arena a.json [--arena b.json ...] --out chart.png
#include <cairo.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One benchmark run reduced to what the panels plot; a rate left at 0 means the run did not report
// it, and the receive panel skips zero rates.
struct Figure {
  std::string name;  // the benchmark's run name, e.g. "BM_CanFollow/8"
  // CPU time per iteration, converted from the run's time_unit by toNanoseconds.
  double nanoseconds = 0;
  double itemsPerSecond = 0;
  double clientCpuPerSecond = 0;  // the counter "client_cpu_frames_per_second", when given
  // The counter "rapidjson_beside_frames_per_second": rapidjson's rate measured
  // between the passes of the whole path, when given.
  double rapidjsonBesidePerSecond = 0;
};

// Scales a Google Benchmark time to nanoseconds; "ns" and any unit not listed pass through
// unchanged, so 2.5 with "us" gives 2500.
double toNanoseconds(double value, const std::string& unit) {
  if (unit == "us") return value * 1e3;
  if (unit == "ms") return value * 1e6;
  if (unit == "s") return value * 1e9;
  return value;
}

// One figure per run: the median where repetitions were aggregated, else the run itself.
std::vector<Figure> readFigures(const std::string& path) {
  std::vector<Figure> figures;
  std::ifstream in(path);
  // A missing file yields no figures and no message; the panel then draws its "no ... figures"
  // note.
  if (!in) return figures;
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document document;
  document.Parse(text.str().c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("benchmarks")) {
    std::fprintf(stderr, "chart: %s is not Google Benchmark JSON\n", path.c_str());
    return figures;
  }
  // Keyed by run name: medians holds the "median" aggregate, plain the first non-aggregate run
  // seen, which is used only when no median exists.
  std::map<std::string, Figure> medians;
  std::map<std::string, Figure> plain;
  // Run names in first-seen order, so bars and series follow the benchmark file rather than the
  // maps' sorted order.
  std::vector<std::string> order;
  for (const rapidjson::Value& run : document["benchmarks"].GetArray()) {
    if (!run.HasMember("run_name") || !run.HasMember("cpu_time")) continue;
    Figure figure;
    figure.name = run["run_name"].GetString();
    // A run without time_unit is taken as nanoseconds.
    std::string unit = run.HasMember("time_unit") ? run["time_unit"].GetString() : "ns";
    figure.nanoseconds = toNanoseconds(run["cpu_time"].GetDouble(), unit);
    if (run.HasMember("items_per_second")) {
      figure.itemsPerSecond = run["items_per_second"].GetDouble();
    }
    if (run.HasMember("client_cpu_frames_per_second")) {
      figure.clientCpuPerSecond = run["client_cpu_frames_per_second"].GetDouble();
    }
    if (run.HasMember("rapidjson_beside_frames_per_second")) {
      figure.rapidjsonBesidePerSecond = run["rapidjson_beside_frames_per_second"].GetDouble();
    }
    if (std::find(order.begin(), order.end(), figure.name) == order.end())
      order.push_back(figure.name);
    const bool aggregate =
        run.HasMember("run_type") && std::string(run["run_type"].GetString()) == "aggregate";
    if (aggregate) {
      if (std::string(run["aggregate_name"].GetString()) == "median") medians[figure.name] = figure;
    } else if (!plain.count(figure.name)) {
      plain[figure.name] = figure;
    }
  }
  // A name seen only in other aggregates, such as a mean, has no entry in either map and is
  // dropped here.
  for (const std::string& name : order) {
    if (medians.count(name))
      figures.push_back(medians[name]);
    else if (plain.count(name))
      figures.push_back(plain[name]);
  }
  return figures;
}

// A panel's area in pixels: top-left corner, width and height.
struct Box {
  double x, y, w, h;
};

// Draws s with its baseline at y; align is the fraction of the text's advance placed left of x, so
// 0 starts at x, 0.5 centres on it and 1 ends at it.
void text(cairo_t* cr, double x, double y, const std::string& s, double size, bool bold = false,
          double align = 0) {
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, s.c_str(), &extents);
  cairo_move_to(cr, x - align * extents.x_advance, y);
  cairo_show_text(cr, s.c_str());
}

// Whole numbers print without decimals; others keep about three significant digits: 123.4 gives
// "123", 12.34 gives "12.3", 1.234 gives "1.23".
std::string format(double value) {
  char buffer[32];
  if (value == 0) return "0";
  if (value == std::floor(value)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  if (value >= 100)
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  else if (value >= 10)
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
  else
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// A "nice" upper end for an axis: 1, 2 or 5 times a power of ten.
double niceCeiling(double value) {
  if (value <= 0) return 1;
  double power = std::pow(10, std::floor(std::log10(value)));
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * power >= value) return step * power;
  }
  return 10 * power;
}

// Strips a leading "BM_" and turns a timing suffix into words:
// "BM_ReceivePathLoopback/process_time/real_time" becomes "ReceivePathLoopback (all threads'
// CPU)", since process_time is tested first.
std::string shortName(const std::string& run) {
  std::string name = run.rfind("BM_", 0) == 0 ? run.substr(3) : run;
  // "ReceivePathLoopback/process_time/real_time" and the like.
  if (name.find("process_time") != std::string::npos)
    name = name.substr(0, name.find('/')) + " (all threads' CPU)";
  else if (name.find("real_time") != std::string::npos)
    name = name.substr(0, name.find('/')) + " (wall)";
  return name;
}

// Bars on a logarithmic axis: the figures run from nanoseconds (framing) to
// microseconds (the whole path over loopback, by wall time).
void receivePanel(cairo_t* cr, Box box, const std::vector<Figure>& figures) {
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(cr, box.x, box.y + 18, "Receive path: ns per message, log scale (lower is better)", 16,
       true);
  std::vector<std::pair<std::string, double>> bars;
  for (const Figure& figure : figures) {
    // Runs without items_per_second get no bar; a bar's length is the inverse rate, so 2e6 items
    // per second is 500 ns per message.
    if (figure.itemsPerSecond <= 0) continue;
    bars.emplace_back(shortName(figure.name), 1e9 / figure.itemsPerSecond);
    if (figure.clientCpuPerSecond > 0) {
      // The client-CPU bar keeps the label up to its " (" suffix, so "X (wall)" becomes "X (client
      // CPU)".
      std::string name = shortName(figure.name);
      name = name.substr(0, name.find(" (")) + " (client CPU)";
      bars.emplace_back(name, 1e9 / figure.clientCpuPerSecond);
    }
    if (figure.rapidjsonBesidePerSecond > 0) {
      bars.emplace_back("RapidjsonDocumentParse (beside it)",
                        1e9 / figure.rapidjsonBesidePerSecond);
    }
  }
  if (bars.empty()) {
    text(cr, box.x, box.y + 50, "no receive-path figures", 13);
    return;
  }
  // low and high decide which decades the log axis shows.
  double low = 1e300, high = 0;
  for (auto& bar : bars) {
    low = std::min(low, bar.second);
    high = std::max(high, bar.second);
  }
  // low 35 ns and high 4200 ns give first 1 and last 4, an axis from 10 to 10000; last is at least
  // first + 1 so the span is never zero, and low is floored at 1e-3 before its log.
  const int first = static_cast<int>(std::floor(std::log10(std::max(low, 1e-3))));
  const int last = std::max(first + 1, static_cast<int>(std::ceil(std::log10(high))));
  const double labelWidth = 250, left = box.x + labelWidth, width = box.w - labelWidth - 60;
  // Rows share the height left after title and axis, capped at 44 px: a 510 px panel leaves 440,
  // so five bars get 44 each and twenty get 22.
  const double rowHeight = std::min(44.0, (box.h - 70) / bars.size());
  // Maps nanoseconds to x on the log axis; 10^first lands on left and 10^last on left + width.
  auto xOf = [&](double ns) {
    return left + width * (std::log10(ns) - first) / static_cast<double>(last - first);
  };
  const double axisY = box.y + 40 + bars.size() * rowHeight;
  cairo_set_line_width(cr, 1);
  for (int power = first; power <= last; ++power) {
    const double x = xOf(std::pow(10, power));
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, x, box.y + 36);
    cairo_line_to(cr, x, axisY);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    text(cr, x, axisY + 16, format(std::pow(10, power)), 11, false, 0.5);
  }
  text(cr, left + width / 2, axisY + 34, "ns per message", 12, false, 0.5);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double y = box.y + 40 + i * rowHeight;
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, left - 8, y + rowHeight * 0.6, bars[i].first, 12, false, 1);
    // At least 1 px, so the shortest bar stays visible.
    const double w = std::max(1.0, xOf(bars[i].second) - left);
    // Bars whose label names Rapidjson are drawn grey, apart from the blue of the other bars.
    if (bars[i].first.find("Rapidjson") != std::string::npos) {
      cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
    } else {
      cairo_set_source_rgb(cr, 0.16, 0.45, 0.72);
    }
    cairo_rectangle(cr, left, y + 4, w, rowHeight - 10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, left + w + 6, y + rowHeight * 0.6, format(bars[i].second), 12);
  }
  cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
  cairo_move_to(cr, left, axisY);
  cairo_line_to(cr, left + width, axisY);
  cairo_stroke(cr);
}

// One line per benchmark function, CPU ns against the number after the slash in the run name, on a
// linear axis from 0 to niceCeiling of the largest time.
void rulesPanel(cairo_t* cr, Box box, const std::vector<Figure>& figures) {
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(cr, box.x, box.y + 18, "Rules: CPU ns per call by play size", 16, true);
  // Series by function: "BM_CanFollow/8" gives series CanFollow, x = 8.
  std::map<std::string, std::vector<std::pair<int, double>>> series;
  std::vector<std::string> order;
  for (const Figure& figure : figures) {
    auto slash = figure.name.find('/');
    if (slash == std::string::npos) continue;
    std::string name = shortName(figure.name.substr(0, slash));
    if (name == "CopyOnly") continue;
    // std::atoi reads only the leading digits after the first slash, so "8" and "8/real_time" both
    // give 8.
    int cards = std::atoi(figure.name.c_str() + slash + 1);
    // A series joins order on first sight, which fixes its colour and legend slot.
    if (!series.count(name)) order.push_back(name);
    series[name].emplace_back(cards, figure.nanoseconds);
  }
  if (series.empty()) {
    text(cr, box.x, box.y + 50, "no rules figures", 13);
    return;
  }
  int maxCards = 1;
  double top = 0;
  for (auto& [name, points] : series) {
    for (auto& [cards, ns] : points) {
      maxCards = std::max(maxCards, cards);
      top = std::max(top, ns);
    }
  }
  top = niceCeiling(top);
  const Box plot{box.x + 50, box.y + 40, box.w - 70, box.h - 110};
  cairo_set_line_width(cr, 1);
  for (int i = 0; i <= 4; ++i) {
    // Five gridlines at 0, a quarter, a half, three quarters and all of top, from the bottom up.
    double y = plot.y + plot.h - plot.h * i / 4;
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, plot.x, y);
    cairo_line_to(cr, plot.x + plot.w, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    text(cr, plot.x - 6, y + 4, format(top * i / 4), 11, false, 1);
  }
  // A label every card, or every second card once maxCards exceeds 16 so they do not crowd.
  for (int cards = 1; cards <= maxCards; cards += (maxCards > 16 ? 2 : 1)) {
    // Card counts map linearly, 1 at the left edge and maxCards at the right; max(1, ...) keeps a
    // plot whose only size is 1 from dividing by zero.
    double x = plot.x + plot.w * (cards - 1) / std::max(1, maxCards - 1);
    text(cr, x, plot.y + plot.h + 16, std::to_string(cards), 11, false, 0.5);
  }
  text(cr, plot.x + plot.w / 2, plot.y + plot.h + 34, "cards in the play", 12, false, 0.5);
  const double colours[][3] = {
      {0.16, 0.45, 0.72}, {0.85, 0.37, 0.0}, {0.2, 0.6, 0.3}, {0.6, 0.2, 0.6}};
  for (std::size_t s = 0; s < order.size(); ++s) {
    // Colours repeat from the fifth series on.
    const double* c = colours[s % 4];
    cairo_set_source_rgb(cr, c[0], c[1], c[2]);
    cairo_set_line_width(cr, 2);
    // A copy sorted by card count, so the line runs left to right whatever order the runs came in.
    auto points = series[order[s]];
    std::sort(points.begin(), points.end());
    for (std::size_t i = 0; i < points.size(); ++i) {
      double x = plot.x + plot.w * (points[i].first - 1) / std::max(1, maxCards - 1);
      // y grows downward, so time is measured up from the plot's bottom; top from niceCeiling is
      // never below the largest time.
      double y = plot.y + plot.h - plot.h * points[i].second / top;
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
    for (auto& [cards, ns] : points) {
      double x = plot.x + plot.w * (cards - 1) / std::max(1, maxCards - 1);
      double y = plot.y + plot.h - plot.h * ns / top;
      cairo_arc(cr, x, y, 2.5, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    double legendY = box.y + box.h - 22;
    // Legend entries sit 210 px apart along the bottom of the panel.
    double legendX = box.x + 50 + s * 210;
    cairo_rectangle(cr, legendX, legendY - 9, 14, 10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, legendX + 20, legendY, order[s], 12);
  }
}

// One arena match between two levels: per side, points per game, the half-width of its 95%
// interval and the fraction of games won, plus the number of deals.
struct Match {
  std::string levels[2];
  double points[2] = {}, pointsCi[2] = {}, winShare[2] = {};
  int deals = 0;
};

// Fills match from the arena's JSON and reports on stderr when it does not parse or lacks a
// required member; each array is read at indexes 0 and 1 only.
bool readMatch(const std::string& path, Match& match) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document d;
  d.Parse(text.str().c_str());
  if (d.HasParseError() || !d.IsObject() || !d.HasMember("levels") || !d.HasMember("points") ||
      !d.HasMember("pointsCi") || !d.HasMember("winShare") || !d.HasMember("deals")) {
    std::fprintf(stderr, "chart: %s is not quartet-arena JSON\n", path.c_str());
    return false;
  }
  for (int k = 0; k < 2; ++k) {
    match.levels[k] = d["levels"][k].GetString();
    match.points[k] = d["points"][k].GetDouble();
    match.pointsCi[k] = d["pointsCi"][k].GetDouble();
    match.winShare[k] = d["winShare"][k].GetDouble();
  }
  match.deals = d["deals"].GetInt();
  return true;
}

// A level name containing '+' is taken as a mix and drawn grey; any other unlisted name gets
// green.
void levelColour(cairo_t* cr, const std::string& level) {
  if (level == "hard")
    cairo_set_source_rgb(cr, 0.75, 0.22, 0.17);
  else if (level == "normal")
    cairo_set_source_rgb(cr, 0.16, 0.45, 0.72);
  else if (level == "expert")
    cairo_set_source_rgb(cr, 0.48, 0.3, 0.62);
  else if (level.find('+') != std::string::npos)  // a mix of levels
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  else
    cairo_set_source_rgb(cr, 0.45, 0.65, 0.3);
}

// Two bars a match, with the 95% interval as a whisker; the deal holds 200
// points, so the line at 100 is an even match.
void arenaPanel(cairo_t* cr, Box box, const std::vector<Match>& matches) {
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(cr, box.x, box.y + 18,
       "Points per game by level, duplicate deals with sides swapped (95% interval)", 16, true);
  const Box plot{box.x + 50, box.y + 40, box.w - 70, box.h - 100};
  // A fixed scale, not fitted to the data: yOf maps 0 points to the plot's bottom and 160 to its
  // top.
  const double top = 160;
  auto yOf = [&](double points) { return plot.y + plot.h - plot.h * points / top; };
  cairo_set_line_width(cr, 1);
  for (int v = 0; v <= top; v += 20) {
    // Gridlines every 20 points; the one at 100, an even match, is drawn darker.
    cairo_set_source_rgb(cr, v == 100 ? 0.5 : 0.88, v == 100 ? 0.5 : 0.88, v == 100 ? 0.5 : 0.88);
    cairo_move_to(cr, plot.x, yOf(v));
    cairo_line_to(cr, plot.x + plot.w, yOf(v));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    text(cr, plot.x - 6, yOf(v) + 4, std::to_string(v), 11, false, 1);
  }
  // Each match gets an equal slot; its two bars are 30% of it each, starting 15% in, so they fill
  // the middle 60% and the caption at x0 + barWidth sits between them.
  const double slot = plot.w / std::max<std::size_t>(1, matches.size());
  for (std::size_t m = 0; m < matches.size(); ++m) {
    const Match& match = matches[m];
    const double x0 = plot.x + slot * m + slot * 0.15, barWidth = slot * 0.3;
    for (int k = 0; k < 2; ++k) {
      const double x = x0 + k * barWidth;
      levelColour(cr, match.levels[k]);
      cairo_rectangle(cr, x + 4, yOf(match.points[k]), barWidth - 8,
                      plot.y + plot.h - yOf(match.points[k]));
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
      cairo_set_line_width(cr, 1.5);
      const double mid = x + barWidth / 2;
      // Whisker ends at points minus and plus the interval; lo is the lower value but the larger
      // y, since y grows downward.
      const double lo = yOf(match.points[k] - match.pointsCi[k]);
      const double hi = yOf(match.points[k] + match.pointsCi[k]);
      cairo_move_to(cr, mid, lo);
      cairo_line_to(cr, mid, hi);
      cairo_move_to(cr, mid - 6, lo);
      cairo_line_to(cr, mid + 6, lo);
      cairo_move_to(cr, mid - 6, hi);
      cairo_line_to(cr, mid + 6, hi);
      cairo_stroke(cr);
      text(cr, mid, hi - 18, format(match.points[k]), 12, true, 0.5);
      char share[32];
      // winShare is a fraction, so 0.523 prints as "52.3% won".
      std::snprintf(share, sizeof share, "%.1f%% won", 100 * match.winShare[k]);
      text(cr, mid, hi - 5, share, 10, false, 0.5);
      text(cr, mid, plot.y + plot.h + 16, match.levels[k], 12, false, 0.5);
    }
    text(cr, x0 + barWidth, plot.y + plot.h + 34,
         match.levels[0] + " v " + match.levels[1] + ", " + std::to_string(match.deals) + " deals",
         12, true, 0.5);
  }
}

// Builds the footer from "key: value" lines; a missing or empty path reads nothing and returns "",
// which leaves the footer out. The result reads cpu, cores, load, then the date.
std::string readMachine(const std::string& path) {
  std::ifstream in(path);
  std::string line, cpu, date, load;
  while (std::getline(in, line)) {
    if (line.rfind("cpu: ", 0) == 0) cpu = line.substr(5);
    if (line.rfind("date: ", 0) == 0) date = line.substr(6);
    if (line.rfind("load before: ", 0) == 0) load = line.substr(13);
    // The core count is appended to cpu, so it survives only when its line comes after the "cpu: "
    // line, which would otherwise overwrite it.
    if (line.rfind("cores: ", 0) == 0) cpu += ", " + line.substr(7) + " cores";
  }
  if (cpu.empty()) return "";
  return cpu + (load.empty() ? "" : ", load " + load) + (date.empty() ? "" : ", " + date);
}

}  // namespace

// Any --arena draws the arena panel alone; otherwise the receive and rules panels are drawn side
// by side.
int main(int argc, char** argv) {
  std::string receive, rules, machine, out = "performance-chart.png";
  std::vector<std::string> arena;
  // Flags come in flag and value pairs; a trailing flag with no value is ignored, and an unknown
  // flag prints usage and exits with 2.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--arena"))
      arena.push_back(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--receive"))
      receive = argv[i + 1];
    else if (!std::strcmp(argv[i], "--rules"))
      rules = argv[i + 1];
    else if (!std::strcmp(argv[i], "--machine"))
      machine = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out"))
      out = argv[i + 1];
    else {
      std::fprintf(stderr,
                   "usage: %s --receive net.json --rules cards.json [--machine f] --out f.png\n"
                   "       %s --arena match.json [--arena ...] [--machine f] --out f.png\n",
                   argv[0], argv[0]);
      return 2;
    }
  }
  std::vector<Match> matches;
  for (const std::string& path : arena) {
    Match match;
    // Any unreadable match ends the program with 1 before anything is drawn.
    if (!readMatch(path, match)) return 1;
    matches.push_back(match);
  }
  // Wide enough for the panel's title however few the matches.
  const int width = arena.empty() ? 1400 : std::max(820, 300 + 260 * int(matches.size()));
  const int height = 560;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (!arena.empty()) {
    arenaPanel(cr, {20, 10, double(width) - 40, height - 50}, matches);
  } else {
    // An empty --receive or --rules path reads no figures, and that panel shows its empty note.
    receivePanel(cr, {20, 10, 700, height - 50}, readFigures(receive));
    rulesPanel(cr, {740, 10, 640, height - 50}, readFigures(rules));
  }
  std::string about = readMachine(machine);
  if (!about.empty()) {
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    text(cr, 20, height - 12,
         "Measured on " + about + (arena.empty() ? " (scripts/bench)" : " (quartet-arena)"), 11);
  }
  // The context is released before writing; the surface keeps the drawing until
  // cairo_surface_destroy.
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(surface, out.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "chart: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
