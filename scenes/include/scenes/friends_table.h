// A friends' table over the table scene, once the server has answered the
// greeting: before a game the seats' controls (sit in an empty seat; the
// host's computer players of a chosen level, in and out, and the start), the
// private table's code with a button that copies it, and the host's choice
// whether it admits watchers; at any time the quick
// phrases, shown for a few seconds beside their sender's seat, at most one
// every few seconds and with a mute; and what the server refused, in words.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cards/seats.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/ui_text_button.h"
#include "protocol/message.h"
#include "scenes/keyboard_focus.h"
#include "scenes/scene_link.h"

namespace scenes {

class CDeskScene;

// Seconds a phrase stays beside its seat, and between two of the player's own.
inline constexpr float kPhraseSeconds = 4.0f;
inline constexpr float kPhraseEverySeconds = 3.0f;
// Seconds a refusal or a notice stays in sight.
inline constexpr float kTableNoticeSeconds = 4.0f;

class CFriendsTable : public engine::Node {
 public:
  // Above the table's help layer.
  static constexpr int kZOrder = 45;

  // Adds itself to `table`, whose records it is handed first.
  static CFriendsTable* attachTo(CDeskScene* table, stSceneLink link);

  // "table", "say", "refused" and "hello"; true when the record was one.
  bool take(const protocol::stMsg& message);
  void passTime(float seconds);
  // Brings the controls in line with the table.
  void refresh();

  // -- the player's actions
  void sitIn(int serverSeat);
  void putBot(int serverSeat);
  void takeBotOut(int serverSeat);
  void nextLevel();
  // The host: the next match of kMatchChoices, asked of the server.
  void nextMatch();
  void start();
  void copyCode();
  void toggleWatchers();
  void togglePhrases();
  void say(int phrase);
  void toggleMute();

  // -- what it shows, read by the tests
  bool isPrivate() const { return private_; }
  const std::string& code() const { return code_; }
  int host() const { return host_; }
  bool isHost() const;
  // Whether the private table admits watchers, as the server last said.
  bool admitsWatchers() const { return admitsWatchers_; }
  bool muted() const { return muted_; }
  std::size_t levelIndex() const { return level_; }

  // By server seat.
  struct stSeatControls {
    engine::ui::TextButton* sit = nullptr;
    engine::ui::TextButton* bot = nullptr;
    engine::ui::TextButton* unbot = nullptr;
    engine::Label* phrase = nullptr;
    float phraseLeft = 0;
  };
  std::array<stSeatControls, cards::kSeats> seatControls;
  engine::Label* codeLabel = nullptr;
  engine::ui::TextButton* copyButton = nullptr;
  engine::ui::TextButton* watchersButton = nullptr;
  engine::ui::TextButton* levelButton = nullptr;
  engine::ui::TextButton* matchButton = nullptr;
  engine::ui::TextButton* startButton = nullptr;
  engine::ui::TextButton* phraseButton = nullptr;
  engine::ui::TextButton* muteButton = nullptr;
  std::vector<engine::ui::TextButton*> phraseMenu;
  engine::Label* noticeLabel = nullptr;
  CKeyboardFocus& keyboardFocus() { return focus_; }

 protected:
  CFriendsTable(CDeskScene* table, stSceneLink link);
  bool init() override;

 private:
  void buildSeatControls();
  void buildHostControls();
  void buildPhrases();
  void showNotice(const std::string& text);
  void placeSeatNodes();
  bool onKey(engine::Key key);

  CDeskScene* table_;
  stSceneLink link_;
  bool private_ = false;
  std::string code_;
  int host_ = -1;
  bool admitsWatchers_ = false;
  std::array<std::string, cards::kSeats> bots_;
  std::size_t level_ = 2;
  bool muted_ = false;
  float sayWait_ = 0;
  float noticeLeft_ = 0;
  int placedFor_ = -1;
  CKeyboardFocus focus_;
};

}  // namespace scenes
