// The game at one table as a session. The course of the game is the game
// library's; this file seats players, sends what each play tells every seat
// and keeps the clocks.
#include "server/table.h"

#include <algorithm>

#include "game/seat_view.h"
#include "protocol/request_reader.h"
#include "protocol/server_messages.h"
#include "server/seat_token.h"

namespace server {
namespace {

// The countdown a client is told ends this much before the table's turn does
// (at most half the turn), so that what it plays when it runs out arrives
// within the turn.
constexpr Duration kClockMargin = std::chrono::seconds(5);
// The floor on the showcase pause set in endGame, so even a zero pause leaves the next game in the
// future and advance returns to its caller before starting it.
constexpr Duration kMinShowcasePause = std::chrono::milliseconds(1);

}  // namespace

// rng_ deals every game; botSeed_ is the same seed under a fixed XOR, and askBot adds the game
// count to it so each game's computer players get their own seed.
CTable::CTable(int desk, const stTableOptions& options, std::uint64_t seed, ITableSink& sink)
    : desk_(desk), options_(options), sink_(sink), rng_(seed), botSeed_(seed ^ 0x5eedb07ULL) {}

bool CTable::hasFreeSeat() const {
  return std::any_of(seats_.begin(), seats_.end(), [](const stSeat& s) { return !s.occupied; });
}

// Between games game_ still holds the last deal, so the hand is only given while a game is on.
cards::CardList CTable::hand(int site) const {
  return playing_ ? game_.hand(site) : cards::CardList{};
}

int CTable::humans() const {
  return int(std::count_if(seats_.begin(), seats_.end(), [](const stSeat& s) {
    return s.occupied && (!s.bot || (s.standIn && s.connection >= 0));
  }));
}

// True while any seat is held open for its dropped player to rejoin.
bool CTable::keepsSeats() const {
  return std::any_of(seats_.begin(), seats_.end(),
                     [](const stSeat& s) { return s.occupied && s.keptUntil; });
}

int CTable::readySeats() const {
  return int(std::count_if(seats_.begin(), seats_.end(),
                           [](const stSeat& s) { return s.occupied && s.ready; }));
}

// A computer player without a connection gets nothing sent, but the sink observes every message
// meant for an occupied seat, bot or not.
void CTable::sendTo(int site, const std::string& text) {
  const stSeat& s = seats_[site];
  if (!s.occupied) return;
  if (!s.bot || (s.standIn && s.connection >= 0)) sink_.send(s.connection, text);
  sink_.observe(desk_, site, text);
}

void CTable::broadcast(const std::string& text) {
  for (int site = 0; site < cards::kSeats; ++site) sendTo(site, text);
  sendToWatchers(text);
}

// Empty seats are left out; the ready flag goes out as 1 or 0.
std::string CTable::seatsMessage() const {
  protocol::SeatViews views;
  for (int site = 0; site < cards::kSeats; ++site)
    if (seats_[site].occupied) views[site] = {seats_[site].name, seats_[site].ready ? 1 : 0};
  return protocol::formatChange(views);
}

// Any delayed seat news is cleared, since this broadcast already tells the current seats.
void CTable::announceSeats() {
  seatNews_ = seatsMessage();
  seatNewsDue_.reset();
  broadcast(seatNews_);
}

// Returns the seat taken, or -1 during a game or with no free seat. With withBots every other
// empty seat gets a ready computer player named after its index: a human in seat 0 gives bot1,
// bot2 and bot3.
int CTable::seatPlayer(int connection, const std::string& name, bool withBots, TimePoint now) {
  if (playing_) return -1;
  auto free =
      std::find_if(seats_.begin(), seats_.end(), [](const stSeat& s) { return !s.occupied; });
  if (free == seats_.end()) return -1;
  const int site = int(free - seats_.begin());
  seatHuman(*free, connection, name, now);
  if (withBots)
    for (int s = 0; s < cards::kSeats; ++s)
      if (!seats_[s].occupied) {
        seats_[s] = stSeat{};
        seats_[s].occupied = seats_[s].bot = seats_[s].ready = true;
        seats_[s].level = options_.botLevel;
        seats_[s].name = "bot" + std::to_string(s);
      }
  announceSeats();
  return site;
}

// The seat index is found from the reference's offset into seats_. The reply goes to the new
// player's connection alone; the caller broadcasts the seats.
void CTable::seatHuman(stSeat& free, int connection, const std::string& name, TimePoint now) {
  const int site = int(&free - seats_.data());
  free = stSeat{};
  free.occupied = true;
  free.connection = connection;
  free.name = name;
  if (options_.handOverSeats) free.token = newSeatToken();
  if (options_.readyTimeout) free.readyDeadline = now + *options_.readyTimeout;
  free.graceLeft = options_.rejoinGrace;
  // The totals so far were not this player's.
  match_.restart(match_.target());
  sink_.send(connection,
             protocol::formatAddReply(desk_, site, name, free.token, wholeSeconds(free.graceLeft)));
  hurryLastUnready(now);
}

int CTable::seatBot(const std::string& name, TimePoint now) {
  return seatBot(name, now, options_.botLevel);
}

// Computer players are ready as soon as seated, so filling the last seat can start the game at
// once.
int CTable::seatBot(const std::string& name, TimePoint now, BotLevel level) {
  if (playing_) return -1;
  auto free =
      std::find_if(seats_.begin(), seats_.end(), [](const stSeat& s) { return !s.occupied; });
  if (free == seats_.end()) return -1;
  *free = stSeat{};
  free->occupied = free->bot = free->ready = true;
  free->level = level;
  free->name = name;
  announceSeats();
  maybeStart(now);
  return int(free - seats_.begin());
}

void CTable::readyBots(TimePoint now) {
  if (playing_) return;
  for (stSeat& s : seats_)
    if (s.occupied && s.bot) s.ready = true;
  announceSeats();
  maybeStart(now);
}

// Repeated or late ready requests do nothing. maybeStart runs first; if it starts a game,
// hurryLastUnready returns at once.
void CTable::ready(int site, TimePoint now) {
  stSeat& s = seats_[site];
  if (playing_ || !s.occupied || s.ready) return;
  s.ready = true;
  s.readyDeadline.reset();
  announceSeats();
  maybeStart(now);
  hurryLastUnready(now);
}

// Only ever shortens an existing deadline of an unready human; it never sets one or pushes one
// later.
void CTable::shortenReadyDeadline(int site, TimePoint by) {
  stSeat& s = seats_[site];
  if (s.occupied && !s.bot && !s.ready && s.readyDeadline && by < *s.readyDeadline)
    s.readyDeadline = by;
}

// Acts only when all four seats are taken, exactly one is unready and at least one ready seat is a
// human. Example: humans ready in seats 0 and 1, a bot in 2, human 3 unready: seat 3's deadline
// becomes at most now plus lastReadyTimeout.
void CTable::hurryLastUnready(TimePoint now) {
  if (playing_) return;
  int unready = -1;
  bool humansWait = false;
  for (int site = 0; site < cards::kSeats; ++site) {
    const stSeat& s = seats_[site];
    if (!s.occupied) return;
    if (s.ready) {
      humansWait = humansWait || !s.bot;
      continue;
    }
    if (unready >= 0) return;
    unready = site;
  }
  if (unready >= 0 && humansWait) shortenReadyDeadline(unready, now + options_.lastReadyTimeout);
}

void CTable::removeSeat(int site) {
  seats_[site] = stSeat{};
}

void CTable::leave(int site, TimePoint now) {
  if (!seats_[site].occupied) return;
  if (playing_ && (seats_[site].standIn || (options_.handOverSeats && mayHandToBot(site)))) {
    handToBot(site, HandOver::kLeft, now);
    return;
  }
  quit(site, now);
}

// A seat already stood in for needs no new permission; otherwise the sink decides by the seat's
// connection.
bool CTable::mayHandToBot(int site) {
  const stSeat& s = seats_[site];
  return s.standIn || sink_.mayStandIn(desk_, s.connection);
}

// The name is copied because removeSeat wipes the seat. The leaver is not sent the run message;
// the others and the watchers are, and the game ends before the seat is freed.
void CTable::quit(int site, TimePoint now) {
  const std::string name = seats_[site].name;
  if (playing_) {
    sink_.log("table " + std::to_string(desk_) + ": game " + std::to_string(games_) +
              " ended after " + std::to_string(game_.turns) + " turns, " + name + " left");
    const std::string run = protocol::formatRun(site, name);
    for (int other = 0; other < cards::kSeats; ++other)
      if (other != site) sendTo(other, run);
    sendToWatchers(run);
    endGame(now);
  }
  removeSeat(site);
  announceSeats();
}

// Starts only when all four seats are occupied and ready, and never on its own when the host
// starts games.
void CTable::maybeStart(TimePoint now) {
  if (playing_ || options_.hostStarts) return;
  for (const stSeat& s : seats_)
    if (!s.occupied || !s.ready) return;
  startGame(now);
}

// Readiness is cleared so the next game needs it again, and each seat's rejoin grace is restored.
// Watchers get card counts, not hands. beginTurn runs before the opening game message, with -1 in
// the player's place, so the clock it carries belongs to the first turn.
void CTable::startGame(TimePoint now) {
  game_ = game::stGame::deal(rng_);
  record_ = game::stGameRecord::of(game_);
  for (int site = 0; site < cards::kSeats; ++site) {
    game::stSeatRecord& seat = record_.seats[std::size_t(site)];
    seat.name = seats_[site].name;
    if (seats_[site].bot) seat.level = seats_[site].level;
  }
  gameBegan_ = now;
  playing_ = true;
  ++games_;
  match_.beginGame();
  for (int site = 0; site < cards::kSeats; ++site) {
    stSeat& s = seats_[site];
    s.ready = false;
    s.readyDeadline.reset();
    s.graceLeft = options_.rejoinGrace;
    sendTo(site, protocol::formatStart(game_.hand(site)));
  }
  std::array<int, cards::kSeats> counts{};
  std::copy(game_.left.begin(), game_.left.end(), counts.begin());
  sendToWatchers(protocol::formatWatcherStart(counts));
  beginTurn(now);
  broadcast(protocol::formatGame(-1, 0, game_.turn, "", game_.roundScore, game_.leading(),
                                 turnClock(now)));
}

// A seat that has missed turns gets the shorter timeout: with turnTimeout 30 s and
// missedTurnTimeout 10 s it has 10 s.
void CTable::beginTurn(TimePoint now) {
  turnBegan_ = now;
  const bool away = seats_[game_.turn].missedTurns > 0;
  turnLength_ =
      away ? std::min(options_.turnTimeout, options_.missedTurnTimeout) : options_.turnTimeout;
  scheduleTurn(now);
}

// Bumping botTicket_ makes botDecisionReady refuse any decision asked for under an earlier turn or
// seat owner.
void CTable::scheduleTurn(TimePoint now) {
  turnDeadline_.reset();
  botDeadline_.reset();
  botChoice_.reset();
  ++botTicket_;
  if (seats_[game_.turn].bot) {
    // Asked now and played at the delay, so the time of an answer does not
    // tell how long it took to find.
    botDeadline_ = now + options_.botDelay;
    askBot();
  } else {
    // The turn's, not the connection's: taking the seat back restarts nothing.
    turnDeadline_ = turnBegan_ + turnLength_;
  }
}

// margin is 5 s or half the turn if shorter. A 30 s turn 12 s in gives 30 - 5 - 12 = 13 s; a 6 s
// turn uses a 3 s margin. Never below zero.
int CTable::turnClock(TimePoint now) const {
  const Duration margin = std::min(kClockMargin, turnLength_ / 2);
  return std::max(wholeSeconds(turnBegan_ + turnLength_ - margin - now), 0);
}

// Resends the current turn to one seat, used when its play is refused.
void CTable::announceTurn(int site, TimePoint now) {
  if (playing_ && site >= 0 && site < cards::kSeats)
    sendTo(site, protocol::formatGame(-1, 0, game_.turn, "", game_.roundScore, game_.leading(),
                                      turnClock(now)));
}

// Once the game is over the message carries no next turn (-1), no lead and no clock.
void CTable::announcePlay(int site, const std::string& relay, TimePoint now) {
  if (game_.over) {
    broadcast(protocol::formatGame(site, game_.left[site], -1, relay, game_.roundScore, false));
    return;
  }
  broadcast(protocol::formatGame(site, game_.left[site], game_.turn, relay, game_.roundScore,
                                 game_.leading(), turnClock(now)));
}

bool CTable::allows(int site, std::string_view text) const {
  return playing_ && site == game_.turn && protocol::isStrictCardListText(text) &&
         game_.allows(cards::parseCardList(text));
}

// game_ is read after record_.play as the state following this play, with the cards recorded
// sorted and timed in milliseconds since the deal. An empty list is a pass; if the turn then
// leads, the round's points were just won, and the score goes out first.
PlayResult CTable::play(int site, std::string_view text, TimePoint now) {
  if (site < 0 || site >= cards::kSeats) return PlayResult::kRefused;
  if (!allows(site, text)) {
    announceTurn(site, now);
    return PlayResult::kRefused;
  }
  const cards::CardList sent = cards::parseCardList(text);
  cards::CardList cards = sent;
  cards::sortCards(cards);
  record_.play(game_, cards,
               std::chrono::duration_cast<std::chrono::milliseconds>(now - gameBegan_).count());

  if (sent.empty()) {
    // Everyone still in play passed: the round's points went to a side.
    if (game_.leading()) broadcast(protocol::formatScore(game_.sideScore[0], game_.sideScore[1]));
    beginTurn(now);
    announcePlay(site, "", now);
    return PlayResult::kAccepted;
  }
  // The next turn begins before it is told, so that its clock goes with it.
  if (!game_.over) beginTurn(now);
  // Relay the cards in the order they were sent, in the canonical text.
  announcePlay(site, cards::formatCardList(sent), now);
  if (game_.over) {
    finishGame();
    endGame(now);
    announceSeats();
  }
  return PlayResult::kAccepted;
}

// The target can only change between games; restarting also clears the match totals.
bool CTable::setMatchTarget(stMatchTarget target) {
  if (playing_) return false;
  match_.restart(target);
  return true;
}

// Adds this game to the match, tells the score and each seat's result, then hands the record to
// the sink.
void CTable::finishGame() {
  match_.addGame(game_.sideScore[0], game_.sideScore[1]);
  broadcast(protocol::formatScore(game_.sideScore[0], game_.sideScore[1]));
  protocol::SeatViews results;
  for (int site = 0; site < cards::kSeats; ++site)
    results[site] = {seats_[site].name, game_.result(site)};
  broadcast(protocol::formatOver(results));
  sink_.gameRecorded(desk_, record_);
  sink_.log("table " + std::to_string(desk_) + ": game " + std::to_string(games_) + " over after " +
            std::to_string(game_.turns) + " turns, p0 " + std::to_string(game_.sideScore[0]) +
            " p1 " + std::to_string(game_.sideScore[1]));
}

void CTable::endGame(TimePoint now) {
  playing_ = false;
  turnDeadline_.reset();
  botDeadline_.reset();
  botChoice_.reset();
  endStandIns(now);
  const bool withHumans = humans() > 0;
  for (stSeat& s : seats_) {
    if (!s.occupied) continue;
    if (s.bot) {
      // A showcase table's computer players are ready at once; the next
      // game waits for the pause (advance).
      s.ready = withHumans || showcase();
    } else {
      s.ready = false;
      if (options_.readyTimeout) s.readyDeadline = now + *options_.readyTimeout;
    }
  }
  // Never at once: computer players without a delay would otherwise play
  // game after game without the server ever getting back to its clients.
  if (showcase())
    nextShowcaseGame_ = now + std::max<Duration>(*options_.showcasePause, kMinShowcasePause);
}

game::stBotView CTable::botView() const {
  game::stBotView view = game::botViewOf(game_);
  view.history = game::botHistory(record_);
  return view;
}

// With a decider the job is handed off and its answer comes back through botDecisionReady under
// this ticket; otherwise the choice is made here and its time reported to the sink.
void CTable::askBot() {
  stBotJob job;
  job.desk = desk_;
  job.ticket = botTicket_;
  job.level = seats_[game_.turn].level;
  job.view = botView();
  job.options.playouts = options_.botPlayouts;
  job.options.seed = botSeed_ + std::uint64_t(games_);
  if (options_.decider) {
    options_.decider->decide(std::move(job));
    return;
  }
  const TimePoint began = Clock::now();
  botChoice_ = game::choosePlay(job.level, job.view, job.options);
  sink_.botDecided(Clock::now() - began);
}

// Ignored between games, for a stale ticket, or when a choice is already waiting.
void CTable::botDecisionReady(std::uint64_t ticket, cards::CardList play) {
  if (playing_ && ticket == botTicket_ && !botChoice_) botChoice_ = std::move(play);
}

// The choice is taken out before play, because play's beginTurn may ask the next bot inline and
// set a new botChoice_. A refused choice is counted and replaced by the automatic play; if that
// too is refused, it is retried after at least 1 s.
void CTable::botMove(TimePoint now) {
  const int site = game_.turn;
  const cards::CardList choice = std::move(*botChoice_);
  botChoice_.reset();
  if (play(site, cards::formatCardList(choice), now) == PlayResult::kAccepted) return;
  ++botRefusals_;
  const cards::CardList fallback = game::automaticPlay(game_.hand(site), game_.leading());
  if (play(site, cards::formatCardList(fallback), now) == PlayResult::kRefused) {
    botDeadline_ = now + std::max<Duration>(options_.botDelay, std::chrono::seconds(1));
    botChoice_ = fallback;
  }
}

// Loops until nothing is due, since one event can make another due at once, such as the next bot's
// move with no delay. Bot moves come before the turn timeout, then kept seats, seat news, the
// showcase start and ready timeouts.
void CTable::advance(TimePoint now) {
  for (;;) {
    if (playing_ && botDeadline_ && botChoice_ && *botDeadline_ <= now) {
      botDeadline_.reset();
      botMove(now);
      continue;
    }
    // missedTurns only grows when missedTurnsToBot is above zero. With a limit of 2, the first
    // timeout plays automatically and the second hands the seat to a computer player.
    if (playing_ && turnDeadline_ && *turnDeadline_ <= now) {
      turnDeadline_.reset();
      const int site = game_.turn;
      if (options_.missedTurnsToBot > 0 &&
          ++seats_[site].missedTurns >= options_.missedTurnsToBot && mayHandToBot(site)) {
        handToBot(site, HandOver::kMissedTurns, now);
        continue;
      }
      if (play(site, cards::formatCardList(game::automaticPlay(game_.hand(site), game_.leading())),
               now) == PlayResult::kRefused)
        turnDeadline_ = now + options_.turnTimeout;
      continue;
    }
    expireKeptSeats(now);
    tellDueSeatNews(now);
    if (!playing_ && nextShowcaseGame_ && *nextShowcaseGame_ <= now) {
      nextShowcaseGame_.reset();
      maybeStart(now);
      continue;
    }
    bool released = false;
    // The connection is saved before removeSeat wipes it, so the sink can be told which one was
    // released.
    for (int site = 0; site < cards::kSeats && !playing_; ++site) {
      stSeat& s = seats_[site];
      if (s.occupied && !s.bot && !s.ready && s.readyDeadline && *s.readyDeadline <= now) {
        const int connection = s.connection;
        sendTo(site, protocol::formatTimeout());
        removeSeat(site);
        announceSeats();
        sink_.released(connection);
        released = true;
      }
    }
    if (!released) return;
  }
}

// The earliest time advance has work. A bot deadline counts only once its choice is in, so a
// pending decider sets no wake-up. During a game only game timers and kept seats count; between
// games only ready deadlines and the showcase pause.
std::optional<TimePoint> CTable::nextDeadline() const {
  std::optional<TimePoint> next;
  auto consider = [&](const std::optional<TimePoint>& t) {
    if (t && (!next || *t < *next)) next = t;
  };
  if (playing_) {
    if (botChoice_) consider(botDeadline_);
    consider(turnDeadline_);
    consider(seatNewsDue_);
    for (const stSeat& s : seats_) consider(s.keptUntil);
  } else {
    for (const stSeat& s : seats_)
      if (s.occupied && !s.bot && !s.ready) consider(s.readyDeadline);
    consider(nextShowcaseGame_);
  }
  return next;
}

}  // namespace server
