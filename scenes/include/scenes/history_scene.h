// The player's figures: games played, won and lost, points in total and per
// game, against each computer level and against people, and a chart of the
// points of the latest games drawn with plain rectangles.
#pragma once

#include <functional>
#include <vector>

#include "engine/label.h"
#include "engine/scene.h"
#include "records/history.h"
#include "records/record_summary.h"

namespace scenes {

// The chart's plot area, and its bars: one per game, as high as its points
// over the highest of them.
struct stChartBar {
  float x = 0;
  float height = 0;
  bool won = false;
  bool lost = false;
};
inline constexpr float kChartWidth = 800;
inline constexpr float kChartHeight = 220;
std::vector<stChartBar> chartBars(const records::stHistory& history);

class CHistoryScene : public engine::Layer {
 public:
  // `games` newest first, as the store lists them; `leave` runs on return.
  static CHistoryScene* create(const std::vector<records::stRecordSummary>& games,
                               std::function<void()> leave);

  const records::stHistory& history() const { return history_; }
  // The figures' rows as shown: all games, each level, people.
  std::vector<engine::Label*> rowLabels;
  // The chart's bars, oldest game first.
  std::vector<engine::LayerColor*> bars;

 protected:
  CHistoryScene(records::stHistory history, std::function<void()> leave);
  bool init() override;

 private:
  void buildFigures(float top);
  void buildChart(float left, float bottom);

  records::stHistory history_;
  std::function<void()> leave_;
};

}  // namespace scenes
