// What the server counts for its operators, and the Prometheus text format
// of it. Touched only on the server's event-loop thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "server/bot_decider.h"
#include "server/table.h"

namespace server {

// Read from the parts that keep them when the figures are asked for.
struct stGauges {
  int playersOnline = 0;
  int tablesOpen = 0;
  int tablesPlaying = 0;
  std::uint64_t botTablesRefused = 0;  // joins refused at a limit on bot tables
  std::uint64_t logLinesDropped = 0;
  std::uint64_t botJobsWaiting = 0;
  std::uint64_t watcherBytesSent = 0;  // written by the watchers' own writer
};

class CMetrics {
 public:
  void accepted() { ++accepted_; }
  // `cause`: "max_clients", "max_per_address".
  void refused(std::string_view cause) { ++refused_[std::string(cause)]; }
  // A connection closed for `reason`, as the server logs it.
  void closed(std::string_view reason);
  void received(std::size_t bytes) { bytesIn_ += bytes; }
  void sent(std::size_t bytes) { bytesOut_ += bytes; }
  // Every message for every seat; a game is counted once, at seat 0.
  void observe(int site, std::string_view text);
  // A computer player's decision at the level asked for, how it was cut
  // short, and the seconds its search took.
  void botDecision(game::BotLevel level, BotCut cut, double seconds);
  void handedOver(HandOver why) { ++handedOver_[std::size_t(why)]; }
  void rejoined(bool accepted) { ++(accepted ? rejoins_ : rejoinsRefused_); }

  std::string format(const stGauges& gauges) const;

 private:
  std::uint64_t accepted_ = 0;
  std::map<std::string, std::uint64_t> refused_;
  std::map<std::string, std::uint64_t> closed_;
  std::uint64_t bytesIn_ = 0;
  std::uint64_t bytesOut_ = 0;
  std::uint64_t gamesStarted_ = 0;
  std::uint64_t gamesFinished_ = 0;
  std::array<std::uint64_t, 12> decisionBuckets_{};  // not cumulative; the last is +Inf
  std::uint64_t decisions_ = 0;
  double decisionSeconds_ = 0;
  // By level, and within it by BotCut.
  std::array<std::array<std::uint64_t, 3>, 4> decisionsByLevel_{};
  std::array<std::uint64_t, 3> handedOver_{};  // by HandOver
  std::uint64_t rejoins_ = 0;
  std::uint64_t rejoinsRefused_ = 0;
};

// The label of a close reason: "peer_closed", "idle", "unread", ...
std::string_view closeCause(std::string_view reason);

}  // namespace server
