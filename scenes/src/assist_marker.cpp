// The turn marker: behind the name of the seat whose countdown runs.
#include <algorithm>

#include "assist_parts.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"

namespace scenes {
namespace {

// The marker reaches this far around the name it stands behind.
constexpr float kMarkerPadX = 12;
constexpr float kMarkerPadY = 4;
constexpr float kMarkerMinWidth = 90;
const engine::Color4B kMarkerColour(255, 200, 40, 210);

}  // namespace

void AssistMarker::build(CDeskScene* table) {
  marker_ = engine::LayerColor::create(kMarkerColour, kMarkerMinWidth, 24);
  marker_->setVisible(false);
  z_ = CDeskAssist::kMarkerZOrder;
  table->addChild(marker_, z_);
}

void AssistMarker::sync(CDeskScene* table) {
  // The marker goes where the countdown runs, and only while it is shown.
  const CDeskModel& model = table->model();
  int seat = model.markedSeat();
  if (table->seatRecord(seat) == nullptr) seat = -1;
  if (seat != markedSeat_) {
    markedSeat_ = seat;
    marker_->setVisible(seat != -1);
    const int z =
        seat == model.viewSeat() ? CDeskAssist::kOwnMarkerZOrder : CDeskAssist::kMarkerZOrder;
    if (z != z_) table->reorderChild(marker_, z);
    z_ = z;
  }
  if (seat == -1) return;
  // Sized and placed by the name's label, which the table lays out.
  const engine::Label* name = table->seatRecord(seat)->nameLabel;
  const engine::Size text = name->getContentSize();
  const engine::Size size(std::max(kMarkerMinWidth, text.width + 2 * kMarkerPadX),
                          std::max(20.0f, text.height) + 2 * kMarkerPadY);
  if (!(marker_->getContentSize() == size)) marker_->setContentSize(size);
  const engine::Vec2 at(name->getPositionX() - size.width / 2,
                        name->getPositionY() - size.height / 2);
  if (!(marker_->getPosition() == at)) marker_->setPosition(at);
}

}  // namespace scenes
