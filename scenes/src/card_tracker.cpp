// Card counting for the tracker panel.
#include "scenes/card_tracker.h"

#include <algorithm>

#include "scenes/card_text.h"

namespace scenes {
namespace {

constexpr std::size_t kRedJokerRow = 0;
constexpr std::size_t kBlackJokerRow = 1;
constexpr std::size_t kSpecialRow = 2;
constexpr std::size_t kFirstRankRow = 3;
// The rank rows run from the strongest rank to the weakest; the jokers, the
// strongest rank, have rows of their own.
constexpr std::size_t kRankRows = cards::kRankCount - 1;

int rankOfRow(std::size_t row) {
  return cards::kRanksByStrength[kRankRows - 1 - (row - kFirstRankRow)];
}

}  // namespace

std::size_t CardTracker::rowOf(cards::CardCode code) {
  if (!cards::isValidCard(code)) return kRows;
  if (code == cards::kRedJoker) return kRedJokerRow;
  if (code == cards::kBlackJoker) return kBlackJokerRow;
  if (code == cards::kSpecialCard) return kSpecialRow;
  const auto at = std::find(cards::kRanksByStrength.begin(), cards::kRanksByStrength.end(),
                            cards::cardRank(code));
  return kFirstRankRow + kRankRows - 1 -
         static_cast<std::size_t>(at - cards::kRanksByStrength.begin());
}

std::string CardTracker::rowName(std::size_t row) {
  if (row == kRedJokerRow) return cardText(cards::kRedJoker);
  if (row == kBlackJokerRow) return cardText(cards::kBlackJoker);
  if (row == kSpecialRow) return cardText(cards::kSpecialCard);
  if (row < kRows) return rankText(rankOfRow(row));
  return {};
}

int CardTracker::perDeck(std::size_t row) {
  if (row == kRedJokerRow || row == kBlackJokerRow || row == kSpecialRow) return 1;
  if (row >= kRows) return 0;
  // The special card's rank has one card fewer in its own row.
  return rankOfRow(row) == cards::cardRank(cards::kSpecialCard) ? 3 : 4;
}

CardTracker CardTracker::of(const TableState& table) {
  CardTracker tracker;
  const std::optional<int> own = table.ownSeat();
  if (!table.playsKnown()) return tracker;
  if (own) {
    tracker.deal(*own, table.ownDeal());
  } else {
    tracker.watch(table.dealtPerSeat());
  }
  for (int seat = 0; seat < cards::kSeats; ++seat) tracker.play(seat, table.seat(seat).played);
  return tracker;
}

void CardTracker::deal(int ownSeat, const cards::CardList& hand) {
  // Each seat is dealt as many cards as the player: the decks in play follow.
  watch(std::max<int>(1, static_cast<int>(hand.size())));
  ownSeat_ = ownSeat;
  for (cards::CardCode code : hand) {
    const std::size_t row = rowOf(code);
    if (row < kRows) ++known_[row];
  }
}

void CardTracker::watch(int perSeat) {
  ownSeat_ = -1;
  known_.fill(0);
  // A deal of nothing is no game to count.
  if (perSeat <= 0) {
    clear();
    return;
  }
  const std::size_t table = static_cast<std::size_t>(std::max(0, perSeat)) * cards::kSeats;
  decks_ =
      static_cast<int>(std::max<std::size_t>(1, (table + cards::kDeckSize - 1) / cards::kDeckSize));
}

void CardTracker::play(int seat, const cards::CardList& cards) {
  if (!active() || seat == ownSeat_) return;
  for (cards::CardCode code : cards) {
    const std::size_t row = rowOf(code);
    if (row < kRows) ++known_[row];
  }
}

void CardTracker::clear() {
  decks_ = 0;
  ownSeat_ = -1;
  known_.fill(0);
}

int CardTracker::out(std::size_t row) const {
  if (!active() || row >= kRows) return 0;
  // A server that deals or relays more than the decks hold reads as none out.
  return std::max(0, decks_ * perDeck(row) - known_[row]);
}

std::array<int, CardTracker::kRows> CardTracker::outs() const {
  std::array<int, kRows> all{};
  for (std::size_t row = 0; row < kRows; ++row) all[row] = out(row);
  return all;
}

}  // namespace scenes
