// The list of kept games, newest first, a page at a time: the date, the
// partner and the opponents, the result and the points. A row opens its
// replay; 战绩 opens the player's figures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "records/record_summary.h"

namespace scenes {

inline constexpr std::size_t kRecordsPerPage = 12;

// One row of the list: "12-13 20:41  搭档 友  对手 东(困难) 西(简单)  胜 +40  120:80".
std::string recordRowText(const records::stRecordSummary& game);

class CRecordListScene : public engine::Layer {
 public:
  // `leave` runs when the player leaves the list; replays export into
  // `exportFolder`.
  static CRecordListScene* create(std::function<void()> leave, std::string exportFolder);

  const std::vector<records::stRecordSummary>& games() const { return games_; }
  std::size_t page() const { return page_; }
  void showPage(std::size_t page);
  // Opens the replay of the row `row` of the page shown; false (with the
  // notice saying why) when its record does not replay.
  bool openRow(std::size_t row);
  void openHistory();
  void onKey(engine::Key key);

  std::vector<engine::Label*> rowLabels;
  engine::Label* noticeLabel = nullptr;
  engine::Label* pageLabel = nullptr;

 protected:
  CRecordListScene(std::function<void()> leave, std::string exportFolder);
  bool init() override;

 private:
  // A new list scene that leaves as this one does: where a replay returns.
  std::function<void()> backHere() const;

  std::function<void()> leave_;
  std::string exportFolder_;
  std::vector<records::stRecordSummary> games_;
  std::size_t page_ = 0;
  float rowTop_ = 0;
};

// Replaces the running scene with a new one holding `layer` alone.
void showLayer(engine::Layer* layer);

}  // namespace scenes
