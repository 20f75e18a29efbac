// The results of a game, over the table once its result box is closed: both
// sides with their players' names, the points each side took, who went out
// and in what order, the points left in hands, each seat's result and the
// match so far; then 再来一局 (ready for the next game at this table) or
// 返回大厅. Enter or a click on 再来一局 plays again, Escape leaves; the arrows
// and Tab move between the two. A part of the table's comforts: with
// "assist" "0" it is left out.
#pragma once

#include <array>
#include <string>

#include "engine/event_listener_touch.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/ui_text_button.h"
#include "scenes/game_summary.h"
#include "scenes/keyboard_focus.h"
#include "scenes/table_state.h"

namespace scenes {

class CDeskScene;

// The lines of the screen, engine-free. `ownSide` is the player's side.
std::string sideHeading(int side, int ownSide, const stGameSummary& game);
// "name  +40" for one seat.
std::string seatResultLine(const stGameSummary& game, int seat);
std::string outOrderLine(const stGameSummary& game);
// "比赛总分 我方 120 : 80 对方 · 先到 1000 分".
std::string matchLine(const stTableMatch& match, int ownSide);
// Who won the match, or "" while it runs.
std::string matchResultLine(const stTableMatch& match, int ownSide);

class CResultsScreen : public engine::LayerColor {
 public:
  // Over the table and its helpers, under nothing.
  static constexpr int kZOrder = 60;

  // Adds itself to `table` and follows its model.
  static CResultsScreen* attachTo(CDeskScene* table);

  // Brings the screen in line with the table; runs after each change.
  void sync();
  bool isOpen() const { return open_; }
  // 再来一局 and 返回大厅, as their buttons do.
  void playAgain();
  void backToLobby();

  // What it shows, read by the tests.
  engine::Label* titleLabel = nullptr;
  std::array<engine::Label*, cards::kSides> sideLabels{};
  // By server seat.
  std::array<engine::Label*, cards::kSeats> seatLabels{};
  engine::Label* outOrderLabel = nullptr;
  engine::Label* handPointsLabel = nullptr;
  engine::Label* matchLabel = nullptr;
  engine::Label* matchResultLabel = nullptr;
  engine::ui::TextButton* againButton = nullptr;
  engine::ui::TextButton* lobbyButton = nullptr;

 protected:
  explicit CResultsScreen(CDeskScene* table) : table_(table) {}

 private:
  bool initScreen();
  void open();
  void close();
  void fill();
  bool onKey(engine::Key key);

  CDeskScene* table_;
  engine::EventListenerTouchOneByOne* touches_ = nullptr;
  CKeyboardFocus focus_;
  bool open_ = false;
  // The model's count of ended games as last seen, and whether the last
  // one's screen waits for its result box to close.
  unsigned seenGames_ = 0;
  bool waiting_ = false;
};

}  // namespace scenes
