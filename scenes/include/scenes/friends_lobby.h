// The lobby's part for friends' tables, shown once the server has answered
// the greeting: a row of buttons (open a table, ...), a field for a table's
// code to join or watch it by, a line for what the server refused, and the
// list of public tables, waiting for players or playing (to watch), asked for
// again every few seconds while it shows.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/scene.h"
#include "engine/ui_text_button.h"
#include "engine/ui_text_field.h"
#include "protocol/message.h"
#include "scenes/scene_link.h"

namespace scenes {

// Seconds between two askings for the table list.
inline constexpr float kTableListEvery = 5.0f;
// Seconds a refusal stays in sight.
inline constexpr float kNoticeSeconds = 4.0f;
// Table rows the lobby has room for; the list's first tables fill them.
inline constexpr int kListRows = 6;

// The text of a listed table's row: its number and each seat's occupant.
std::string listedTableText(const protocol::stListedTable& table);

class CFriendsLobby : public engine::Node {
 public:
  // One button of a listed table's row, and what it sends for that table.
  struct stRowAction {
    std::string title;
    std::function<std::string(const protocol::stListedTable&)> request;
    // Whether the table takes it; the button is greyed for one that does not.
    std::function<bool(const protocol::stListedTable&)> offered;
  };
  // A listed table's row: its description and one button for each action.
  struct stListRow {
    engine::Label* text = nullptr;
    std::vector<engine::ui::TextButton*> actions;
  };

  static CFriendsLobby* create(stSceneLink link);

  // "tables" and "refused"; true when the record was one of them.
  bool take(const protocol::stMsg& message);
  void passTime(float seconds);

  // A button at the end of the row of buttons.
  engine::ui::TextButton* addRowButton(const std::string& title, std::function<void()> action);
  // The controls in keyboard order.
  std::vector<engine::ui::Widget*> controls() const;

  // Sends the code in the field to join or watch its table, or says it is
  // not one.
  void joinByCode();
  void watchByCode();
  void showNotice(const std::string& text);

  engine::ui::TextButton* openButton = nullptr;
  engine::ui::TextField* codeField = nullptr;
  engine::ui::TextButton* joinButton = nullptr;
  engine::ui::TextButton* watchButton = nullptr;
  engine::Label* noticeLabel = nullptr;
  engine::Label* listTitle = nullptr;
  std::array<stListRow, kListRows> rows;

 protected:
  explicit CFriendsLobby(stSceneLink link) : link_(std::move(link)) {}
  bool init() override;

 private:
  // The field's code in its plain form; empty, with the reason shown, when
  // it is not one.
  std::string typedCode();
  engine::ui::TextButton* makeCodeButton(const std::string& title, float x,
                                         std::function<void()> action);
  void askForList();
  void showList();

  stSceneLink link_;
  std::vector<engine::ui::TextButton*> rowButtons_;
  std::vector<stRowAction> rowActions_;
  std::vector<protocol::stListedTable> listed_;
  float sinceAsked_ = 0;
  float noticeLeft_ = 0;
};

}  // namespace scenes
