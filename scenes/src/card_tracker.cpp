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
constexpr int kCardsPerDeck = 54;

// Rank indexes from the strongest single card to the weakest.
constexpr std::array<int, 13> kRankOrder = {1, 0, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};

}  // namespace

std::size_t CardTracker::rowOf(cards::CardCode code) {
  if (code < 0 || code > 53) return kRows;
  if (code == 53) return kRedJokerRow;
  if (code == 52) return kBlackJokerRow;
  if (code == cards::kSpecialCard) return kSpecialRow;
  const int rank = cards::cardRank(code);
  const auto at = std::find(kRankOrder.begin(), kRankOrder.end(), rank);
  return kFirstRankRow + static_cast<std::size_t>(at - kRankOrder.begin());
}

std::string CardTracker::rowName(std::size_t row) {
  if (row == kRedJokerRow) return cardText(53);
  if (row == kBlackJokerRow) return cardText(52);
  if (row == kSpecialRow) return cardText(cards::kSpecialCard);
  if (row < kRows) return rankText(kRankOrder[row - kFirstRankRow]);
  return {};
}

int CardTracker::perDeck(std::size_t row) {
  if (row == kRedJokerRow || row == kBlackJokerRow || row == kSpecialRow) return 1;
  if (row >= kRows) return 0;
  // The special card's rank has one card fewer in its own row.
  return kRankOrder[row - kFirstRankRow] == cards::cardRank(cards::kSpecialCard) ? 3 : 4;
}

CardTracker CardTracker::of(const TableState& table) {
  CardTracker tracker;
  const std::optional<int> own = table.ownSeat();
  if (!own || !table.playsKnown()) return tracker;
  tracker.deal(*own, table.ownDeal());
  for (int seat = 0; seat < cards::kSeats; ++seat) tracker.play(seat, table.seat(seat).played);
  return tracker;
}

void CardTracker::deal(int ownSeat, const cards::CardList& hand) {
  ownSeat_ = ownSeat;
  known_.fill(0);
  // Each seat is dealt as many cards as the player: the decks in play follow.
  const std::size_t table = hand.size() * 4;
  decks_ = static_cast<int>(std::max<std::size_t>(1, (table + kCardsPerDeck - 1) / kCardsPerDeck));
  for (cards::CardCode code : hand) {
    const std::size_t row = rowOf(code);
    if (row < kRows) ++known_[row];
  }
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
