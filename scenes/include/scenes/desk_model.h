// The table's decisions with no engine: the hand and its selection, the
// seats' markers and plays as shown, the countdown, and the actions offered.
// The facts of the game (names, counts, the play to beat, the points, the
// scores) live in its table state, which each server record feeds first. It
// takes each server record and each player action; the table scene draws it
// and the help layer and the keys call its actions. What it asks of the world
// (send a request, show a box, leave the table) goes through the outlet it is
// given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/seats.h"
#include "game/bot.h"
#include "protocol/limits.h"
#include "protocol/message.h"
#include "scenes/game_summary.h"
#include "scenes/table_state.h"

namespace scenes {

// Seconds a turn runs before the table passes or leads for the player, unless
// the server tells the turn's "clock".
inline constexpr int kTurnSeconds = protocol::kTurnCountdownSeconds;
// A longer clock from the server is shown and counted as this.
inline constexpr int kMaxTurnSeconds = 999;
// Seconds the computer waits before it plays a turn handed to it, as the
// server's computer players do.
inline constexpr double kTakeoverDelay = 0.8;
// One seat's markers and play as the table shows them; its name, count and
// readiness are facts of the table state.
struct stSeat {
  bool out = false;
  bool passed = false;
  // The cards the seat played last, in the order the server sent.
  cards::CardList played;
  // Changes whenever `played` is set or cleared, even to the same cards.
  unsigned playSerial = 0;
  bool clockShown = false;
  // Seconds left of this seat's last turn; keeps counting below zero at
  // another seat until the server moves the turn.
  int clock = kTurnSeconds;
};

struct stHandCard {
  cards::CardCode code = 0;
  bool selected = false;
  // Where the card stands in the row: place `slot` of a row of `slotCount`
  // (a deal lays out its own cards; playing or a hint lays out the hand).
  int slot = 0;
  int slotCount = 0;
  // Unique within the table, so that the view can follow each card.
  unsigned id = 0;
};

// An action's button: offered when shown and enabled.
struct stAction {
  bool shown = false;
  bool enabled = true;
  bool offered() const { return shown && enabled; }
};

// The box the table shows over itself, if any. The table runs on beneath
// it; the player's answer comes back through CDeskModel::answerBox.
enum class DeskBox { kNone, kIllegalPlay, kLeave, kResult, kRunaway };

struct stDeskBox {
  DeskBox kind = DeskBox::kNone;
  std::string text;
  std::string title;
  // The first answers Enter, the last Escape; empty means a single "OK".
  std::vector<std::string> buttons;
  // Changes with every box put up or taken down.
  unsigned serial = 0;
};

// The answers of the leave question, in the order of its buttons.
inline constexpr int kLeaveConfirm = 0;
inline constexpr int kLeaveCancel = 1;

// What the model asks of the world around it. Any of them may be empty.
struct stDeskOutlet {
  std::function<void(const std::string& request)> send;
  // Back to the lobby, after any request has gone.
  std::function<void()> leaveTable;
};

class CDeskModel {
 public:
  explicit CDeskModel(stDeskOutlet outlet = {});

  // The table number, the player's own server seat (0..3) and name. A
  // watcher given a seat becomes a player of the table from here on.
  void seatPlayer(std::int32_t desk, std::int32_t site, const std::string& name);
  // The table number of a table followed without a seat: every hand face
  // down, no action of a player, the way back to the lobby leaving it.
  void watchTable(std::int32_t desk);

  // Called after every change, in the order added: the scene draws first.
  void addObserver(std::function<void()> observer);

  // -- server records
  void receive(const protocol::stMsg& message);

  // -- the player's actions; each is what its button does when pressed.
  // Those of a turn (touching a card, play, pass, a hint raising cards,
  // lowering them) take the turns back from the computer.
  void getReady();
  // A friends' table's host starts the game without having pressed ready:
  // the deal takes the button away.
  void withdrawReady();
  // The return button: during a game asks first (a second press while the
  // question stands leaves), else leaves.
  void leave();
  // The player closed the box `serial` with button `button`; an answer to a
  // box already gone is ignored.
  void answerBox(unsigned serial, int button);
  void pass();
  // Plays the selected cards when they may follow the play to beat.
  void play();
  // One second of the countdown: at the player's own turn, time running out
  // passes or leads the lowest card.
  void countdownSecond();
  // The hand's selection.
  void toggle(std::size_t index);
  void lowerAll();
  // Lays the hand out anew with exactly the cards of `play` raised, one card
  // for each code, in whatever order the hand is.
  void raise(const cards::CardList& play);
  // Puts the hand in the order of `order` (the hand's own codes, rearranged),
  // each card keeping its selection and id; with `gapAt`, one empty place in
  // the row stands before the card at that index, as long as it is held.
  void arrangeHand(const cards::CardList& order, std::size_t gapAt = kNoGap);
  static constexpr std::size_t kNoGap = static_cast<std::size_t>(-1);
  // Lays the hand out anew, every card lowered.
  void layoutHand();
  // Clears the scores and the markers of server seat `seat`, or for -1 the
  // whole table: markers, plays, counts and the hand.
  void resetTable(std::int32_t seat);

  // -- watching
  // Asks for empty seat `seat`, which a watcher may take between games.
  void takeSeat(int seat);
  bool canTakeSeat(int seat) const;

  // -- the computer playing the player's turns, during a game
  // Hands the turns to the computer, or takes them back.
  void toggleTakeover();
  // Time passing: at the player's turn, once the computer has waited
  // kTakeoverDelay, it plays or passes through the same actions as the player.
  void passTime(double seconds);
  // What the player's seat knows now, as a computer player sees it.
  game::stBotView botView() const;

  // -- a lost connection: no action and no countdown until the server gives
  // the seat back with a "resume".
  void setOffline(bool offline);

  // -- state
  std::int32_t desk() const { return desk_; }
  std::int32_t site() const { return site_; }
  // Following the table without a seat (site() is then -1).
  bool watching() const { return watching_; }
  // The server seat drawn at the bottom: the own seat, or seat 0 for a watcher.
  std::int32_t viewSeat() const { return watching_ ? 0 : site_; }
  // How many watch the table, as the server last said; 0 until it says.
  int watchers() const { return watchers_; }
  const std::string& ownName() const { return ownName_; }
  const stSeat& seat(int serverSeat) const { return seats_[serverSeat]; }
  // The facts of the table: seats, counts, plays, points, scores, rounds.
  const TableState& table() const { return table_; }
  const std::vector<stHandCard>& hand() const { return hand_; }
  cards::CardList handCodes() const;
  // Codes of the selected hand cards, left to right.
  cards::CardList selectedCodes() const;
  // The play to beat, or the player's own play until the server shows it;
  // empty when the player leads.
  const cards::CardList& lastCards() const;
  // Server seat whose countdown runs, or -1.
  std::int32_t turnSeat() const { return turnSeat_; }
  // The seat whose turn is shown (its countdown running in sight), or -1.
  std::int32_t markedSeat() const;
  bool mustLead() const { return table_.leads(); }
  bool playing() const { return playing_; }
  bool leaveConfirmed() const { return leaveConfirmed_; }
  const stAction& readyAction() const { return ready_; }
  const stAction& playAction() const { return play_; }
  const stAction& passAction() const { return pass_; }
  // The score texts of the player's side and the other side, and the table's points.
  const std::string& ownScore() const { return table_.scoreText(ownSide()); }
  const std::string& otherScore() const { return table_.scoreText(cards::otherSide(ownSide())); }
  std::int32_t tableScore() const { return table_.points(); }
  bool takeover() const { return takeover_; }
  bool offline() const { return offline_; }
  const stDeskBox& box() const { return box_; }
  // The game that ended last, as it stood at its end ("over"); none before
  // the first. `gamesEnded()` counts the games seen to end.
  const std::optional<stGameSummary>& lastGame() const { return lastGame_; }
  unsigned gamesEnded() const { return gamesEnded_; }

 private:
  void changed();
  // Side 0 holds the even seats; a seat outside the table reads as side 0.
  int ownSide() const { return viewSeat() % 2 == 0 ? 0 : 1; }
  void send(const std::string& request);
  void showBox(DeskBox kind, std::string text, std::string title,
               std::vector<std::string> buttons = {});
  void closeBox();
  // A box whose reason has gone closes: a refusal once the turn has left
  // the player, the leave question once the game is over.
  void closeStaleBox();
  void leaveTable();

  // Each follows the step the table state has just taken.
  void onSeatsChanged();
  void onStart();
  void onGameStep();
  void onRunaway();
  void onGameOver();
  void onResume();
  // "table": what the players and watchers see of who watches.
  void onTableFacts(const protocol::stMsg& message);
  // A watcher's next deal: the last game's box, markers and plays go.
  void clearWatchedGame();
  // The countdown a turn starts from: the server's "clock", or kTurnSeconds.
  int turnClock() const;
  void dealHand(cards::CardList codes);
  void playSelected();
  void passTurn();
  void takeBack();
  void takeoverTurn();
  void endGame();
  // After the result: nothing of the last game stays on the table.
  void clearLastGame();
  // A play the seat made that the server shows: the player's own, or one
  // made for the seat (time-out, missed turn, the server's computer).
  void followOwnPlay(const cards::CardList& played);
  void restorePending();
  void showPlay(int seat);
  void showTurn(int seat);
  // The player's own turn begins: the play button, and pass unless it leads.
  void offerOwnTurn();
  void clearTable(std::int32_t which);
  void layOut(const cards::CardList& raised);
  // Each card's place in the row, the gap included.
  void placeInRow();
  void setPlayed(stSeat& seat, cards::CardList cards);
  void withdrawTurnActions();
  void removeFromHand(cards::CardCode code);
  // Sends a play (empty: a pass) the hand has already given up, and keeps it
  // until the server shows it or refuses it.
  void sendPlay(const cards::CardList& play, const std::string& request);

  stDeskOutlet outlet_;
  std::vector<std::function<void()>> observers_;

  std::int32_t desk_ = 0;
  std::int32_t site_ = 0;
  std::string ownName_;
  TableState table_;
  std::array<stSeat, cards::kSeats> seats_;
  std::vector<stHandCard> hand_;
  unsigned nextCardId_ = 1;
  // The card the row leaves a place before; 0 for none.
  unsigned gapBeforeId_ = 0;
  // The player's own play until the server shows it.
  cards::CardList sentPlay_;
  std::int32_t turnSeat_ = -1;
  bool playing_ = false;
  bool leaveConfirmed_ = false;
  stAction ready_{true, true};
  stAction play_;
  stAction pass_;
  bool takeover_ = false;
  double takeoverWaited_ = 0;
  bool offline_ = false;
  bool watching_ = false;
  int watchers_ = 0;

  stDeskBox box_;
  std::optional<stGameSummary> lastGame_;
  unsigned gamesEnded_ = 0;
  // What the player's seat sent and the server has not yet shown or
  // refused; its cards have left the hand already.
  bool pendingSent_ = false;
  cards::CardList pending_;
};

}  // namespace scenes
