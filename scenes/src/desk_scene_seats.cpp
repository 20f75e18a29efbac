// The table drawn from its model: the buttons, the scores, each seat's name,
// markers, count, clock and last play, and the box over the table.
#include <string>

#include "cards/card_sprite.h"
#include "desk_scene_internal.h"
#include "engine/message_box.h"
#include "scenes/desk_scene.h"
#include "scenes/desk_watch_view.h"

namespace scenes {

namespace {

// Writes only when the text differs, so a redraw that finds nothing new leaves the label
// untouched.
void setText(engine::Label* label, const std::string& text) {
  if (label->getString() != text) label->setString(text);
}

void setShown(engine::Node* node, bool shown) {
  if (node->isVisible() != shown) node->setVisible(shown);
}

// The button's visibility and enabled state each follow the model, and each is set only when it
// changes.
void drawAction(engine::ui::Button* button, const stAction& action) {
  setShown(button, action.shown);
  if (button->isEnabled() != action.enabled) button->setEnabled(action.enabled);
}

}  // namespace

// Everything here is read from model_, so redraw may run any number of times. Unchanged parts are
// skipped by the change checks in the helpers and by the serials in drawBox and drawSeat.
void CDeskScene::redraw() {
  drawAction(readyButton, model_.readyAction());
  drawAction(putButton, model_.playAction());
  drawAction(noputButton, model_.passAction());
  setText(ownScoreLabel, model_.ownScore());
  setText(otherScoreLabel, model_.otherScore());
  setText(tableScoreLabel, std::to_string(model_.tableScore()));
  drawHand();
  for (int s = 0; s < cards::kSeats; ++s) drawSeat(s);
  drawBox();
  drawWatching();
}

void CDeskScene::drawWatching() {
  // Only a table that is watched, or watching, carries the part at all.
  if (watchView == nullptr && (model_.watching() || model_.watchers() > 0)) {
    // attachTo syncs the new view itself, so this call returns without a second sync.
    watchView = CDeskWatchView::attachTo(this);
    return;
  }
  if (watchView != nullptr) watchView->sync();
}

// The box is redrawn only when the model's serial moves, so an open box survives unrelated
// redraws. Any box still shown is closed before the new one, and kind kNone just closes it.
void CDeskScene::drawBox() {
  const stDeskBox& box = model_.box();
  if (box.serial == shownBoxSerial_) return;
  shownBoxSerial_ = box.serial;
  engine::closeMessageBox(shownBox_);
  shownBox_ = 0;
  if (box.kind == DeskBox::kNone) return;
  // The callback holds only a weak pointer, so an answer arriving after boxAnswers_ is gone is
  // dropped. The serial lets the model ignore an answer to a box it has already replaced.
  std::weak_ptr<CDeskModel*> answers = boxAnswers_;
  const unsigned serial = box.serial;
  shownBox_ =
      engine::showMessageBox(box.text, box.title, box.buttons, [answers, serial](int button) {
        if (std::shared_ptr<CDeskModel*> model = answers.lock())
          (*model)->answerBox(serial, button);
      });
}

void CDeskScene::drawSeat(int serverSeat) {
  st_player_info* record = seatRecord(serverSeat);
  if (record == nullptr) return;
  const stSeat& seat = model_.seat(serverSeat);
  const stTableSeat& facts = model_.table().seat(serverSeat);
  setText(record->nameLabel, facts.name);
  setShown(record->readySprite, facts.ready);
  setText(record->countLabel, facts.countText);
  setShown(record->overLabel, seat.out);
  setShown(record->passLabel, seat.passed);
  const std::string clock = std::to_string(seat.clock);
  if (record->clockLabel->getString() != clock) record->clockLabel->setString(clock);
  setShown(record->clockLabel, seat.clockShown);

  // Played cards are torn down and rebuilt only when the seat's play serial changes, because each
  // card needs a new sprite.
  unsigned& drawn = drawnPlays_[static_cast<std::size_t>(serverSeat)];
  if (drawn == seat.playSerial) return;
  drawn = seat.playSerial;
  removeFromLayer(record->playedCards);
  for (std::size_t k = 0; k < seat.played.size(); ++k) {
    cards::CardSprite* card = cards::CardSprite::createWithCode(seat.played[k]);
    // A code with no sprite is skipped, so the following cards keep their index-based x and leave
    // a gap.
    if (card == nullptr) continue;
    record->playedCards.push_back(card);
    card->setPosition(playedCardX(record->cardX, k, card->getContentSize().width),
                      static_cast<float>(record->cardY));
    addChild(card);
  }
}

void CDeskScene::drawRejoin() {
  // The label's text is set only while it is shown.
  const bool shown = rejoin_.active();
  setShown(rejoinLabel, shown);
  if (shown) setText(rejoinLabel, rejoin_.line());
}

}  // namespace scenes
