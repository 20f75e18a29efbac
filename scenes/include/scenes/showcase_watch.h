// Finding a table of four computer players to watch, as the lobby does for
// `quartet --local --watch`: greet the server, ask for the table list until it
// holds such a table, then ask to watch it. Engine-free: it is handed the
// server's records and the time, and says which request to send.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/message.h"

namespace scenes {

// Seconds between two askings for the list while no such table is in it;
// the server answers one asking a second.
inline constexpr float kShowcaseListEvery = 1.5f;

// The first listed table whose four seats hold computer players, or none.
std::optional<int> firstComputerTable(const protocol::stMsg& tables);

class CShowcaseWatch {
 public:
  // The greeting and the first asking, to be sent at once in this order.
  std::vector<std::string> begin();
  // A record the lobby took: the watch request once a table is found.
  std::optional<std::string> take(const protocol::stMsg& message);
  // Time passing: the list asked for again while no table is found.
  std::optional<std::string> passTime(float seconds);
  bool done() const { return done_; }

 private:
  bool done_ = false;
  float sinceAsked_ = 0;
};

}  // namespace scenes
