// The table scene: draws the table's model (the four seats, the player's
// hand and its selection, the actions offered, the countdown), turns touches
// into the model's actions and feeds it the records of its link, one per tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cards/card.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "scenes/desk_model.h"
#include "scenes/desk_rejoin.h"
#include "scenes/player_info.h"
#include "scenes/scene_link.h"

namespace cards {
class CardSprite;
}

namespace scenes {

class CDeskWatchView;
class CFriendsTable;

class CDeskScene : public engine::Layer {
 public:
  static constexpr std::size_t kMaxDrawnCards = scenes::kMaxDrawnCards;

  // Records come from `link` and requests go to it; the lobby the table
  // returns to gets the same link.
  static CDeskScene* create(stSceneLink link = {});
  ~CDeskScene() override;
  bool init() override;

  // Called by the lobby right after create: the table number, the player's
  // own server seat (0..3) and name. Server seat s is drawn at screen
  // position (s - site) mod 4.
  void setDeskInfo(std::int32_t desk, std::int32_t site, const std::string& name);
  // The token the server gave with the seat, if any, and how long it keeps
  // the seat (-1: not said): with it the table takes the seat back after
  // losing the connection during a game.
  // Instead of setDeskInfo, for a table followed without a seat: server seat
  // 0 is drawn at the bottom, and a seat taken later (the server's "add")
  // makes it a player's table.
  void watchDesk(std::int32_t desk);
  void keepSeatToken(const std::string& token, int grace = -1) { rejoin_.keepToken(token, grace); }
  const CDeskRejoin& rejoin() const { return rejoin_; }
  // A table of a server that answered the greeting: seats of one's choosing,
  // the host's controls, the code and the quick phrases.
  void enableFriends();
  CFriendsTable* friends() const { return friends_; }

  CDeskModel& model() { return model_; }
  const CDeskModel& model() const { return model_; }

  // -- hand and selection
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  // Places every hand card by the hand layout rule, lowered and deselected.
  void layoutHand();
  // Codes of the selected hand cards, left to right.
  cards::CardList collectSelected() const;

  // -- the player's buttons, each calling its action of the model
  void onReadyTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void onReturnTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void onNoputTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void onPutTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void countdownTick(float dt);

  // -- server records, one per tick
  void tick(float dt);

  // A server seat 0..3, or -1 for the whole table.
  void resetTable(std::int32_t seat);

  // The record of server seat `seat`, or null for a seat the table lacks.
  st_player_info* seatRecord(std::int32_t seat) const;

  // The nodes that draw the model, read by the tests and the help layer.
  // They are children of the layer.
  engine::ui::Button* returnButton = nullptr;
  engine::ui::Button* readyButton = nullptr;
  engine::ui::Button* noputButton = nullptr;
  engine::ui::Button* putButton = nullptr;
  engine::Label* centerLabel = nullptr;
  engine::Label* ownScoreLabel = nullptr;
  engine::Label* otherScoreLabel = nullptr;
  engine::Label* tableScoreLabel = nullptr;
  // "重新连接…" and the seconds left, while the table takes its seat back.
  engine::Label* rejoinLabel = nullptr;
  // The hand as drawn, in the model's order.
  std::vector<cards::CardSprite*> handCards;
  // By screen position: 0 bottom (the player), 1 right, 2 top, 3 left.
  std::vector<std::shared_ptr<st_player_info>> seats;
  // Server seat to the record of the screen position where it is drawn.
  std::map<std::int32_t, std::shared_ptr<st_player_info>> siteMap;
  cards::CardSprite* lastTouchedCard = nullptr;
  // The watching part, once the table is watched or watching; else null.
  CDeskWatchView* watchView = nullptr;

 protected:
  explicit CDeskScene(stSceneLink link);

 private:
  // init, by part of the screen.
  void buildFixedNodes(const engine::Size& visible);
  void buildSeats(const engine::Size& visible);

  // Brings every node in line with the model; runs after each change.
  void redraw();
  void drawSeat(int serverSeat);
  void drawHand();
  void drawRejoin();
  void drawBox();
  void drawWatching();

  // Toggles the first card under `location`, scanning from the right; with
  // `skipLastTouched`, the card touched last is left alone.
  void touchHandAt(const engine::Vec2& location, bool skipLastTouched);
  void removeCard(cards::CardSprite* card);
  void removeFromLayer(std::vector<cards::CardSprite*>& cards);
  void returnToLobby();
  // Places every server seat on the screen as seen from `viewSeat`.
  void mapSeats(std::int32_t viewSeat);
  // A watcher's "add": the seat it asked for is its own.
  bool takeGrantedSeat(const protocol::stMsg& message);

  // The records of a friends' table; true when taken.
  bool takeFriendsRecord(const protocol::stMsg& message);
  // A seat move answered by the server: the player's new seat and token.
  void moveSeat(const protocol::stMsg& grant);

  stSceneLink link_;
  CFriendsTable* friends_ = nullptr;
  CDeskModel model_;
  CDeskRejoin rejoin_;
  // The model's id of each card of handCards.
  std::vector<unsigned> handIds_;
  // The play serial of each server seat as last drawn.
  std::array<unsigned, cards::kSeats> drawnPlays_{};
  // The engine's box showing the model's, and the model's serial it shows.
  int shownBox_ = 0;
  unsigned shownBoxSerial_ = 0;
  // Answers reach the table only while it lives.
  std::shared_ptr<CDeskModel*> boxAnswers_ = std::make_shared<CDeskModel*>(&model_);
};

}  // namespace scenes
