// The computer players' choice of a play, at four levels. Candidates come
// from the rules library's enumerator of legal plays; a level only decides
// which of them it prefers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "cards/card.h"
#include "cards/seats.h"
#include "game/deck.h"

namespace game {

enum class BotLevel { kEasy, kNormal, kHard, kExpert };

// The level a computer player takes when nobody names one.
inline constexpr BotLevel kDefaultBotLevel = BotLevel::kHard;

std::optional<BotLevel> parseBotLevel(std::string_view name);
const char* botLevelName(BotLevel level);

// One turn of the game so far, with the situation it was taken in.
struct stBotTurn {
  int seat = -1;
  cards::CardList cards;   // ascending; empty for a pass
  cards::CardList toBeat;  // the play it faced; empty when it led
  int lastPlayer = -1;     // the seat that made the play it faced
  int roundScore = 0;      // points on the table before the turn
  int lastPlayerLeft = 0;  // cards left to that seat
};

// What a seat knows at its turn: its own hand and everything public.
struct stBotView {
  cards::CardList hand;        // the bot's cards
  cards::CardList toBeat;      // empty when the bot leads
  bool partnerPlayed = false;  // the play to beat is the partner's
  int roundScore = 0;          // points on the table in this round
  int playerLeft = kHandSize;  // cards left to the seat that made the play to beat
  // The whole table, for the searching player; site -1 when unknown.
  int site = -1;
  int lastPlayer = -1;                         // the seat that made the play to beat
  int passes = 0;                              // passes since the play to beat
  std::array<int, cards::kSeats> cardsLeft{};  // every seat's count
  cards::CardList played;                      // every card played so far in this game
  std::array<int, cards::kSides> sideScore{};  // points each side has taken
  std::vector<stBotTurn> history;              // every turn so far, for the expert; may be empty
};

// Playouts the searching player runs per decision by default: about 3 ms of
// one core at the median and well under 50 ms at worst
// (docs/computer-players.md).
inline constexpr int kDefaultPlayouts = 200;

// The expert runs this many times the playouts the hard level runs at the
// same setting (docs/computer-players.md).
inline constexpr int kExpertScale = 6;

struct stBotOptions {
  int playouts = kDefaultPlayouts;  // the expert runs kExpertScale times as many
  std::uint64_t seed = 0;           // the same seed and view give the same play
  // The expert stops early once this many milliseconds have passed (0: no
  // limit); a time-limited decision repeats only when it stops by its count.
  int budgetMillis = 0;
  // Milliseconds from any fixed point; a steady clock when empty.
  std::function<double()> clock;
};

// The cards to play, in ascending order; empty for a pass (never when leading).
cards::CardList choosePlay(BotLevel level, const stBotView& view, const stBotOptions& options = {});

// The normal level: the cheapest play that beats, bombs and the special card
// kept for rounds worth them, the partner's rounds left alone.
cards::CardList chooseBotPlay(const stBotView& view);
// The easy level: beats whatever it can with its lowest cards and leads
// single cards, ignoring the points and the seats close to going out.
cards::CardList chooseEasyPlay(const stBotView& view);
// What one decision of the hard level searched.
struct stSearchStats {
  int candidates = 0;
  int playouts = 0;
};

// The hard level: samples deals of the unseen cards and plays each candidate
// out with the quick policy; the best average result for its side wins.
cards::CardList chooseHardPlay(const stBotView& view, const stBotOptions& options,
                               stSearchStats* stats = nullptr);

// The expert level: beliefs about the other hands drawn from every play and
// pass, an information-set search over deals weighted by them, and an exact
// search of the end-game.
cards::CardList chooseExpertPlay(const stBotView& view, const stBotOptions& options,
                                 stSearchStats* stats = nullptr);

// What a seat plays when its turn runs out: its lowest card when it leads,
// otherwise nothing.
cards::CardList automaticPlay(const cards::CardList& hand, bool leading);

}  // namespace game
