// The match's running total on the table.
#include "scenes/match_score.h"

#include <new>

#include "desk_scene_internal.h"
#include "engine/director.h"
#include "resources/resource_names.h"
#include "scenes/desk_scene.h"
#include "texts/catalogue.h"

namespace scenes {

using texts::TextId;

namespace {

using engine::Color3B;
using engine::Size;

const Color3B kMatchColour(255, 221, 102);
const Color3B kTagColour(230, 230, 230);

// Makes an empty label with the given size and colour and adds it to parent; callers set the
// position and the text.
engine::Label* makeText(engine::Node* parent, float size, const Color3B& colour) {
  auto* label =
      engine::Label::createWithTTF("", resources::kFontFile, size, Size::ZERO,
                                   engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
  label->setColor(colour);
  parent->addChild(label);
  return label;
}

}  // namespace

// Shows the viewer's side total first and then the other side's total, both read from totals by
// side index.
std::string matchTotalsText(const stTableMatch& match, int ownSide) {
  return texts::text(
      TextId::kMatchTotals,
      {std::to_string(match.totals[static_cast<std::size_t>(ownSide)]),
       std::to_string(match.totals[static_cast<std::size_t>(cards::otherSide(ownSide))])});
}

std::string matchGoalText(const stTableMatch& match) {
  // byGames chooses between a games target and a points target for the same number.
  return texts::text(match.byGames ? TextId::kMatchToGames : TextId::kMatchToPoints,
                     {std::to_string(match.target)});
}

std::string matchProgressText(const stTableMatch& match) {
  // The game being played or next; a decided match's last one.
  const int game = match.winner < 0 ? match.games + 1 : match.games;
  return matchGoalText(match) + " · " + texts::text(TextId::kGameNumber, {std::to_string(game)});
}

// Adds the score to the table at kZOrder and registers an observer, so sync runs on every model
// change; the observer holds the raw score pointer.
CMatchScore* CMatchScore::attachTo(CDeskScene* table) {
  auto* score = new (std::nothrow) CMatchScore(table);
  if (score == nullptr) return nullptr;
  if (!score->initScore()) {
    delete score;
    return nullptr;
  }
  score->autorelease();
  table->addChild(score, kZOrder);
  table->model().addObserver([score] { score->sync(); });
  return score;
}

bool CMatchScore::initScore() {
  if (!Node::init()) return false;
  const float h = engine::Director::getInstance()->getVisibleSize().height;
  // Right of the score panel (201 wide), clear of the top seat's name.
  totalsLabel = makeText(this, 16, kMatchColour);
  totalsLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
  totalsLabel->setPosition(210, h - 10);
  goalLabel = makeText(this, 13, kMatchColour);
  goalLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
  goalLabel->setPosition(210, h - 28);
  // Under the panel (36 high), below each side's number.
  ownTag = makeText(this, 12, kTagColour);
  ownTag->setString(std::string(texts::text(TextId::kOwnSide)));
  ownTag->setPosition(80, h - 45);
  otherTag = makeText(this, 12, kTagColour);
  otherTag->setString(std::string(texts::text(TextId::kOtherSide)));
  otherTag->setPosition(170, h - 45);
  // Starts hidden, and sync changes visibility only when shown_ differs from the newly worked-out
  // state.
  setVisible(false);
  sync();
  return true;
}

void CMatchScore::sync() {
  const CDeskModel& model = table_->model();
  const std::optional<stTableMatch>& match = model.table().match();
  // The score is shown only during a match, and not while watching.
  const bool shown = match.has_value() && !model.watching();
  if (shown_ != shown) {
    shown_ = shown;
    setVisible(shown);
  }
  if (!shown) return;
  // Totals are given from the side of the seat being viewed.
  const int ownSide = cards::sideOf(model.viewSeat());
  totalsLabel->setString(matchTotalsText(*match, ownSide));
  goalLabel->setString(matchProgressText(*match));
}

}  // namespace scenes
