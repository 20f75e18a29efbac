// The match on the table, beside the score panel: both sides' totals so far,
// the player's side first as in the panel, with the goal and the game
// number; and over the panel which number is the player's side. Shown once
// the server tells a match; a part of the table's comforts, left out with
// "assist" "0".
#pragma once

#include <string>

#include "engine/label.h"
#include "engine/scene.h"
#include "scenes/table_state.h"

namespace scenes {

class CDeskScene;

// "比赛 120 : 80", the player's side first.
std::string matchTotalsText(const stTableMatch& match, int ownSide);
// The goal: "先到 1000 分" or "共 5 局".
std::string matchGoalText(const stTableMatch& match);
// The goal and the game being played or next: "先到 1000 分 · 第 4 局".
std::string matchProgressText(const stTableMatch& match);

class CMatchScore : public engine::Node {
 public:
  // Over the table's labels, under the friends' table and its boxes.
  static constexpr int kZOrder = 36;

  static CMatchScore* attachTo(CDeskScene* table);
  void sync();
  bool shown() const { return shown_; }

  // What it shows, read by the tests.
  engine::Label* totalsLabel = nullptr;
  engine::Label* goalLabel = nullptr;
  engine::Label* ownTag = nullptr;
  engine::Label* otherTag = nullptr;

 protected:
  explicit CMatchScore(CDeskScene* table) : table_(table) {}

 private:
  bool initScore();
  CDeskScene* table_;
  bool shown_ = false;
};

}  // namespace scenes
