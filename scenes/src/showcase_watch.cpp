// The lobby's way to a computer table to watch.
#include "scenes/showcase_watch.h"

#include "protocol/keys.h"
#include "protocol/requests.h"

namespace scenes {

// A table counts only when every seat names a bot, and a table with no seats counts too; the first
// such table in the list's order is picked.
std::optional<int> firstComputerTable(const protocol::stMsg& tables) {
  for (const protocol::stListedTable& table : tables.list) {
    bool computers = true;
    for (const protocol::stListedSeat& seat : table.seats)
      computers = computers && !seat.bot.empty();
    if (computers) return table.desk;
  }
  return std::nullopt;
}

std::vector<std::string> CShowcaseWatch::begin() {
  sinceAsked_ = 0;
  return {protocol::helloRequest(), protocol::tableListRequest()};
}

std::optional<std::string> CShowcaseWatch::take(const protocol::stMsg& message) {
  // Once a watch request has been returned every later message is ignored; until then only table
  // lists are read.
  if (done_ || message.opt != protocol::kind::kTables) return std::nullopt;
  const std::optional<int> desk = firstComputerTable(message);
  if (!desk) return std::nullopt;
  done_ = true;
  return protocol::watchRequest(*desk);
}

// Asks for the list again each time kShowcaseListEvery seconds have passed, until a table is
// found.
std::optional<std::string> CShowcaseWatch::passTime(float seconds) {
  if (done_) return std::nullopt;
  sinceAsked_ += seconds;
  if (sinceAsked_ < kShowcaseListEvery) return std::nullopt;
  sinceAsked_ = 0;
  return protocol::tableListRequest();
}

}  // namespace scenes
