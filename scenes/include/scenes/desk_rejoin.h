// Taking the seat back after the connection is lost during a game: with the
// token the server gave at the seating, the table connects again in the
// background every couple of seconds for the grace time and asks for its
// seat; the server's "resume" then sets the table as the game stands. The
// loss itself shows no box meanwhile. Without a token nothing changes.
#pragma once

#include <functional>
#include <string>

#include "protocol/message.h"
#include "scenes/desk_model.h"
#include "scenes/scene_link.h"

namespace scenes {

// How long the server keeps the seat unless it says, and how often the table
// tries.
inline constexpr double kRejoinGrace = 120;
// A longer grace from the server is taken as this.
inline constexpr int kMaxRejoinGrace = 24 * 3600;
inline constexpr double kRejoinRetry = 2;

class CDeskRejoin {
 public:
  // `tell` shows a box and returns once it is closed; `toLobby` leaves the table.
  CDeskRejoin(stSceneLink& link, CDeskModel& model,
              std::function<void(const std::string& text, const std::string& title)> tell,
              std::function<void()> toLobby);

  // The token of the seat and the "grace" that came with it (-1: none);
  // a token that is not well formed is not kept.
  void keepToken(const std::string& token, int grace = -1);
  const std::string& token() const { return token_; }

  // Every record before the model: true when it was the answer to the
  // rejoin and is used up here.
  bool take(const protocol::stMsg& message);
  // After every record the model has taken: whether a loss is told quietly
  // follows the game at once, as the link may lose its connection before the
  // records waiting behind this one are taken.
  void followGame();
  // A tick of `seconds` with no record waiting: notices the loss, connects,
  // asks, gives up when the grace time is over.
  void update(double seconds);
  // Leaving the table: losses are told as usual again, an attempt under way
  // is given up, and nothing more is tried.
  void stop();

  // The table is trying to take its seat back.
  bool active() const { return state_ != State::kIdle; }
  // Whole seconds of the grace time left, rounded up.
  int secondsLeft() const;
  // What the table shows meanwhile: "重新连接… 118 秒".
  std::string line() const;

 private:
  enum class State { kIdle, kWaiting, kConnecting, kAsking };

  bool retryDue() const;
  void attempt();
  void greetAgain();
  void ask();
  void giveUp();

  stSceneLink& link_;
  CDeskModel& model_;
  std::function<void(const std::string&, const std::string&)> tell_;
  std::function<void()> toLobby_;
  std::string token_;
  // Seconds the server keeps the seat in each game, and of them what is
  // left in this one after the times it was taken back.
  double seatGrace_ = kRejoinGrace;
  double gameGrace_ = kRejoinGrace;
  State state_ = State::kIdle;
  bool quiet_ = false;
  bool stopped_ = false;
  double graceLeft_ = 0;
  // Until the next attempt may begin.
  double retryIn_ = 0;
};

}  // namespace scenes
