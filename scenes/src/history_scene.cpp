// The figures and the chart.
#include "scenes/history_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/director.h"
#include "engine/event_listener_touch.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/ui_button.h"
#include "resources/resource_names.h"
#include "scenes/record_list_scene.h"
#include "texts/catalogue.h"

namespace scenes {

using texts::TextId;

using engine::Vec2;

namespace {

// Every label in this scene uses this font file, through makeLabel.
constexpr const char* kFont = resources::kFontFile;
// Bar colours: a won game is drawn in kWonColour, a lost one in kLostColour, and any other result
// in kDrawnColour.
const engine::Color4B kWonColour(90, 200, 110, 255);
const engine::Color4B kLostColour(220, 90, 80, 255);
const engine::Color4B kDrawnColour(170, 170, 170, 255);
// Each bar is the slot width minus this gap and is shifted right by half of it, so every bar sits
// centred in its slot with a gap on each side.
constexpr float kBarGap = 4;

// Size::ZERO gives the label no fixed box, so it grows to fit its text, and the anchor set here is
// the point that callers later position.
engine::Label* makeLabel(const std::string& text, float size, const Vec2& anchor) {
  engine::Label* label =
      engine::Label::createWithTTF(text, kFont, size, engine::Size::ZERO,
                                   engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  label->setAnchorPoint(anchor);
  return label;
}

// A number right-aligned in `width` places, as the columns line up.
std::string padded(const char* format, int width, double value) {
  char text[32];
  // The '*' in the format takes the field width from the argument, so "%*.0f" with width 5 and
  // value 12 gives three spaces then "12"; anything longer than 31 characters is cut off to fit
  // the buffer.
  std::snprintf(text, sizeof text, format, width, value);
  return text;
}

// Builds one table row: name, played, won, lost, the average to one decimal, and points, each
// padded to a fixed width so the rows line up in columns.
std::string figuresText(std::string_view name, const records::stTally& tally) {
  return texts::text(TextId::kHistoryFigures,
                     {name, padded("%*.0f", 5, tally.played), padded("%*.0f", 4, tally.won),
                      padded("%*.0f", 4, tally.lost), padded("%*.1f", 6, tally.average()),
                      padded("%*.0f", 7, static_cast<double>(tally.points))});
}

}  // namespace

// Makes one bar per recent game, placed from the left, with its height scaled to the best score:
// with points {10, 40, -5}, highest is 40, so the heights are kChartHeight/4, kChartHeight and 0.
// No recent games gives an empty vector.
std::vector<stChartBar> chartBars(const records::stHistory& history) {
  std::vector<stChartBar> out;
  const auto& points = history.recentPoints;
  if (points.empty()) return out;
  // The floor of 1 keeps the division below from being by zero when every score is zero or
  // negative.
  const int highest = std::max(1, *std::max_element(points.begin(), points.end()));
  // The slot comes from kChartGames rather than points.size(), so bars keep the same width when
  // there are fewer games and leave the right side empty.
  const float slot = kChartWidth / static_cast<float>(records::kChartGames);
  for (std::size_t i = 0; i < points.size(); ++i) {
    stChartBar bar;
    bar.x = slot * static_cast<float>(i);
    // Negative scores are clamped to zero height.
    bar.height =
        kChartHeight * static_cast<float>(std::max(0, points[i])) / static_cast<float>(highest);
    // recentResults is read with the same index as recentPoints, so it needs at least as many
    // entries; a result of zero marks neither won nor lost.
    bar.won = history.recentResults[i] > 0;
    bar.lost = history.recentResults[i] < 0;
    out.push_back(bar);
  }
  return out;
}

// Allocates without throwing, deletes the object if init fails, and autoreleases it only on
// success; the history is worked out from the game summaries before init runs.
CHistoryScene* CHistoryScene::create(const std::vector<records::stRecordSummary>& games,
                                     std::function<void()> leave) {
  auto* scene = new (std::nothrow) CHistoryScene(records::historyOf(games), std::move(leave));
  if (scene == nullptr) return nullptr;
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

CHistoryScene::CHistoryScene(records::stHistory history, std::function<void()> leave)
    : history_(std::move(history)), leave_(std::move(leave)) {}

bool CHistoryScene::init() {
  if (!Layer::init()) return false;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float w = visible.width;
  const float h = visible.height;

  auto* background = engine::Sprite::create();
  background->initWithSpriteFrame(
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("beijing"));
  background->setPosition(w / 2, h / 2);
  addChild(background, -1);
  auto* title = makeLabel(std::string(texts::text(TextId::kHistoryTitle)), 30, Vec2(0.5f, 0.5f));
  title->setPosition(w / 2, h - 40);
  addChild(title);
  auto* back = engine::ui::Button::create("return.png", "return_press.png", "return_press.png");
  back->setPosition(w - back->getContentSize().width / 2, h - back->getContentSize().height / 2);
  // The leave callback runs only when a touch ends on the button, and only if one was given.
  back->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED && leave_) leave_();
  });
  addChild(back, 2);
  auto* keys = engine::EventListenerKeyboard::create();
  // Escape does the same as the back button.
  keys->onKeyPressed = [this](engine::Key key, engine::Event*) {
    if (key == engine::Key::kEscape && leave_) leave_();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, this);

  buildFigures(h - 90);
  buildChart((w - kChartWidth) / 2, 60);
  return true;
}

// The first row is the overall tally, then one row per opponent kind, taking labels from names;
// that array holds five entries, so kOpponentKinds must not exceed five.
void CHistoryScene::buildFigures(float top) {
  const TextId names[] = {TextId::kLevelEasy, TextId::kLevelNormal, TextId::kLevelHard,
                          TextId::kLevelExpert, TextId::kHistoryPeople};
  std::vector<std::string> lines{figuresText(texts::text(TextId::kHistoryAll), history_.all)};
  for (std::size_t kind = 0; kind < records::kOpponentKinds; ++kind) {
    lines.push_back(figuresText(texts::text(names[kind]), history_.against[kind]));
  }
  auto* heading = makeLabel(std::string(texts::text(TextId::kOpponentsHeading)), 15, Vec2(0, 0.5f));
  heading->setColor(engine::Color3B(255, 221, 102));
  heading->setPosition(112, top);
  addChild(heading);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    auto* label = makeLabel(lines[row], 18, Vec2(0, 0.5f));
    // The heading sits at top and each row is placed 30 units further down.
    label->setPosition(112, top - 30 * static_cast<float>(row + 1));
    addChild(label);
    rowLabels.push_back(label);
  }
}

void CHistoryScene::buildChart(float left, float bottom) {
  // The dark plate reaches 10 beyond the chart on the left, right and bottom, and is 50 taller
  // than the chart to leave room for the caption above it.
  auto* plate =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, 90), kChartWidth + 20, kChartHeight + 50);
  plate->setPosition(left - 10, bottom - 10);
  addChild(plate);
  auto* caption =
      makeLabel(texts::text(TextId::kRecentCaption, {std::to_string(history_.recentPoints.size())}),
                15, Vec2(0, 0.5f));
  caption->setPosition(left, bottom + kChartHeight + 22);
  addChild(caption, 1);
  auto* axis = engine::LayerColor::create(engine::Color4B(230, 230, 230, 255), kChartWidth, 1);
  axis->setPosition(left, bottom - 1);
  addChild(axis, 1);
  const float slot = kChartWidth / static_cast<float>(records::kChartGames);
  for (const stChartBar& bar : chartBars(history_)) {
    const engine::Color4B colour = bar.won ? kWonColour : bar.lost ? kLostColour : kDrawnColour;
    auto* rectangle =
        engine::LayerColor::create(colour, slot - kBarGap, std::max(1.0f, bar.height));
    rectangle->setPosition(left + bar.x + kBarGap / 2, bottom);
    addChild(rectangle, 1);
    bars.push_back(rectangle);
  }
  if (history_.recentPoints.empty()) {
    auto* none = makeLabel(std::string(texts::text(TextId::kNoGamesYet)), 16, Vec2(0.5f, 0.5f));
    none->setPosition(left + kChartWidth / 2, bottom + kChartHeight / 2);
    addChild(none, 1);
  } else {
    // The axis top is labelled with the raw highest score, without the floor of 1 that chartBars
    // uses; the bottom reads 0 because negative scores are drawn at zero height.
    const int highest =
        *std::max_element(history_.recentPoints.begin(), history_.recentPoints.end());
    auto* top = makeLabel(std::to_string(highest), 13, Vec2(1, 0.5f));
    top->setPosition(left - 14, bottom + kChartHeight);
    addChild(top, 1);
    auto* zero = makeLabel("0", 13, Vec2(1, 0.5f));
    zero->setPosition(left - 14, bottom);
    addChild(zero, 1);
  }
}

}  // namespace scenes
