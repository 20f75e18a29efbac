// Request routing: a request is only ever applied to the table and seat that
// the sending connection holds, whatever desk and site it names.
#include "server/lobby.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/record_json.h"
#include "protocol/limits.h"
#include "protocol/request_reader.h"
#include "protocol/server_messages.h"
#include "server/private_table.h"

namespace server {
namespace {

// SplitMix64: spreads one seed over the tables' own generators.
std::uint64_t nextSeed(std::uint64_t& state) {
  // Each call moves `state` on by a fixed step, so one seed gives every new table a different
  // seed; the multiply and shift rounds mix the bits of the result.
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

// `spread_` is seeded apart from `seedState_`, so choosing among open tables does not shift the
// seeds that later tables get.
CLobby::CLobby(const stLobbyOptions& options, IOutbox& outbox)
    : options_(options),
      outbox_(outbox),
      botTables_(options.maxBotTablesPerAddress, options.maxBotTables),
      guesses_(protocol::kWrongCodesPerMinute),
      seedState_(options.seed),
      spread_(options.seed ^ 0x5b7eadULL) {}

CLobby::~CLobby() = default;

// The address keys this connection's bot-table limit, its rejoin bans and its kept ready
// deadlines.
void CLobby::connect(int connection, TimePoint, const std::string& address) {
  stPlayer player;
  player.address = address;
  players_.emplace(connection, std::move(player));
}

// Null when the player holds no table, as after leaving, when its desk is -1.
CTable* CLobby::tableOf(const stPlayer& player) {
  auto it = tables_.find(player.desk);
  return it == tables_.end() ? nullptr : it->second.get();
}

void CLobby::join(int connection, stPlayer& player, TimePoint now) {
  // A name is given only once per connection, numbered from a counter shared by the whole lobby.
  if (player.name.empty()) player.name = "player" + std::to_string(nextPlayerNumber_++);
  if (const CTable* current = tableOf(player)) {
    // Already seated: the answer stays the same.
    const stSeat& seat = current->seat(player.site);
    // Repeats the seat's token and its remaining grace in whole seconds.
    send(connection, protocol::formatAddReply(current->desk(), player.site, player.name, seat.token,
                                              wholeSeconds(seat.graceLeft)));
    return;
  }
  CTable* table = openTableFor(connection, player, now);
  // Under --bots a new table first takes one of the address's places. `take` is tried only when no
  // open table was found, and a refusal gets the timeout reply.
  if (!table && options_.bots && !botTables_.take(player.address)) {
    log("connection " + std::to_string(connection) + " " + player.address +
        ": no table with computer players, at the limit");
    send(connection, protocol::formatTimeout());
    return;
  }
  if (!table) {
    table = &newTable(options_.table);
    // Recorded so that `settle` gives the place back when this table closes.
    if (options_.bots) botTableAddress_[table->desk()] = player.address;
  }
  seatAt(connection, player, *table, options_.bots, now);
}

CTable& CLobby::newTable(const stTableOptions& options) {
  // A freed desk number is reused before a new one is taken from `nextDesk_`; each table draws its
  // own seed from `seedState_`.
  int desk = nextDesk_;
  if (!freeDesks_.empty()) {
    desk = *freeDesks_.begin();
    freeDesks_.erase(freeDesks_.begin());
  } else {
    ++nextDesk_;
  }
  auto created = std::make_unique<CTable>(desk, options, nextSeed(seedState_),
                                          static_cast<ITableSink&>(*this));
  CTable& table = *created;
  tables_.emplace(desk, std::move(created));
  return table;
}

void CLobby::seatAt(int connection, stPlayer& player, CTable& table, bool withBots, TimePoint now) {
  if (player.name.empty()) player.name = "player" + std::to_string(nextPlayerNumber_++);
  player.desk = table.desk();
  // Cleared so the next `tellTable` sends this table's view even if it matches what the player
  // last saw elsewhere.
  player.tableSeen.clear();
  player.site = table.seatPlayer(connection, player.name, withBots, now);
  // An address that left this table while unready gets its old ready deadline back, so leaving and
  // rejoining does not restart its clock.
  if (auto kept = unreadyDeadlines_.find(addressAt(player, connection, player.desk));
      kept != unreadyDeadlines_.end())
    table.shortenReadyDeadline(player.site, kept->second);
  settle(player.desk);
}

std::pair<std::string, int> CLobby::addressAt(const stPlayer& player, int connection, int desk) {
  // Without an address (a lobby driven directly) each connection stands alone.
  return {player.address.empty() ? "#" + std::to_string(connection) : player.address, desk};
}

void CLobby::rememberUnready(const stPlayer& player, int connection, TimePoint now) {
  const CTable* table = this->table(player.desk);
  // A deadline is kept only for a waiting, unready seat whose deadline is still ahead; the key
  // pairs the address with this desk.
  if (!table || table->playing()) return;
  const stSeat& seat = table->seat(player.site);
  if (seat.ready || !seat.readyDeadline || *seat.readyDeadline <= now) return;
  unreadyDeadlines_[addressAt(player, connection, player.desk)] = *seat.readyDeadline;
}

void CLobby::forgetTable(int desk) {
  // Records keyed by a desk go with it, so a reused desk number starts with no bans, kept
  // deadlines or watcher state.
  std::erase_if(rejoinBans_, [desk](const auto& ban) { return ban.first.second == desk; });
  std::erase_if(unreadyDeadlines_, [desk](const auto& kept) { return kept.first.second == desk; });
  sawUnready_.erase(desk);
  watchersTold_.erase(desk);
}

CTable* CLobby::openTableFor(int connection, const stPlayer& player, TimePoint now) {
  std::vector<CTable*> open;
  // `joinable_` is pruned as it is read: tables that have started or filled drop out here.
  for (auto it = joinable_.begin(); it != joinable_.end();) {
    CTable* candidate = tables_.at(*it).get();
    if (candidate->playing() || !candidate->hasFreeSeat()) {
      it = joinable_.erase(it);
      continue;
    }
    // The iterator moves on before any `continue` below.
    const auto key = addressAt(player, connection, *it++);
    if (auto ban = rejoinBans_.find(key); ban != rejoinBans_.end()) {
      // A ban still running skips this table; an expired ban is erased.
      if (ban->second > now) continue;
      rejoinBans_.erase(ban);
    }
    if (auto kept = unreadyDeadlines_.find(key); kept != unreadyDeadlines_.end()) {
      // Its time there ran out while it was away: as if it had been let go.
      if (kept->second <= now && now < kept->second + options_.rejoinWait) continue;
      // Once `rejoinWait` has also passed, the record is dropped. A deadline still ahead leaves
      // the table open to this address, and `seatAt` brings that deadline back.
      if (kept->second <= now) unreadyDeadlines_.erase(kept);
    }
    // Without a table that let someone go for staying unready, the lowest.
    if (sawUnready_.empty()) return candidate;
    open.push_back(candidate);
  }
  if (open.empty()) return nullptr;
  // Otherwise the table nearest to a game, and among equals any: the seat a
  // griefer left is no longer the first one quick join gives out.
  int most = 0;
  // Example: tables with 2, 1 and 2 ready seats keep the two with 2, and `spread_` picks one of
  // them evenly.
  for (const CTable* t : open) most = std::max(most, t->readySeats());
  std::erase_if(open, [most](const CTable* t) { return t->readySeats() < most; });
  return open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(spread_)];
}

bool CLobby::receive(int connection, std::string_view text, TimePoint now) {
  protocol::stRequest request;
  // A failed parse is passed on as `wellFormed` = false; the other overload decides what it costs.
  const bool wellFormed = protocol::parseRequest(text, request) == protocol::ParseResult::kOk;
  return receive(connection, request, wellFormed, now);
}

bool CLobby::receive(int connection, const protocol::stRequest& request, bool wellFormed,
                     TimePoint now) {
  // `now_` is kept for table callbacks such as `released`, which get no time of their own.
  now_ = now;
  auto it = players_.find(connection);
  // Returns false for an unknown connection or a malformed request, except an extension request
  // before hello; every other case returns true.
  if (it == players_.end()) return false;
  stPlayer& player = it->second;
  if (protocol::isExtensionRequest(request.kind)) {
    // Unknown to a connection that never said hello, whatever its keys.
    if (!player.greeted && request.kind != protocol::RequestKind::kHello) return true;
    if (!wellFormed) return false;
    if (!receiveWatching(connection, player, request, now))
      receiveExtension(connection, player, request, now);
    return true;
  }
  if (!wellFormed) return false;
  // When `receiveWatching` takes the request, nothing below sees it.
  if (receiveWatching(connection, player, request, now)) return true;

  switch (request.kind) {
    case protocol::RequestKind::kQuery:
      send(connection, protocol::formatQueryReply(online()));
      return true;
    case protocol::RequestKind::kAdd:
      // A seat taken back joins a game that goes on, draining or not.
      if (!request.token.empty() && rejoin(connection, player, request.token, now)) return true;
      // While draining, a plain add gets no answer and no seat.
      if (!draining_) join(connection, player, now);
      return true;
    case protocol::RequestKind::kOther:
      return true;
    default:
      break;
  }
  CTable* table = tableOf(player);
  if (!table) return true;
  const int desk = table->desk();
  // Requests naming another desk or site are ignored, except a play.
  const bool own = request.desk == desk && request.site == player.site;
  switch (request.kind) {
    case protocol::RequestKind::kReady:
      if (own) table->ready(player.site, now);
      break;
    case protocol::RequestKind::kLeave:
      if (own) {
        // Read before `leave`, while the seat still holds its ready deadline.
        rememberUnready(player, connection, now);
        table->leave(player.site, now);
        player.desk = player.site = -1;
      }
      break;
    case protocol::RequestKind::kGame:
      // A play for another seat is refused like a play out of turn.
      if (own)
        table->humanPlay(player.site, request.cards, now, request.automatic);
      else
        table->announceTurn(player.site, now);
      break;
    default:
      break;
  }
  // `desk` was taken before any leave cleared `player.desk`, so the table just left is still
  // settled.
  settle(desk);
  return true;
}

void CLobby::disconnect(int connection, TimePoint now) {
  now_ = now;
  auto it = players_.find(connection);
  if (it == players_.end()) return;
  // A copy: `rememberUnready` and `drop` need the desk and site as they were, and the record is
  // erased at the end.
  const stPlayer player = it->second;
  unwatch(connection, it->second);
  rememberUnready(player, connection, now);
  if (player.address.empty()) {
    // Per-connection records end with the connection.
    const std::string own = addressAt(player, connection, 0).first;
    std::erase_if(rejoinBans_, [&own](const auto& ban) { return ban.first.first == own; });
    std::erase_if(unreadyDeadlines_, [&own](const auto& kept) { return kept.first.first == own; });
  }
  // Dropped while still known, so that a stand-in is counted for its address.
  if (CTable* table = tableOf(player)) {
    table->drop(player.site, now);
    settle(player.desk);
  }
  players_.erase(connection);
}

void CLobby::advance(TimePoint now) {
  now_ = now;
  // `settle` always removes the entry just taken, even for a table that is gone, and files the
  // table's next deadline, so the loop moves on.
  while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
    const int desk = deadlines_.begin()->second;
    auto it = tables_.find(desk);
    if (it != tables_.end()) it->second->advance(now);
    settle(desk);
  }
}

void CLobby::botDecisionReady(int desk, std::uint64_t ticket, cards::CardList play) {
  // A decision for a desk no longer open is dropped.
  auto it = tables_.find(desk);
  if (it == tables_.end()) return;
  it->second->botDecisionReady(ticket, std::move(play));
  settle(desk);
}

std::optional<TimePoint> CLobby::nextDeadline() const {
  if (deadlines_.empty()) return std::nullopt;
  return deadlines_.begin()->first;
}

bool CLobby::seated(int connection) const {
  auto it = players_.find(connection);
  return it != players_.end() && it->second.desk >= 0;
}

bool CLobby::playing(int connection) const {
  auto it = players_.find(connection);
  if (it == players_.end()) return false;
  // A watched table counts before the player's own seat.
  const CTable* t = table(it->second.watching >= 0 ? it->second.watching : it->second.desk);
  return t && t->playing();
}

const CTable* CLobby::table(int desk) const {
  auto it = tables_.find(desk);
  return it == tables_.end() ? nullptr : it->second.get();
}

void CLobby::settle(int desk) {
  // `deadlines_` and `deadlineOf_` hold at most one entry per desk; the old entry goes first,
  // whatever follows.
  if (auto old = deadlineOf_.find(desk); old != deadlineOf_.end()) {
    deadlines_.erase({old->second, desk});
    deadlineOf_.erase(old);
  }
  auto it = tables_.find(desk);
  if (it == tables_.end()) return;
  CTable& table = *it->second;
  // With no human left and nothing keeping it open, the table closes: its bot place returns to its
  // address and its desk number becomes free.
  if (table.humans() == 0 && !table.keepsSeats() && !table.showcase()) {
    sendWatchersBack(table);
    if (auto owner = botTableAddress_.find(desk); owner != botTableAddress_.end()) {
      botTables_.give(owner->second);
      botTableAddress_.erase(owner);
    }
    tables_.erase(it);
    joinable_.erase(desk);
    freeDesks_.insert(desk);
    forgetTable(desk);
    forgetPrivate(desk);
    return;
  }
  releaseStandInPlace(table);
  auto opened = private_.find(desk);
  if (opened != private_.end()) followHost(table, opened->second);
  tellTable(table);
  // Quick join never seats anyone at a table opened by a player.
  if (opened == private_.end() && !table.playing() && table.hasFreeSeat())
    joinable_.insert(desk);
  else
    joinable_.erase(desk);
  std::optional<TimePoint> next = table.nextDeadline();
  // A watcher update held back by the interval makes its time a deadline too. A table due at 5 s
  // with watchers due at 3 s files 3 s; with no table deadline, the watchers' time is filed.
  if (auto told = watchersTold_.find(desk); told != watchersTold_.end() && told->second.due)
    next = std::min(next.value_or(told->second.next), told->second.next);
  if (next) {
    deadlines_.emplace(*next, desk);
    deadlineOf_[desk] = *next;
  }
}

bool CLobby::mayStandIn(int desk, int connection) {
  // One place per desk: a desk that already holds one needs no other.
  if (botTableAddress_.count(desk)) return true;
  auto it = players_.find(connection);
  // An unknown connection is keyed as "#" plus its number.
  const std::string address = it == players_.end() ? "#" + std::to_string(connection)
                                                   : addressAt(it->second, connection, desk).first;
  if (!botTables_.take(address)) {
    log("table " + std::to_string(desk) + ": no computer player for " + address +
        ", at the limit on tables with computer players");
    return false;
  }
  botTableAddress_[desk] = address;
  return true;
}

void CLobby::releaseStandInPlace(const CTable& table) {
  // A quick table under --bots keeps its place for as long as it is open.
  if (options_.bots && !private_.count(table.desk())) return;
  // Otherwise the place goes back once no occupied seat holds a computer player.
  auto owner = botTableAddress_.find(table.desk());
  if (owner == botTableAddress_.end()) return;
  for (int site = 0; site < kSeats; ++site)
    if (table.seat(site).occupied && table.seat(site).bot) return;
  botTables_.give(owner->second);
  botTableAddress_.erase(owner);
}

void CLobby::send(int connection, const std::string& text) {
  outbox_.send(connection, text);
}

void CLobby::sendToWatcher(int connection, const std::string& text) {
  outbox_.sendToWatcher(connection, text);
}

void CLobby::sendToWatchers(const std::set<int>& connections, const std::string& text) {
  outbox_.sendToWatchers(connections, text);
}

void CLobby::released(int connection) {
  auto it = players_.find(connection);
  if (it == players_.end()) return;
  if (it->second.desk >= 0) {
    // The address may not rejoin this desk until `rejoinWait` after `now_`. The desk also joins
    // `sawUnready_`, which makes quick join pick at random among the readiest tables.
    rejoinBans_[addressAt(it->second, connection, it->second.desk)] = now_ + options_.rejoinWait;
    sawUnready_.insert(it->second.desk);
  }
  it->second.desk = it->second.site = -1;
}

void CLobby::log(const std::string& line) {
  outbox_.log(line);
}

void CLobby::observe(int desk, int site, const std::string& text) {
  outbox_.observe(desk, site, text);
}

void CLobby::gameRecorded(int desk, const game::stGameRecord& record) {
  game::stGameRecord stamped = record;
  // The end time is wall-clock seconds since the epoch, not the lobby's `TimePoint`.
  stamped.ended = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const std::string json = game::writeRecordJson(stamped);
  // The hands are no secret once the game is over; only greeted players and
  // watchers are sent a message the base protocol does not know.
  const std::string message = protocol::formatRecord(json);
  if (const CTable* played = table(desk)) {
    for (int site = 0; site < kSeats; ++site) {
      const stSeat& seat = played->seat(site);
      if (!seatedHuman(seat)) continue;
      const auto it = players_.find(seat.connection);
      // The desk check skips a seat whose connection now belongs to a player sitting elsewhere.
      if (it != players_.end() && it->second.greeted && it->second.desk == desk)
        send(seat.connection, message);
    }
    for (int connection : played->watchers()) {
      const auto it = players_.find(connection);
      if (it != players_.end() && it->second.greeted) sendToWatcher(connection, message);
    }
  }
  // The outbox gets the record and its JSON whether or not the table is still open.
  outbox_.gameRecorded(stamped, json);
}

}  // namespace server
