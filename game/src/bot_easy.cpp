// The easy level: plays as a newcomer does. It leads single cards from the
// bottom, beats any opponent with its weakest play that will do, breaking
// pairs and bombs and spending the special card without a thought for the
// points on the table, and leaves only its partner's rounds alone.
#include <algorithm>

#include "bot_plays.h"
#include "game/bot.h"

namespace game {

CardList chooseEasyPlay(const stBotView& view) {
  CardList all = view.hand;
  sortCards(all);
  if (all.empty()) return {};
  if (classifyPlay(all).kind != PLAY_NONE && follows(view.toBeat, all)) return all;
  if (view.toBeat.empty())
    return {*std::min_element(all.begin(), all.end(), [](CardCode a, CardCode b) {
      return cardStrength(a) < cardStrength(b);
    })};
  if (view.partnerPlayed) return {};
  const std::vector<CardList> plays = candidatePlays(all, view.toBeat);
  const CardList* best = nullptr;
  stPlayType bestType;
  for (const CardList& play : plays) {
    const stPlayType type = classifyPlay(play);
    // Plain plays before bombs; the weakest first.
    const auto key = [](const stPlayType& t) { return std::pair(isBomb(t.kind), t.strength); };
    if (!best || key(type) < key(bestType)) {
      best = &play;
      bestType = type;
    }
  }
  return best ? *best : CardList{};
}

}  // namespace game
