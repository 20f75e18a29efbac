// The turn marker: behind the name of the seat whose countdown runs.
#include "assist_parts.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"

namespace scenes {
namespace {

// The marker reaches this far around the plate it stands behind.
constexpr float kMarkerPadX = 4;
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

void AssistMarker::sync(CDeskScene* table, const AssistSeatPlates& plates) {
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
  // Around the seat's plate, which stands over it.
  const engine::Rect box = plates.plate(seat)->getBoundingBox();
  const engine::Size size(box.size.width + 2 * kMarkerPadX, box.size.height + 2 * kMarkerPadY);
  if (!(marker_->getContentSize() == size)) marker_->setContentSize(size);
  const engine::Vec2 at(box.origin.x - kMarkerPadX, box.origin.y - kMarkerPadY);
  if (!(marker_->getPosition() == at)) marker_->setPosition(at);
}

}  // namespace scenes
