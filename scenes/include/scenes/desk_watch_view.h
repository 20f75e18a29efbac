// What the table shows of watching. To a watcher: the "观战中" marker, every
// seat's hand face down with its count while a game runs, and between games a
// "坐下" control on each empty seat. To everyone at the table: "观战 N" while
// N watch. The table attaches it only once it is watched or watching, so a
// table nobody watches is drawn exactly as without it.
#pragma once

#include <array>
#include <vector>

#include "cards/seats.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace scenes {

class CDeskScene;

// A face-down hand shows at most this many backs; its count says the rest.
inline constexpr int kMaxBacksShown = 13;

class CDeskWatchView : public engine::Node {
 public:
  // Above the table's cards and names, below the help layer.
  static constexpr int kZOrder = 36;

  // Adds itself to `table` and draws what the table's model says.
  static CDeskWatchView* attachTo(CDeskScene* table);

  // Brings every node in line with the table's model; runs after each change.
  void sync();

  engine::Node* watchingMarker() const { return marker_; }
  engine::Label* watchersLabel() const { return watchersLabel_; }
  // By server seat.
  engine::Node* takeSeatControl(int seat) const { return seats_[seat].takeSeat; }
  engine::Label* backCountLabel(int seat) const { return seats_[seat].count; }
  const std::vector<engine::Sprite*>& backs(int seat) const { return seats_[seat].backs; }

 private:
  struct stSeatView {
    std::vector<engine::Sprite*> backs;
    engine::Label* count = nullptr;
    engine::Node* takeSeat = nullptr;
    // What is drawn: backs shown and the seat offered.
    int backsShown = -1;
    bool takeSeatShown = false;
  };

  bool initWithTable(CDeskScene* table);
  void buildSeat(int serverSeat);
  void syncSeat(int serverSeat);
  bool onTouchBegan(engine::Touch* touch);

  CDeskScene* table_ = nullptr;
  engine::Node* marker_ = nullptr;
  engine::Label* watchersLabel_ = nullptr;
  std::array<stSeatView, cards::kSeats> seats_;
  bool markerShown_ = false;
  int watchersShown_ = -1;
};

}  // namespace scenes
