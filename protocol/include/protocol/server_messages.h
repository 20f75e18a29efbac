// The messages the server writes, every value a JSON string and every text
// escaped.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cards/card.h"

namespace server {

struct stSeatView {
  std::string name;  // empty: free seat
  int value = 0;     // ready flag in "change", result in "over"
};
using SeatViews = std::array<stSeatView, 4>;

std::string formatQueryReply(int online);
std::string formatAddReply(int desk, int site, std::string_view name);
std::string formatChange(const SeatViews& seats);
std::string formatStart(const CardList& hand);
// per / now -1 when there is no such seat.
std::string formatGame(int per, int surplus, int now, std::string_view cards, int score, bool must);
std::string formatScore(int p0, int p1);
std::string formatOver(const SeatViews& seats);
std::string formatRun(int site, std::string_view name);
std::string formatTimeout();

}  // namespace server
