// The table scene's construction: the model and its outlet, the fixed nodes,
// the four seats, the seat mapping, the two schedules and the touch listener.
#include "scenes/desk_scene.h"

#include <new>
#include <utility>

#include "cards/card_sprite.h"
#include "desk_scene_internal.h"
#include "engine/director.h"
#include "engine/event_listener_touch.h"
#include "engine/label_atlas.h"
#include "engine/message_box.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "resources/resource_names.h"
#include "scenes/desk_assist.h"
#include "scenes/match_score.h"
#include "scenes/results_screen.h"
#include "texts/catalogue.h"

namespace scenes {

using engine::Color3B;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kFont = resources::kFontFile;

engine::Label* makeLabel(const std::string& text, float size) {
  // Builds a left- and top-aligned TTF label in the scene's one font, passing Size::ZERO for its
  // dimensions.
  return engine::Label::createWithTTF(text, kFont, size, Size::ZERO, engine::TextHAlignment::LEFT,
                                      engine::TextVAlignment::TOP);
}

engine::Sprite* makeFrameSprite(const std::string& frameName) {
  // Looks the frame up by name in the shared sprite-frame cache. Unlike frameSize, it does no null
  // check, so the frame must already be cached when the scene is built.
  engine::Sprite* sprite = engine::Sprite::create();
  sprite->initWithSpriteFrame(
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
  return sprite;
}

Size frameSize(const std::string& frameName) {
  engine::SpriteFrame* frame =
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  // A frame that is not cached measures Size::ZERO. In buildSeats that puts the bottom name at y
  // 0, the side names at y 600 and the top name at the screen's height.
  return frame != nullptr ? frame->getOriginalSize() : Size::ZERO;
}

engine::ui::Button* makeButton(const std::string& normal, const std::string& pressed) {
  // The pressed image also serves as the disabled image. Both are loaded as local files, not from
  // the frame cache.
  return engine::ui::Button::create(normal, pressed, pressed,
                                    engine::ui::Widget::TextureResType::LOCAL);
}

// Where one screen position puts its seat's nodes.
struct stSeatPlace {
  Vec2 name;
  // The bottom seat uses 30 and every other seat uses 3, so the bottom name is drawn above the
  // nodes around it.
  int nameZOrder;
  // False only for the bottom seat, whose card count label is created but kept hidden.
  bool showCount;
  Vec2 count;
  Vec2 clock;
  Vec2 ready;
  Vec2 over;
  Vec2 pass;
  // Given as floats for the layout and truncated to whole numbers when stored on the seat record.
  float cardX;
  float cardY;
};

}  // namespace

CDeskScene* CDeskScene::create(stSceneLink link) {
  // Allocation uses nothrow, so a failed allocation returns null instead of throwing. A failed
  // init deletes the scene itself, and only a scene that initialised is autoreleased, which hands
  // it to the engine's release pool.
  auto* scene = new (std::nothrow) CDeskScene(std::move(link));
  if (scene == nullptr) return nullptr;
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

// The model's requests go straight out over the link, and its way out goes back to the lobby.
// rejoin_ is given link_ and model_ by reference, so both must already be built when rejoin_ is,
// which follows from their order of declaration.
CDeskScene::CDeskScene(stSceneLink link)
    : link_(std::move(link)),
      model_({
          [this](const std::string& request) { link_.sendRequest(request); },
          [this] { returnToLobby(); },
      }),
      rejoin_(
          link_, model_,
          [](const std::string& text, const std::string& title) {
            // When the seat is lost, the rejoin's notice is shown in a plain message box.
            engine::MessageBox(text, title);
          },
          [this] { returnToLobby(); }) {
  // Every change the model reports redraws the whole table.
  model_.addObserver([this] { redraw(); });
}

// However the table goes, the link tells its losses as usual again. A
// question or a refusal goes with the table; a result stays up to be read,
// its answer no longer wanted.
CDeskScene::~CDeskScene() {
  // Stopping first clears the quiet-loss setting that the rejoin may have put on the shared link.
  rejoin_.stop();
  const DeskBox kind = model_.box().kind;
  // Only the illegal-play and leave boxes are closed. A result or runaway box stays on screen
  // after the scene is gone.
  if (kind == DeskBox::kIllegalPlay || kind == DeskBox::kLeave) engine::closeMessageBox(shownBox_);
}

bool CDeskScene::init() {
  if (!Layer::init()) return false;
  const Size visible = engine::Director::getInstance()->getVisibleSize();
  // The fixed nodes are built before the seats, so a seat's nodes are added to the layer after
  // them.
  buildFixedNodes(visible);
  buildSeats(visible);

  // The link is polled every kTickInterval, while turn clocks count down in separate one-second
  // steps.
  schedule(&CDeskScene::tick, kTickInterval);
  schedule(&CDeskScene::countdownTick, 1.0f);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  // What onTouchBegan returns decides whether this listener goes on to receive the moves of that
  // touch.
  listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    return onTouchBegan(touch, event);
  };
  listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) {
    onTouchMoved(touch, event);
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);

  // The assist, match score and results overlays are attached only when assist is enabled.
  if (assistEnabled()) {
    CDeskAssist::attachTo(this);
    CMatchScore::attachTo(this);
    CResultsScreen::attachTo(this);
  }
  return true;
}

void CDeskScene::buildFixedNodes(const Size& visible) {
  const float w = visible.width;
  const float h = visible.height;

  engine::Sprite* background = makeFrameSprite("beijing");
  background->setPosition(w / 2, h / 2);
  // Z order -1 keeps the background behind every other child.
  addChild(background, -1);

  returnButton = makeButton("return.png", "return_press.png");
  const Size returnSize = returnButton->getContentSize();
  // Offsetting by half its size puts the button flush in the top-right corner.
  returnButton->setPosition(w - returnSize.width / 2, h - returnSize.height / 2);
  returnButton->addTouchEventListener(this, &CDeskScene::onReturnTouch);
  addChild(returnButton);

  // The three action buttons share their row, scale and layer; play and pass
  // wait hidden (but enabled) for the player's turn.
  using Handler = void (CDeskScene::*)(engine::Ref*, engine::ui::Widget::TouchEventType);
  auto actionButton = [this](const std::string& image, float x, Handler handler, bool shown) {
    engine::ui::Button* button = makeButton(image + ".png", image + "_press.png");
    // All three action buttons sit on the row at y 170, 100 apart around the centre.
    button->setPosition(x, 170);
    button->addTouchEventListener(this, handler);
    button->setScale(0.8f);
    if (!shown) {
      button->setVisible(false);
      button->setEnabled(true);
    }
    addChild(button, 2);
    return button;
  };
  putButton = actionButton("put", w / 2 - 100, &CDeskScene::onPutTouch, false);
  noputButton = actionButton("noput", w / 2 + 100, &CDeskScene::onNoputTouch, false);
  // Only the ready button starts visible, and it sits in the middle between play and pass.
  readyButton = actionButton("ready", w / 2, &CDeskScene::onReadyTouch, true);

  engine::Sprite* scorePanel = makeFrameSprite("score");
  const Size scoreSize = scorePanel->getContentSize();
  scorePanel->setPosition(scoreSize.width / 2, h - scoreSize.height / 2);
  addChild(scorePanel);

  centerLabel = makeLabel("0", 20);
  centerLabel->setPosition(w / 2, h / 2);
  addChild(centerLabel);

  ownScoreLabel = makeLabel("0", 25);
  // The two score labels sit at x 80 and 170, level with the centre of the score panel in the
  // top-left corner.
  ownScoreLabel->setPosition(80, h - scoreSize.height / 2);
  ownScoreLabel->setColor(Color3B::BLACK);
  addChild(ownScoreLabel);

  otherScoreLabel = makeLabel("0", 25);
  otherScoreLabel->setPosition(170, h - scoreSize.height / 2);
  otherScoreLabel->setColor(Color3B::BLACK);
  addChild(otherScoreLabel);

  tableScoreLabel = makeLabel("0", 40);
  tableScoreLabel->setPosition(w / 2, h / 2 + 30);
  addChild(tableScoreLabel);

  // Between the table's points and the top seat's plays, clear of every
  // seat's cards.
  rejoinLabel = makeLabel("", 28);
  rejoinLabel->setPosition(w / 2, h / 2 + 90);
  rejoinLabel->setColor(Color3B(255, 221, 102));
  rejoinLabel->setVisible(false);
  // Z order 35 keeps the reconnect line above the cards and labels drawn around the centre.
  addChild(rejoinLabel, 35);
}

void CDeskScene::buildSeats(const Size& visible) {
  const float w = visible.width;
  const float h = visible.height;
  const Size nick = frameSize("nickname");
  // The side anchors stand at the plate's full height plus 600.
  const float bottomY = nick.height / 2;
  // For example, a plate 40 high gives a bottom anchor of 20, side anchors of 640 and a top anchor
  // of h - 20.
  const float sideY = nick.height + 600;
  const float topY = h - nick.height / 2;

  // An entry's index is a screen position, judging by the coordinates: 0 bottom, 1 right, 2 top, 3
  // left. The bottom seat's ready, over and pass marks share one spot below the centre.
  const stSeatPlace places[cards::kSeats] = {
      {{w / 2 - 35, bottomY},
       30,
       false,
       {0, 0},
       {w / 2 + 300, 200},
       {w / 2, h / 2 - 200},
       {w / 2, h / 2 - 200},
       {w / 2, h / 2 - 200},
       w / 2 - 200,
       250},
      {{w - 135, sideY},
       3,
       true,
       {w - 135, sideY - 15},
       {w / 2 + 260, 600},
       {w / 2 + 350, h / 2},
       {w / 2 + 350, h / 2},
       {w / 2 + 350, h / 2},
       w / 2,
       h / 2},
      {{w / 2 - 35, topY},
       3,
       true,
       {w / 2 - 35, topY - 15},
       {w / 2 + 140, topY - 20},
       {w / 2, h / 2 + 200},
       {w / 2, h / 2 + 200},
       {w / 2, h / 2 + 200},
       w / 2 - 200,
       h / 2 + 200},
      // The left seat's "over" stands where its clock is.
      {{70, sideY},
       3,
       true,
       {70, sideY - 15},
       {w / 2 - 280, 600},
       {w / 2 - 350, h / 2},
       {w / 2 - 280, 600},
       {w / 2 - 350, h / 2},
       0,
       h / 2},
  };

  for (const stSeatPlace& place : places) {
    // Records are pushed in the order of places, so seats[i] belongs to screen position i.
    // mapSeats indexes seats by that position.
    auto record = std::make_shared<st_player_info>();

    record->nameLabel = makeLabel("", 15);
    record->nameLabel->setPosition(place.name);
    record->nameLabel->setColor(Color3B::RED);
    addChild(record->nameLabel, place.nameZOrder);

    record->countLabel = makeLabel("", 15);
    if (place.showCount) {
      record->countLabel->setPosition(place.count);
      record->countLabel->setColor(Color3B::WHITE);
    } else {
      record->countLabel->setVisible(false);
    }
    addChild(record->countLabel);

    record->clockLabel =
        engine::LabelAtlas::create(std::to_string(kTurnSeconds), "num.png", 14, 21, '0');
    record->clockLabel->setPosition(place.clock);
    record->clockLabel->setVisible(false);
    addChild(record->clockLabel);

    record->readySprite = makeFrameSprite("zhunbei");
    record->readySprite->setPosition(place.ready);
    record->readySprite->setVisible(false);
    addChild(record->readySprite);

    record->overLabel = makeLabel(std::string(texts::text(texts::TextId::kSeatOver)), 15);
    record->overLabel->setPosition(place.over);
    record->overLabel->setColor(Color3B::RED);
    record->overLabel->setVisible(false);
    addChild(record->overLabel);

    record->passLabel = makeLabel(std::string(texts::text(texts::TextId::kSeatPassed)), 15);
    record->passLabel->setPosition(place.pass);
    record->passLabel->setColor(Color3B::RED);
    record->passLabel->setVisible(false);
    addChild(record->passLabel);

    record->cardX = static_cast<std::int32_t>(place.cardX);
    record->cardY = static_cast<std::int32_t>(place.cardY);
    seats.push_back(std::move(record));
  }
}

void CDeskScene::setDeskInfo(std::int32_t deskNumber, std::int32_t ownSite,
                             const std::string& name) {
  // The seats are mapped before the model takes the new seat, so any redraw its change sets off
  // already finds every seat at its new place.
  mapSeats(ownSite);
  model_.seatPlayer(deskNumber, ownSite, name);
}

void CDeskScene::watchDesk(std::int32_t deskNumber) {
  // A watcher sees the table as if from seat 0.
  mapSeats(0);
  model_.watchTable(deskNumber);
}

void CDeskScene::mapSeats(std::int32_t viewSeat) {
  // Keyed by every server seat 0..3 whatever the grant says, so that no
  // lookup of a table seat ever finds an empty entry.
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    // Each map entry shares its record with seats, so both reach the same nodes.
    siteMap[seat] = seats[screenPosition(seat, viewSeat)];
  }
  // Every seat's plays are drawn again at its new place.
  drawnPlays_ = {};
  // Cards drawn for the old mapping would stand at the wrong places, so they are taken off the
  // layer. Clearing drawnPlays_ makes the next redraw lay them out again.
  for (const auto& record : seats) removeFromLayer(record->playedCards);
}

st_player_info* CDeskScene::seatRecord(std::int32_t seat) const {
  // A seat outside the table, or one with no entry in the map, gives null, so callers must check
  // the result.
  if (!isTableSeat(seat)) return nullptr;
  auto found = siteMap.find(seat);
  return found != siteMap.end() ? found->second.get() : nullptr;
}

}  // namespace scenes
