// From table messages to sounds.
#include "scenes/table_sounds.h"

#include "cards/card.h"
#include "cards/play.h"
#include "scenes/last_cards.h"

namespace scenes {

const char* soundFile(Sound sound) {
  switch (sound) {
    case Sound::kDeal:
      return "sounds/deal.wav";
    case Sound::kPlay:
      return "sounds/play.wav";
    case Sound::kBomb:
      return "sounds/bomb.wav";
    case Sound::kPass:
      return "sounds/pass.wav";
    case Sound::kLastCards:
      return "sounds/lastcards.wav";
    case Sound::kTurn:
      return "sounds/turn.wav";
    case Sound::kWin:
      return "sounds/win.wav";
    case Sound::kLose:
      return "sounds/lose.wav";
  }
  // A value outside the listed sounds gets an empty path.
  return "";
}

std::vector<Sound> soundsFor(const TableState& table) {
  // Sounds come from the last step alone, so each call reports only the newest event.
  const stTableStep& step = table.lastStep();
  std::vector<Sound> sounds;
  if (step.event == TableEvent::kDeal) {
    sounds.push_back(Sound::kDeal);
  } else if (step.event == TableEvent::kStep) {
    // Only a step by a real seat sounds a play: no cards is a pass, and a bomb is told from the
    // sorted cards; the last-cards sound follows the play's.
    if (isTableSeat(step.seat)) {
      cards::CardList cards = step.cards;
      cards::sortCards(cards);
      if (cards.empty()) {
        sounds.push_back(Sound::kPass);
      } else {
        sounds.push_back(cards::isBomb(cards::classifyPlay(cards).kind) ? Sound::kBomb
                                                                        : Sound::kPlay);
      }
      if (stepReachedLastCards(table)) sounds.push_back(Sound::kLastCards);
    }
    // The turn sound plays whenever the next turn is the player's own, whether or not a seat
    // played.
    if (table.isOwnSeat(step.turn)) sounds.push_back(Sound::kTurn);
  } else if (step.event == TableEvent::kOver && table.ownSeat()) {
    // A draw is no win.
    const auto own = static_cast<std::size_t>(*table.ownSeat());
    // A watcher without a seat hears nothing at the end; only a result above 0 wins.
    sounds.push_back(table.results()[own] > 0 ? Sound::kWin : Sound::kLose);
  }
  return sounds;
}

}  // namespace scenes
