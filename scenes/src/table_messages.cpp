// From the server's messages to the table's steps.
#include "scenes/table_messages.h"

#include <string>
#include <vector>

#include "protocol/keys.h"

namespace scenes {
namespace {

namespace kind = protocol::kind;

// Only a ready value of exactly 1 counts as ready; names are passed unchanged, and setSeats turns
// them into shown names.
void applySeats(TableState& state, const protocol::stMsg& message) {
  std::array<std::string, cards::kSeats> names;
  std::array<bool, cards::kSeats> ready{};
  for (std::size_t s = 0; s < names.size(); ++s) {
    names[s] = message.info[s].name;
    ready[s] = message.info[s].ready == 1;
  }
  state.setSeats(names, ready);
}

// Every seat's count from a "counts" text; a seat the list leaves out keeps
// the count it had.
std::array<std::string, cards::kSeats> seatCounts(const TableState& state,
                                                  const std::string& text) {
  // Split on commas: with four seats and the text "13,9", seats 0 and 1 get "13" and "9" while
  // seats 2 and 3 keep their countText. Entries stay text, unchecked as numbers.
  std::vector<std::string> texts;
  cards::splitString(text, ",", texts);
  std::array<std::string, cards::kSeats> counts;
  for (int s = 0; s < cards::kSeats; ++s) {
    const auto at = static_cast<std::size_t>(s);
    counts[at] = at < texts.size() ? texts[at] : state.seat(s).countText;
  }
  return counts;
}

void applyStart(TableState& state, const protocol::stMsg& message) {
  const cards::CardList hand = cards::parseCardList(message.cards);
  // A message with counts is taken as a watcher's deal, one without as the player's own.
  if (!message.counts.empty()) {
    // A watcher's deal: no hand, and each seat's count told.
    state.deal(hand, seatCounts(state, message.counts));
    return;
  }
  // Every seat is dealt as many cards as the player.
  state.deal(hand, static_cast<int>(hand.size()));
}

void applyResume(TableState& state, const protocol::stMsg& message) {
  // Counts the message leaves out keep each seat's old count, since seatCounts reads the state
  // before resume replaces them.
  const std::array<std::string, cards::kSeats> counts = seatCounts(state, message.counts);
  state.resume(cards::parseCardList(message.cards), counts, cards::parseCardList(message.last),
               message.per, message.now, message.clock, message.must != 0, message.score,
               message.p0, message.p1);
}

}  // namespace

// Returns false for any kind it does not handle, leaving the state untouched; every handled kind
// returns true.
bool applyMessage(TableState& state, const protocol::stMsg& message) {
  const std::string& opt = message.opt;
  if (opt == kind::kChange) {
    applySeats(state, message);
  } else if (opt == kind::kStart) {
    applyStart(state, message);
  } else if (opt == kind::kGame) {
    // must != 0 tells whether the next seat leads a new round.
    state.step(message.per, cards::parseCardList(message.cards), message.surplus, message.now,
               message.must != 0, message.score, message.clock);
  } else if (opt == kind::kScore) {
    state.setScores(message.p0, message.p1);
  } else if (opt == kind::kOver) {
    // Each seat's result from info; finish keeps them for soundsFor's win or loss.
    std::array<int, cards::kSeats> results{};
    for (std::size_t s = 0; s < results.size(); ++s) results[s] = message.info[s].result;
    state.finish(results);
  } else if (opt == kind::kRun) {
    state.runAway(message.site, message.name);
  } else if (opt == kind::kResume) {
    applyResume(state, message);
  } else {
    return false;
  }
  return true;
}

}  // namespace scenes

namespace scenes {

// Only a table message with a non-negative game count gives a match; the match text must split
// into exactly kSides totals, so "12,30" gives 12 and 30 while "12" gives nothing. A winner other
// than 0 or 1 is stored as -1.
std::optional<stTableMatch> matchOf(const protocol::stMsg& message) {
  if (message.opt != kind::kTable || message.games < 0) return std::nullopt;
  std::vector<std::string> totals;
  cards::splitString(message.match, ",", totals);
  if (totals.size() != cards::kSides) return std::nullopt;
  stTableMatch match;
  for (std::size_t side = 0; side < totals.size(); ++side)
    match.totals[side] = cards::parseInteger(totals[side]);
  match.games = message.games;
  match.byGames = message.goal == protocol::goal::kGames;
  match.target = message.target;
  match.winner = message.winner == 0 || message.winner == 1 ? message.winner : -1;
  return match;
}

}  // namespace scenes
