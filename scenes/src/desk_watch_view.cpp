// The watching part of the table: the marker, the face-down hands, the seats
// a watcher may take and the number who watch.
#include "scenes/desk_watch_view.h"

#include <algorithm>
#include <new>
#include <string>

#include "desk_scene_internal.h"
#include "engine/director.h"
#include "engine/event_listener_touch.h"
#include "engine/sprite_frame.h"
#include "resources/resource_names.h"
#include "scenes/desk_scene.h"
#include "texts/catalogue.h"

namespace scenes {
namespace {

constexpr float kBackScale = 0.5f;
constexpr float kBackStep = 8;
constexpr float kPillPadX = 12;
constexpr float kPillPadY = 4;
const engine::Color4B kMarkerColour(40, 110, 190, 230);
const engine::Color4B kTakeSeatColour(46, 150, 80, 235);

engine::Label* makeLabel(const std::string& text, float size) {
  return engine::Label::createWithTTF(text, resources::kFontFile, size, engine::Size::ZERO,
                                      engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
}

// A short white text on a coloured pill whose lower left corner is placed.
engine::LayerColor* makePill(const std::string& text, const engine::Color4B& colour) {
  engine::Label* label = makeLabel(text, 22);
  const engine::Size textSize = label->getContentSize();
  const engine::Size size(textSize.width + 2 * kPillPadX, textSize.height + 2 * kPillPadY);
  auto* pill = engine::LayerColor::create(colour, size.width, size.height);
  label->setColor(engine::Color3B::WHITE);
  label->setPosition(size.width / 2, size.height / 2);
  pill->addChild(label);
  pill->setVisible(false);
  return pill;
}

// Where the face-down hand of a screen position begins (its first back's
// centre), clear of the seat's name, clock and plays at 1024 x 768.
engine::Vec2 backsOrigin(int position, const engine::Size& visible) {
  const float w = visible.width;
  const float h = visible.height;
  switch (position) {
    case 0:
      return {w / 2 + 80, 48};
    case 1:
      return {w - 200, h / 2 + 170};
    case 2:
      return {w / 2 - 250, h - 45};
    default:
      return {40, h / 2 + 170};
  }
}

void setShown(engine::Node* node, bool shown) {
  if (node->isVisible() != shown) node->setVisible(shown);
}

}  // namespace

CDeskWatchView* CDeskWatchView::attachTo(CDeskScene* table) {
  auto* view = new (std::nothrow) CDeskWatchView();
  if (view == nullptr) return nullptr;
  if (!view->init() || !view->initWithTable(table)) {
    delete view;
    return nullptr;
  }
  view->autorelease();
  table->addChild(view, kZOrder);
  view->sync();
  return view;
}

bool CDeskWatchView::initWithTable(CDeskScene* table) {
  table_ = table;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();

  // Under the score panel, where no seat draws.
  marker_ = makePill(std::string(texts::text(texts::TextId::kWatchingMarker)), kMarkerColour);
  marker_->setPosition(10, visible.height - 80);
  addChild(marker_);

  watchersLabel_ = makeLabel("", 20);
  watchersLabel_->setColor(engine::Color3B::WHITE);
  // Beside the marker; alone under the score panel at a player's table.
  watchersLabel_->setPosition(150, visible.height - 66);
  watchersLabel_->setVisible(false);
  addChild(watchersLabel_);

  for (int s = 0; s < cards::kSeats; ++s) buildSeat(s);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    return onTouchBegan(touch);
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);
  return true;
}

void CDeskWatchView::buildSeat(int serverSeat) {
  stSeatView& seat = seats_[serverSeat];
  engine::SpriteFrame* back = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("back");
  for (int k = 0; k < kMaxBacksShown && back != nullptr; ++k) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(back);
    sprite->setScale(kBackScale);
    sprite->setVisible(false);
    addChild(sprite);
    seat.backs.push_back(sprite);
  }
  seat.count = makeLabel("", 18);
  seat.count->setColor(engine::Color3B::WHITE);
  seat.count->setVisible(false);
  addChild(seat.count);
  seat.takeSeat = makePill(std::string(texts::text(texts::TextId::kTakeSeat)), kTakeSeatColour);
  addChild(seat.takeSeat);
}

void CDeskWatchView::sync() {
  const CDeskModel& model = table_->model();
  const bool watching = model.watching();
  if (markerShown_ != watching) {
    markerShown_ = watching;
    setShown(marker_, watching);
  }
  const int watchers = model.watchers();
  if (watchersShown_ != watchers) {
    watchersShown_ = watchers;
    setShown(watchersLabel_, watchers > 0);
    watchersLabel_->setString(texts::text(texts::TextId::kWatchers, {std::to_string(watchers)}));
  }
  for (int s = 0; s < cards::kSeats; ++s) syncSeat(s);
}

void CDeskWatchView::syncSeat(int serverSeat) {
  stSeatView& seat = seats_[serverSeat];
  const CDeskModel& model = table_->model();
  const stTableSeat& facts = model.table().seat(serverSeat);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const int position = screenPosition(serverSeat, model.viewSeat());

  // Face down while the watched game runs; a seat out of cards shows none.
  const int count = model.watching() && model.playing() ? facts.count().value_or(0) : 0;
  const int backs = std::clamp(count, 0, static_cast<int>(seat.backs.size()));
  if (backs != seat.backsShown) {
    seat.backsShown = backs;
    const engine::Vec2 origin = backsOrigin(position, visible);
    for (int k = 0; k < static_cast<int>(seat.backs.size()); ++k) {
      seat.backs[k]->setPosition(origin.x + kBackStep * static_cast<float>(k), origin.y);
      setShown(seat.backs[k], k < backs);
    }
  }
  // The other seats' counts stand beside their names already; the bottom
  // seat's is drawn here, past its last back.
  const bool countShown = backs > 0 && position == 0;
  setShown(seat.count, countShown);
  if (countShown) {
    const engine::Vec2 origin = backsOrigin(position, visible);
    seat.count->setPosition(origin.x + kBackStep * static_cast<float>(backs) + 45, origin.y);
    if (seat.count->getString() != facts.countText) seat.count->setString(facts.countText);
  }

  // A friends' table offers the seat with its own control, which the
  // keyboard reaches too.
  const bool offered = model.canTakeSeat(serverSeat) && table_->friends() == nullptr;
  if (offered != seat.takeSeatShown) {
    seat.takeSeatShown = offered;
    setShown(seat.takeSeat, offered);
  }
  if (offered) {
    // Where the seat's name would stand.
    const st_player_info* record = table_->seatRecord(serverSeat);
    const engine::Vec2 name = record->nameLabel->getPosition();
    const engine::Size size = seat.takeSeat->getContentSize();
    seat.takeSeat->setPosition(
        std::clamp(name.x - size.width / 2, 0.0f, visible.width - size.width),
        std::clamp(name.y - size.height / 2, 0.0f, visible.height - size.height));
  }
}

bool CDeskWatchView::onTouchBegan(engine::Touch* touch) {
  const engine::Vec2 at = convertToNodeSpace(touch->getLocation());
  CDeskModel& model = table_->model();
  for (int s = 0; s < cards::kSeats; ++s) {
    const stSeatView& seat = seats_[s];
    if (!seat.takeSeatShown || !model.canTakeSeat(s)) continue;
    if (!seat.takeSeat->getBoundingBox().containsPoint(at)) continue;
    model.takeSeat(s);
    return true;
  }
  return false;
}

}  // namespace scenes
