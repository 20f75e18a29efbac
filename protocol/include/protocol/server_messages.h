// The messages the server writes, every value a JSON string and every text
// escaped.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card.h"
#include "cards/seats.h"
#include "protocol/keys.h"
#include "protocol/limits.h"
#include "protocol/message.h"

namespace protocol {

struct stSeatView {
  std::string name;  // empty: free seat
  int value = 0;     // ready flag in "change", result in "over"
};
using SeatViews = std::array<stSeatView, cards::kSeats>;

// What a "resume" tells the player who took its seat back.
struct stResumeView {
  cards::CardList hand;                     // ascending
  std::array<int, cards::kSeats> counts{};  // cards each seat holds
  int per = -1;                             // the seat that made the play to beat; -1: none
  cards::CardList last;                     // the play to beat
  int now = -1;                             // whose turn it is
  bool must = false;                        // that seat leads a new round
  int score = 0;                            // points on the table in this round
  int p0 = 0, p1 = 0;                       // the sides' scores
  int clock = 0;                            // whole seconds left of the turn's countdown
};

std::string formatQueryReply(int online);
// `token`: the seat's, when the server keeps seats for dropped players, and
// then `grace`: whole seconds the seat is kept once its connection ends.
std::string formatAddReply(int desk, int site, std::string_view name, std::string_view token = {},
                           int grace = 0);
// A seat taken back with its token ("rejoined" "1"), and the seconds it is
// still kept for should the connection end again.
std::string formatRejoinReply(int desk, int site, std::string_view name, std::string_view token,
                              int grace);
// A right token whose seat a live connection still holds ("rejoined" "0").
std::string formatRejoinRefused();
std::string formatResume(const stResumeView& view);
std::string formatChange(const SeatViews& seats);
std::string formatStart(const cards::CardList& hand);
// per / now -1 when there is no such seat. `clock`: whole seconds left of
// the countdown of seat `now`'s turn; -1 leaves the key out.
std::string formatGame(int per, int surplus, int now, std::string_view cards, int score, bool must,
                       int clock = -1);
std::string formatScore(int p0, int p1);
std::string formatOver(const SeatViews& seats);
std::string formatRun(int site, std::string_view name);
std::string formatTimeout();
// A finished game's record (greeted connections only): `recordJson` as one
// text.
std::string formatRecord(std::string_view recordJson);

// Friends' tables and watchers, for connections that said hello.
std::string formatHello(int phrases);
// The facts of a table its greeted players and watchers are told.
struct stTableView {
  int desk = -1;
  bool isPrivate = false;
  std::string code;  // private tables only
  int host = -1;     // the host's seat; -1 at a public table
  // Each seat's computer player's level; empty for a human or a free seat.
  std::array<std::string, cards::kSeats> bots;
  bool watch = false;  // watchers admitted
  int watchers = 0;    // watching now
  // The match the table plays: each side's points so far (side 0: seats 0
  // and 2), the games played, its goal (goal::kPoints or goal::kGames) and
  // target, and the side that won it (-1 while it runs).
  std::array<int, cards::kSides> match{};
  int games = 0;
  std::string_view goal = goal::kPoints;
  int target = kDefaultMatchPoints;
  int winner = -1;
};
std::string formatTable(const stTableView& view);
// The list's tables, as the client reads them (protocol/message.h).
std::string formatTables(const std::vector<stListedTable>& tables);
std::string formatSay(int site, int phrase);
std::string formatWatchReply(int desk);
// A watcher's deal: no hand, and each seat's count after the deal.
std::string formatWatcherStart(const std::array<int, cards::kSeats>& counts);
// `what`: the "opt" of the refused request; `why`: one of protocol::why.
std::string formatRefused(std::string_view what, std::string_view why);

}  // namespace protocol
