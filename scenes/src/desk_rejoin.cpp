// The table's way back to its seat after a lost connection.
#include "scenes/desk_rejoin.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "protocol/keys.h"
#include "protocol/requests.h"
#include "protocol/seat_token.h"
#include "scenes/friends_greeting.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {

constexpr double kSlack = 1e-6;

double graceOf(int said, double otherwise) {
  if (said < 0) return otherwise;
  return std::min(said, kMaxRejoinGrace);
}

}  // namespace

CDeskRejoin::CDeskRejoin(
    stSceneLink& link, CDeskModel& model,
    std::function<void(const std::string& text, const std::string& title)> tell,
    std::function<void()> toLobby)
    : link_(link), model_(model), tell_(std::move(tell)), toLobby_(std::move(toLobby)) {}

void CDeskRejoin::keepToken(const std::string& token, int grace) {
  token_ = protocol::isWellFormedToken(token) ? token : std::string();
  seatGrace_ = gameGrace_ = graceOf(grace, kRejoinGrace);
}

int CDeskRejoin::secondsLeft() const {
  return graceLeft_ > 0 ? static_cast<int>(std::ceil(graceLeft_ - kSlack)) : 0;
}

std::string CDeskRejoin::line() const {
  return texts::text(texts::TextId::kReconnecting, {std::to_string(secondsLeft())});
}

bool CDeskRejoin::take(const protocol::stMsg& message) {
  // Each game keeps the seat for the whole grace again.
  if (message.opt == protocol::kind::kStart) gameGrace_ = seatGrace_;
  if (state_ != State::kAsking || message.opt != protocol::kind::kAdd) return false;
  if (message.rejoined == 1) {
    // The "resume" that follows sets the table and lets it act again; the
    // server tells what is left of the grace for this game.
    state_ = State::kIdle;
    gameGrace_ = graceOf(message.grace, gameGrace_);
  } else if (message.rejoined == 0) {
    // The server has not yet seen the old connection go: ask again shortly.
    state_ = State::kWaiting;
    retryIn_ = kRejoinRetry;
  } else {
    // Taken as a quick join: the seat is gone, and the one just given is not
    // wanted.
    if (isTableSeat(message.site))
      link_.sendRequest(protocol::leaveRequest(message.desk, message.site));
    giveUp();
  }
  return true;
}

void CDeskRejoin::followGame() {
  if (stopped_) return;
  const bool quiet = !token_.empty() && (model_.playing() || active());
  if (quiet != quiet_) {
    quiet_ = quiet;
    link_.setQuietLoss(quiet);
  }
}

void CDeskRejoin::update(double seconds) {
  if (stopped_) return;
  followGame();
  const bool quiet = quiet_;
  if (state_ == State::kIdle) {
    if (!quiet || !model_.playing() || link_.isConnected()) return;
    state_ = State::kWaiting;
    graceLeft_ = gameGrace_;
    retryIn_ = 0;
    model_.setOffline(true);
  } else {
    graceLeft_ -= seconds;
    retryIn_ -= seconds;
  }
  // Ticks of a tenth of a second add up to a little less than whole seconds.
  if (graceLeft_ <= kSlack) {
    giveUp();
    return;
  }

  switch (state_) {
    case State::kWaiting:
      if (retryDue()) attempt();
      break;
    case State::kConnecting:
      switch (link_.pollConnect()) {
        case net::ConnectProgress::kConnected:
          greetAgain();
          ask();
          break;
        case net::ConnectProgress::kPending:
          break;
        case net::ConnectProgress::kFailed:
        case net::ConnectProgress::kIdle:
          state_ = State::kWaiting;
          if (retryDue()) attempt();
          break;
      }
      break;
    case State::kAsking:
      if (!link_.isConnected()) {
        state_ = State::kWaiting;
        if (retryDue()) attempt();
      }
      break;
    case State::kIdle:
      break;
  }
}

bool CDeskRejoin::retryDue() const {
  return retryIn_ <= kSlack;
}

void CDeskRejoin::attempt() {
  retryIn_ = kRejoinRetry;
  if (link_.isConnected()) {
    ask();
    return;
  }
  state_ = State::kConnecting;
  link_.beginConnect();
}

// A new connection has said nothing yet: a table of friends greets again
// first, so that the server goes on sending it the table's own messages.
void CDeskRejoin::greetAgain() {
  const bool greeted = friendsGreeting().answered;
  forgetGreeting();
  if (!greeted) return;
  friendsGreeting().said = true;
  link_.sendRequest(protocol::helloRequest());
}

void CDeskRejoin::ask() {
  state_ = State::kAsking;
  link_.sendRequest(protocol::rejoinRequest(token_));
}

void CDeskRejoin::giveUp() {
  stop();
  if (tell_) {
    tell_(std::string(texts::text(texts::TextId::kSeatLost)),
          std::string(texts::text(texts::TextId::kNoticeTitle)));
  }
  if (toLobby_) toLobby_();
}

void CDeskRejoin::stop() {
  stopped_ = true;
  if (state_ == State::kConnecting) link_.abandonConnect();
  state_ = State::kIdle;
  graceLeft_ = 0;
  if (quiet_) {
    quiet_ = false;
    link_.setQuietLoss(false);
  }
}

}  // namespace scenes
