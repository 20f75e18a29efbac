/*
 * Counts what the server reports to it and renders those counts, with the gauges passed in, as
 * Prometheus text. Close reasons become short labels by matching their prefix, game starts and
 * ends are read from the kind of each message sent to seat 0, and computer players' decision times
 * fill a fixed histogram. format writes the counters in a fixed order, giving each family its HELP
 * and TYPE lines before its samples.
 */
#include "metrics.h"

#include <cstdio>
#include <utility>

#include "protocol/keys.h"

namespace server {
namespace {

// Upper bounds of the decision-time buckets, in seconds: a hard computer
// player takes a few milliseconds at the median and well under 50 ms at worst.
constexpr std::array<double, 11> kDecisionBounds = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02,
                                                    0.05,   0.1,   0.2,   0.5,   1.0};

// Needs the closing quote right after the kind, so kind "ab" matches {"opt":"ab", but not
// {"opt":"abc"; the size test keeps that index inside the text.
bool isKind(std::string_view text, std::string_view kind) {
  // Server messages begin with their kind: {"opt":"KIND", ...
  constexpr std::string_view kPrefix = "{\"opt\":\"";
  return text.size() > kPrefix.size() + kind.size() && text.starts_with(kPrefix) &&
         text.substr(kPrefix.size(), kind.size()) == kind &&
         text[kPrefix.size() + kind.size()] == '"';
}

// Up to nine significant digits, with no trailing zeros: the bound 1.0 prints as "1" and 0.0005 as
// "0.0005".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// Braces appear only when there are labels, so an unlabelled sample reads "name value".
void sample(std::string& out, std::string_view name, std::string_view labels, double value) {
  out.append(name);
  if (!labels.empty()) out.append("{").append(labels).append("}");
  out.append(" ").append(number(value)).append("\n");
}

}  // namespace

// The first matching prefix wins, so the order matters: "not reading its messages" is itself a
// prefix of the output-budget reason and would take it if listed first. A reason that matches no
// prefix is "other".
std::string_view closeCause(std::string_view reason) {
  // The reasons the server gives, most specific first.
  static constexpr std::pair<std::string_view, std::string_view> kCauses[] = {
      {"not reading its messages, with the output budget spent", "output_budget"},
      {"not reading its messages", "unread"},
      {"no request in time", "first_request"},
      {"a request stalled", "stalled_request"},
      {"silent too long", "idle"},
      {"malformed request", "malformed"},
      {"bad frame length", "bad_frame"},
      {"peer closed", "peer_closed"},
      {"write failed", "write_failed"},
  };
  for (const auto& [prefix, cause] : kCauses)
    if (reason.starts_with(prefix)) return cause;
  return "other";
}

// Only causes that have occurred get a key, so format lists only those, while the refusal causes
// are always written.
void CMetrics::closed(std::string_view reason) {
  ++closed_[std::string(closeCause(reason))];
}

void CMetrics::observe(int site, std::string_view text) {
  // Each message goes to every seat; counting only seat 0's copy counts a game once.
  if (site != 0) return;
  if (isKind(text, protocol::kind::kStart)) ++gamesStarted_;
  if (isKind(text, protocol::kind::kOver)) ++gamesFinished_;
}

// The bucket is the first bound not below `seconds`: 0.003 passes 0.0005, 0.001 and 0.002 and
// stops at 0.005, index 3. Anything over 1.0 lands in index 11, the +Inf bucket.
void CMetrics::botDecision(game::BotLevel level, BotCut cut, double seconds) {
  ++decisionsByLevel_[std::size_t(level)][std::size_t(cut)];
  std::size_t bucket = 0;
  while (bucket < kDecisionBounds.size() && seconds > kDecisionBounds[bucket]) ++bucket;
  ++decisionBuckets_[bucket];
  ++decisions_;
  decisionSeconds_ += seconds;
}

std::string CMetrics::format(const stGauges& gauges) const {
  std::string out;
  family(out, "quartet_players_online", "gauge", "Connected clients.");
  sample(out, "quartet_players_online", "", gauges.playersOnline);
  family(out, "quartet_tables_open", "gauge", "Tables with at least one player.");
  sample(out, "quartet_tables_open", "", gauges.tablesOpen);
  family(out, "quartet_tables_playing", "gauge", "Tables with a game running.");
  sample(out, "quartet_tables_playing", "", gauges.tablesPlaying);
  family(out, "quartet_games_started_total", "counter", "Games dealt.");
  sample(out, "quartet_games_started_total", "", double(gamesStarted_));
  family(out, "quartet_games_finished_total", "counter", "Games played to their result.");
  sample(out, "quartet_games_finished_total", "", double(gamesFinished_));
  family(out, "quartet_connections_accepted_total", "counter", "Connections taken.");
  sample(out, "quartet_connections_accepted_total", "", double(accepted_));
  family(out, "quartet_connections_refused_total", "counter",
         "Connections closed at once, by cause.");
  // Both causes are written, at zero when not yet seen, so the series exist from the start.
  for (std::string_view cause : {"max_clients", "max_per_address"}) {
    auto it = refused_.find(std::string(cause));
    sample(out, "quartet_connections_refused_total", "cause=\"" + std::string(cause) + "\"",
           it == refused_.end() ? 0 : double(it->second));
  }
  family(out, "quartet_connections_closed_total", "counter",
         "Connections ended, by cause: the client's own close or a drop by the server.");
  for (const auto& [cause, count] : closed_)
    sample(out, "quartet_connections_closed_total", "cause=\"" + cause + "\"", double(count));
  family(out, "quartet_received_bytes_total", "counter", "Bytes read from clients.");
  sample(out, "quartet_received_bytes_total", "", double(bytesIn_));
  family(out, "quartet_sent_bytes_total", "counter", "Bytes written to clients.");
  // Bytes to watchers are counted by their own writer and arrive through the gauges, so they are
  // added here.
  sample(out, "quartet_sent_bytes_total", "", double(bytesOut_ + gauges.watcherBytesSent));
  family(out, "quartet_bot_decision_seconds", "histogram",
         "Time a computer player took to choose a play.");
  // Buckets are stored one by one and summed here into the cumulative "le" counts the format
  // needs; the +Inf bucket therefore equals the decision count.
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < decisionBuckets_.size(); ++i) {
    cumulative += decisionBuckets_[i];
    const std::string bound = i < kDecisionBounds.size() ? number(kDecisionBounds[i]) : "+Inf";
    sample(out, "quartet_bot_decision_seconds_bucket", "le=\"" + bound + "\"", double(cumulative));
  }
  sample(out, "quartet_bot_decision_seconds_sum", "", decisionSeconds_);
  sample(out, "quartet_bot_decision_seconds_count", "", double(decisions_));
  family(out, "quartet_bot_jobs_waiting", "gauge",
         "Computer players' decisions queued for a worker.");
  sample(out, "quartet_bot_jobs_waiting", "", double(gauges.botJobsWaiting));
  constexpr game::BotLevel kLevels[] = {game::BotLevel::kEasy, game::BotLevel::kNormal,
                                        game::BotLevel::kHard, game::BotLevel::kExpert};
  auto levelLabel = [](game::BotLevel level) {
    return "level=\"" + std::string(game::botLevelName(level)) + "\"";
  };
  family(out, "quartet_bot_decisions_total", "counter",
         "Computer players' decisions, by the level asked for.");
  // The total for a level sums every cut, including decisions that were not cut at all.
  for (game::BotLevel level : kLevels) {
    std::uint64_t made = 0;
    for (std::uint64_t n : decisionsByLevel_[std::size_t(level)]) made += n;
    sample(out, "quartet_bot_decisions_total", levelLabel(level), double(made));
  }
  family(out, "quartet_bot_decisions_degraded_total", "counter",
         "Searching decisions cut short because they waited for a worker, by level and how.");
  constexpr std::pair<BotCut, std::string_view> kCuts[] = {
      {BotCut::kFewerPlayouts, "fewer_playouts"}, {BotCut::kCheaperLevel, "cheaper_level"}};
  // Only Hard and Expert are written here, with the two cut kinds; the count of uncut decisions
  // shows only in the totals above.
  for (game::BotLevel level : {game::BotLevel::kHard, game::BotLevel::kExpert})
    for (const auto& [cut, how] : kCuts)
      sample(out, "quartet_bot_decisions_degraded_total",
             levelLabel(level) + ",how=\"" + std::string(how) + "\"",
             double(decisionsByLevel_[std::size_t(level)][std::size_t(cut)]));
  family(out, "quartet_bot_tables_refused_total", "counter",
         "Joins answered \"timeout\" at a limit on tables with computer players.");
  sample(out, "quartet_bot_tables_refused_total", "", double(gauges.botTablesRefused));
  family(out, "quartet_log_lines_dropped_total", "counter",
         "Log lines dropped because the log could not keep up or was broken.");
  sample(out, "quartet_log_lines_dropped_total", "", double(gauges.logLinesDropped));
  family(out, "quartet_seats_handed_over_total", "counter",
         "Human seats a computer player took during a game, by reason.");
  constexpr std::pair<HandOver, std::string_view> kReasons[] = {
      {HandOver::kDropped, "dropped"},
      {HandOver::kLeft, "left"},
      {HandOver::kMissedTurns, "missed_turns"}};
  for (const auto& [why, reason] : kReasons)
    sample(out, "quartet_seats_handed_over_total", "reason=\"" + std::string(reason) + "\"",
           double(handedOver_[std::size_t(why)]));
  family(out, "quartet_rejoins_total", "counter",
         "Joins that carried a seat's token, by result: the seat taken back or not.");
  sample(out, "quartet_rejoins_total", "result=\"accepted\"", double(rejoins_));
  sample(out, "quartet_rejoins_total", "result=\"refused\"", double(rejoinsRefused_));
  return out;
}

}  // namespace server
