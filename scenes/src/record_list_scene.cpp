// The list of kept games.
#include "scenes/record_list_scene.h"

#include <algorithm>
#include <ctime>
#include <new>

#include "engine/director.h"
#include "engine/event_listener_touch.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "game/record_json.h"
#include "records/record_store.h"
#include "resources/resource_names.h"
#include "scenes/friends_texts.h"
#include "scenes/game_records.h"
#include "scenes/history_scene.h"
#include "scenes/replay_scene.h"
#include "texts/catalogue.h"

namespace scenes {

using texts::TextId;

using engine::Vec2;

namespace {

constexpr const char* kFont = resources::kFontFile;
// Rows are 40 apart, and each plate is 4 shorter, which leaves a gap between rows.
constexpr float kRowHeight = 40;

engine::Label* makeLabel(const std::string& text, float size, const Vec2& anchor) {
  engine::Label* label =
      engine::Label::createWithTTF(text, kFont, size, engine::Size::ZERO,
                                   engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  label->setAnchorPoint(anchor);
  return label;
}

// Uses the stored name, or the seat text with a 1-based number when the name is empty, then adds
// the level in parentheses when one was recorded.
std::string seatName(const records::stRecordSummary& game, int seat) {
  const auto at = static_cast<std::size_t>(seat);
  std::string name = game.names[at].empty()
                         ? texts::text(TextId::kRecordSeat, {std::to_string(seat + 1)})
                         : game.names[at];
  if (game.levels[at]) name += "(" + std::string(levelText(*game.levels[at])) + ")";
  return name;
}

engine::ui::Button* makeButton(const std::string& stem) {
  return engine::ui::Button::create(stem + ".png", stem + "_press.png", stem + "_press.png");
}

}  // namespace

// Builds one list row: the local date and time to the minute, then the players, then the result
// text carrying game.result, then both sides' points.
std::string recordRowText(const records::stRecordSummary& game) {
  const auto when = static_cast<std::time_t>(game.playedAt);
  std::tm parts{};
  // localtime_r is the POSIX reentrant form and fills parts without touching shared static
  // storage.
  localtime_r(&when, &parts);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &parts);
  const int seat = game.viewSeat();
  const int other = cards::otherSide(cards::sideOf(seat));
  std::string text = date;
  // A watched game lists all four seats in the order 0, 2, 1, 3; a played game lists the partner
  // and then both opponents, leaving out the viewer.
  if (game.watched()) {
    text += texts::text(TextId::kRecordWatched, {seatName(game, 0), seatName(game, 2),
                                                 seatName(game, 1), seatName(game, 3)});
  } else {
    text += texts::text(TextId::kRecordPlayed,
                        {seatName(game, cards::partnerOf(seat)), seatName(game, other),
                         seatName(game, cards::partnerOf(other))});
  }
  // Anything neither won nor lost is shown as drawn.
  const TextId result = game.won()    ? TextId::kRecordWon
                        : game.lost() ? TextId::kRecordLost
                                      : TextId::kRecordDrawn;
  text += texts::text(result, {std::to_string(game.result)});
  text += "  " + std::to_string(game.ownPoints) + ":" + std::to_string(game.otherPoints);
  return text;
}

// Wraps the layer in a new scene and replaces the running one; a null layer, as a failed create
// gives, does nothing.
void showLayer(engine::Layer* layer) {
  if (layer == nullptr) return;
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer);
  engine::Director::getInstance()->replaceScene(scene);
}

// Allocates without throwing, deletes the object if init fails, and autoreleases it only on
// success.
CRecordListScene* CRecordListScene::create(std::function<void()> leave, std::string exportFolder) {
  auto* scene = new (std::nothrow) CRecordListScene(std::move(leave), std::move(exportFolder));
  if (scene == nullptr) return nullptr;
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

CRecordListScene::CRecordListScene(std::function<void()> leave, std::string exportFolder)
    : leave_(std::move(leave)), exportFolder_(std::move(exportFolder)) {}

// The callback captures copies of the leave callback and folder, so it still works after this
// scene is gone; it builds a fresh list that reads the store again.
std::function<void()> CRecordListScene::backHere() const {
  return [leave = leave_, folder = exportFolder_] {
    showLayer(CRecordListScene::create(leave, folder));
  };
}

bool CRecordListScene::init() {
  if (!Layer::init()) return false;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float w = visible.width;
  const float h = visible.height;

  auto* background = engine::Sprite::create();
  background->initWithSpriteFrame(
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("beijing"));
  background->setPosition(w / 2, h / 2);
  addChild(background, -1);

  auto* title = makeLabel(std::string(texts::text(TextId::kRecordsTitle)), 30, Vec2(0.5f, 0.5f));
  title->setPosition(w / 2, h - 40);
  addChild(title);

  auto* back = makeButton("return");
  back->setPosition(w - back->getContentSize().width / 2, h - back->getContentSize().height / 2);
  back->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED && leave_) leave_();
  });
  addChild(back, 2);
  auto* history = makeButton("history");
  history->setPosition(80, h - 40);
  history->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED) openHistory();
  });
  addChild(history, 2);
  auto* previous = makeButton("pageup");
  previous->setPosition(w / 2 - 140, 40);
  previous->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    // page_ is unsigned, so the check on page_ > 0 stops page_ - 1 from wrapping to a huge value.
    if (type == engine::ui::Widget::TouchEventType::ENDED && page_ > 0) showPage(page_ - 1);
  });
  addChild(previous, 2);
  auto* next = makeButton("pagedown");
  next->setPosition(w / 2 + 140, 40);
  next->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    // No upper check is needed here, because showPage clamps to the last page.
    if (type == engine::ui::Widget::TouchEventType::ENDED) showPage(page_ + 1);
  });
  addChild(next, 2);
  pageLabel = makeLabel("", 16, Vec2(0.5f, 0.5f));
  pageLabel->setPosition(w / 2, 40);
  addChild(pageLabel);
  noticeLabel = makeLabel("", 16, Vec2(0.5f, 0.5f));
  noticeLabel->setColor(engine::Color3B(255, 221, 102));
  noticeLabel->setPosition(w / 2, 85);
  addChild(noticeLabel);

  // rowTop_ is the top edge of the row area, and the touch handler uses it too.
  rowTop_ = h - 100;
  for (std::size_t row = 0; row < kRecordsPerPage; ++row) {
    auto* plate = engine::LayerColor::create(
        row % 2 == 0 ? engine::Color4B(0, 0, 0, 70) : engine::Color4B(0, 0, 0, 40), w - 80,
        kRowHeight - 4);
    // Each plate sits 2 above its row's bottom, which centres the 36-high plate in the 40-high
    // row; the label below sits at the row's middle.
    plate->setPosition(40, rowTop_ - kRowHeight * static_cast<float>(row + 1) + 2);
    addChild(plate);
    auto* label = makeLabel("", 17, Vec2(0, 0.5f));
    label->setPosition(56, rowTop_ - kRowHeight * (static_cast<float>(row) + 0.5f));
    addChild(label, 1);
    rowLabels.push_back(label);
  }

  // The store is opened read-only, and only the game summaries are kept; a record's full text is
  // read when its row is opened.
  const records::CRecordStore store(gameRecords().path, {.readOnly = true});
  games_ = store.list();
  if (games_.empty()) noticeLabel->setString(std::string(texts::text(TextId::kNoRecords)));

  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    const Vec2 at = touch->getLocation();
    const float below = rowTop_ - at.y;
    // Touches above the rows, left of x 40 or below the last row return false and pass on; a touch
    // 85 below rowTop_ opens row 2.
    if (below < 0 || at.x < 40 || below >= kRowHeight * kRecordsPerPage) return false;
    // The row may be past the last game on the final page; openRow checks for that.
    openRow(static_cast<std::size_t>(below / kRowHeight));
    return true;
  };
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::Key key, engine::Event*) { onKey(key); };
  auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
  dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
  showPage(0);
  return true;
}

void CRecordListScene::showPage(std::size_t page) {
  // There is always at least one page, even with no games: 25 games at 10 per page give (25 + 9) /
  // 10 = 3 pages.
  const std::size_t pages =
      games_.empty() ? 1 : (games_.size() + kRecordsPerPage - 1) / kRecordsPerPage;
  // Clamping means that paging forward on the last page just redraws that page.
  page_ = std::min(page, pages - 1);
  for (std::size_t row = 0; row < kRecordsPerPage; ++row) {
    const std::size_t at = page_ * kRecordsPerPage + row;
    // Rows past the last game are blanked, so text from an earlier page does not remain.
    rowLabels[row]->setString(at < games_.size() ? recordRowText(games_[at]) : "");
  }
  pageLabel->setString(std::to_string(page_ + 1) + " / " + std::to_string(pages));
}

bool CRecordListScene::openRow(std::size_t row) {
  const std::size_t at = page_ * kRecordsPerPage + row;
  if (row >= kRecordsPerPage || at >= games_.size()) return false;
  const records::CRecordStore store(gameRecords().path, {.readOnly = true});
  const std::optional<std::string> text = store.recordText(games_[at].id);
  // A record whose text cannot be read gives an empty reading, which has no record.
  game::stRecordReading reading = text ? game::readRecordJson(*text) : game::stRecordReading{};
  if (!reading.record) {
    // The parser's message is shown when the text was read but could not be parsed; otherwise the
    // store-unreadable text is shown.
    noticeLabel->setString(texts::text(
        TextId::kRecordUnreadable,
        {text ? reading.message : std::string(texts::text(TextId::kRecordStoreUnreadable))}));
    return false;
  }
  // The record is moved into the replay scene along with the seat it was viewed from, and backHere
  // reopens this list when the replay is left.
  showLayer(CReplayScene::create(std::move(*reading.record), games_[at].viewSeat(), backHere(),
                                 exportFolder_));
  return true;
}

void CRecordListScene::openHistory() {
  // The history is built from every kept game, not only the ones on the current page.
  showLayer(CHistoryScene::create(games_, backHere()));
}

void CRecordListScene::onKey(engine::Key key) {
  // The arrow keys page the same way as the buttons, with the same guard against going below page
  // 0; Escape leaves.
  if (key == engine::Key::kLeft || key == engine::Key::kUp) {
    if (page_ > 0) showPage(page_ - 1);
  } else if (key == engine::Key::kRight || key == engine::Key::kDown) {
    showPage(page_ + 1);
  } else if (key == engine::Key::kEscape && leave_) {
    leave_();
  }
}

}  // namespace scenes
