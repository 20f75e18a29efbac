// Where a table sends its computer players' decisions, so that the search
// can run away from the thread that serves the network. The answer comes
// back to the table with the ticket it was asked with.
#pragma once

#include <cstdint>

#include "game/bot.h"

namespace server {

struct stBotJob {
  int desk = 0;
  std::uint64_t ticket = 0;  // the table's, to tell a current answer from a stale one
  game::BotLevel level = game::kDefaultBotLevel;
  game::stBotView view;
  game::stBotOptions options;
};

// How a decision was cut short because it waited for the decider.
enum class BotCut {
  kNone,
  kFewerPlayouts,  // a quarter of the playouts
  kCheaperLevel,   // the normal level's play
};

class IBotDecider {
 public:
  virtual ~IBotDecider() = default;
  // Takes the job; the decision reaches the table later, never from inside
  // this call.
  virtual void decide(stBotJob job) = 0;
};

}  // namespace server
