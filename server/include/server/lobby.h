// The server's state without sockets: connected clients, the tables, and the
// routing of every request. The network layer hands it texts and the time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "protocol/request_reader.h"
#include "protocol/server_messages.h"
#include "server/guess_meter.h"
#include "server/private_table.h"
#include "server/table.h"
#include "server/table_quota.h"

namespace server {

class IOutbox {
 public:
  virtual ~IOutbox() = default;
  virtual void send(int connection, const std::string& text) = 0;
  // A message for a watcher: its unread output has a budget of its own.
  virtual void sendToWatcher(int connection, const std::string& text) { send(connection, text); }
  // One message for many watchers, which they may share.
  virtual void sendToWatchers(const std::set<int>& connections, const std::string& text) {
    for (int connection : connections) sendToWatcher(connection, text);
  }
  virtual void log(const std::string& line) = 0;
  virtual void observe(int desk, int site, const std::string& text) {
    (void)desk, (void)site, (void)text;
  }
  virtual void botDecided(Duration took) { (void)took; }
  virtual void handedOver(HandOver why) { (void)why; }
  // A join that carried a token: the seat taken back, or not.
  virtual void rejoined(bool accepted) { (void)accepted; }
  // A finished game's record, and its JSON text, to keep.
  virtual void gameRecorded(const game::stGameRecord& record, const std::string& json) {
    (void)record, (void)json;
  }
};

// Every default is the server's.
struct stLobbyOptions {
  bool bots = serverDefaults().bots;
  // Tables with computer players one address, and all together, may hold;
  // a join beyond either is answered "timeout".
  std::size_t maxBotTablesPerAddress = serverDefaults().maxBotTablesPerAddress;
  std::size_t maxBotTables = serverDefaults().maxBotTables;
  // How long a player let go for staying unready may not sit at that table
  // again.
  Duration rejoinWait = defaultSeconds(&stServerOptions::rejoinWait);
  // Watchers one table, and the server, admits.
  int maxWatchersPerTable = serverDefaults().maxWatchersPerTable;
  int maxWatchers = serverDefaults().maxWatchers;
  // Public tables of four computer players of `showcaseLevel`, kept playing
  // game after game for watching; they count in no limit of an address.
  int showcases = serverDefaults().showcases;
  BotLevel showcaseLevel = serverDefaults().botLevel;
  Duration showcasePause = defaultSeconds(&stServerOptions::showcasePause);
  std::uint64_t seed = 0;
  stTableOptions table;
};

class CLobby : private ITableSink {
 public:
  CLobby(const stLobbyOptions& options, IOutbox& outbox);
  ~CLobby() override;

  // `address` is the peer's, for the limits that apply to one address.
  void connect(int connection, TimePoint now, const std::string& address = {});
  // False when the text is malformed: the caller drops that connection (and
  // then calls disconnect).
  bool receive(int connection, std::string_view text, TimePoint now);
  // The same for a request already read; false when its fields are mistyped.
  bool receive(int connection, const protocol::stRequest& request, bool wellFormed, TimePoint now);
  void disconnect(int connection, TimePoint now);
  // Opens the showcase tables that are not open yet; the server calls it
  // once it listens.
  void openShowcases(TimePoint now);
  // The level of the computer players of the tables opened from now on.
  void setBotLevel(BotLevel level) { options_.table.botLevel = level; }

  void advance(TimePoint now);
  // A computer player's decision for the table at `desk`, from the decider.
  void botDecisionReady(int desk, std::uint64_t ticket, cards::CardList play);
  std::optional<TimePoint> nextDeadline() const;

  // From now on no one is seated: a join is left unanswered (a dropped
  // player's token still takes its seat back), and players waiting at a
  // table without a running game are sent back with "timeout" (now, and as
  // each game ends).
  void drain(TimePoint now);
  bool draining() const { return draining_; }
  // Sends back the players of tables that are not playing; called after
  // every change while draining.
  void sendBackWaiting(TimePoint now);
  // Tables with a game running.
  int playingTables() const;

  int online() const { return int(players_.size()); }
  int watchers() const { return watchers_; }
  // The table `connection` watches, or -1.
  int watching(int connection) const;
  bool seated(int connection) const;
  // Seated at, or watching, a table whose game is running.
  bool playing(int connection) const;
  const CTable* table(int desk) const;
  int tables() const { return int(tables_.size()); }
  // Joins refused at a limit on tables with computer players.
  std::size_t botTablesRefused() const { return botTables_.refused(); }

 private:
  struct stPlayer {
    std::string name;
    std::string address;
    int desk = -1;
    int site = -1;
    // Said hello: may be sent the extension's messages.
    bool greeted = false;
    std::string tableSeen;  // the last "table" it was sent
    std::optional<TimePoint> lastList, lastPhrase;
    int watching = -1;  // the table it watches
  };

  stLobbyOptions options_;
  IOutbox& outbox_;
  std::map<int, stPlayer> players_;
  std::map<int, std::unique_ptr<CTable>> tables_;
  // Every table with computer players holds a place: one made for a player
  // with --bots, or one where a computer player stands in for a human.
  CTableQuota botTables_;
  std::map<int, std::string> botTableAddress_;  // of the player it was taken for
  // The "table" every watcher of a table has been told, and when they may
  // be told again: a play, which seldom changes it, costs no walk over a
  // thousand watchers, and a thousand arriving do not each send all the
  // others their new count.
  struct stWatchersTold {
    std::string text;
    TimePoint next{};
    bool due = false;  // changed since, to be told at `next`
  };
  std::map<int, stWatchersTold> watchersTold_;
  std::set<std::pair<TimePoint, int>> deadlines_;
  std::map<int, TimePoint> deadlineOf_;
  // Tables a player may join (not playing, a seat free), so a join takes the
  // lowest without walking every table; and numbers of closed tables below
  // nextDesk_, so a new table takes the lowest free number.
  std::set<int> joinable_;
  std::set<int> freeDesks_;
  int nextDesk_ = 1;
  // (address, desk) a player was let go from for staying unready, until
  // when: a new connection from there does not sit at that table either.
  std::map<std::pair<std::string, int>, TimePoint> rejoinBans_;
  // (address, desk) a player left while unready, and the ready deadline it
  // had: leaving and joining again does not buy a new ready time-out.
  std::map<std::pair<std::string, int>, TimePoint> unreadyDeadlines_;
  // Tables that have let a player go for staying unready: quick join then
  // seats joiners nearest to a game, spread among equals, not at the lowest.
  std::set<int> sawUnready_;
  // Tables opened by a player, and their codes.
  std::map<int, stPrivateTable> private_;
  std::map<std::string, int> codes_;
  CGuessMeter guesses_;
  TimePoint now_{};
  std::uint64_t seedState_;
  std::mt19937_64 spread_;
  int nextPlayerNumber_ = 1;
  int watchers_ = 0;
  bool draining_ = false;

  void join(int connection, stPlayer& player, TimePoint now);
  // A new table, at the lowest free number.
  CTable& newTable(const stTableOptions& options);
  // Seats `player` at `table`, which has a free seat and no game, with
  // computer players in the other free seats when `withBots`.
  void seatAt(int connection, stPlayer& player, CTable& table, bool withBots, TimePoint now);

  // Friends' tables (lobby_friends.cpp): requests from a greeted connection,
  // each carried out whole or refused without effect.
  void receiveExtension(int connection, stPlayer& player, const protocol::stRequest& request,
                        TimePoint now);
  void open(int connection, stPlayer& player, TimePoint now);
  void joinByCode(int connection, stPlayer& player, const std::string& code, TimePoint now);
  void joinByDesk(int connection, stPlayer& player, int desk, TimePoint now);
  void listTables(int connection, stPlayer& player, TimePoint now);
  void sit(int connection, stPlayer& player, const protocol::stRequest& request, TimePoint now);
  void host(int connection, stPlayer& player, const protocol::stRequest& request, TimePoint now);
  void say(int connection, stPlayer& player, const protocol::stRequest& request, TimePoint now);
  // The "why" of a request that names a table or seat not the sender's, or
  // empty when it names its own.
  std::string_view notOwn(const stPlayer& player, const protocol::stRequest& request) const;
  void refuse(int connection, protocol::RequestKind kind, std::string_view why);
  protocol::stTableView viewOf(const CTable& table) const;
  // Tells the table's greeted players its facts where they have changed.
  void tellTable(const CTable& table);
  // Closes what a closing table leaves behind.
  void forgetPrivate(int desk);
  // A place among the tables with computer players for `address`'s table.
  bool takeBotPlace(int desk, const std::string& address);

  // Watchers (lobby_watchers.cpp). Answers a request of a watcher or a
  // watch request; false when it is none of those.
  bool receiveWatching(int connection, stPlayer& player, const protocol::stRequest& request,
                       TimePoint now);
  void watch(int connection, stPlayer& player, const protocol::stRequest& request, TimePoint now);
  // `table`: the one the sender may watch, or the refusal's "why".
  std::string_view watchable(int connection, stPlayer& player, const protocol::stRequest& request,
                             CTable*& table, TimePoint now);
  void unwatch(int connection, stPlayer& player);
  void sitWatcher(int connection, stPlayer& player, const protocol::stRequest& request,
                  TimePoint now);
  // The table closes: each of its watchers gets "timeout", back in the lobby.
  void sendWatchersBack(const CTable& table);
  void closeShowcases();
  // A join with a token (lobby_rejoin.cpp): true when it was answered as a
  // rejoin, taken back or refused for a seat still held; false when it is
  // an ordinary join.
  bool rejoin(int connection, stPlayer& player, const std::string& token, TimePoint now);
  // The open table for `player`: the lowest with a free seat (once a table
  // has let a player go for staying unready, one with the most ready seats,
  // at random among them), except one that let its address go lately for
  // staying unready.
  CTable* openTableFor(int connection, const stPlayer& player, TimePoint now);
  // The key of the per-address records for `player` at `desk`.
  static std::pair<std::string, int> addressAt(const stPlayer& player, int connection, int desk);
  // A player leaving a table without a game, unready: its deadline is kept.
  void rememberUnready(const stPlayer& player, int connection, TimePoint now);
  void forgetTable(int desk);
  CTable* tableOf(const stPlayer& player);
  // Called after every change to a table: files its next deadline and closes
  // it once no human sits there.
  void settle(int desk);

  void send(int connection, const std::string& text) override;
  void sendToWatcher(int connection, const std::string& text) override;
  void sendToWatchers(const std::set<int>& connections, const std::string& text) override;
  void released(int connection) override;
  void log(const std::string& line) override;
  void observe(int desk, int site, const std::string& text) override;
  void botDecided(Duration took) override { outbox_.botDecided(took); }
  void handedOver(HandOver why) override { outbox_.handedOver(why); }
  bool mayStandIn(int desk, int connection) override;
  // Stamps the record with the time, sends it to the table's greeted players
  // and hands it on to be kept.
  void gameRecorded(int desk, const game::stGameRecord& record) override;
  // A table that took its place for stand-ins gives it back once none is left.
  void releaseStandInPlace(const CTable& table);
};

}  // namespace server
