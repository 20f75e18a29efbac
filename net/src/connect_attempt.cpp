// A connection attempt on a detached worker thread, its result under a lock.
#include "net/connect_attempt.h"

#include <unistd.h>

#include <mutex>
#include <thread>
#include <utility>

namespace net {

struct CConnectAttempt::State {
  std::mutex mutex;
  bool done = false;
  bool taken = false;
  bool abandoned = false;
  stConnectResult result;
};

CConnectAttempt::CConnectAttempt(std::string host, std::string port,
                                 std::chrono::milliseconds timeout)
    : state_(std::make_shared<State>()) {
  // Detached: an owner that goes away must not wait for the system's connect.
  std::thread([state = state_, host = std::move(host), port = std::move(port), timeout] {
    stConnectResult result = connectToServer(host, port, timeout);
    std::lock_guard lock(state->mutex);
    if (state->abandoned) {
      if (result.socket >= 0) ::close(result.socket);
      return;
    }
    state->result = result;
    state->done = true;
  }).detach();
}

CConnectAttempt::~CConnectAttempt() {
  std::lock_guard lock(state_->mutex);
  state_->abandoned = true;
  if (state_->done && !state_->taken && state_->result.socket >= 0) ::close(state_->result.socket);
}

std::optional<stConnectResult> CConnectAttempt::take() {
  std::lock_guard lock(state_->mutex);
  if (!state_->done || state_->taken) return std::nullopt;
  state_->taken = true;
  return state_->result;
}

}  // namespace net
