// A kept game replayed on the table: all four hands face up, each seat's
// latest play, the scores, the points on the table, the card tracker and the
// last round as they stood after the turns made so far. Its keys (the
// replay key table) and buttons move the model; the scene only draws it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cards/seats.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "game/record.h"
#include "scenes/replay_keys.h"
#include "scenes/replay_model.h"

namespace cards {
class CardSprite;
}

namespace scenes {

class CTrackerPanel;

class CReplayScene : public engine::Layer {
 public:
  // `record` must replay; it is seen from `viewSeat`. `leave` runs when the
  // player leaves the replay. Exports are written into `exportFolder`.
  static CReplayScene* create(game::stGameRecord record, int viewSeat, std::function<void()> leave,
                              std::string exportFolder);

  CReplayModel& model() { return model_; }
  void onKey(engine::Key key);
  // Writes the record as a JSON file into the export folder; its path, or
  // the empty text when it could not be written. The notice says which.
  std::string exportRecord();
  void tick(float dt);

  // The nodes that draw the model, read by the tests.
  const std::vector<cards::CardSprite*>& handSprites(int seat) const {
    return hands_[static_cast<std::size_t>(seat)];
  }
  const std::vector<cards::CardSprite*>& playSprites(int seat) const {
    return plays_[static_cast<std::size_t>(seat)];
  }
  engine::Label* positionLabel = nullptr;
  engine::Label* pointsLabel = nullptr;
  engine::Label* scoreLabel = nullptr;
  engine::Label* lastRoundLabel = nullptr;
  engine::Label* noticeLabel = nullptr;
  engine::ui::Button* exportButton = nullptr;
  engine::ui::Button* returnButton = nullptr;
  CTrackerPanel* trackerPanel = nullptr;

 protected:
  CReplayScene(game::stGameRecord record, int viewSeat, std::function<void()> leave,
               std::string exportFolder);
  bool init() override;

 private:
  void redraw();
  void drawSeat(int seat);
  void act(ReplayAction action);

  CReplayModel model_;
  std::function<void()> leave_;
  std::string exportFolder_;
  engine::Size visible_;
  std::array<std::vector<cards::CardSprite*>, cards::kSeats> hands_;
  std::array<std::vector<cards::CardSprite*>, cards::kSeats> plays_;
  std::array<engine::Label*, cards::kSeats> names_{};
};

// The name of an export: quartet-<yyyymmdd-hhmmss>.json from the game's end
// (UTC), or from now when not known.
std::string exportFileName(const game::stGameRecord& record);

}  // namespace scenes
