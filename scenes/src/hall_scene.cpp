// The lobby scene.
#include "scenes/hall_scene.h"

#include <memory>
#include <utility>

#include "engine/director.h"
#include "engine/event_listener_touch.h"
#include "engine/label.h"
#include "engine/message_box.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "protocol/keys.h"
#include "protocol/requests.h"
#include "resources/resource_names.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_model.h"
#include "scenes/desk_scene.h"
#include "scenes/friends_greeting.h"
#include "scenes/friends_lobby.h"
#include "scenes/game_records.h"
#include "scenes/language_choice.h"
#include "scenes/lobby_settings.h"
#include "scenes/record_list_scene.h"
#include "texts/catalogue.h"

namespace scenes {

// Shared by every lobby instance and never reset. Starting it at 1 means the first periodic query
// goes out on the tick where the count reaches 100, not on the first tick.
std::int32_t hallTickCount = 1;

namespace {

// Combined with hallTickCount, this resends the online query once every 100 ticks of
// kTickInterval.
constexpr int kQueryEveryTicks = 100;

}  // namespace

// autorelease passes the layer to the engine's reference counting; the caller must add it to a
// scene to keep it alive.
CHallScene* CHallScene::create(stSceneLink link, std::string joinCode) {
  auto* layer = new CHallScene(std::move(link), std::move(joinCode));
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

CHallScene::~CHallScene() = default;

// The layout is built first. The tick is then scheduled and the online query sent before greet,
// because greet relies on that query having gone out first. If an earlier lobby instance was
// already answered, no hello reply will come again, so the friends' lobby is shown at once.
bool CHallScene::init() {
  if (!Layer::init()) return false;
  takeUpChosenLanguage();
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);

  auto* background = engine::Sprite::create();
  background->initWithSpriteFrame(
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("beijing"));
  background->setPosition(centre);
  addChild(background, -1);

  quickJoinButton = engine::ui::Button::create("add_desk_fast.png", "add_desk_fast_press.png",
                                               "add_desk_fast_press.png",
                                               engine::ui::Widget::TextureResType::LOCAL);
  quickJoinButton->setPosition(centre);
  quickJoinButton->addTouchEventListener(this, &CHallScene::onQuickJoinTouch);
  quickJoinButton->setEnabled(true);
  addChild(quickJoinButton);

  onlineLabel = engine::Label::createWithTTF(
      std::string(texts::text(texts::TextId::kOnlineStart)), resources::kFontFile, 25,
      engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  onlineLabel->setColor(engine::Color3B::WHITE);
  onlineLabel->setPosition(centre.x, centre.y - 50);
  addChild(onlineLabel, 2);

  recordsButton =
      engine::ui::Button::create("records.png", "records_press.png", "records_press.png");
  recordsButton->setPosition(centre.x, centre.y - 130);
  recordsButton->addTouchEventListener(
      [this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) openRecords();
      });
  addChild(recordsButton);
  recordsNotice =
      engine::Label::createWithTTF("", resources::kFontFile, 14, engine::Size::ZERO,
                                   engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
  recordsNotice->setColor(engine::Color3B(200, 200, 200));
  recordsNotice->setPosition(centre.x, 24);
  addChild(recordsNotice, 2);
  // The settings panel exists only when assistEnabled() is true. Its reopen action captures a copy
  // of the link rather than this layer, builds a fresh lobby, swaps it in and opens the new
  // lobby's panel.
  if (assistEnabled()) settings = CLobbySettings::attachTo(this);
  if (settings != nullptr) {
    settings->setReopen([link = link_] {
      CHallScene* lobby = CHallScene::create(link);
      if (lobby == nullptr) return;
      engine::Scene* scene = engine::Scene::create();
      scene->addChild(lobby);
      engine::Director::getInstance()->replaceScene(scene);
      if (lobby->settings != nullptr) lobby->settings->panel()->open();
    });
  }

  schedule(&CHallScene::tick, kTickInterval);
  link_.sendRequest(protocol::onlineQueryRequest());
  greet();
  if (friendsGreeting().answered) showFriends();
  return true;
}

// After the query: the spec's lobby asks for the count first.
void CHallScene::greet() {
  stFriendsGreeting& greeting = friendsGreeting();
  // The hello is sent at most once per greeting state; reconnectIfLost clears that state with
  // forgetGreeting so a new connection is greeted again.
  if (greeting.said || !assistEnabled()) return;
  greeting.said = true;
  link_.sendRequest(protocol::helloRequest());
  // A server answers in order: with a table to join, a query answered after
  // the greeting went unanswered tells that the server has no friends' tables.
  if (!joinCode_.empty()) link_.sendRequest(protocol::onlineQueryRequest());
}

// Only the first hello reply after our own hello counts. It records how many quick phrases the
// server knows, which the friends' table uses to size its menu. Any join code given at start-up is
// then sent and cleared, so it is used only once.
void CHallScene::onGreeting(const protocol::stMsg& message) {
  stFriendsGreeting& greeting = friendsGreeting();
  if (!greeting.said || greeting.answered) return;
  greeting.answered = true;
  greeting.phrases = message.phrases;
  showFriends();
  if (!joinCode_.empty()) {
    link_.sendRequest(protocol::joinByCodeRequest(joinCode_));
    joinCode_.clear();
  }
}

// Safe to call again: a second call returns early. The focus order puts quick join and records
// first, then the friends' lobby's own controls, and Enter in the code field joins by code. The
// keyboard listener is registered only here, so keys reach focus_ only after the friends' lobby
// exists.
void CHallScene::showFriends() {
  if (friends != nullptr) return;
  friends = CFriendsLobby::create(link_);
  if (friends == nullptr) return;
  addChild(friends, 3);
  focus_.setControls([this] {
    std::vector<engine::ui::Widget*> order{quickJoinButton, recordsButton};
    std::vector<engine::ui::Widget*> more = friends->controls();
    order.insert(order.end(), more.begin(), more.end());
    return order;
  }());
  focus_.setSubmit(friends->codeField, [this] { friends->joinByCode(); });
  friends->codeField->addTouchEventListener(
      [this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) focus_.focus(friends->codeField);
      });
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::Key key, engine::Event*) { focus_.onKey(key); };
  keys->onTextInput = [this](const std::string& text, engine::Event*) { focus_.onText(text); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, this);
}

// The button is disabled once the request is sent, so a second tap cannot queue another quick
// join. openTable enables it again when the grant carries no usable seat.
void CHallScene::onQuickJoinTouch(engine::Ref*, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  if (!reconnectIfLost()) return;
  quickJoinButton->setEnabled(false);
  link_.sendRequest(protocol::quickJoinRequest());
}

// After a successful reconnect, the query and then the hello are sent in the same order init uses,
// so the greeting check in tick works the same way as at start-up.
bool CHallScene::reconnectIfLost() {
  if (link_.isConnected()) return true;
  // As at start-up; on failure the button stays for another try.
  if (!link_.reconnect()) return false;
  forgetGreeting();
  link_.sendRequest(protocol::onlineQueryRequest());
  greet();
  return true;
}

void CHallScene::openRecords() {
  showLayer(CRecordListScene::create([link = link_] { showLayer(CHallScene::create(link)); },
                                     gameRecords().exportFolder));
}

// The records notice label is rewritten only when its text changes. At most one server message is
// taken per tick. The showcase sees each message before the dispatch below, and any request it
// returns is sent.
void CHallScene::tick(float) {
  std::string notice = gameRecordsNotice();
  if (notice != recordsNoticeShown_) {
    recordsNoticeShown_ = std::move(notice);
    recordsNotice->setString(recordsNoticeShown_);
  }
  if (hallTickCount % kQueryEveryTicks == 0) {
    link_.sendRequest(protocol::onlineQueryRequest());
  }
  ++hallTickCount;

  if (showcase_) {
    if (std::optional<std::string> again = showcase_->passTime(kTickInterval))
      link_.sendRequest(*again);
  }
  if (friends != nullptr) friends->passTime(kTickInterval);
  const std::shared_ptr<protocol::stMsg> msg = link_.next();
  if (!msg) return;
  if (showcase_) {
    if (std::optional<std::string> watch = showcase_->take(*msg)) link_.sendRequest(*watch);
  }
  if (msg->opt == protocol::kind::kQuery) {
    onlineLabel->setString(texts::text(texts::TextId::kOnline, {msg->online}));
    // The first reply answers the query sent before the greeting.
    if (friendsGreeting().said && !friendsGreeting().answered && ++repliesUngreeted_ >= 2 &&
        !joinCode_.empty()) {
      joinCode_.clear();
      engine::MessageBox(std::string(texts::text(texts::TextId::kNoFriendsTables)),
                         std::string(texts::text(texts::TextId::kNoticeTitle)));
    }
  } else if (msg->opt == protocol::kind::kHello) {
    onGreeting(*msg);
  } else if (msg->opt == protocol::kind::kAdd) {
    openTable(*msg);
  } else if (msg->opt == protocol::kind::kWatch) {
    openWatchedTable(msg->desk);
  } else if (friends != nullptr) {
    friends->take(*msg);
  }
}

void CHallScene::openTable(const protocol::stMsg& grant) {
  // A grant without a seat of the table would leave the table unable to
  // place some seat: stay here and let the player ask again.
  if (!isTableSeat(grant.site)) {
    quickJoinButton->setEnabled(true);
    return;
  }
  auto* table = CDeskScene::create(link_);
  if (table == nullptr) return;
  auto* scene = engine::Scene::create();
  // Desk, seat and token are set before the table is placed in the new scene. Friends' features
  // are switched on only when the server answered the hello.
  table->setDeskInfo(grant.desk, grant.site, grant.name);
  table->keepSeatToken(grant.token, grant.grace);
  if (friendsGreeting().answered) table->enableFriends();
  scene->addChild(table);
  engine::Director::getInstance()->replaceScene(scene);
}

// Reconnects first; if that fails, nothing is sent and the player can try again.
void CHallScene::watchTable(std::int32_t desk) {
  if (!reconnectIfLost()) return;
  link_.sendRequest(protocol::watchRequest(desk));
}

// emplace replaces any earlier showcase and its countdowns. Each request its begin step returns is
// sent at once.
void CHallScene::watchComputerTable() {
  showcase_.emplace();
  for (const std::string& request : showcase_->begin()) link_.sendRequest(request);
}

void CHallScene::watchByCode(const std::string& code) {
  if (!reconnectIfLost()) return;
  link_.sendRequest(protocol::watchCodeRequest(code));
}

void CHallScene::openWatchedTable(std::int32_t desk) {
  auto* table = CDeskScene::create(link_);
  if (table == nullptr) return;
  auto* scene = engine::Scene::create();
  table->watchDesk(desk);
  // A watcher is always greeted; its table shows the seats' names, the
  // phrases and the refusals as a player's does.
  if (friendsGreeting().answered) table->enableFriends();
  scene->addChild(table);
  engine::Director::getInstance()->replaceScene(scene);
}

}  // namespace scenes
