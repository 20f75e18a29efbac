// From table messages to sounds.
#include "scenes/table_sounds.h"

#include "cards/card.h"
#include "cards/play.h"
#include "cards/seats.h"
#include "protocol/keys.h"

namespace scenes {

namespace kind = protocol::kind;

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
    case Sound::kTurn:
      return "sounds/turn.wav";
    case Sound::kWin:
      return "sounds/win.wav";
    case Sound::kLose:
      return "sounds/lose.wav";
  }
  return "";
}

std::vector<Sound> soundsFor(const protocol::stMsg& message, int ownSeat) {
  std::vector<Sound> sounds;
  if (message.opt == kind::kStart) {
    sounds.push_back(Sound::kDeal);
  } else if (message.opt == kind::kGame) {
    if (message.per >= 0 && message.per < cards::kSeats) {
      cards::CardList cards = cards::parseCardList(message.cards);
      cards::sortCards(cards);
      if (cards.empty()) {
        sounds.push_back(Sound::kPass);
      } else {
        sounds.push_back(cards::isBomb(cards::classifyPlay(cards).kind) ? Sound::kBomb
                                                                        : Sound::kPlay);
      }
    }
    if (message.now == ownSeat && ownSeat >= 0) sounds.push_back(Sound::kTurn);
  } else if (message.opt == kind::kOver && ownSeat >= 0 && ownSeat < cards::kSeats) {
    // A draw is no win.
    sounds.push_back(message.info[static_cast<std::size_t>(ownSeat)].result > 0 ? Sound::kWin
                                                                                : Sound::kLose);
  }
  return sounds;
}

}  // namespace scenes
