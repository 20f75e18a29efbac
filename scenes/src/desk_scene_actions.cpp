// The table's inputs: its buttons, the countdown's seconds and the records of
// its link, each handed to the model; and the way back to the lobby.
#include "desk_scene_internal.h"
#include "engine/director.h"
#include "protocol/keys.h"
#include "records/record_summary.h"
#include "scenes/desk_scene.h"
#include "scenes/friends_table.h"
#include "scenes/game_records.h"
#include "scenes/hall_scene.h"

namespace scenes {

using TouchType = engine::ui::Widget::TouchEventType;

void CDeskScene::returnToLobby() {
  rejoin_.stop();
  CHallScene* lobby = CHallScene::create(link_);
  if (lobby == nullptr) return;
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(lobby);
  engine::Director::getInstance()->replaceScene(scene);
}

void CDeskScene::onReadyTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) model_.getReady();
}

void CDeskScene::onReturnTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) model_.leave();
}

void CDeskScene::onNoputTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) model_.pass();
}

void CDeskScene::onPutTouch(engine::Ref* /*sender*/, TouchType type) {
  if (type == TouchType::ENDED) model_.play();
}

void CDeskScene::countdownTick(float /*dt*/) {
  model_.countdownSecond();
}

void CDeskScene::tick(float dt) {
  // The records that arrived before a loss are all taken before the loss is
  // acted on.
  if (std::shared_ptr<protocol::stMsg> message = link_.next()) {
    if (message->opt == protocol::kind::kRecord) {
      keepGameRecord(message->record, model_.table().ownSeat().value_or(records::kWatched));
    } else if (takeGrantedSeat(*message)) {
      // The watcher sits: the table is the player's from here on.
    } else if (!rejoin_.take(*message) && !takeFriendsRecord(*message)) {
      model_.receive(*message);
      rejoin_.followGame();
      if (friends_ != nullptr && message->opt == protocol::kind::kStart) model_.withdrawReady();
    }
  } else {
    rejoin_.update(dt);
  }
  model_.passTime(dt);
  if (friends_ != nullptr) friends_->passTime(dt);
  drawRejoin();
}

bool CDeskScene::takeGrantedSeat(const protocol::stMsg& message) {
  if (!model_.watching() || message.opt != protocol::kind::kAdd || !isTableSeat(message.site))
    return false;
  setDeskInfo(message.desk, message.site, message.name);
  keepSeatToken(message.token, message.grace);
  return true;
}

void CDeskScene::enableFriends() {
  if (friends_ == nullptr) friends_ = CFriendsTable::attachTo(this, link_);
}

bool CDeskScene::takeFriendsRecord(const protocol::stMsg& message) {
  if (friends_ == nullptr) return false;
  if (message.opt == protocol::kind::kAdd) {
    moveSeat(message);
    return true;
  }
  // The table's facts are the model's too: how many watch, and the match.
  if (message.opt == protocol::kind::kTable) {
    friends_->take(message);
    model_.receive(message);
    return true;
  }
  return friends_->take(message);
}

void CDeskScene::moveSeat(const protocol::stMsg& grant) {
  if (!isTableSeat(grant.site) || model_.playing()) return;
  setDeskInfo(grant.desk, grant.site, grant.name);
  keepSeatToken(grant.token, grant.grace);
}

void CDeskScene::resetTable(std::int32_t seat) {
  model_.resetTable(seat);
}

}  // namespace scenes
