/*
 * Drains the server on a one-shot timer. `begin` arms the timer for `timeout_` seconds and starts
 * the lobby's drain. `check` ends the drain once no table plays. `finish` runs at most once: it
 * cancels the timer and posts `stop`.
 */
#include "drain.h"

#include <chrono>

namespace server {

void CDrain::begin(CLobby& lobby, TimePoint now, std::function<void()> stop) {
  active_ = true;
  stop_ = std::move(stop);
  timer_.expires_after(
      std::chrono::duration_cast<Duration>(std::chrono::duration<double>(timeout_)));
  timer_.async_wait([this](const asio::error_code& ec) {
    // A wait ended by `cancel` carries an error, so the timer does not call `finish` a second
    // time.
    if (!ec) finish();
  });
  lobby.drain(now);
  check(lobby, now);
}

void CDrain::check(CLobby& lobby, TimePoint now) {
  if (!active_ || finished_) return;
  lobby.sendBackWaiting(now);
  if (lobby.playingTables() == 0) finish();
}

void CDrain::finish() {
  if (finished_) return;
  finished_ = true;
  timer_.cancel();
  asio::post(timer_.get_executor(), stop_);
}

}  // namespace server
