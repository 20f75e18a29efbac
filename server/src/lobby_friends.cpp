// Friends' tables: the greeting, tables opened by a player and joined by
// their code, the list of public tables, seats of one's choosing, the host's
// computer players and start, and quick phrases. A request either does all
// it asks or is refused and changes nothing.
#include <algorithm>

#include "protocol/keys.h"
#include "protocol/limits.h"
#include "protocol/server_messages.h"
#include "protocol/table_code.h"
#include "server/lobby.h"
#include "server/table_code.h"

namespace server {
namespace {

using protocol::RequestKind;
namespace why = protocol::why;

// Maps a request kind to the kind named in a refusal. Ready and leave are both a change, and a
// kind without a name gets an empty one.
std::string_view kindName(RequestKind kind) {
  switch (kind) {
    case RequestKind::kAdd:
      return protocol::kind::kAdd;
    case RequestKind::kReady:
    case RequestKind::kLeave:
      return protocol::kind::kChange;
    case RequestKind::kGame:
      return protocol::kind::kGame;
    case RequestKind::kOpen:
      return protocol::kind::kOpen;
    case RequestKind::kJoin:
      return protocol::kind::kJoin;
    case RequestKind::kTables:
      return protocol::kind::kTables;
    case RequestKind::kSit:
      return protocol::kind::kSit;
    case RequestKind::kHost:
      return protocol::kind::kHost;
    case RequestKind::kSay:
      return protocol::kind::kSay;
    case RequestKind::kWatch:
      return protocol::kind::kWatch;
    case RequestKind::kUnwatch:
      return protocol::kind::kUnwatch;
    default:
      return {};
  }
}

// A site is a seat index, 0 to kSeats - 1.
bool isSite(int site) {
  return site >= 0 && site < kSeats;
}

// Within `interval` of `last`.
bool tooSoon(const std::optional<TimePoint>& last, TimePoint now, std::chrono::seconds interval) {
  // No earlier time means it is never too soon.
  return last && now < *last + interval;
}

}  // namespace

void CLobby::receiveExtension(int connection, stPlayer& player, const protocol::stRequest& request,
                              TimePoint now) {
  switch (request.kind) {
    case RequestKind::kHello:
      // Greeting unlocks the extension messages: the table view, quick phrases and game records.
      player.greeted = true;
      // The reply carries how many quick phrases there are.
      send(connection, protocol::formatHello(protocol::kQuickPhrases));
      // A player greeting while seated learns its table at once.
      if (const CTable* table = tableOf(player)) tellTable(*table);
      return;
    case RequestKind::kOpen:
      open(connection, player, now);
      return;
    case RequestKind::kJoin:
      // A code, when given, wins over a desk number.
      if (request.code)
        joinByCode(connection, player, *request.code, now);
      else
        joinByDesk(connection, player, request.desk, now);
      return;
    case RequestKind::kTables:
      listTables(connection, player, now);
      return;
    case RequestKind::kSit:
      sit(connection, player, request, now);
      return;
    case RequestKind::kHost:
      host(connection, player, request, now);
      return;
    case RequestKind::kSay:
      say(connection, player, request, now);
      return;
    default:
      return;
  }
}

void CLobby::refuse(int connection, RequestKind kind, std::string_view reason) {
  // The refusal names the request's kind and the reason; the request itself changes nothing.
  send(connection, protocol::formatRefused(kindName(kind), reason));
}

void CLobby::open(int connection, stPlayer& player, TimePoint now) {
  // Nobody is seated while the server drains; the request goes unanswered
  // as a quick join does.
  if (draining_) return;
  // A player holds only one table at a time.
  if (tableOf(player)) return refuse(connection, RequestKind::kOpen, why::kSeated);
  stTableOptions options = options_.table;
  // Friends wait for each other: the host starts the game.
  options.readyTimeout.reset();
  options.hostStarts = true;
  CTable& table = newTable(options);
  std::string code = newTableCode();
  // 2^30 codes: a repeat among the open tables is rare, and drawn again.
  while (codes_.count(code)) code = newTableCode();
  // `codes_` maps the code to the desk and `private_` holds the host's connection; both are
  // removed in `forgetPrivate` when the table closes.
  codes_.emplace(code, table.desk());
  stPrivateTable& opened = private_[table.desk()];
  opened.code = std::move(code);
  opened.hostConnection = connection;
  log("connection " + std::to_string(connection) + " opened private table " +
      std::to_string(table.desk()));
  // The host sits without computer players, and `settle` keeps the table out of quick join.
  seatAt(connection, player, table, false, now);
}

void CLobby::joinByCode(int connection, stPlayer& player, const std::string& text, TimePoint now) {
  if (draining_) return;
  if (tableOf(player)) return refuse(connection, RequestKind::kJoin, why::kSeated);
  const std::string address = addressAt(player, connection, 0).first;
  // The meter is read before the code. Only a code that matches no table counts as wrong; a
  // playing or full table is refused without a charge.
  if (!guesses_.allows(address, now)) return refuse(connection, RequestKind::kJoin, why::kGuesses);
  const std::string code = protocol::normalizeTableCode(text);
  // A code that normalizes to empty never matches.
  auto found = code.empty() ? codes_.end() : codes_.find(code);
  if (found == codes_.end()) {
    guesses_.wrong(address, now);
    return refuse(connection, RequestKind::kJoin, why::kCode);
  }
  CTable& table = *tables_.at(found->second);
  if (table.playing()) return refuse(connection, RequestKind::kJoin, why::kPlaying);
  if (!table.hasFreeSeat()) return refuse(connection, RequestKind::kJoin, why::kFull);
  seatAt(connection, player, table, false, now);
}

void CLobby::joinByDesk(int connection, stPlayer& player, int desk, TimePoint now) {
  if (draining_) return;
  if (tableOf(player)) return refuse(connection, RequestKind::kJoin, why::kSeated);
  auto found = tables_.find(desk);
  // A private table's number is no way in.
  if (found == tables_.end() || private_.count(desk))
    return refuse(connection, RequestKind::kJoin, why::kUnknown);
  CTable* table = found->second.get();
  // A table in play takes no one.
  if (table->playing()) return refuse(connection, RequestKind::kJoin, why::kPlaying);
  // A player let go from that table for staying unready finds no seat there
  // for a while, as with the quick join.
  const auto key = addressAt(player, connection, desk);
  // A running ban reads as a full table, the same answer as when no seat is free.
  auto ban = rejoinBans_.find(key);
  if (!table->hasFreeSeat() || (ban != rejoinBans_.end() && ban->second > now))
    return refuse(connection, RequestKind::kJoin, why::kFull);
  seatAt(connection, player, *table, false, now);
}

void CLobby::listTables(int connection, stPlayer& player, TimePoint now) {
  // The last list time moves only when a list is sent, so a refused request does not push the next
  // one back.
  if (tooSoon(player.lastList, now, std::chrono::seconds(protocol::kTablesIntervalSeconds)))
    return refuse(connection, RequestKind::kTables, why::kOften);
  player.lastList = now;
  std::vector<protocol::stListedTable> list;
  for (const auto& [desk, table] : tables_) {
    // At most kMaxListedTables are listed, in the order of `tables_`.
    if (int(list.size()) >= protocol::kMaxListedTables) break;
    // A showcase table is listed between its games too.
    if (private_.count(desk) || !(table->playing() || table->hasFreeSeat() || table->showcase()))
      continue;
    protocol::stListedTable& listed = list.emplace_back();
    listed.desk = desk;
    listed.playing = table->playing() ? 1 : 0;
    // Only computer players not standing in for a player are shown by level, as `viewOf` builds
    // it.
    const protocol::stTableView view = viewOf(*table);
    listed.watchers = view.watchers;
    for (int site = 0; site < kSeats; ++site)
      listed.seats[site] = {table->seat(site).name, view.bots[site]};
  }
  send(connection, protocol::formatTables(list));
}

std::string_view CLobby::notOwn(const stPlayer& player, const protocol::stRequest& request) const {
  // Empty means the request names the player's own desk and seat; anything else, or having no
  // seat, is out of range.
  if (player.desk < 0 || request.desk != player.desk || request.site != player.site)
    return why::kRange;
  return {};
}

void CLobby::sit(int connection, stPlayer& player, const protocol::stRequest& request,
                 TimePoint now) {
  if (auto reason = notOwn(player, request); !reason.empty())
    return refuse(connection, RequestKind::kSit, reason);
  if (!isSite(request.to)) return refuse(connection, RequestKind::kSit, why::kRange);
  // Dereferenced on the rule that a player with a desk has its table open.
  CTable& table = *tableOf(player);
  if (table.playing()) return refuse(connection, RequestKind::kSit, why::kPlaying);
  if (table.seat(request.to).occupied) return refuse(connection, RequestKind::kSit, why::kTaken);
  table.moveSeat(player.site, request.to, now);
  // The table moves the seat first; `player.site` then follows, so later requests must name the
  // new seat.
  player.site = request.to;
  // Its new "add" is followed by the table's facts, changed or not.
  player.tableSeen.clear();
  settle(table.desk());
}

void CLobby::host(int connection, stPlayer& player, const protocol::stRequest& request,
                  TimePoint now) {
  constexpr RequestKind kHost = RequestKind::kHost;
  if (player.desk < 0) return refuse(connection, kHost, why::kHost);
  if (auto reason = notOwn(player, request); !reason.empty())
    return refuse(connection, kHost, reason);
  // Only the connection that opened a private table may host, and only with a request naming its
  // own seat.
  auto opened = private_.find(player.desk);
  if (opened == private_.end() || opened->second.hostConnection != connection)
    return refuse(connection, kHost, why::kHost);
  CTable& table = *tableOf(player);
  switch (request.action) {
    case protocol::HostAction::kBot: {
      const std::optional<BotLevel> level = game::parseBotLevel(request.level);
      if (!isSite(request.to) || !level) return refuse(connection, kHost, why::kRange);
      if (table.playing()) return refuse(connection, kHost, why::kPlaying);
      if (table.seat(request.to).occupied) return refuse(connection, kHost, why::kTaken);
      // A desk takes at most one place from the limit, charged to the host's address; a refusal
      // leaves the seat empty.
      if (!takeBotPlace(table.desk(), addressAt(player, connection, table.desk()).first))
        return refuse(connection, kHost, protocol::why::kBots);
      table.seatBotAt(request.to, *level, now);
      break;
    }
    case protocol::HostAction::kUnbot: {
      if (!isSite(request.to)) return refuse(connection, kHost, why::kRange);
      if (table.playing()) return refuse(connection, kHost, why::kPlaying);
      const stSeat& seat = table.seat(request.to);
      // Only a seat holding a computer player can be cleared.
      if (!seat.occupied || !seat.bot) return refuse(connection, kHost, why::kEmpty);
      table.removeBot(request.to, now);
      break;
    }
    case protocol::HostAction::kWatchers:
      // Any other value is refused rather than read as true.
      if (request.on != 0 && request.on != 1) return refuse(connection, kHost, why::kRange);
      opened->second.admitsWatchers = request.on == 1;
      break;
    case protocol::HostAction::kStart: {
      if (table.playing()) return refuse(connection, kHost, why::kPlaying);
      // Every seat must be taken and every other occupied seat ready; the host's own seat need not
      // be ready.
      bool empty = false, unready = false;
      for (int site = 0; site < kSeats; ++site) {
        const stSeat& seat = table.seat(site);
        empty = empty || !seat.occupied;
        unready = unready || (seat.occupied && site != player.site && !seat.ready);
      }
      if (empty) return refuse(connection, kHost, why::kEmpty);
      if (unready) return refuse(connection, kHost, why::kUnready);
      table.hostStart(player.site, now);
      break;
    }
    case protocol::HostAction::kMatch: {
      const std::optional<stMatchTarget> target = matchTargetOf(request.goal, request.target);
      if (!target) return refuse(connection, kHost, why::kRange);
      // A false result from the table is reported as playing.
      if (!table.setMatchTarget(*target)) return refuse(connection, kHost, why::kPlaying);
      break;
    }
    case protocol::HostAction::kUnknown:
      return refuse(connection, kHost, why::kRange);
  }
  // Only a change that went through reaches `settle`, which tells the table and files its
  // deadline.
  settle(table.desk());
}

void CLobby::say(int connection, stPlayer& player, const protocol::stRequest& request,
                 TimePoint now) {
  if (auto reason = notOwn(player, request); !reason.empty())
    return refuse(connection, RequestKind::kSay, reason);
  // Checked in this order: own seat, phrase index in [0, kQuickPhrases), then the interval.
  // `lastPhrase` moves only when a phrase goes out.
  if (request.phrase < 0 || request.phrase >= protocol::kQuickPhrases)
    return refuse(connection, RequestKind::kSay, why::kRange);
  if (tooSoon(player.lastPhrase, now, std::chrono::seconds(protocol::kPhraseIntervalSeconds)))
    return refuse(connection, RequestKind::kSay, why::kOften);
  player.lastPhrase = now;
  // The phrase goes out by seat and index, not as text.
  const std::string text = protocol::formatSay(player.site, request.phrase);
  const CTable& table = *tableOf(player);
  // Every greeted human at the table hears it, the speaker included; watchers do not.
  for (int site = 0; site < kSeats; ++site) {
    const stSeat& seat = table.seat(site);
    if (!seatedHuman(seat)) continue;
    auto listener = players_.find(seat.connection);
    if (listener != players_.end() && listener->second.greeted) send(seat.connection, text);
  }
}

protocol::stTableView CLobby::viewOf(const CTable& table) const {
  protocol::stTableView view;
  view.desk = table.desk();
  // Watchers are always welcome at a public table.
  view.watch = true;
  // A private table shows its code and its host's seat, and its host decides whether watchers are
  // admitted.
  if (auto opened = private_.find(table.desk()); opened != private_.end()) {
    view.isPrivate = true;
    view.code = opened->second.code;
    view.host = opened->second.hostSite;
    view.watch = opened->second.admitsWatchers;
  }
  for (int site = 0; site < kSeats; ++site) {
    const stSeat& seat = table.seat(site);
    // A computer player standing in for a player is left unnamed in `bots`.
    if (seat.occupied && seat.bot && !seat.standIn)
      view.bots[site] = game::botLevelName(seat.level);
  }
  view.watchers = int(table.watchers().size());
  const CMatch& match = table.match();
  view.match = match.totals();
  view.games = match.games();
  view.goal = goalName(match.target().goal);
  view.target = match.target().target;
  view.winner = match.winner();
  return view;
}

// Watchers are told a new "table" at most this often; one arriving is told at
// once.
constexpr Duration kWatchersToldInterval = std::chrono::seconds(1);

void CLobby::tellTable(const CTable& table) {
  // `text` is built only once, and only when a greeted player or a watcher needs it.
  std::string text;
  for (int site = 0; site < kSeats; ++site) {
    const stSeat& seat = table.seat(site);
    if (!seatedHuman(seat)) continue;
    auto it = players_.find(seat.connection);
    if (it == players_.end() || !it->second.greeted) continue;
    if (text.empty()) text = protocol::formatTable(viewOf(table));
    // A player is sent the view only when it differs from the last one it was sent.
    if (it->second.tableSeen == text) continue;
    it->second.tableSeen = text;
    send(seat.connection, text);
  }
  // With no watchers, no update is pending for them.
  if (table.watchers().empty()) {
    watchersTold_.erase(table.desk());
    return;
  }
  if (text.empty()) text = protocol::formatTable(viewOf(table));
  stWatchersTold& told = watchersTold_[table.desk()];
  // `due` marks a view the watchers have not had. Inside the interval it stays due and `settle`
  // files `told.next` as a deadline, so the latest view goes out then.
  told.due = told.text != text;
  if (!told.due || now_ < told.next) return;
  // Example: changes at 0 s, 0.3 s and 0.6 s are sent at 0 s, then at 1 s with the 0.6 s view.
  told = {text, now_ + kWatchersToldInterval, false};
  std::set<int> toTell;
  for (int connection : table.watchers()) {
    auto it = players_.find(connection);
    // Watchers also skip a view they already hold.
    if (it == players_.end() || it->second.tableSeen == text) continue;
    it->second.tableSeen = text;
    toTell.insert(connection);
  }
  if (!toTell.empty()) sendToWatchers(toTell, text);
}

void CLobby::forgetPrivate(int desk) {
  auto opened = private_.find(desk);
  if (opened == private_.end()) return;
  // The code is free to be drawn again.
  codes_.erase(opened->second.code);
  private_.erase(opened);
}

bool CLobby::takeBotPlace(int desk, const std::string& address) {
  // A desk already holding a place is not charged again.
  if (botTableAddress_.count(desk)) return true;
  if (!botTables_.take(address)) {
    log("table " + std::to_string(desk) + ": no computer player for " + address +
        ", at the limit on tables with computer players");
    return false;
  }
  botTableAddress_[desk] = address;
  return true;
}

}  // namespace server
