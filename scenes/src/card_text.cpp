// Card names for the tracker and the last round.
#include "scenes/card_text.h"

#include <array>

#include "texts/catalogue.h"

namespace scenes {

// Rank 0 is the ace and 12 the king; a rank outside that range gives an empty string.
std::string rankText(int rank) {
  static constexpr std::array<const char*, 13> kRanks = {"A", "2", "3",  "4", "5", "6", "7",
                                                         "8", "9", "10", "J", "Q", "K"};
  if (rank < 0 || rank >= static_cast<int>(kRanks.size())) return {};
  return kRanks[static_cast<std::size_t>(rank)];
}

// Jokers are named from the catalogue first; other codes 0 to 51 take their suit from code % 4, so
// code 6 is a heart, and anything else reads as "?".
std::string cardText(cards::CardCode code) {
  static constexpr std::array<const char*, 4> kSuits = {"♠", "♣", "♥", "♦"};
  if (code == cards::kBlackJoker) return std::string(texts::text(texts::TextId::kBlackJoker));
  if (code == cards::kRedJoker) return std::string(texts::text(texts::TextId::kRedJoker));
  if (code < 0 || code > 51) return "?";
  return rankText(cards::cardRank(code)) + kSuits[static_cast<std::size_t>(code % 4)];
}

// Names are joined by single spaces; no cards give an empty string.
std::string playText(const cards::CardList& cards) {
  std::string text;
  for (cards::CardCode code : cards) {
    if (!text.empty()) text += ' ';
    text += cardText(code);
  }
  return text;
}

}  // namespace scenes
