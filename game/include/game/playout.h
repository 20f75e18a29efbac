// The quick policy every seat follows in the searching player's playouts,
// cheap enough to play a game to the end thousands of times per decision.
#pragma once

#include "cards/card.h"
#include "game/bot.h"
#include "game/game.h"

namespace game {

// How far the quick policy looks past whole ranks. The hard level plays its
// games out by ranks alone. The expert's playouts also lead the weakest triple
// with the weakest pair, or a run of pairs, and follow those plays and runs in
// kind: its opponents and partner shed cards as people do, so its search
// values a hand's shape as the game will.
enum class QuickStyle { kRanks, kCombinations };

// The quick policy: go out when one play does it, leave the partner's rounds
// alone, beat with the cheapest play of one rank without breaking a bomb,
// bomb or play the special card only for a round worth it or a seat close to
// going out, and lead the weakest whole rank. Writes the play (empty: pass).
void quickPlay(const stGame& game, cards::CardList& out, QuickStyle style = QuickStyle::kRanks);

// Plays every seat with quickPlay until a side has gone out.
void playOut(stGame& game, cards::CardList& scratch, QuickStyle style = QuickStyle::kRanks);

}  // namespace game
