/*
 * Holds a recorded game and a cursor, position_, giving how many of its turns are applied, and
 * rebuilds the game state and table view from the deal whenever the cursor moves. Every shown
 * navigation method ends in seek, or in rebuild plus changed, and changed runs each observer given
 * to addObserver, so a registered view redraws after every move, play/pause toggle or speed
 * change. passTime moves the cursor on by elapsed time while playing. Round jumps use the turn
 * counts that the record stores for each finished round.
 */
#include "scenes/replay_model.h"

#include <algorithm>
#include <string>

namespace scenes {

// A viewSeat that is not a table seat falls back to seat 0; the table is built at once, so table()
// and game() are ready before any observer is added.
CReplayModel::CReplayModel(game::stGameRecord record, int viewSeat)
    : record_(std::move(record)), viewSeat_(isTableSeat(viewSeat) ? viewSeat : 0) {
  rebuild();
}

void CReplayModel::addObserver(std::function<void()> observer) {
  observers_.push_back(std::move(observer));
}

void CReplayModel::changed() {
  for (const auto& observer : observers_) observer();
}

// Clamps to length(), and reaching the end stops playback; waited_ is zeroed so the play timer
// starts fresh. The table is rebuilt only when the cursor really moves, but observers are always
// told.
void CReplayModel::seek(std::size_t turns) {
  turns = std::min(turns, length());
  if (turns == length()) playing_ = false;
  waited_ = 0;
  if (turns != position_) {
    position_ = turns;
    rebuild();
  }
  changed();
}

// The table is fed from the deal every time: a few hundred steps at most,
// far below a frame, and going back needs no undo.
void CReplayModel::rebuild() {
  // Starts again from the record's deal each time; if replay yields nothing, a default game is
  // used instead.
  game_ = record_.replay(0).value_or(game::stGame{});
  table_ = TableState();
  table_.setOwnSeat(viewSeat_);
  std::array<std::string, cards::kSeats> names;
  std::array<bool, cards::kSeats> ready{};
  for (std::size_t s = 0; s < names.size(); ++s) {
    names[s] = record_.seats[s].name;
    ready[s] = true;
  }
  table_.setSeats(names, ready);
  table_.deal(game_.hand(viewSeat_), game_.left[static_cast<std::size_t>(viewSeat_)]);
  table_.step(-1, {}, "", game_.turn, true, 0);
  // Applies the first position_ turns, stopping early at game over or at a turn by the wrong seat
  // or one the game refuses. The table then shows the last valid turn while position_ keeps the
  // asked value.
  for (std::size_t i = 0; i < position_ && !game_.over; ++i) {
    const game::stTurnRecord& turn = record_.turns[i];
    if (turn.seat != game_.turn || !game_.allows(turn.cards)) break;
    // Scores are copied before the play so that a change, meaning a round was taken, can be seen
    // afterwards.
    const std::array<int, cards::kSides> scores = game_.sideScore;
    game_.apply(turn.cards);
    table_.step(turn.seat, turn.cards,
                std::to_string(game_.left[static_cast<std::size_t>(turn.seat)]),
                game_.over ? -1 : game_.turn, !game_.over && game_.leading(), game_.roundScore);
    // As a server tells them: after the play that took a round.
    if (game_.sideScore != scores) {
      table_.setScores(std::to_string(game_.sideScore[0]), std::to_string(game_.sideScore[1]));
    }
  }
  // At game over each seat's result is handed to the table so it can show the final state.
  if (game_.over) {
    std::array<int, cards::kSeats> results{};
    for (int s = 0; s < cards::kSeats; ++s) results[static_cast<std::size_t>(s)] = game_.result(s);
    table_.finish(results);
  }
}

// Cursor marks where rounds start: 0, each finished round's turn count, and the end, sorted with
// duplicates removed. Example: rounds ending after 5 and 12 turns with length 20 give {0, 5, 12,
// 20}.
std::vector<std::size_t> CReplayModel::boundaries() const {
  std::vector<std::size_t> marks{0};
  for (const game::stRoundRecord& round : record_.rounds) marks.push_back(round.turns);
  marks.push_back(length());
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  return marks;
}

// One-based: counts the rounds that ended at or before the cursor. With ends 5 and 12, position 5
// gives round 2 and position 4 gives round 1.
std::size_t CReplayModel::round() const {
  std::size_t ended = 0;
  for (const game::stRoundRecord& round : record_.rounds) {
    if (round.turns <= position_) ++ended;
  }
  return ended + 1;
}

// The seat's latest play in the round holding the last applied turn, turn position_-1. With marks
// {0, 5, 12, 20}, position 6 scans only turn 5, while position 5 scans turns 4 down to 0, so a
// round just ended still shows. An empty list is a pass; nullopt means the seat has not played in
// that round.
std::optional<cards::CardList> CReplayModel::latestInRound(int seat) const {
  if (position_ == 0) return std::nullopt;
  std::size_t start = 0;
  for (std::size_t mark : boundaries()) {
    if (mark <= position_ - 1) start = mark;
  }
  // Counts down from position_-1 to start inclusive; the post-decrement test keeps the unsigned
  // index from wrapping below zero.
  for (std::size_t i = position_; i-- > start;) {
    if (record_.turns[i].seat == seat) return record_.turns[i].cards;
  }
  return std::nullopt;
}

// Jumps to the first mark past the cursor; length() is always a mark, so the fallback is only
// reached when already at the end.
void CReplayModel::nextRound() {
  for (std::size_t mark : boundaries()) {
    if (mark > position_) return seek(mark);
  }
  seek(length());
}

// Jumps to the nearest mark before the cursor; 0 is always a mark, so this also lands on 0 from
// anywhere past it.
void CReplayModel::previousRound() {
  const std::vector<std::size_t> marks = boundaries();
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    if (*it < position_) return seek(*it);
  }
  seek(0);
}

// Playing from the end rewinds to the deal first, so play never starts with nothing left to show.
void CReplayModel::togglePlaying() {
  if (!playing_ && position_ == length()) {
    position_ = 0;
    rebuild();
  }
  playing_ = !playing_;
  waited_ = 0;
  changed();
}

void CReplayModel::faster() {
  // speedIndex_ stays within kReplaySpeeds; observers are told even when the limit is already
  // reached.
  if (speedIndex_ + 1 < kReplaySpeeds.size()) ++speedIndex_;
  changed();
}

void CReplayModel::slower() {
  if (speedIndex_ > 0) --speedIndex_;
  changed();
}

// One turn per 1/speed() seconds of accumulated time. Example: at speed 2 a turn takes 0.5 s; with
// 1.2 s waited and turns left, two turns are taken and 0.2 s is kept.
void CReplayModel::passTime(double seconds) {
  if (!playing_) return;
  waited_ += seconds;
  const double every = 1.0 / speed();
  std::size_t turns = position_;
  while (waited_ >= every && turns < length()) {
    waited_ -= every;
    ++turns;
  }
  if (turns == position_) return;
  // seek zeroes waited_, so the leftover time is saved and put back after it to keep the pace
  // even.
  const double left = waited_;
  seek(turns);
  waited_ = left;
}

}  // namespace scenes
