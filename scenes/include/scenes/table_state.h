// Every fact of one table as typed values: the seats and their names, each
// seat's count and what it has played, the play to beat and its seat, whose
// turn, the points, the scores and the rounds. It is fed in one place (the
// server's messages through applyMessage, or a record, or a local game, each
// calling the same steps) and read by everyone who shows or decides
// something: the model, the tracker, the last round, the sounds and the
// computer player's view. The own seat is optional: a watcher has none.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/seats.h"
#include "game/bot.h"
#include "scenes/round_history.h"

namespace scenes {

// No real hand or play comes near this many cards (two decks hold 108); of a
// longer list from the server only this many are kept, so that it cannot turn
// into an unbounded number of sprites.
inline constexpr std::size_t kMaxDrawnCards = 216;

// A server seat the table has; anything else (the decoder's -1, a stray
// value) must not be looked up as a seat.
inline bool isTableSeat(int seat) {
  return seat >= 0 && seat < cards::kSeats;
}

struct stTableSeat {
  std::string name;  // empty: nobody sits there
  bool ready = false;
  // Cards left as the server wrote it (the table shows that text); empty
  // until the deal.
  std::string countText;
  // The same as a number, saturated; none until the deal.
  std::optional<int> count() const;
  // Out of cards: the server wrote exactly "0".
  bool out() const { return countText == "0"; }
  // Every card this seat has played in this game, as far as it is known.
  cards::CardList played;
};

// The match the table plays, as the server keeps it: each side's points so
// far (side 0: seats 0 and 2), the games played, the goal, and the side that
// won (-1 while it runs).
struct stTableMatch {
  std::array<int, cards::kSides> totals{};
  int games = 0;
  bool byGames = false;  // a number of games; else points
  int target = 0;
  int winner = -1;
  bool operator==(const stTableMatch&) const = default;
};

// What the latest step changed, for those who react to events (the sounds).
enum class TableEvent { kNone, kSeats, kDeal, kStep, kScores, kOver, kRunaway, kResume };

struct stTableStep {
  TableEvent event = TableEvent::kNone;
  int seat = -1;          // who played or passed in a step; -1 for none
  cards::CardList cards;  // what it played, as sent; empty: a pass
  int turn = -1;          // whose turn began with the step; -1 for none
  std::string name;       // who ran away
};

class TableState {
 public:
  // -- what feeds it, one call for each thing that happens at the table
  // The player's own seat; none for a watcher or a replay seen from above.
  void setOwnSeat(std::optional<int> seat);
  // Who sits where and who is ready. A seat left empty clears the scores.
  void setSeats(const std::array<std::string, cards::kSeats>& names,
                const std::array<bool, cards::kSeats>& ready);
  // A new game: every seat holds `perSeat` cards; `ownHand` is the own seat's.
  void deal(const cards::CardList& ownHand, int perSeat);
  // A new game told with each seat's count, as a watcher is told it.
  void deal(const cards::CardList& ownHand, const std::array<std::string, cards::kSeats>& counts);
  // Seat `seat` (or -1) played `cards` (empty: a pass) and holds `left`;
  // then seat `turn`'s turn began (or -1), leading when `leads`, with
  // `secondsLeft` on its clock (-1: not told). `points` are on the table
  // after the play.
  void step(int seat, const cards::CardList& cards, const std::string& left, int turn, bool leads,
            int points, int secondsLeft = -1);
  // The points each side has taken, as the server wrote them (the table
  // shows that text): side 0 holds seats 0 and 2.
  void setScores(const std::string& side0, const std::string& side1);
  // A seat shown ready, or no longer, before the server says so.
  void setReady(int seat, bool ready);
  // The game ended with each seat's result.
  void finish(const std::array<int, cards::kSeats>& results);
  // A seat ran away and ended the game.
  void runAway(int seat, const std::string& name);
  // The own seat taken back mid-game: the game as it stands, with the plays
  // made while away unknown.
  void resume(const cards::CardList& ownHand, const std::array<std::string, cards::kSeats>& counts,
              const cards::CardList& lastPlay, int lastPlaySeat, int turn, int secondsLeft,
              bool leads, int points, const std::string& side0, const std::string& side1);
  // The match as the server last told it.
  void setMatch(const stTableMatch& match) { match_ = match; }
  // The table is cleared for the next game: no counts, plays or scores.
  void clearGame();
  // The scores and points leave the board (a seat emptied, a game over).
  void clearScores();
  // A finished game leaves the table: no counts, play to beat, turn, points
  // or scores; who sits and who is ready belong to the next game already.
  void clearLastGame();

  // -- the facts
  std::optional<int> ownSeat() const { return ownSeat_; }
  bool isOwnSeat(int seat) const { return ownSeat_ && *ownSeat_ == seat; }
  const stTableSeat& seat(int seat) const { return seats_[static_cast<std::size_t>(seat)]; }
  // The own seat's cards as the table has shown them: the deal less its plays.
  const cards::CardList& ownHand() const { return ownHand_; }
  // The own seat's deal, and every seat's deal size (0 before any deal).
  const cards::CardList& ownDeal() const { return ownDeal_; }
  int dealtPerSeat() const { return dealtPerSeat_; }
  // Whether every play of this game is known (not after a resume).
  bool playsKnown() const { return playsKnown_; }
  bool playing() const { return playing_; }
  // The latest play of the round on the table, as sent, and its seat (-1).
  const cards::CardList& lastPlay() const { return lastPlay_; }
  int lastPlaySeat() const { return lastPlaySeat_; }
  // The play to beat: the latest play, or none when the seat in turn leads.
  const cards::CardList& toBeat() const;
  int passes() const { return passes_; }
  int turn() const { return turn_; }
  // Seconds left of the turn when the server last told them; -1 when not.
  int turnSecondsLeft() const { return turnSecondsLeft_; }
  bool leads() const { return leads_; }
  int points() const { return points_; }
  int score(int side) const { return cards::parseInteger(scoreText(side)); }
  const std::string& scoreText(int side) const { return scores_[static_cast<std::size_t>(side)]; }
  // Every card played in this game, in the order played.
  const cards::CardList& played() const { return played_; }
  const RoundHistory& rounds() const { return rounds_; }
  const std::array<int, cards::kSeats>& results() const { return results_; }
  // The seats that went out in this game, first out first; after a resume
  // those out before it, in seat order.
  const std::vector<int>& outOrder() const { return outOrder_; }
  // None from a server that keeps no match.
  const std::optional<stTableMatch>& match() const { return match_; }
  const stTableStep& lastStep() const { return lastStep_; }
  // How many steps and deals the table has taken: a reader that reacts to
  // events compares them with the counts it saw last.
  unsigned steps() const { return steps_; }
  unsigned deals() const { return deals_; }

  // What seat `seat` knows now, as a computer player sees it; the own seat's
  // hand is known, another seat's is empty.
  game::stBotView botView(int seat) const;

 private:
  void startGame();
  void takeFromHand(const cards::CardList& cards);

  std::optional<int> ownSeat_;
  std::array<stTableSeat, cards::kSeats> seats_;
  cards::CardList ownDeal_;
  cards::CardList ownHand_;
  int dealtPerSeat_ = 0;
  bool playsKnown_ = false;
  bool playing_ = false;
  cards::CardList lastPlay_;
  int lastPlaySeat_ = -1;
  int passes_ = 0;
  int turn_ = -1;
  int turnSecondsLeft_ = -1;
  bool leads_ = false;
  int points_ = 0;
  std::array<std::string, cards::kSides> scores_{"0", "0"};
  cards::CardList played_;
  RoundHistory rounds_;
  std::array<int, cards::kSeats> results_{};
  std::vector<int> outOrder_;
  std::optional<stTableMatch> match_;
  stTableStep lastStep_;
  unsigned steps_ = 0;
  unsigned deals_ = 0;
};

}  // namespace scenes
