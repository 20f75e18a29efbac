// One table of four seats as a session: who sits and is ready, the game they
// play (refereed by the game library), the messages every play sends, and the
// time-outs. Socket-free: messages leave through ITableSink and time comes in
// as arguments.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "cards/card.h"
#include "cards/seats.h"
#include "game/bot.h"
#include "game/game.h"
#include "game/record.h"
#include "server/bot_decider.h"
#include "server/match.h"
#include "server/options.h"

namespace server {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = Clock::duration;

// Whole seconds of `d`, rounded down, as the messages carry times.
inline int wholeSeconds(Duration d) {
  return int(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

using cards::kSeats;
using game::BotLevel;

// Why a computer player took a human's seat.
enum class HandOver { kDropped, kLeft, kMissedTurns };

// A server default of a number of seconds, as a duration.
constexpr Duration defaultSeconds(double stServerOptions::*seconds) {
  return std::chrono::duration_cast<Duration>(
      std::chrono::duration<double>(serverDefaults().*seconds));
}

// Every default is the server's.
struct stTableOptions {
  Duration turnTimeout = defaultSeconds(&stServerOptions::turnTimeout);
  // None: a seated player may stay unready for as long as it likes.
  std::optional<Duration> readyTimeout =
      std::chrono::duration_cast<Duration>(std::chrono::duration<double>(kDefaultReadyTimeout));
  // Once the three other seats are ready, the unready one has at most this
  // long, so that one player cannot hold three waiting ones for the whole
  // ready time-out. Applies only where a ready time-out does.
  Duration lastReadyTimeout = defaultSeconds(&stServerOptions::lastReadyTimeout);
  Duration botDelay = defaultSeconds(&stServerOptions::botDelay);
  BotLevel botLevel = serverDefaults().botLevel;   // of the computer players a table seats
  int botPlayouts = serverDefaults().botPlayouts;  // per decision of a hard computer player
  // Turns a player may leave to run out in one game before a computer player
  // takes its seat until it acts again; 0: never. A turn its own client's
  // countdown played for it counts as run out.
  int missedTurnsToBot = serverDefaults().missedTurns;
  // A seat that has let a turn run out in this game is likely away: until its
  // player acts again its turns run out after at most this long, so that a
  // player sitting without playing costs the others little before a
  // computer player takes the seat.
  Duration missedTurnTimeout = defaultSeconds(&stServerOptions::missedTurnTimeout);
  // A player leaving a running game, or whose connection ends during it,
  // leaves its seat to a computer player instead of ending the game with
  // "run". Every seating then comes with a token, and a seat whose
  // connection ended is kept for the connection that brings its token, to
  // the end of the game at most and for `rejoinGrace` in all: time away
  // before a rejoin is spent from it, so dropping again renews nothing.
  bool handOverSeats = serverDefaults().onDrop == OnDrop::kBot;
  Duration rejoinGrace = defaultSeconds(&stServerOptions::rejoinGrace);
  // Makes the computer players' decisions; none: the table decides at once.
  IBotDecider* decider = nullptr;
  // No game starts by itself: the host starts it (hostStart).
  bool hostStarts = false;
  // A table of computer players kept for watching: they get ready again
  // after each game and the next one is dealt this long after "over".
  std::optional<Duration> showcasePause;
};

class ITableSink {
 public:
  virtual ~ITableSink() = default;
  // A message for the human player on `connection`.
  virtual void send(int connection, const std::string& text) = 0;
  // A message of the table's common stream for a watcher on `connection`.
  virtual void sendToWatcher(int connection, const std::string& text) { send(connection, text); }
  // One message of the common stream for many watchers, which they may share.
  virtual void sendToWatchers(const std::set<int>& connections, const std::string& text) {
    for (int connection : connections) sendToWatcher(connection, text);
  }
  // The table let go of the player on `connection` (it stayed unready too long).
  virtual void released(int connection) = 0;
  virtual void log(const std::string& line) = 0;
  // Every message for every occupied seat, computer players included.
  virtual void observe(int desk, int site, const std::string& text) {
    (void)desk, (void)site, (void)text;
  }
  // The time a computer player took to choose a play, when the table chose
  // it itself (a table with a decider leaves the timing to it).
  virtual void botDecided(Duration took) { (void)took; }
  virtual void handedOver(HandOver why) { (void)why; }
  // A game ended with "over", which every seat has been sent: its record.
  virtual void gameRecorded(int desk, const game::stGameRecord& record) {
    (void)desk, (void)record;
  }
  // A computer player is to take the seat of the human on `connection`
  // (-1: gone) at a table without one: false when the limits on tables with
  // computer players leave no room, and the seat is then not handed over.
  virtual bool mayStandIn(int desk, int connection) {
    (void)desk, (void)connection;
    return true;
  }
};

struct stSeat {
  bool occupied = false;
  bool bot = false;
  BotLevel level = game::kDefaultBotLevel;
  int connection = -1;
  std::string name;
  bool ready = false;
  std::optional<TimePoint> readyDeadline;
  // A computer player standing in for a human during a game: `connection`
  // is the human's, or -1 once it has gone; `humanName` is its name.
  bool standIn = false;
  std::string humanName;
  int missedTurns = 0;  // in this game
  std::string token;    // of this seating; empty unless seats are handed over
  // While set, the seat waits for its dropped human's token until then.
  std::optional<TimePoint> keptUntil;
  Duration graceLeft{};  // of the time the seat may be kept in this game
};

enum class RejoinResult {
  kRejoined,
  kSeatInUse,  // the right token, but a live connection still holds the seat
  kNo,         // no running game holds a seat kept for this token
};

enum class PlayResult { kAccepted, kRefused };

class CTable {
 public:
  CTable(int desk, const stTableOptions& options, std::uint64_t seed, ITableSink& sink);

  int desk() const { return desk_; }
  bool playing() const { return playing_; }
  bool hasFreeSeat() const;
  // Seats held by a live human connection, stand-ins for one included.
  int humans() const;
  // Seats kept for a dropped human's token.
  bool keepsSeats() const;
  // Seats whose player (or computer player) is ready for the next game.
  int readySeats() const;
  const stSeat& seat(int site) const { return seats_[site]; }
  // The cards `site` holds, ascending; none between games.
  cards::CardList hand(int site) const;
  int turn() const { return playing_ ? game_.turn : -1; }
  bool mustLead() const { return playing_ && game_.leading(); }
  int sideScore(int side) const { return game_.sideScore[side]; }
  // The game being played, or the last one once it is over.
  const game::stGameRecord& record() const { return record_; }
  int gamesPlayed() const { return games_; }
  // The match the table plays: every game that ends adds to it, and a new
  // player sitting down starts a new one to the same target.
  const CMatch& match() const { return match_; }
  // A new match to `target`; false, and nothing changes, while a game runs.
  bool setMatchTarget(stMatchTarget target);
  // Plays chosen by computer players that the table refused; always 0 unless
  // the bot and the rules disagree.
  int botRefusals() const { return botRefusals_; }
  bool showcase() const { return options_.showcasePause.has_value(); }

  // Watchers (table_watchers.cpp) get the stream the four seats have in
  // common and never a hand: no "start" cards, no "resume" cards, no "add",
  // and nothing sent to one seat alone (a refused play's answer included).
  const std::set<int>& watchers() const { return watchers_; }
  // `connection` watches from now on: it gets "change" now.
  void addWatcher(int connection);
  // While a game runs, the new watcher gets the game as it stands.
  void resumeWatcher(int connection, TimePoint now);
  void removeWatcher(int connection);
  // The watcher takes the free seat `site` between games: the seat's "add",
  // then the table's "change". False when it is not free or a game runs.
  bool seatWatcher(int connection, int site, const std::string& name, TimePoint now);

  // Seats a human at the first free seat, answers "add", fills the other free
  // seats with computer players when `withBots`, and tells the table. Returns
  // the seat, or -1 when the table is full or playing.
  int seatPlayer(int connection, const std::string& name, bool withBots, TimePoint now);
  // Seats a computer player (ready at once) of the table's level or of
  // `level`; -1 when full.
  int seatBot(const std::string& name, TimePoint now);
  int seatBot(const std::string& name, TimePoint now, BotLevel level);
  // Computer players get ready again, as they do on their own when a human
  // sits with them; a table of four computer players then plays one game.
  void readyBots(TimePoint now);

  void ready(int site, TimePoint now);

  // Before a game (table_seating.cpp). Each is false, and changes nothing,
  // while a game runs or when the seat is not as it needs to be.
  // The human at `from` moves to the empty seat `to`: it gets "add" for the
  // new seat, with a new token, and every seat a "change".
  bool moveSeat(int from, int to, TimePoint now);
  // A computer player of `level`, ready at once, into the empty seat `site`.
  bool seatBotAt(int site, BotLevel level, TimePoint now);
  // The computer player at `site` leaves its seat.
  bool removeBot(int site, TimePoint now);
  // Every seat taken and every human but `host` ready: the host is ready too
  // and the game starts.
  bool hostStart(int host, TimePoint now);
  // Brings the ready deadline of `site` forward to `by` if it is later (a
  // player back at a table it left unready keeps the deadline it had).
  void shortenReadyDeadline(int site, TimePoint by);
  // Leaving: a running game ends with "run", or goes on with a computer
  // player in the seat when seats are handed over.
  void leave(int site, TimePoint now);
  // The connection ended: as leave, except that a seat handed over is kept
  // for the token.
  void drop(int site, TimePoint now);
  // The seat whose token `token` is (compared in constant time), or -1.
  int seatOfToken(std::string_view token) const;
  // Gives `site`, when it is kept for its dropped human, to `connection`:
  // it gets "add" with "rejoined" and a "change", the others a "change" (at
  // most once a second), and it a "resume".
  // The turn, its time and the missed turns are the game's: a running turn
  // keeps its deadline (a computer player's decision for it not yet played
  // is dropped), and a seat handed over for its missed turns stays with the
  // computer player until its human acts.
  RejoinResult rejoin(int site, int connection, TimePoint now);
  // A play ("" passes) from `site`; anything not allowed is refused without
  // effect and the turn is announced again to the sender.
  PlayResult play(int site, std::string_view cards, TimePoint now);
  // A play from the human at `site`. Only one the table accepts is the player
  // acting: it gives back a seat a computer player stands in for and clears
  // the missed turns. One its client's countdown made (`automatic`) is a
  // missed turn instead.
  PlayResult humanPlay(int site, std::string_view cards, TimePoint now, bool automatic = false);
  // Tells `site` again whose turn it is and what is left of it, as after a
  // refused play.
  void announceTurn(int site, TimePoint now);

  // A decision asked of the decider; ignored unless it is still awaited.
  // The seat plays it at its time, never earlier, however quickly it came.
  void botDecisionReady(std::uint64_t ticket, cards::CardList play);

  // Runs everything due by `now`: computer players' moves, turns that ran
  // out, players that stayed unready.
  void advance(TimePoint now);
  std::optional<TimePoint> nextDeadline() const;

 private:
  int desk_;
  stTableOptions options_;
  ITableSink& sink_;
  std::mt19937_64 rng_;
  std::uint64_t botSeed_;
  std::array<stSeat, cards::kSeats> seats_;

  bool playing_ = false;
  int games_ = 0;
  CMatch match_;
  game::stGame game_;  // the last game's course once it is over
  game::stGameRecord record_;
  TimePoint gameBegan_{};
  std::optional<TimePoint> turnDeadline_;
  TimePoint turnBegan_{};
  Duration turnLength_{};  // a human's time for this turn, whoever holds the seat
  std::optional<TimePoint> botDeadline_;
  std::uint64_t botTicket_ = 0;
  std::optional<cards::CardList> botChoice_;  // the decision for the seat whose turn it is
  int botRefusals_ = 0;
  // Hand-overs and returns during a game reach the other seats at most once
  // in kSeatNewsInterval: the last "change" sent, when the next may go, and
  // when one held back is due.
  std::string seatNews_;
  TimePoint seatNewsAfter_{};
  std::optional<TimePoint> seatNewsDue_;
  std::set<int> watchers_;
  std::optional<TimePoint> nextShowcaseGame_;

  void sendTo(int site, const std::string& text);
  // To every seat and every watcher: the common stream.
  void broadcast(const std::string& text);
  void sendToWatchers(const std::string& text);
  // Seats `site` in the free seat `*free` and answers its "add".
  void seatHuman(stSeat& free, int connection, const std::string& name, TimePoint now);
  // The "change" that tells every seat's occupant and ready state.
  std::string seatsMessage() const;
  void announceSeats();
  // A hand-over or a return during a game (table_seat_news.cpp): told now,
  // or held back and told with whatever follows it within the interval.
  void announceSeatChange(TimePoint now);
  // Tells a held-back change once it is due, unless nothing changed.
  void tellDueSeatNews(TimePoint now);
  void hurryLastUnready(TimePoint now);
  void maybeStart(TimePoint now);
  void startGame(TimePoint now);
  // The turn passes to the next seat.
  void beginTurn(TimePoint now);
  // Whoever holds the seat now plays the running turn: a computer player at
  // its delay, a human by the turn's deadline.
  void scheduleTurn(TimePoint now);
  // Whole seconds the client's countdown has left of the running turn.
  int turnClock(TimePoint now) const;
  bool allows(int site, std::string_view cards) const;
  bool missedTooMany(const stSeat& seat) const;
  void announcePlay(int site, const std::string& relay, TimePoint now);
  void finishGame();
  void endGame(TimePoint now);
  // What the seat whose turn it is knows, with every turn of the game so far.
  game::stBotView botView() const;
  void askBot();
  void botMove(TimePoint now);
  void removeSeat(int site);
  // The seat is emptied; a running game ends with "run".
  void quit(int site, TimePoint now);
  // A stand-in already sits there, or the sink has room for one.
  bool mayHandToBot(int site);
  // The stand-in (table_handover.cpp): a computer player takes the seat of a
  // human for the rest of the game or until the human acts again.
  void handToBot(int site, HandOver why, TimePoint now);
  void giveBack(int site, TimePoint now);
  void endStandIns(TimePoint now);
  // Seats whose grace ran out by `now` are kept no longer.
  void expireKeptSeats(TimePoint now);
  // The game as it stands, with the hand of `site` (none for -1, a watcher).
  std::string resumeFor(int site, TimePoint now) const;
};

}  // namespace server
