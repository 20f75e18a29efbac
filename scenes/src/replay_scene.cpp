// The replay's screen: four hands face up around the table, each seat's
// latest play before it, and the facts of the position in the middle.
#include "scenes/replay_scene.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>

#include "cards/card_sprite.h"
#include "engine/director.h"
#include "engine/event_listener_touch.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "game/record_json.h"
#include "resources/resource_names.h"
#include "scenes/card_tracker.h"
#include "scenes/friends_texts.h"
#include "scenes/last_round_panel.h"
#include "scenes/tracker_panel.h"
#include "texts/catalogue.h"

namespace scenes {

using texts::TextId;

using engine::Vec2;

namespace {

constexpr const char* kFont = resources::kFontFile;
constexpr float kCardScale = 0.55f;
// A card's on-screen width: 98 × 0.55 = 53.9.
constexpr float kCardWidth = 98 * kCardScale;
// Steps between cards: the long rows at the bottom and the top, the short
// ones at the sides, and a play.
constexpr float kWideStep = 20;
constexpr float kNarrowStep = 13;
constexpr float kPlayStep = 18;
// How often, in seconds, the replay clock is advanced while the scene runs.
constexpr float kTickSeconds = 0.05f;

// Text starts empty or as given; the anchor decides which point of the label setPosition places.
engine::Label* makeLabel(const std::string& text, float size, engine::TextHAlignment align,
                         const Vec2& anchor) {
  engine::Label* label = engine::Label::createWithTTF(text, kFont, size, engine::Size::ZERO, align,
                                                      engine::TextVAlignment::TOP);
  label->setAnchorPoint(anchor);
  return label;
}

// Where a screen position (0 bottom, 1 right, 2 top, 3 left) puts a row of
// `count` cards `step` apart: the first card's centre.
Vec2 rowStart(int place, std::size_t count, float step, float y, const engine::Size& visible) {
  // The span from the first card's centre to the last; count 0 is treated as 0 so count - 1 cannot
  // wrap. Example: 13 cards 20 apart span 240.
  const float width = step * static_cast<float>(count == 0 ? 0 : count - 1);
  switch (place) {
    case 1:
      // The right row ends 30 units plus half a card from the right edge; the left row starts the
      // same distance from the left edge; top and bottom rows are centred.
      return {visible.width - 30 - kCardWidth / 2 - width, y};
    case 3:
      return {30 + kCardWidth / 2, y};
    default:
      return {visible.width / 2 - width / 2, y};
  }
}

std::string sideText(int points) {
  return std::to_string(points);
}

}  // namespace

// Allocation without exceptions, then init; on either failure the scene is freed and nullptr
// returned, otherwise it is autoreleased for its new parent to keep.
CReplayScene* CReplayScene::create(game::stGameRecord record, int viewSeat,
                                   std::function<void()> leave, std::string exportFolder) {
  auto* scene = new (std::nothrow)
      CReplayScene(std::move(record), viewSeat, std::move(leave), std::move(exportFolder));
  if (scene == nullptr) return nullptr;
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

CReplayScene::CReplayScene(game::stGameRecord record, int viewSeat, std::function<void()> leave,
                           std::string exportFolder)
    : model_(std::move(record), viewSeat),
      leave_(std::move(leave)),
      exportFolder_(std::move(exportFolder)) {}

// Builds the fixed widgets, the per-seat name labels, the keyboard handler and the model observer,
// then draws once so the screen is filled before the first tick.
bool CReplayScene::init() {
  if (!Layer::init()) return false;
  visible_ = engine::Director::getInstance()->getVisibleSize();
  const float w = visible_.width;
  const float h = visible_.height;

  auto* background = engine::Sprite::create();
  background->initWithSpriteFrame(
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("beijing"));
  background->setPosition(w / 2, h / 2);
  addChild(background, -1);

  returnButton = engine::ui::Button::create("return.png", "return_press.png", "return_press.png");
  const engine::Size returnSize = returnButton->getContentSize();
  returnButton->setPosition(w - returnSize.width / 2, h - returnSize.height / 2);
  // Touch buttons go through act, the same path as keys, and fire only when the touch ends.
  returnButton->addTouchEventListener(
      [this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) act(ReplayAction::kLeave);
      });
  addChild(returnButton, 5);
  exportButton = engine::ui::Button::create("export.png", "export_press.png", "export_press.png");
  exportButton->setPosition(w - 70, h - returnSize.height - 30);
  exportButton->addTouchEventListener(
      [this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) act(ReplayAction::kExport);
      });
  addChild(exportButton, 5);

  scoreLabel = makeLabel("", 20, engine::TextHAlignment::LEFT, Vec2(0, 0.5f));
  scoreLabel->setPosition(14, h - 22);
  addChild(scoreLabel, 5);
  lastRoundLabel = makeLabel("", 13, engine::TextHAlignment::LEFT, Vec2(0, 1));
  lastRoundLabel->setPosition(14, h - 44);
  addChild(lastRoundLabel, 5);
  pointsLabel = makeLabel("", 24, engine::TextHAlignment::CENTER, Vec2(0.5f, 0.5f));
  pointsLabel->setPosition(w / 2, h / 2 - 40);
  addChild(pointsLabel, 5);
  positionLabel = makeLabel("", 17, engine::TextHAlignment::CENTER, Vec2(0.5f, 0.5f));
  positionLabel->setPosition(w / 2, h / 2 - 72);
  addChild(positionLabel, 5);
  noticeLabel = makeLabel("", 15, engine::TextHAlignment::CENTER, Vec2(0.5f, 0.5f));
  noticeLabel->setColor(engine::Color3B(255, 221, 102));
  noticeLabel->setPosition(w / 2, h / 2 - 100);
  addChild(noticeLabel, 5);
  // The key help line is made once here in the language then current.
  auto* keys = makeLabel(replayKeyLine(), 13, engine::TextHAlignment::CENTER, Vec2(0.5f, 0.5f));
  keys->setPosition(w / 2, h - 10);
  addChild(keys, 5);

  trackerPanel = CTrackerPanel::create();
  // Centred horizontally: the panel's width is its column width times CardTracker::kRows.
  trackerPanel->setPosition(w / 2 - CTrackerPanel::kColumnWidth * CardTracker::kRows / 2,
                            h / 2 + 78);
  addChild(trackerPanel, 4);

  for (int seat = 0; seat < cards::kSeats; ++seat) {
    // Screen place relative to the viewer: 0 bottom, 1 right, 2 top, 3 left. Adding kSeats keeps
    // the value non-negative; viewSeat 2 puts seat 3 at (3 - 2 + 4) % 4 = 1, the right.
    const int place = (seat - model_.viewSeat() + cards::kSeats) % cards::kSeats;
    const Vec2 anchor = place == 1 ? Vec2(1, 0.5f) : place == 3 ? Vec2(0, 0.5f) : Vec2(0.5f, 0.5f);
    const auto align = place == 1   ? engine::TextHAlignment::RIGHT
                       : place == 3 ? engine::TextHAlignment::LEFT
                                    : engine::TextHAlignment::CENTER;
    engine::Label* name = makeLabel("", 16, align, anchor);
    name->setColor(engine::Color3B(255, 230, 160));
    // Name positions indexed by place, in the same order as rowStart's places.
    const Vec2 at[] = {{w / 2, 115}, {w - 30, 456}, {w / 2, h - 132}, {30, 456}};
    name->setPosition(at[place]);
    addChild(name, 5);
    names_[static_cast<std::size_t>(seat)] = name;
  }

  auto* listener = engine::EventListenerKeyboard::create();
  listener->onKeyPressed = [this](engine::Key key, engine::Event*) { onKey(key); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);
  // Every model change redraws the whole screen; the observer holds this, so the model must not
  // outlive the scene with it registered.
  model_.addObserver([this] { redraw(); });
  // The clock is sampled every tick; passTime ignores it while paused.
  schedule(&CReplayScene::tick, kTickSeconds);
  redraw();
  return true;
}

void CReplayScene::tick(float dt) {
  model_.passTime(dt);
}

void CReplayScene::onKey(engine::Key key) {
  // Keys missing from the replay table are ignored.
  if (const stReplayKey* entry = findReplayKey(key)) act(entry->action);
}

void CReplayScene::act(ReplayAction action) {
  // Navigation ends here; only export and leave fall through, and leaving does nothing when no
  // leave_ callback was given.
  if (applyReplayAction(model_, action)) return;
  if (action == ReplayAction::kExport) {
    exportRecord();
  } else if (action == ReplayAction::kLeave && leave_) {
    leave_();
  }
}

std::string CReplayScene::exportRecord() {
  const std::filesystem::path path =
      std::filesystem::path(exportFolder_) / exportFileName(model_.record());
  std::error_code error;
  // Errors go into error instead of being thrown; a folder that cannot be made then shows up as a
  // failed write below.
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << game::writeRecordJson(model_.record(), true);
  out.close();
  // Checked after close, so a failure to open, write or flush all count; the notice names the path
  // either way, and only success returns it.
  if (!out) {
    noticeLabel->setString(texts::text(TextId::kExportFailed, {path.string()}));
    return {};
  }
  noticeLabel->setString(texts::text(TextId::kExported, {path.string()}));
  return path.string();
}

// Fills every label from the model's current game and table, then redraws each seat's cards from
// scratch.
void CReplayScene::redraw() {
  const TableState& table = model_.table();
  const game::stGame& game = model_.game();
  const int ownSide = cards::sideOf(model_.viewSeat());
  // The viewer's side is always listed first, whichever side that is.
  scoreLabel->setString(
      texts::text(TextId::kReplayScore,
                  {sideText(game.sideScore[static_cast<std::size_t>(ownSide)]),
                   sideText(game.sideScore[static_cast<std::size_t>(cards::otherSide(ownSide))])}));
  pointsLabel->setString(
      game.over ? "" : texts::text(TextId::kReplayTablePoints, {std::to_string(table.points())}));
  std::string position = texts::text(
      TextId::kReplayPosition, {std::to_string(model_.position()), std::to_string(model_.length()),
                                std::to_string(model_.round())});
  if (game.over) {
    // The result is taken from the viewer's seat; its sign picks won, lost or drawn.
    const int result = game.result(model_.viewSeat());
    const TextId end = result > 0   ? TextId::kReplayWon
                       : result < 0 ? TextId::kReplayLost
                                    : TextId::kReplayDrawn;
    position += texts::text(end, {std::to_string(result)});
  }
  position += model_.playing() ? "  ▶ " : "  ❚❚ ";
  const double speed = model_.speed();
  // Speeds below 1 read as ½; others keep only their whole part, so 1.5 would read as 1×.
  position += (speed < 1 ? std::string("½") : std::to_string(static_cast<int>(speed))) + "×";
  positionLabel->setString(position);
  trackerPanel->update(CardTracker::of(table));
  std::array<std::string, cards::kSeats> names;
  for (int s = 0; s < cards::kSeats; ++s) names[static_cast<std::size_t>(s)] = table.seat(s).name;
  lastRoundLabel->setString(
      lastRoundText(table.rounds().hasLastRound() ? &table.rounds().lastRound() : nullptr, names));
  for (int seat = 0; seat < cards::kSeats; ++seat) drawSeat(seat);
}

// Relabels the seat, then discards and recreates its hand and play sprites, so each redraw shows
// exactly the model's state.
void CReplayScene::drawSeat(int seat) {
  const auto at = static_cast<std::size_t>(seat);
  const int place = (seat - model_.viewSeat() + cards::kSeats) % cards::kSeats;
  const float h = visible_.height;
  const TableState& table = model_.table();
  const game::stGame& game = model_.game();

  // Unnamed seats are numbered from 1.
  std::string name = table.seat(seat).name.empty()
                         ? texts::text(TextId::kReplaySeat, {std::to_string(seat + 1)})
                         : table.seat(seat).name;
  const std::optional<game::BotLevel>& level = model_.record().seats[at].level;
  if (level) name += " (" + std::string(levelText(*level)) + ")";
  name += "  " + texts::text(TextId::kCardsLeft, {std::to_string(game.left[at])});
  if (!game.over && game.turn == seat) name = "▶ " + name;
  const std::optional<cards::CardList> latest = model_.latestInRound(seat);
  // An empty latest play in this round means the seat passed.
  if (latest && latest->empty()) name += "  " + std::string(texts::text(TextId::kReplayPassed));
  names_[at]->setString(name);

  // Sprites are removed from the scene before the lists are cleared, since the lists only hold
  // pointers to children.
  for (cards::CardSprite* sprite : hands_[at]) removeChild(sprite, true);
  hands_[at].clear();
  for (cards::CardSprite* sprite : plays_[at]) removeChild(sprite, true);
  plays_[at].clear();

  const cards::CardList hand = model_.hand(seat);
  // Row heights by place; both side rows sit at the same height.
  const float handY[] = {60, h / 2 + 17, h - 75, h / 2 + 17};
  const float step = place == 1 || place == 3 ? kNarrowStep : kWideStep;
  Vec2 point = rowStart(place, hand.size(), step, handY[place], visible_);
  for (cards::CardCode code : hand) {
    cards::CardSprite* sprite = cards::CardSprite::createWithCode(code);
    // A card that cannot be made is skipped and the next card takes its spot.
    if (sprite == nullptr) continue;
    sprite->setScale(kCardScale);
    sprite->setPosition(point);
    addChild(sprite, 1);
    hands_[at].push_back(sprite);
    point.x += step;
  }

  // The seat's play in the round under way, as the table shows it.
  const cards::CardList shown = latest.value_or(cards::CardList{});
  const float playY[] = {200, h / 2 - 133, h - 215, h / 2 - 133};
  point = rowStart(place, shown.size(), kPlayStep, playY[place], visible_);
  // Side plays are moved 20 units in from the edge, toward the middle.
  if (place == 1) point.x -= 20;
  if (place == 3) point.x += 20;
  for (cards::CardCode code : shown) {
    cards::CardSprite* sprite = cards::CardSprite::createWithCode(code);
    if (sprite == nullptr) continue;
    sprite->setScale(kCardScale);
    sprite->setPosition(point);
    addChild(sprite, 2);
    plays_[at].push_back(sprite);
    point.x += kPlayStep;
  }
}

std::string exportFileName(const game::stGameRecord& record) {
  const std::time_t when =
      record.ended != 0 ? static_cast<std::time_t>(record.ended) : std::time(nullptr);
  std::tm parts{};
  // Broken down in UTC.
  gmtime_r(&when, &parts);
  char text[32];
  // The stamp is 15 characters, well inside the 32-byte buffer.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return std::string("quartet-") + text + ".json";
}

}  // namespace scenes
