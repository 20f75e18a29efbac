// What the server counts for its operators, and the Prometheus text format
// of it. Touched only on the server's event-loop thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace server {

// Read from the parts that keep them when the figures are asked for.
struct stGauges {
  int playersOnline = 0;
  int tablesOpen = 0;
  int tablesPlaying = 0;
  std::uint64_t botTablesRefused = 0;  // joins refused at a limit on bot tables
  std::uint64_t logLinesDropped = 0;
  std::uint64_t botJobsWaiting = 0;
  std::uint64_t botDecisionsFewerPlayouts = 0;  // the worker was behind
  std::uint64_t botDecisionsCheaper = 0;        // far behind: a cheaper level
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
  void botDecision(double seconds);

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
};

// The label of a close reason: "peer_closed", "idle", "unread", ...
std::string_view closeCause(std::string_view reason);

}  // namespace server
