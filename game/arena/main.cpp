// quartet-arena: two levels of computer player on the same deals, sides swapped.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/arena.h"

// Exits with 2 on bad arguments. It exits with 1 when a file cannot be read or written, a log
// belongs to another match or names a deal twice, or any deal had an illegal play; otherwise it
// exits with 0.
int main(int argc, char** argv) {
  game::stArenaOptions options;
  std::string json;
  CLI::App app(
      "Plays two levels of computer player on the same deals with the sides swapped and prints "
      "games won and points per game for each, with 95% confidence intervals.",
      "quartet-arena");
  // Help shows each option's default, and an option given twice keeps its last value, except
  // --read-logs, which takes all of them.
  app.option_defaults()->always_capture_default()->multi_option_policy(
      CLI::MultiOptionPolicy::TakeLast);
  // A whole number, at least `least`.
  const auto atLeast = [](long least) {
    // The validator returns an empty string to accept. The whole text must be consumed: "12x"
    // fails because used is 2, and text that stol throws on keeps n at -1, which fails.
    return [least](const std::string& v) {
      std::size_t used = 0;
      long n = -1;
      try {
        n = std::stol(v, &used);
      } catch (const std::exception&) {
      }
      return used == v.size() && n >= least
                 ? std::string()
                 : "not a number from " + std::to_string(least) + ": " + v;
    };
  };
  // A comma-separated list of levels, or an error.
  const auto levelList = [](const std::string& v) {
    std::vector<game::BotLevel> levels;
    // Any item that parseBotLevel rejects makes the whole list an empty optional.
    for (std::string_view rest = v;;) {
      const auto comma = rest.find(',');
      const auto level = game::parseBotLevel(rest.substr(0, comma));
      if (!level) return std::optional<std::vector<game::BotLevel>>();
      levels.push_back(*level);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    return std::optional(levels);
  };
  const auto setLevels = [&options, levelList](const std::string& v) {
    // The dereference counts on the check on --levels having accepted the text.
    const auto levels = *levelList(v);
    // One level alone keeps the second as it was, for --against.
    options.levels = {levels[0], levels.size() > 1 ? levels[1] : options.levels[1]};
  };
  app.add_option_function<std::string>(
         "--levels", setLevels,
         "the two levels: easy, normal, hard or expert; one level alone plays against normal "
         "or the mix of --against")
      ->type_name("A[,B]")
      ->check([levelList](const std::string& v) {
        const auto levels = levelList(v);
        // A list with more than two levels is rejected here, although levelList itself accepts it.
        return levels && levels->size() <= 2 ? std::string()
                                             : "not one or two of easy, normal, hard, expert: " + v;
      })
      ->default_str(std::string(game::botLevelName(options.levels[0])) + "," +
                    game::botLevelName(options.levels[1]));
  app.add_option_function<std::string>(
         "--against",
         [&options, levelList](const std::string& v) { options.against = *levelList(v); },
         "the first level plays against this mix instead of the second: the other side's seats "
         "take these levels in turn")
      ->type_name("A,B..")
      ->check([levelList](const std::string& v) {
        return levelList(v) ? std::string() : "not a list of levels: " + v;
      });
  app.add_option("--deals", options.deals, "duplicate deals, two games each")
      ->type_name("N")
      ->check(atLeast(1));
  app.add_option("--seed", options.seed, "the deals")->type_name("N");
  // Zero is allowed here and means every core.
  app.add_option("--jobs", options.jobs, "threads; 0 uses every core")
      ->type_name("N")
      ->check(atLeast(0));
  app.add_option("--playouts", options.playouts,
                 "playouts a hard player runs per decision, an expert " +
                     std::to_string(game::kExpertScale) + " times as many")
      ->type_name("N")
      ->check(atLeast(1));
  app.add_option("--stop-after", options.stopAfterSeconds,
                 "begin no deal after S seconds; report the deals played")
      ->type_name("S")
      ->check(CLI::PositiveNumber);
  app.add_option("--first-deal", options.firstDeal,
                 "the number of the first deal, to play a long match in parts")
      ->type_name("N")
      ->check(atLeast(0));
  app.add_option("--json", json, "also write the figures as JSON")->type_name("FILE");
  std::string dealLog;
  app.add_option("--deal-log", dealLog,
                 "add a line for each deal played to this file, which names the match in its "
                 "first line; a match cut short keeps every deal it finished")
      ->type_name("FILE");
  std::vector<std::string> readLogs;
  app.add_option("--read-logs", readLogs,
                 "play nothing: sum up the deals in these logs of the match the other options "
                 "name (no decision times)")
      ->type_name("FILE..")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->default_str("");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 2;
  }

  game::stArenaResult result;
  // With logs given, no deals are played: each file is read whole and the match the other options
  // name is summed up from them.
  if (!readLogs.empty()) {
    std::vector<std::string> texts;
    for (const std::string& file : readLogs) {
      std::ifstream in(file);
      if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], file.c_str());
        return 1;
      }
      texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string error;
    result.deals = game::readDealLogs(options, texts, error);
    // An error from readDealLogs stops the run before any report is printed.
    if (!error.empty()) {
      std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
      return 1;
    }
  } else {
    std::ofstream log;
    if (!dealLog.empty()) {
      // A log of another match would mix two matches' deals.
      std::ifstream existing(dealLog);
      std::string first;
      std::getline(existing, first);
      const std::string header = game::dealLogHeader(options);
      // The comparison adds "\n" because getline strips it and the header line carries one. A file
      // whose header matches this match is appended to.
      if (!first.empty() && first + "\n" != header) {
        std::fprintf(stderr, "%s: %s is the log of another match: %s\n", argv[0], dealLog.c_str(),
                     first.c_str());
        return 1;
      }
      log.open(dealLog, std::ios::app);
      // The header is written only when the file had no first line.
      if (first.empty()) log << header << std::flush;
      if (!log) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], dealLog.c_str());
        return 1;
      }
    }
    game::stArenaWatch watch;
    if (log.is_open())
      watch.dealPlayed = [&log](const game::stArenaDeal& deal) {
        // Each line is flushed as its deal finishes, so a match that is cut short keeps every deal
        // it finished.
        log << game::dealLogLine(deal) << std::flush;
      };
    // Reports every 20 deals on stderr: the first level's share of wins as a percentage, and the
    // margin in points per game with its half-width.
    watch.progress = [&](const game::stArenaResult& sofar) {
      const game::stEstimate m = sofar.margin();
      std::fprintf(stderr, "%d deals: %s wins %.1f%% against %s, %+.1f +- %.1f points per game\n",
                   int(sofar.deals.size()), game::botLevelName(options.levels[0]),
                   100 * sofar.winShare(0).mean, game::opponentName(options).c_str(), m.mean,
                   m.half);
    };
    watch.progressEvery = 20;
    result = game::runArena(options, watch);
  }
  // The report goes to stdout whether the deals were played or read from logs. The JSON is written
  // after it, so a JSON write failure still leaves the report printed.
  std::cout << game::formatArenaReport(options, result);
  if (!json.empty()) {
    std::ofstream out(json);
    out << game::formatArenaJson(options, result);
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], json.c_str());
      return 1;
    }
  }
  // Any illegal play makes the exit code 1 even after a full report.
  return result.illegalPlays() == 0 ? 0 : 1;
}
