// The easy level: plays as a newcomer does. It leads single cards from the
// bottom, beats any opponent with its weakest play that will do, breaking
// pairs and bombs and spending the special card without a thought for the
// points on the table, and leaves only its partner's rounds alone.
#include <algorithm>

#include "bot_plays.h"
#include "game/bot.h"

namespace game {

cards::CardList chooseEasyPlay(const stBotView& view) {
  cards::CardList all = view.hand;
  cards::sortCards(all);
  if (all.empty()) return {};
  if (cards::classifyPlay(all).kind != cards::PLAY_NONE && follows(view.toBeat, all)) return all;
  if (view.toBeat.empty())
    return {*std::min_element(all.begin(), all.end(), [](cards::CardCode a, cards::CardCode b) {
      return cards::cardStrength(a) < cards::cardStrength(b);
    })};
  if (view.partnerPlayed) return {};
  const std::vector<cards::CardList> plays = candidatePlays(all, view.toBeat);
  const cards::CardList* best = nullptr;
  cards::stPlayType bestType;
  for (const cards::CardList& play : plays) {
    const cards::stPlayType type = cards::classifyPlay(play);
    // Plain plays before bombs; the weakest first.
    const auto key = [](const cards::stPlayType& t) {
      return std::pair(cards::isBomb(t.kind), t.strength);
    };
    if (!best || key(type) < key(bestType)) {
      best = &play;
      bestType = type;
    }
  }
  return best ? *best : cards::CardList{};
}

}  // namespace game
