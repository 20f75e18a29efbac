// One connection attempt on a worker thread, so that the window goes on being
// drawn while the system connects. The caller reads the configuration and
// takes the socket on its own thread; the worker only connects.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "net/connector.h"

namespace net {

// Where a connection made in the background stands.
enum class ConnectProgress {
  kIdle,       // none under way
  kPending,    // the worker is still connecting
  kConnected,  // the link holds the new connection
  kFailed,     // it could not be made
};

class CConnectAttempt {
 public:
  CConnectAttempt(std::string host, std::string port, std::chrono::milliseconds timeout);
  // An attempt still running is left to finish on its own; a socket it makes
  // then is closed, never handed to anyone.
  ~CConnectAttempt();
  CConnectAttempt(const CConnectAttempt&) = delete;
  CConnectAttempt& operator=(const CConnectAttempt&) = delete;

  // Null while the worker connects; then the result, whose socket the caller
  // now owns. Given once.
  std::optional<stConnectResult> take();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace net
