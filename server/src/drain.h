// A server stopping for a restart: it takes no one new, lets the games that
// run finish within a limit, then stops.
#pragma once

#include <asio.hpp>
#include <functional>

#include "server/lobby.h"

namespace server {

class CDrain {
 public:
  CDrain(asio::io_context& io, double timeoutSeconds) : timer_(io), timeout_(timeoutSeconds) {}

  bool active() const { return active_; }
  // Starts draining the lobby; `stop` runs once, when no game is left or the
  // limit has passed, posted so that it never runs inside a lobby call.
  void begin(CLobby& lobby, TimePoint now, std::function<void()> stop);
  // After every change while active: players left waiting go back, and the
  // server stops once no game runs.
  void check(CLobby& lobby, TimePoint now);

 private:
  void finish();

  asio::steady_timer timer_;
  double timeout_;
  bool active_ = false;
  bool finished_ = false;
  std::function<void()> stop_;
};

}  // namespace server
