// Four scripted clients at one table, driven as fast as the server answers:
// the seat in turn leads its lowest card or passes, and every play is read
// back by all four. Shared by the relay benchmarks.
#pragma once

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cards/card.h"
#include "test_client.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline std::string field(const std::string& text, const std::string& key) {
  const std::string k = "\"" + key + "\":\"";
  auto p = text.find(k);
  if (p == std::string::npos) return "";
  p += k.size();
  return text.substr(p, text.find('"', p) - p);
}

// Four clients at one table: the seat in turn leads its lowest card or passes,
// and every play is read back by all four.
class CTableDriver {
 public:
  std::vector<std::unique_ptr<CTestClient>> seats;
  int desk = 0;

  bool begin() {
    for (int s = 0; s < 4; ++s)
      seats[s]->send(R"({"opt":"change","type":"ready","desk":)" + std::to_string(desk) +
                     R"(,"site":)" + std::to_string(s) + "}");
    for (int s = 0; s < 4; ++s) {
      auto start = seats[s]->receiveKind("start");
      if (!start) return false;
      hands[s] = cards::parseCardList(field(*start, "cards"));
      cards::sortCards(hands[s]);
      auto game = seats[s]->receiveKind("game");
      if (!game) return false;
      turn = std::atoi(field(*game, "now").c_str());
      must = field(*game, "must") == "1";
    }
    return true;
  }

  // One play and its relay to the four seats; the elapsed time, or a
  // negative value when the game ended and had to be started again.
  double step() {
    const int t = turn;
    std::string cards;
    if (must) {
      cards = std::to_string(hands[t].front()) + ",";
      hands[t].erase(hands[t].begin());
    }
    const auto sent = Clock::now();
    seats[t]->send(R"({"opt":"game","desk":)" + std::to_string(desk) + R"(,"site":)" +
                   std::to_string(t) + R"(,"cards":")" + cards + "\"}");
    bool ended = false;
    for (int s = 0; s < 4; ++s) {
      auto game = seats[s]->receiveKind("game");
      if (!game) std::exit(3);
      turn = std::atoi(field(*game, "now").c_str());
      must = field(*game, "must") == "1";
      ended = turn < 0;
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
    if (ended) {
      for (auto& c : seats)
        if (!c->receiveKind("over")) std::exit(3);
      if (!begin()) std::exit(3);
      return -1;
    }
    return us;
  }

 private:
  std::array<cards::CardList, 4> hands;
  int turn = -1;
  bool must = false;
};

}  // namespace bench
