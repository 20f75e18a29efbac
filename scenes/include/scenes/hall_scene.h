// The lobby: the online count, its periodic query, quick join and the passage
// to the table the server grants.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/label.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "scenes/keyboard_focus.h"
#include "scenes/scene_link.h"
#include "scenes/showcase_watch.h"

namespace scenes {

// Ticks counted by every lobby of the process, starting at 1. It is never
// reset, so a lobby opened after a game continues the count.
extern std::int32_t hallTickCount;

class CFriendsLobby;
class CLobbySettings;

// Said when a code was given to join but the server has no friends' tables.

class CHallScene : public engine::Layer {
 public:
  // Records come from `link` and requests go to it; the table it opens gets
  // the same link. With a table's code (in its plain form), the lobby joins
  // that table as soon as the server has answered the greeting.
  static CHallScene* create(stSceneLink link = {}, std::string joinCode = {});
  ~CHallScene() override;

  bool init() override;
  void onQuickJoinTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void tick(float dt);
  // After a lost connection, connects again to the configured server; false
  // (with the connection-failure box) when that fails.
  bool reconnectIfLost();
  // Asks to watch public table `desk`, or the private table of `code`; the
  // server's "watch" opens the table without a seat.
  void watchTable(std::int32_t desk);
  void watchByCode(const std::string& code);
  // Greets the server and watches its first table of four computer players
  // as soon as the list shows one.
  void watchComputerTable();

  engine::ui::Button* quickJoinButton = nullptr;
  engine::Label* onlineLabel = nullptr;
  // The settings' button and screen; null without the table helpers.
  CLobbySettings* settings = nullptr;
  // Friends' tables, once the server has answered the greeting; else null.
  CFriendsLobby* friends = nullptr;
  CKeyboardFocus& keyboardFocus() { return focus_; }
  // The kept games: their list, and a quiet line when keeping them is off.
  engine::ui::Button* recordsButton = nullptr;
  engine::Label* recordsNotice = nullptr;
  void openRecords();

 protected:
  CHallScene(stSceneLink link, std::string joinCode)
      : link_(std::move(link)), joinCode_(std::move(joinCode)) {}

 private:
  void openWatchedTable(std::int32_t desk);
  void greet();
  void onGreeting(const protocol::stMsg& message);
  void showFriends();
  void openTable(const protocol::stMsg& grant);

  stSceneLink link_;
  std::optional<CShowcaseWatch> showcase_;
  std::string joinCode_;
  // Query replies since the greeting was said, while it goes unanswered.
  int repliesUngreeted_ = 0;
  CKeyboardFocus focus_;
  std::string recordsNoticeShown_;
};

}  // namespace scenes
