// quartet-arena: two levels of computer player on the same deals, sides swapped.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "game/arena.h"

namespace {

void usage(const char* program) {
  std::printf(
      "usage: %s [options]\n"
      "Plays two levels of computer player on the same deals with the sides swapped and\n"
      "prints games won and points per game for each, with 95%% confidence intervals.\n"
      "  --levels A,B     the two levels: easy, normal, hard or expert (default hard,normal)\n"
      "  --levels A       the first level alone, against normal or the mix of --against\n"
      "  --against A,B..  the first level plays against this mix instead of the second:\n"
      "                   the other side's seats take these levels in turn\n"
      "  --deals N        duplicate deals, two games each (default 100)\n"
      "  --seed N         the deals (default 1)\n"
      "  --jobs N         threads; 0 uses every core (default 1)\n"
      "  --playouts N     playouts a hard player runs per decision, an expert %d times\n"
      "                   as many (default %d)\n"
      "  --stop-after S   begin no deal after S seconds; report the deals played\n"
      "  --json FILE      also write the figures as JSON\n",
      program, game::kExpertScale, game::kDefaultPlayouts);
}

template <typename T>
bool number(std::string_view text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
  game::stArenaOptions options;
  std::string json;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(argv[0]);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s: %s needs a value\n", argv[0], argv[i]);
      return 2;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--levels") {
      const auto comma = value.find(',');
      auto a = game::parseBotLevel(value.substr(0, comma));
      // One level alone keeps the second as it was, for --against.
      auto b = comma == std::string_view::npos ? std::optional(options.levels[1])
                                               : game::parseBotLevel(value.substr(comma + 1));
      ok = a && b;
      if (ok) options.levels = {*a, *b};
    } else if (arg == "--against") {
      options.against.clear();
      for (std::string_view rest = value; ok;) {
        const auto comma = rest.find(',');
        const auto level = game::parseBotLevel(rest.substr(0, comma));
        ok = level.has_value();
        if (ok) options.against.push_back(*level);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
      }
    } else if (arg == "--deals") {
      ok = number(value, options.deals) && options.deals > 0;
    } else if (arg == "--seed") {
      ok = number(value, options.seed);
    } else if (arg == "--jobs") {
      ok = number(value, options.jobs) && options.jobs >= 0;
    } else if (arg == "--playouts") {
      ok = number(value, options.playouts) && options.playouts > 0;
    } else if (arg == "--stop-after") {
      ok = number(value, options.stopAfterSeconds) && options.stopAfterSeconds > 0;
    } else if (arg == "--json") {
      json = value;
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i - 1]);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: %s: not valid: %s\n", argv[0], argv[i - 1], argv[i]);
      return 2;
    }
  }
  auto progress = [&](const game::stArenaResult& sofar) {
    const game::stEstimate m = sofar.margin();
    std::fprintf(stderr, "%d deals: %s wins %.1f%% against %s, %+.1f +- %.1f points per game\n",
                 int(sofar.deals.size()), game::botLevelName(options.levels[0]),
                 100 * sofar.winShare(0).mean, game::opponentName(options).c_str(), m.mean, m.half);
  };
  const game::stArenaResult result = game::runArena(options, progress, 20);
  std::cout << game::formatArenaReport(options, result);
  if (!json.empty()) {
    std::ofstream out(json);
    out << game::formatArenaJson(options, result);
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], json.c_str());
      return 1;
    }
  }
  return result.illegalPlays() == 0 ? 0 : 1;
}
