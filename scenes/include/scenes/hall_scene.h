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
#include "scenes/scene_link.h"
#include "scenes/showcase_watch.h"

namespace scenes {

// Ticks counted by every lobby of the process, starting at 1. It is never
// reset, so a lobby opened after a game continues the count.
extern std::int32_t hallTickCount;

class CHallScene : public engine::Layer {
 public:
  // Records come from `link` and requests go to it; the table it opens gets
  // the same link.
  static CHallScene* create(stSceneLink link = {});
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

 protected:
  explicit CHallScene(stSceneLink link) : link_(std::move(link)) {}

 private:
  void openWatchedTable(std::int32_t desk);

  stSceneLink link_;
  std::optional<CShowcaseWatch> showcase_;
};

}  // namespace scenes
