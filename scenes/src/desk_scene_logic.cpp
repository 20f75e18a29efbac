// Engine-free decisions of the table scene.
#include "desk_scene_internal.h"
#include "texts/catalogue.h"

namespace scenes {

// Brings seat minus site into the range 0 to kSeats - 1. The difference is taken in long long so
// it cannot overflow, and C++ % keeps the sign of a negative difference, so the second % after
// adding kSeats is needed. With four seats, seat 1 seen from site 3 gives (1 - 3) % 4 = -2, then
// (-2 + 4) % 4 = 2.
int screenPosition(int seat, int site) {
  const long long offset = (static_cast<long long>(seat) - site) % cards::kSeats;
  return static_cast<int>((offset + cards::kSeats) % cards::kSeats);
}

// Centres a row of cards spaced 18 apart. 9 * (count - 1) is half the row's span. With width 1024,
// three cards and cardWidth 100, card 0 is at 512 - 18 + 0 + 25 = 519, and card 2 is at 555.
float handCardX(float visibleWidth, int count, int index, float cardWidth) {
  float x = visibleWidth * 0.5f;
  x -= static_cast<float>(9 * (count - 1));
  x += static_cast<float>(18 * index);
  x += cardWidth * 0.25f;
  return x;
}

// A play starts one card width right of the seat's origin and steps 18 per card.
float playedCardX(int cardX, std::size_t index, float cardWidth) {
  return static_cast<float>(cardX) + cardWidth + 18.0f * static_cast<float>(index);
}

std::string overBody(const std::array<int, cards::kSeats>& results) {
  std::string body;
  for (int i = 0; i < cards::kSeats; ++i) {
    body += std::to_string(i) + ":" + std::to_string(results[i]) + "\r\n";
  }
  return body;
}

// Any positive result counts as a win and any negative one as a loss. Zero, which is also given
// for a player outside the table, reads as a draw.
std::string overTitle(int ownResult) {
  using texts::TextId;
  if (ownResult > 0) return std::string(texts::text(TextId::kGameWon));
  if (ownResult < 0) return std::string(texts::text(TextId::kGameLost));
  return std::string(texts::text(TextId::kGameDrawn));
}

std::string runBody(int site, const std::string& name) {
  // The -10 is fixed in the text, whatever the game's stakes.
  return std::to_string(site) + "->" + name + ":-10\r\n";
}

}  // namespace scenes
