// Helpers for tests of one table: a decider the test answers, and the names
// the seats had in the last "change".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "recording_sink.h"
#include "server/bot_decider.h"
#include "server_messages.h"

// Keeps every decision asked of it; the test answers them.
class CHeldDecider : public server::IBotDecider {
 public:
  std::vector<server::stBotJob> jobs;
  void decide(server::stBotJob job) override { jobs.push_back(std::move(job)); }
};

// The name each seat has in the last "change" message `connection` got.
inline std::array<std::string, 4> lastNames(const CRecordingSink& sink, int connection) {
  std::array<std::string, 4> names;
  for (const std::string& text : sink.to(connection))
    if (const stSeen m = readMessage(text); m.opt == "change")
      for (int i = 0; i < 4; ++i) names[std::size_t(i)] = m.info[std::size_t(i)].first;
  return names;
}
