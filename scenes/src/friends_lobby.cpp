// The lobby's friends' part: its nodes, the code's field, the refusals and
// the table list.
#include "scenes/friends_lobby.h"

#include <new>
#include <utility>

#include "protocol/keys.h"
#include "protocol/limits.h"
#include "protocol/requests.h"
#include "protocol/table_code.h"
#include "scenes/desk_watch_view.h"
#include "scenes/friends_texts.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {

const engine::Color3B kNoticeColour(255, 221, 102);
// Positions are in a 1024-wide layout, where x 512 is the centre used by the notice and the top
// buttons.
constexpr float kRowButtonsY = 540;
constexpr float kCodeRowY = 480;
// The field and its two buttons, centred on the screen.
constexpr float kCodeFieldX = 350;
constexpr float kNoticeY = 440;
constexpr float kListTitleY = 270;
constexpr float kFirstRowY = 232;
// Rows run downwards from kFirstRowY, so row r stands at 232 - 38 * r, and row 3 is at 118.
constexpr float kRowStep = 38;
constexpr float kRowTextX = 130;
constexpr float kRowActionX = 840;

// What a typed or pasted code keeps: the alphabet's characters, upper-cased;
// spaces, hyphens and anything else are dropped.
std::string codeCharacters(const std::string& typed) {
  std::string kept;
  for (char c : typed) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (protocol::kTableCodeAlphabet.find(c) != std::string_view::npos) kept += c;
  }
  return kept;
}

engine::Label* makeText(const std::string& text, float size) {
  return engine::Label::createWithTTF(text, "", size, engine::Size::ZERO,
                                      engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
}

}  // namespace

// The row reads as the table number, one bracketed entry per seat, then a playing mark and a
// watcher count. The watcher count is added only when the count is above zero.
std::string listedTableText(const protocol::stListedTable& table) {
  using texts::TextId;
  std::string text = texts::text(TextId::kTableNumber, {std::to_string(table.desk)});
  for (const protocol::stListedSeat& seat : table.seats) {
    text += " [";
    // A computer player by its level alone: its name tells nothing more, and
    // a row of four still fits beside its buttons.
    if (seat.name.empty()) {
      text += texts::text(TextId::kEmptySeat);
    } else if (!seat.bot.empty()) {
      text += texts::text(TextId::kComputerSeat, {levelTextOf(seat.bot)});
    } else {
      text += seat.name;
    }
    text += "]";
  }
  if (table.playing != 0) text += texts::text(TextId::kTablePlaying);
  if (table.watchers > 0) {
    text += "  " + texts::text(TextId::kWatchers, {std::to_string(table.watchers)});
  }
  return text;
}

// If allocation or init fails, nothing is returned and a partly built lobby is deleted. Success
// returns the lobby autoreleased.
CFriendsLobby* CFriendsLobby::create(stSceneLink link) {
  auto* lobby = new (std::nothrow) CFriendsLobby(std::move(link));
  if (lobby == nullptr) return nullptr;
  if (!lobby->init()) {
    delete lobby;
    return nullptr;
  }
  lobby->autorelease();
  return lobby;
}

// rowActions_ must be filled before the rows are built, because each row gets one button per
// action. showList then hides the still-empty rows before the first list is asked for.
bool CFriendsLobby::init() {
  if (!Node::init()) return false;
  openButton = addRowButton(std::string(texts::text(texts::TextId::kOpenTable)),
                            [this] { link_.sendRequest(protocol::openTableRequest()); });

  codeField = engine::ui::TextField::create(engine::Size(220, 44), 24,
                                            std::string(texts::text(texts::TextId::kCodeHint)));
  // The length limit and the filter together keep the field to at most one code's worth of
  // alphabet characters.
  codeField->setMaxLength(protocol::kTableCodeLength);
  codeField->setFilter(codeCharacters);
  codeField->setPosition(kCodeFieldX, kCodeRowY);
  // A tap that ends on the field gives it focus.
  codeField->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED) codeField->setFocused(true);
  });
  addChild(codeField);

  joinButton = makeCodeButton(std::string(texts::text(texts::TextId::kJoinByCode)),
                              kCodeFieldX + 200, [this] { joinByCode(); });
  watchButton = makeCodeButton(std::string(texts::text(texts::TextId::kWatchByCode)),
                               kCodeFieldX + 360, [this] { watchByCode(); });

  noticeLabel = makeText("", 22);
  noticeLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  noticeLabel->setPosition(512, kNoticeY);
  noticeLabel->setColor(kNoticeColour);
  noticeLabel->setVisible(false);
  addChild(noticeLabel);

  listTitle = makeText(std::string(texts::text(texts::TextId::kPublicTables)), 22);
  listTitle->setAnchorPoint(engine::Vec2(0, 0.5f));
  listTitle->setPosition(kRowTextX, kListTitleY);
  addChild(listTitle);

  rowActions_.push_back(
      {std::string(texts::text(texts::TextId::kJoin)),
       [](const protocol::stListedTable& table) { return protocol::joinTableRequest(table.desk); },
       [](const protocol::stListedTable& table) {
         if (table.playing != 0) return false;
         for (const protocol::stListedSeat& seat : table.seats) {
           if (seat.name.empty()) return true;
         }
         return false;
       }});
  // Every listed table is public and so admits watchers.
  rowActions_.push_back(
      {std::string(texts::text(texts::TextId::kWatch)),
       [](const protocol::stListedTable& table) { return protocol::watchRequest(table.desk); },
       [](const protocol::stListedTable& table) { return table.playing != 0; }});
  for (int r = 0; r < kListRows; ++r) {
    stListRow& row = rows[static_cast<std::size_t>(r)];
    const float y = kFirstRowY - kRowStep * static_cast<float>(r);
    row.text = makeText("", 20);
    row.text->setAnchorPoint(engine::Vec2(0, 0.5f));
    row.text->setPosition(kRowTextX, y);
    addChild(row.text);
    for (std::size_t a = 0; a < rowActions_.size(); ++a) {
      auto* button = engine::ui::TextButton::create(rowActions_[a].title, engine::Size(90, 32), 18);
      button->setPosition(kRowActionX + 100 * static_cast<float>(a), y);
      // r and a are captured by value. The list can shrink between drawing and the tap, so the row
      // is checked against listed_ again before a request is sent.
      button->addTouchEventListener(
          [this, r, a](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type != engine::ui::Widget::TouchEventType::ENDED) return;
            if (static_cast<std::size_t>(r) >= listed_.size()) return;
            link_.sendRequest(rowActions_[a].request(listed_[static_cast<std::size_t>(r)]));
          });
      addChild(button);
      row.actions.push_back(button);
    }
  }
  showList();
  askForList();
  return true;
}

engine::ui::TextButton* CFriendsLobby::addRowButton(const std::string& title,
                                                    std::function<void()> action) {
  auto* button = engine::ui::TextButton::create(title, engine::Size(150, 44));
  button->addTouchEventListener(
      [action = std::move(action)](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) action();
      });
  rowButtons_.push_back(button);
  addChild(button);
  // The row stays centred on the screen.
  const float step = 170;
  // Keeps the row centred each time a button is added. With two buttons, left is 512 - 170 / 2 =
  // 427, so they stand at 427 and 597.
  const float left = 512 - step * static_cast<float>(rowButtons_.size() - 1) / 2;
  for (std::size_t i = 0; i < rowButtons_.size(); ++i) {
    rowButtons_[i]->setPosition(left + step * static_cast<float>(i), kRowButtonsY);
  }
  return button;
}

// The order is the top buttons, the field, join and watch by code, then each list row's actions
// from the top row down.
std::vector<engine::ui::Widget*> CFriendsLobby::controls() const {
  std::vector<engine::ui::Widget*> order(rowButtons_.begin(), rowButtons_.end());
  order.push_back(codeField);
  order.push_back(joinButton);
  order.push_back(watchButton);
  for (const stListRow& row : rows)
    order.insert(order.end(), row.actions.begin(), row.actions.end());
  return order;
}

std::string CFriendsLobby::typedCode() {
  // An empty result means the typed text did not make a code. The notice then states the required
  // length, and the callers send nothing.
  std::string code = protocol::normalizeTableCode(codeField->getString());
  if (code.empty())
    showNotice(
        texts::text(texts::TextId::kCodeShape, {std::to_string(protocol::kTableCodeLength)}));
  return code;
}

void CFriendsLobby::joinByCode() {
  const std::string code = typedCode();
  if (!code.empty()) link_.sendRequest(protocol::joinByCodeRequest(code));
}

void CFriendsLobby::watchByCode() {
  const std::string code = typedCode();
  if (!code.empty()) link_.sendRequest(protocol::watchCodeRequest(code));
}

engine::ui::TextButton* CFriendsLobby::makeCodeButton(const std::string& title, float x,
                                                      std::function<void()> action) {
  auto* button = engine::ui::TextButton::create(title, engine::Size(150, 44));
  button->setPosition(x, kCodeRowY);
  button->addTouchEventListener(
      [action = std::move(action)](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) action();
      });
  addChild(button);
  return button;
}

void CFriendsLobby::showNotice(const std::string& text) {
  noticeLabel->setString(text);
  noticeLabel->setVisible(true);
  // Each new notice restarts the countdown, so a second refusal is shown for the full time.
  noticeLeft_ = kNoticeSeconds;
}

// Returns true when the message belongs to the lobby's friends' part, and false so that other
// handlers can take it.
bool CFriendsLobby::take(const protocol::stMsg& message) {
  if (message.opt == protocol::kind::kTables) {
    listed_ = message.list;
    showList();
    return true;
  }
  if (message.opt == protocol::kind::kRefused) {
    // The list asked for too soon is asked for again in its time.
    if (message.what == protocol::kind::kTables) return true;
    showNotice(std::string(refusalText(message.what, message.why)));
    return true;
  }
  return false;
}

// askForList resets sinceAsked_, so the list is asked for once per kTableListEvery seconds of
// passed time. The notice hides on the first call that takes its countdown to zero or below.
void CFriendsLobby::passTime(float seconds) {
  sinceAsked_ += seconds;
  if (sinceAsked_ >= kTableListEvery) askForList();
  if (noticeLeft_ > 0) {
    noticeLeft_ -= seconds;
    if (noticeLeft_ <= 0) noticeLabel->setVisible(false);
  }
}

void CFriendsLobby::askForList() {
  sinceAsked_ = 0;
  link_.sendRequest(protocol::tableListRequest());
}

void CFriendsLobby::showList() {
  // Only the first rows.size() listed tables are drawn, and any further ones have no row. Empty
  // rows have their text and buttons hidden.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    stListRow& row = rows[r];
    const bool shown = r < listed_.size();
    row.text->setString(shown ? listedTableText(listed_[r]) : "");
    row.text->setVisible(shown);
    for (std::size_t a = 0; a < row.actions.size(); ++a) {
      row.actions[a]->setVisible(shown);
      // The shown && check keeps listed_[r] from being read for a row past the list's end.
      row.actions[a]->setEnabled(shown && rowActions_[a].offered(listed_[r]));
    }
  }
  // The title tells the player when no public tables are listed.
  listTitle->setString(std::string(texts::text(listed_.empty() ? texts::TextId::kNoPublicTables
                                                               : texts::TextId::kPublicTables)));
}

}  // namespace scenes
