// The results screen: its lines, its drawing and its two ways on.
#include "scenes/results_screen.h"

#include <new>

#include "desk_scene_internal.h"
#include "engine/director.h"
#include "resources/resource_names.h"
#include "scenes/desk_scene.h"
#include "scenes/match_score.h"
#include "texts/catalogue.h"

namespace scenes {

using texts::TextId;

namespace {

using engine::Color3B;
using engine::Size;
using engine::ui::TextButton;
using engine::ui::Widget;

const engine::Color4B kBackdrop(10, 24, 18, 232);
const Color3B kTitleColour(255, 221, 102);
const Color3B kOwnColour(140, 220, 140);
const Color3B kOtherColour(240, 170, 150);
const Color3B kTextColour(235, 235, 235);

// A plus sign for positive values only: 3 gives "+3", -2 gives "-2", 0 gives "0".
std::string signedNumber(int value) {
  return (value > 0 ? "+" : "") + std::to_string(value);
}

// Names a side relative to the viewer, own or other, not by its index.
std::string sideName(int side, int ownSide) {
  return std::string(texts::text(side == ownSide ? TextId::kOwnSide : TextId::kOtherSide));
}

// Centred, initially empty text, added straight to parent.
engine::Label* makeText(engine::Node* parent, float size, const Color3B& colour, float x, float y) {
  auto* label =
      engine::Label::createWithTTF("", resources::kFontFile, size, Size::ZERO,
                                   engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  label->setColor(colour);
  label->setPosition(x, y);
  parent->addChild(label);
  return label;
}

}  // namespace

std::string sideHeading(int side, int ownSide, const stGameSummary& game) {
  return texts::text(
      TextId::kSideHeading,
      {sideName(side, ownSide), std::to_string(game.points[static_cast<std::size_t>(side)])});
}

std::string seatResultLine(const stGameSummary& game, int seat) {
  const auto at = static_cast<std::size_t>(seat);
  return game.names[at] + "  " + signedNumber(game.results[at]);
}

// Seats in the order they went out, numbered from 1 and three spaces apart: {2, 0} gives "1. <seat
// 2>   2. <seat 0>". With nobody out the line says so instead.
std::string outOrderLine(const stGameSummary& game) {
  if (game.outOrder.empty())
    return texts::text(TextId::kOutOrder, {texts::text(TextId::kNobodyOut)});
  std::string line;
  int place = 1;
  for (int seat : game.outOrder) {
    if (place > 1) line += "   ";
    line += std::to_string(place++) + ". " + game.names[static_cast<std::size_t>(seat)];
  }
  return texts::text(TextId::kOutOrder, {line});
}

// The viewer's side and total come first, then the other side's total and name, then the match
// goal text.
std::string matchLine(const stTableMatch& match, int ownSide) {
  const int otherSide = cards::otherSide(ownSide);
  return texts::text(
      TextId::kMatchLine,
      {sideName(ownSide, ownSide), std::to_string(match.totals[static_cast<std::size_t>(ownSide)]),
       std::to_string(match.totals[static_cast<std::size_t>(otherSide)]),
       sideName(otherSide, ownSide), matchGoalText(match)});
}

std::string matchResultLine(const stTableMatch& match, int ownSide) {
  // A negative winner means the match is undecided, so the line is blank.
  if (match.winner < 0) return "";
  return std::string(
      texts::text(match.winner == ownSide ? TextId::kMatchWonOwn : TextId::kMatchWonOther));
}

// The table becomes the screen's parent, and the observer makes every desk model change pass
// through sync, which decides when to open, close or refill.
CResultsScreen* CResultsScreen::attachTo(CDeskScene* table) {
  auto* screen = new (std::nothrow) CResultsScreen(table);
  if (screen == nullptr) return nullptr;
  if (!screen->initScreen()) {
    delete screen;
    return nullptr;
  }
  screen->autorelease();
  table->addChild(screen, kZOrder);
  table->model().addObserver([screen] { screen->sync(); });
  return screen;
}

bool CResultsScreen::initScreen() {
  const Size visible = engine::Director::getInstance()->getVisibleSize();
  if (!initWithColor(kBackdrop, visible.width, visible.height)) return false;
  const float w = visible.width;
  const float h = visible.height;
  // Every row is laid out downward from this top line.
  const float top = h / 2 + 230;

  titleLabel = makeText(this, 30, kTitleColour, w / 2, top);
  for (int side = 0; side < cards::kSides; ++side) {
    const float x = side == 0 ? w / 2 - 200 : w / 2 + 200;
    sideLabels[static_cast<std::size_t>(side)] = makeText(this, 24, kTextColour, x, top - 70);
  }
  // Even seats take the left column and odd seats the right, two seats per row 40 units apart:
  // seat 3 sits right at top - 160.
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    const float x = seat % 2 == 0 ? w / 2 - 200 : w / 2 + 200;
    const float y = top - 120 - 40 * static_cast<float>(seat / 2);
    seatLabels[static_cast<std::size_t>(seat)] = makeText(this, 22, kTextColour, x, y);
  }
  outOrderLabel = makeText(this, 22, kTextColour, w / 2, top - 240);
  handPointsLabel = makeText(this, 22, kTextColour, w / 2, top - 285);
  matchLabel = makeText(this, 24, kTitleColour, w / 2, top - 345);
  matchResultLabel = makeText(this, 26, kTitleColour, w / 2, top - 390);

  // Makes one button that calls the given member function when a touch ends on it.
  auto button = [this, h](TextId title, float x, void (CResultsScreen::*action)()) {
    TextButton* made = TextButton::create(std::string(texts::text(title)), Size(170, 48), 22);
    made->setPosition(x, h / 2 - 230);
    made->addTouchEventListener([this, action](engine::Ref*, Widget::TouchEventType type) {
      if (type == Widget::TouchEventType::ENDED) (this->*action)();
    });
    addChild(made);
    return made;
  };
  againButton = button(TextId::kPlayAgain, w / 2 - 120, &CResultsScreen::playAgain);
  lobbyButton = button(TextId::kBackToLobby, w / 2 + 120, &CResultsScreen::backToLobby);
  // The order here is the order in which the keys move focus.
  focus_.setControls({againButton, lobbyButton});

  // While open nothing below is touched; the buttons, drawn over the
  // backdrop, take their touches first.
  touches_ = engine::EventListenerTouchOneByOne::create();
  touches_->setSwallowTouches(true);
  // Claiming every touch, together with swallowing, keeps touches from reaching the table; the
  // listener is off while closed.
  touches_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::Key key, engine::Event* event) {
    // onKey returns true for every key while open, so the table sees none of them then.
    if (onKey(key)) event->stopPropagation();
  };
  auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  dispatcher->addEventListenerWithSceneGraphPriority(touches_, this);
  dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
  // The screen starts hidden and lets touches through until a finished game opens it.
  close();
  return true;
}

void CResultsScreen::sync() {
  const CDeskModel& model = table_->model();
  // A change in gamesEnded marks a newly finished game; the screen waits to open only for a seated
  // player with a game summary.
  if (model.gamesEnded() != seenGames_) {
    seenGames_ = model.gamesEnded();
    waiting_ = !model.watching() && model.lastGame().has_value();
  }
  // The Parts' result box comes first; the screen follows once it is closed.
  if (waiting_ && model.box().kind == DeskBox::kNone) {
    waiting_ = false;
    open();
  }
  // A new deal, or a table left, ends the screen.
  if (open_ && (model.playing() || model.watching())) close();
  if (open_) fill();
}

// Focus starts on play again, so the enter key chooses it.
void CResultsScreen::open() {
  open_ = true;
  setVisible(true);
  touches_->setEnabled(true);
  focus_.focus(againButton);
  fill();
}

void CResultsScreen::close() {
  open_ = false;
  setVisible(false);
  touches_->setEnabled(false);
  focus_.focus(nullptr);
}

void CResultsScreen::fill() {
  const CDeskModel& model = table_->model();
  // With no summary there is nothing to show and the labels keep their old text.
  if (!model.lastGame()) return;
  const stGameSummary& game = *model.lastGame();
  const int ownSide = cards::sideOf(model.viewSeat());
  const std::optional<stTableMatch>& match = model.table().match();

  std::string title(texts::text(TextId::kResultsTitle));
  // The title is numbered when a match has counted at least one game.
  if (match && match->games > 0)
    title = texts::text(TextId::kResultsTitleNumbered, {std::to_string(match->games)});
  titleLabel->setString(title);
  for (int side = 0; side < cards::kSides; ++side) {
    engine::Label* label = sideLabels[static_cast<std::size_t>(side)];
    label->setString(sideHeading(side, ownSide, game));
    label->setColor(side == ownSide ? kOwnColour : kOtherColour);
  }
  for (int seat = 0; seat < cards::kSeats; ++seat)
    seatLabels[static_cast<std::size_t>(seat)]->setString(seatResultLine(game, seat));
  outOrderLabel->setString(outOrderLine(game));
  handPointsLabel->setString(
      game.handPoints ? texts::text(TextId::kHandPoints, {std::to_string(*game.handPoints)})
                      : std::string());
  matchLabel->setString(match ? matchLine(*match, ownSide) : std::string());
  matchResultLabel->setString(match ? matchResultLine(*match, ownSide) : std::string());
}

void CResultsScreen::playAgain() {
  // Acts only while open; a ready request is sent only if the desk model offers one.
  if (!open_) return;
  close();
  CDeskModel& model = table_->model();
  if (model.readyAction().offered()) model.getReady();
}

void CResultsScreen::backToLobby() {
  if (!open_) return;
  close();
  table_->model().leave();
}

// Escape leaves for the lobby and the navigation keys go to the focus handler; every key is
// reported as handled while open.
bool CResultsScreen::onKey(engine::Key key) {
  if (!open_) return false;
  switch (key) {
    case engine::Key::kEscape:
      backToLobby();
      return true;
    case engine::Key::kLeft:
    case engine::Key::kRight:
    case engine::Key::kUp:
    case engine::Key::kDown:
    case engine::Key::kTab:
    case engine::Key::kEnter:
    case engine::Key::kSpace:
      focus_.onKey(key);
      return true;
    default:
      // The table's own keys wait until the screen is closed.
      return true;
  }
}

}  // namespace scenes
