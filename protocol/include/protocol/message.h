// One decoded server message and its per-seat entries. A record holds
// meaningful values only in the fields its kind fills; the rest keep these
// initial values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cards/seats.h"

namespace protocol {

struct stSeatInfo {
  std::string name;
  std::int32_t ready = 0;
  std::int32_t result = 0;
};

struct stMsg {
  std::string opt;
  std::string online;
  std::string name;
  std::int32_t desk = -1;
  std::int32_t site = -1;
  std::string cards;
  std::int32_t per = -1;
  std::string surplus;
  std::int32_t now = -1;
  std::int32_t score = 0;
  std::int32_t must = 0;
  std::string p0;
  std::string p1;
  std::string version;
  std::array<stSeatInfo, cards::kSeats> info;
  // "add": the seat's token, and whether a rejoin took the seat back ("1"),
  // was refused for now ("0") or was taken as a quick join (no key: -1).
  std::string token;
  std::int32_t rejoined = -1;
  // "add" with a token: whole seconds the seat is kept once the connection
  // ends (no key: -1).
  std::int32_t grace = -1;
  // "resume": every seat's count ("27,25,0,13") and the play to beat;
  // "resume" and "game": the seconds left of the turn's countdown (no key: -1).
  std::string counts;
  std::string last;
  std::int32_t clock = -1;
};

}  // namespace protocol
