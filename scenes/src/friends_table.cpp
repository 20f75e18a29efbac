// A friends' table over the table scene: its controls, the phrases and the
// refusals.
#include "scenes/friends_table.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/director.h"
#include "engine/event_listener_touch.h"
#include "engine/gl_view.h"
#include "protocol/keys.h"
#include "protocol/requests.h"
#include "protocol/seat_levels.h"
#include "scenes/desk_scene.h"
#include "scenes/friends_greeting.h"
#include "scenes/friends_texts.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::TextButton;
using engine::ui::Widget;
using texts::TextId;

const engine::Color3B kPhraseColour(255, 255, 255);
const engine::Color3B kNoticeColour(255, 221, 102);
const engine::Color3B kHostColour(150, 90, 30);

// Where the controls of a seat stand, by screen position (0 bottom, 1 right,
// 2 top, 3 left), and where its phrases show.
struct stSeatPlace {
  Vec2 controls;
  Vec2 phrase;
};

// Indexed by screen position relative to the viewing seat, not by server seat; placeSeatNodes does
// the mapping. At the top position the phrase sits well left of the controls, at x 312 against
// 712.
constexpr std::array<stSeatPlace, cards::kSeats> kPlaces{{
    {{512, 300}, {512, 228}},
    {{874, 470}, {874, 560}},
    {{712, 700}, {312, 680}},
    {{150, 470}, {150, 560}},
}};

// The label starts with no text; callers fill it later through setString.
engine::Label* makeText(float size, const engine::Color3B& colour) {
  auto* label = engine::Label::createWithTTF(
      "", "", size, Size::ZERO, engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  label->setColor(colour);
  return label;
}

// A copy of the action is kept in the listener. It runs only on the ENDED touch phase, so a press
// fires once, on release, and never on touch-down or move.
template <typename Action>
TextButton* makeButton(const std::string& title, const Size& size, Action action,
                       float fontSize = 18) {
  TextButton* button = TextButton::create(title, size, fontSize);
  button->addTouchEventListener([action](engine::Ref*, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::ENDED) action();
  });
  return button;
}

// Shown when the list of what it may do says so; otherwise out of the way.
void offer(Widget* control, bool offered) {
  // Visibility is touched only when it changes, but the enabled state is always set, so a control
  // that is not offered is both hidden and disabled.
  if (control->isVisible() != offered) control->setVisible(offered);
  control->setEnabled(offered);
}

// Returns null when the director has no GL view; copyCode checks for that before using the
// clipboard.
engine::Platform* platform() {
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  return view ? view->getPlatform() : nullptr;
}

}  // namespace

// Nothrow allocation and an init failure both yield null, with a panel that failed init deleted
// first. Once autoreleased and added as a child, the table node holds the panel. The observer
// makes every model change rerun refresh.
CFriendsTable* CFriendsTable::attachTo(CDeskScene* table, stSceneLink link) {
  auto* panel = new (std::nothrow) CFriendsTable(table, std::move(link));
  if (panel == nullptr) return nullptr;
  if (!panel->init()) {
    delete panel;
    return nullptr;
  }
  panel->autorelease();
  table->addChild(panel, kZOrder);
  table->model().addObserver([panel] { panel->refresh(); });
  return panel;
}

CFriendsTable::CFriendsTable(CDeskScene* table, stSceneLink link)
    : table_(table), link_(std::move(link)) {}

// The three build steps must run before the notice label and the final refresh, because refresh
// dereferences every control. The key listener stops propagation only when onKey handled the key,
// so unhandled keys still reach the table.
bool CFriendsTable::init() {
  if (!Node::init()) return false;
  buildSeatControls();
  buildHostControls();
  buildPhrases();

  noticeLabel = makeText(24, kNoticeColour);
  noticeLabel->setPosition(512, 330);
  noticeLabel->setVisible(false);
  addChild(noticeLabel);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::Key key, engine::Event* event) {
    if (onKey(key)) event->stopPropagation();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, this);
  refresh();
  return true;
}

// Each seat gets its own buttons and phrase label, and each lambda captures its seat by value, so
// a button acts on that seat alone. Positions are set later by placeSeatNodes, because they depend
// on which seat is viewing.
void CFriendsTable::buildSeatControls() {
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    stSeatControls& controls = seatControls[static_cast<std::size_t>(seat)];
    controls.sit = makeButton(std::string(texts::text(TextId::kSitHere)), Size(130, 36),
                              [this, seat] { sitIn(seat); });
    controls.bot = makeButton(std::string(texts::text(TextId::kAddComputer)), Size(130, 36),
                              [this, seat] { putBot(seat); });
    controls.unbot = makeButton(std::string(texts::text(TextId::kRemoveComputer)), Size(130, 36),
                                [this, seat] { takeBotOut(seat); });
    controls.bot->setPlateColor(kHostColour);
    controls.unbot->setPlateColor(kHostColour);
    controls.phrase = makeText(22, kPhraseColour);
    controls.phrase->setVisible(false);
    for (Node* node : {static_cast<Node*>(controls.sit), static_cast<Node*>(controls.bot),
                       static_cast<Node*>(controls.unbot), static_cast<Node*>(controls.phrase)}) {
      addChild(node);
    }
  }
}

void CFriendsTable::buildHostControls() {
  // Right of the score panel and of what the table shows of watching, left
  // of the top seat's clock.
  codeLabel = makeText(22, kNoticeColour);
  codeLabel->setPosition(262, 706);
  addChild(codeLabel);
  copyButton = makeButton(std::string(texts::text(TextId::kCopyCode)), Size(110, 34),
                          [this] { copyCode(); });
  copyButton->setPosition(400, 706);
  addChild(copyButton);
  watchersButton = makeButton(
      "", Size(130, 34), [this] { toggleWatchers(); }, 16);
  watchersButton->setPlateColor(kHostColour);
  watchersButton->setPosition(535, 706);
  addChild(watchersButton);

  // Level and match titles start empty and are filled in by refresh.
  levelButton = makeButton("", Size(190, 40), [this] { nextLevel(); });
  levelButton->setPlateColor(kHostColour);
  levelButton->setPosition(330, 250);
  addChild(levelButton);
  matchButton = makeButton(
      "", Size(180, 40), [this] { nextMatch(); }, 16);
  matchButton->setPlateColor(kHostColour);
  matchButton->setPosition(522, 250);
  addChild(matchButton);
  startButton = makeButton(
      std::string(texts::text(TextId::kStartGame)), Size(150, 40), [this] { start(); }, 20);
  startButton->setPlateColor(kHostColour);
  startButton->setPosition(694, 250);
  addChild(startButton);
}

void CFriendsTable::buildPhrases() {
  phraseButton = makeButton(std::string(texts::text(TextId::kPhrases)), Size(120, 34),
                            [this] { togglePhrases(); });
  phraseButton->setPosition(76, 190);
  addChild(phraseButton);
  muteButton = makeButton(std::string(texts::text(TextId::kHidePhrases)), Size(120, 34),
                          [this] { toggleMute(); });
  muteButton->setPosition(76, 232);
  addChild(muteButton);

  // The menu size is the phrase count from the greeting, capped at kQuickPhrases; a count of 0 or
  // less means every known phrase. For example, a greeting count of 5 gives five items.
  const int known = friendsGreeting().phrases > 0
                        ? std::min(friendsGreeting().phrases, protocol::kQuickPhrases)
                        : protocol::kQuickPhrases;
  for (int n = 0; n < known; ++n) {
    TextButton* item = makeButton(
        std::string(quickPhrase(n)), Size(180, 34), [this, n] { say(n); }, 17);
    // Between the side seats' controls, above the host's.
    item->setPosition(320 + 190 * static_cast<float>(n % 3), 290 + 38 * static_cast<float>(n / 3));
    item->setVisible(false);
    // Z-order 2 draws the menu above the seat and host controls, which were added at the default
    // order.
    addChild(item, 2);
    phraseMenu.push_back(item);
  }
}

bool CFriendsTable::isHost() const {
  // A negative host_ never equals a seat, so the player counts as host only on a private table
  // whose host is their own server seat.
  return private_ && host_ >= 0 && host_ == table_->model().site();
}

void CFriendsTable::placeSeatNodes() {
  const int own = table_->model().viewSeat();
  // placedFor_ caches the viewing seat last laid out, so controls move only when the view seat
  // changes.
  if (own == placedFor_) return;
  placedFor_ = own;
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    // The double modulo keeps the result non-negative, since C++ % can return a negative value.
    // With four seats, own 2 and seat 1: (-1 % 4 + 4) % 4 = 3, the left position.
    const int position = ((seat - own) % cards::kSeats + cards::kSeats) % cards::kSeats;
    const stSeatPlace& place = kPlaces[static_cast<std::size_t>(position)];
    stSeatControls& controls = seatControls[static_cast<std::size_t>(seat)];
    controls.sit->setPosition(place.controls);
    controls.bot->setPosition(place.controls.x, place.controls.y - 42);
    controls.unbot->setPosition(place.controls);
    controls.phrase->setPosition(place.phrase);
  }
}

// Recomputes every control's visibility, title and enabled state from the model and from the last
// table message, then rebuilds the focus order. It runs after each model change and after each
// message that take handles.
void CFriendsTable::refresh() {
  placeSeatNodes();
  const CDeskModel& model = table_->model();
  const bool waiting = !model.playing();
  const bool host = isHost();
  const int own = model.site();
  // A watcher takes an empty seat here too, and says nothing at the table.
  const bool watching = model.watching();
  bool anyEmpty = false;
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    const std::size_t s = static_cast<std::size_t>(seat);
    const bool empty = model.table().seat(seat).name.empty();
    // A non-empty entry in bots_ marks a seat filled by the computer; only such seats offer the
    // remove button.
    const bool bot = !empty && !bots_[s].empty();
    anyEmpty = anyEmpty || empty;
    // Sitting is offered only while no game is playing, only on an empty seat, and never on the
    // player's own seat.
    offer(seatControls[s].sit, waiting && empty && seat != own);
    offer(seatControls[s].bot, waiting && empty && host);
    offer(seatControls[s].unbot, waiting && bot && host);
  }
  // A watcher came by the code, and the top seat's hand lies where it stands.
  codeLabel->setString(private_ && !watching ? texts::text(TextId::kTableCode, {code_}) : "");
  offer(copyButton, private_ && !code_.empty() && !watching);
  watchersButton->setTitle(std::string(
      texts::text(admitsWatchers_ ? TextId::kWatchersAdmitted : TextId::kWatchersShutOut)));
  offer(watchersButton, host);
  levelButton->setTitle(texts::text(TextId::kComputerLevel, {levelText(kBotLevels[level_])}));
  offer(levelButton, waiting && host);
  const std::optional<stTableMatch>& match = model.table().match();
  matchButton->setTitle(match ? matchChoiceText(match->byGames, match->target) : "");
  offer(matchButton, waiting && host && match.has_value());
  offer(startButton, waiting && host);
  // This must come after offer, which has just enabled the button: Start stays visible to the host
  // but can be pressed only when every seat is filled.
  startButton->setEnabled(waiting && host && !anyEmpty);
  offer(phraseButton, !watching);
  // The phrase button stays disabled while the say cooldown runs; passTime re-enables it.
  phraseButton->setEnabled(!watching && sayWait_ <= 0);
  if (watching) {
    for (TextButton* item : phraseMenu) item->setVisible(false);
  }
  muteButton->setTitle(
      std::string(texts::text(muted_ ? TextId::kShowPhrases : TextId::kHidePhrases)));

  // This is the navigation order handed to focus_: seat controls in seat order, then the host and
  // phrase buttons, then the menu items. Every control is listed, whether or not it is offered.
  std::vector<engine::ui::Widget*> order;
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    const stSeatControls& controls = seatControls[static_cast<std::size_t>(seat)];
    order.insert(order.end(), {controls.sit, controls.bot, controls.unbot});
  }
  order.insert(order.end(), {levelButton, matchButton, startButton, copyButton, watchersButton,
                             phraseButton, muteButton});
  order.insert(order.end(), phraseMenu.begin(), phraseMenu.end());
  focus_.setControls(std::move(order));
}

// Returns true when the message kind belongs to this panel, and false so the caller can handle the
// rest. A kTable message overwrites all the private-table state at once.
bool CFriendsTable::take(const protocol::stMsg& message) {
  if (message.opt == protocol::kind::kTable) {
    private_ = message.privateTable != 0;
    code_ = message.code;
    host_ = message.host;
    admitsWatchers_ = message.watch != 0;
    bots_ = protocol::seatLevels(message.bots);
  } else if (message.opt == protocol::kind::kSay) {
    const std::string_view phrase = quickPhrase(message.phrase);
    // A phrase from a non-seat, with an unknown number, or arriving while muted is still consumed.
    // No refresh follows, since only that seat's label changes.
    if (!isTableSeat(message.site) || phrase.empty() || muted_) return true;
    stSeatControls& controls = seatControls[static_cast<std::size_t>(message.site)];
    controls.phrase->setString(std::string(phrase));
    controls.phrase->setVisible(true);
    controls.phraseLeft = kPhraseSeconds;
    return true;
  } else if (message.opt == protocol::kind::kRefused) {
    showNotice(std::string(refusalText(message.why)));
  } else if (message.opt == protocol::kind::kHello) {
    // The greeting of a connection made again during the game.
    stFriendsGreeting& greeting = friendsGreeting();
    // A hello counts only when this client sent one; it updates the phrase count but does not
    // rebuild the menu already built in init.
    if (greeting.said) {
      greeting.answered = true;
      greeting.phrases = message.phrases;
    }
  } else {
    return false;
  }
  refresh();
  return true;
}

// Each countdown runs only while positive and acts once, when it crosses zero. For example, a
// phrase with 0.3 s left and a 0.5 s step ends at -0.2 and is hidden.
void CFriendsTable::passTime(float seconds) {
  for (stSeatControls& controls : seatControls) {
    if (controls.phraseLeft <= 0) continue;
    controls.phraseLeft -= seconds;
    if (controls.phraseLeft <= 0) controls.phrase->setVisible(false);
  }
  if (noticeLeft_ > 0) {
    noticeLeft_ -= seconds;
    if (noticeLeft_ <= 0) noticeLabel->setVisible(false);
  }
  if (sayWait_ > 0) {
    sayWait_ -= seconds;
    if (sayWait_ <= 0) phraseButton->setEnabled(true);
  }
}

// The sit, add, remove and start requests change nothing locally; the controls change when the
// server's next table state reaches the model or take.
void CFriendsTable::sitIn(int serverSeat) {
  const CDeskModel& model = table_->model();
  link_.sendRequest(protocol::sitRequest(model.desk(), model.site(), serverSeat));
}

void CFriendsTable::putBot(int serverSeat) {
  const CDeskModel& model = table_->model();
  // The computer's level is whichever one the level button shows at the moment of the press.
  link_.sendRequest(protocol::addBotRequest(model.desk(), model.site(), serverSeat,
                                            game::botLevelName(kBotLevels[level_])));
}

void CFriendsTable::takeBotOut(int serverSeat) {
  const CDeskModel& model = table_->model();
  link_.sendRequest(protocol::removeBotRequest(model.desk(), model.site(), serverSeat));
}

void CFriendsTable::nextLevel() {
  // Wraps around: from the last level the button goes back to the first.
  level_ = (level_ + 1) % kBotLevels.size();
  refresh();
}

void CFriendsTable::nextMatch() {
  const CDeskModel& model = table_->model();
  const std::optional<stTableMatch>& match = model.table().match();
  if (!isHost() || !match) return;
  // After the table's own match, or the first choice when it is none of them.
  std::size_t next = 0;
  // If several choices match, the last match decides. If none matches, next stays 0 and the first
  // choice is requested; after the last choice it wraps to 0 as well.
  for (std::size_t i = 0; i < kMatchChoices.size(); ++i)
    if (kMatchChoices[i].byGames == match->byGames && kMatchChoices[i].target == match->target)
      next = (i + 1) % kMatchChoices.size();
  const stMatchChoice& choice = kMatchChoices[next];
  link_.sendRequest(protocol::matchGoalRequest(
      model.desk(), model.site(), choice.byGames ? protocol::goal::kGames : protocol::goal::kPoints,
      choice.target));
}

void CFriendsTable::start() {
  const CDeskModel& model = table_->model();
  link_.sendRequest(protocol::startGameRequest(model.desk(), model.site()));
}

void CFriendsTable::toggleWatchers() {
  const CDeskModel& model = table_->model();
  // The button follows the server's next "table", not the press.
  link_.sendRequest(protocol::admitWatchersRequest(model.desk(), model.site(), !admitsWatchers_));
}

void CFriendsTable::copyCode() {
  // Nothing is copied and no notice appears when the table has no code.
  if (code_.empty()) return;
  if (engine::Platform* screen = platform()) screen->setClipboardText(code_);
  showNotice(std::string(texts::text(TextId::kCodeCopied)));
}

void CFriendsTable::togglePhrases() {
  // Whether the menu opens or closes follows the first item's visibility. While the cooldown runs,
  // the items stay hidden even on an open.
  const bool open = phraseMenu.empty() || !phraseMenu.front()->isVisible();
  for (TextButton* item : phraseMenu) item->setVisible(open && sayWait_ <= 0);
}

void CFriendsTable::say(int phrase) {
  if (sayWait_ > 0) return;
  const CDeskModel& model = table_->model();
  link_.sendRequest(protocol::sayRequest(model.desk(), model.site(), phrase));
  // Only one phrase may be sent per kPhraseEverySeconds. Focus is cleared because the focused menu
  // item has just been hidden.
  sayWait_ = kPhraseEverySeconds;
  phraseButton->setEnabled(false);
  for (TextButton* item : phraseMenu) item->setVisible(false);
  focus_.focus(nullptr);
}

void CFriendsTable::toggleMute() {
  muted_ = !muted_;
  // Muting clears every shown phrase and its timer at once, and take drops new phrases while
  // muted; unmuting does not bring back the old ones.
  if (muted_) {
    for (stSeatControls& controls : seatControls) {
      controls.phraseLeft = 0;
      controls.phrase->setVisible(false);
    }
  }
  refresh();
}

void CFriendsTable::showNotice(const std::string& text) {
  noticeLabel->setString(text);
  noticeLabel->setVisible(true);
  // A new notice replaces the current one and restarts its full display time.
  noticeLeft_ = kTableNoticeSeconds;
}

bool CFriendsTable::onKey(engine::Key key) {
  // Enter and Space act on a focused control; without one they are the
  // table's own keys.
  if ((key == engine::Key::kEnter || key == engine::Key::kSpace) && focus_.focused() == nullptr)
    return false;
  // Escape first drops the focus and consumes the key; only without focus does it pass on to
  // focus_.onKey.
  if (key == engine::Key::kEscape && focus_.focused() != nullptr) {
    focus_.focus(nullptr);
    return true;
  }
  return focus_.onKey(key);
}

}  // namespace scenes
