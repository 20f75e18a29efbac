// Watchers in the lobby: who may watch which table, within what limits, and
// the showcase tables of computer players kept playing for them. Nothing
// here touches a seat but a watcher's own taking of a free one.
#include "protocol/keys.h"
#include "protocol/limits.h"
#include "protocol/server_messages.h"
#include "protocol/table_code.h"
#include "server/lobby.h"

namespace server {

namespace why = protocol::why;
using protocol::RequestKind;

// -1 both for a connection the lobby does not know and for a player who watches nothing.
int CLobby::watching(int connection) const {
  auto it = players_.find(connection);
  return it == players_.end() ? -1 : it->second.watching;
}

// True when the request was dealt with here; false leaves it to the caller. Nothing is handled
// before the player has been greeted.
bool CLobby::receiveWatching(int connection, stPlayer& player, const protocol::stRequest& request,
                             TimePoint now) {
  if (!player.greeted) return false;
  if (request.kind == RequestKind::kWatch) {
    watch(connection, player, request, now);
    return true;
  }
  // For a player who watches nothing, only a watch is handled here; an unwatch is accepted and
  // does nothing, and every other kind goes back to the caller.
  if (player.watching < 0) return request.kind == RequestKind::kUnwatch;
  switch (request.kind) {
    case RequestKind::kUnwatch:
    case RequestKind::kLeave:
      unwatch(connection, player);
      return true;
    case RequestKind::kSit:
      // Only a sit with site -1 is a watcher's sit; the seat it wants comes in `request.to` and is
      // checked in sitWatcher.
      if (request.site != -1) return false;
      sitWatcher(connection, player, request, now);
      return true;
    case RequestKind::kAdd:
    case RequestKind::kOpen:
    case RequestKind::kJoin:
      // A watcher counts as placed at a table, so these refusals give kSeated, while the next
      // three give kWatching.
      refuse(connection, request.kind, why::kSeated);
      return true;
    case RequestKind::kReady:
    case RequestKind::kGame:
    case RequestKind::kHost:
      refuse(connection, request.kind, why::kWatching);
      return true;
    default:
      return false;
  }
}

// Returns an empty reason and sets `table` when the watch may go ahead; any other return is the
// refusal reason. A table is found either by its code or by its desk number.
std::string_view CLobby::watchable(int connection, stPlayer& player,
                                   const protocol::stRequest& request, CTable*& table,
                                   TimePoint now) {
  if (player.desk >= 0 || player.watching >= 0) return why::kSeated;
  if (request.code) {
    // Wrong codes are metered with the joins' as one guess each.
    const std::string address = addressAt(player, connection, 0).first;
    // The address is checked against its guess budget before any lookup, so an address that is out
    // of guesses learns nothing about the code it sent.
    if (!guesses_.allows(address, now)) return why::kGuesses;
    const std::string code = protocol::normalizeTableCode(*request.code);
    // A code that normalizes to empty skips the lookup but still counts as a wrong guess.
    auto found = code.empty() ? codes_.end() : codes_.find(code);
    if (found == codes_.end()) {
      guesses_.wrong(address, now);
      return why::kCode;
    }
    if (!private_.at(found->second).admitsWatchers) return why::kPrivate;
    table = tables_.at(found->second).get();
  } else {
    if (request.desk < 0) return why::kRange;
    auto found = tables_.find(request.desk);
    // A private table's number is no way in.
    if (found == tables_.end() || private_.count(request.desk)) return why::kUnknown;
    table = found->second.get();
  }
  // The table's own watcher limit is checked first, then the server-wide count kept in
  // `watchers_`.
  if (int(table->watchers().size()) >= options_.maxWatchersPerTable) return why::kFull;
  if (watchers_ >= options_.maxWatchers) return why::kWatchers;
  return {};
}

void CLobby::watch(int connection, stPlayer& player, const protocol::stRequest& request,
                   TimePoint now) {
  CTable* table = nullptr;
  if (auto reason = watchable(connection, player, request, table, now); !reason.empty())
    return refuse(connection, RequestKind::kWatch, reason);
  player.watching = table->desk();
  // Cleared so that the check after settle can tell whether a table view has already reached this
  // watcher.
  player.tableSeen.clear();
  ++watchers_;
  send(connection, protocol::formatWatchReply(table->desk()));
  table->addWatcher(connection);
  settle(table->desk());
  // The others may be told the new count later; the newcomer needs it now.
  if (player.tableSeen.empty()) {
    player.tableSeen = protocol::formatTable(viewOf(*table));
    sendToWatcher(connection, player.tableSeen);
  }
  // Runs after the newcomer has been sent the table view.
  table->resumeWatcher(connection, now);
}

void CLobby::unwatch(int connection, stPlayer& player) {
  // Only a player who is watching changes the count, so an unwatch cannot be counted twice.
  if (player.watching < 0) return;
  auto it = tables_.find(player.watching);
  player.watching = -1;
  // The count drops even when the table is gone; settle runs only for a table that still exists.
  --watchers_;
  if (it == tables_.end()) return;
  it->second->removeWatcher(connection);
  settle(it->first);
}

void CLobby::sitWatcher(int connection, stPlayer& player, const protocol::stRequest& request,
                        TimePoint now) {
  auto it = tables_.find(player.watching);
  CTable* table = it == tables_.end() ? nullptr : it->second.get();
  // The sit must name the desk the player is watching.
  if (!table || request.desk != table->desk())
    return refuse(connection, RequestKind::kSit, why::kRange);
  if (table->playing()) return refuse(connection, RequestKind::kSit, why::kPlaying);
  if (request.to < 0 || request.to >= kSeats)
    return refuse(connection, RequestKind::kSit, why::kRange);
  if (table->seat(request.to).occupied) return refuse(connection, RequestKind::kSit, why::kTaken);
  // While draining, a sit that passes every check is dropped without any reply.
  if (draining_) return;
  // A player without a name is numbered from a lobby-wide counter: with the counter at 7 the name
  // is "player7" and the counter becomes 8.
  if (player.name.empty()) player.name = "player" + std::to_string(nextPlayerNumber_++);
  table->seatWatcher(connection, request.to, player.name, now);
  player.watching = -1;
  --watchers_;
  player.desk = table->desk();
  player.site = request.to;
  player.tableSeen.clear();
  settle(table->desk());
}

// Each watcher gets a timeout and its count is taken back, but they stay in the table's watcher
// list; the caller erases the table.
void CLobby::sendWatchersBack(const CTable& table) {
  const std::string timeout = protocol::formatTimeout();
  for (int connection : table.watchers()) {
    sendToWatcher(connection, timeout);
    if (auto it = players_.find(connection); it != players_.end()) it->second.watching = -1;
    --watchers_;
  }
}

// Tops up the showcase tables to `options_.showcases`: with 3 wanted and 1 open, two new tables
// are made. A table is made only while not draining, and each of its seats gets a bot named
// "bot0", "bot1" and so on.
void CLobby::openShowcases(TimePoint now) {
  int open = 0;
  for (const auto& [desk, table] : tables_)
    if (table->showcase()) ++open;
  stTableOptions options = options_.table;
  options.showcasePause = options_.showcasePause;
  options.botLevel = options_.showcaseLevel;
  for (; open < options_.showcases && !draining_; ++open) {
    CTable& table = newTable(options);
    for (int site = 0; site < kSeats; ++site) table.seatBot("bot" + std::to_string(site), now);
    settle(table.desk());
  }
}

void CLobby::closeShowcases() {
  // The desks are gathered first because erasing from `tables_` while iterating over it would
  // break the loop.
  std::vector<int> desks;
  for (const auto& [desk, table] : tables_)
    if (table->showcase()) desks.push_back(desk);
  for (int desk : desks) {
    // Watchers are sent back while the table still exists, since the list of them lives in it.
    sendWatchersBack(*tables_.at(desk));
    tables_.erase(desk);
    if (auto old = deadlineOf_.find(desk); old != deadlineOf_.end()) {
      deadlines_.erase({old->second, desk});
      deadlineOf_.erase(old);
    }
    // The desk goes back to the free desks after its deadline has been removed.
    freeDesks_.insert(desk);
  }
}

}  // namespace server
