// One decoded server message and its per-seat entries. A record holds
// meaningful values only in the fields its kind fills; the rest keep these
// initial values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cards/seats.h"

namespace protocol {

struct stSeatInfo {
  std::string name;
  std::int32_t ready = 0;
  std::int32_t result = 0;
};

// One seat of a table in the "tables" list: its player's name (empty: a
// free seat) and, for a computer player, its level.
struct stListedSeat {
  std::string name;
  std::string bot;
};

// One table of the "tables" list.
struct stListedTable {
  std::int32_t desk = -1;
  std::int32_t playing = 0;
  std::int32_t watchers = 0;
  std::array<stListedSeat, cards::kSeats> seats;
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
  // "hello": the extension the server speaks and its count of quick phrases.
  std::int32_t ext = 0;
  std::int32_t phrases = 0;
  // "table": a friends' table as it stands. `bots` is the wire's text, four
  // levels separated by commas (seatLevels in protocol/table_facts.h);
  // `host` is -1 where no player is host.
  std::int32_t privateTable = 0;
  std::string code;
  std::int32_t host = -1;
  std::string bots;
  std::int32_t watch = 0;
  std::int32_t watchers = 0;
  // "table": the match the table plays. `match` is the wire's text, both
  // sides' points ("120,80"); `games` the games of it that have ended
  // ("ended"; no key: -1), `goal`
  // "points" or "games" and `target` its number, `winner` the side that won
  // it (-1 while it runs).
  std::string match;
  std::int32_t games = -1;
  std::string goal;
  std::int32_t target = 0;
  std::int32_t winner = -1;
  // "start" to a watcher carries no hand and the four seats' counts in
  // `counts`; "watch" answers with the watched table's `desk`.
  // "tables": the open tables, at most kMaxListedTables of them.
  std::vector<stListedTable> list;
  // "say": the quick phrase's number (no key: -1); the sender is `site`.
  std::int32_t phrase = -1;
  // "refused": the kind of the refused request and the reason.
  std::string what;
  std::string why;
  // "record": the finished game's record as JSON text (docs/records.md).
  std::string record;
};

}  // namespace protocol
