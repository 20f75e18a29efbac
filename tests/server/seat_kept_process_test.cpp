// The real quartet-server with four scripted players that know only the base
// protocol: one player's connection ends mid-game, and the game goes on to
// its result for the other three with a computer player in the seat; or the
// player comes back with its seat's token and plays the game to its end.
#include <poll.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cards/card.h"
#include "cards/play.h"
#include "game_referee.h"
#include "server_messages.h"
#include "server_process.h"
#include "test_client.h"

namespace {

using namespace std::chrono_literals;

const std::set<std::string> kBaseKinds = {"query", "add",   "change", "start",  "game",
                                          "over",  "score", "run",    "timeout"};

// A player that leads its lowest card and beats a single card with its
// lowest that does, else passes: every play is allowed and every seat plays.
struct stScripted {
  std::unique_ptr<CTestClient> link;
  int desk = -1, site = -1;
  std::string name, token;
  cards::CardList hand;
  cards::CardList toBeat;  // the play on the table
  std::vector<stSeen> seen;
  std::set<std::string> kinds;
  int plays = 0;  // its own, relayed
  // Stops acting once its first play is relayed, so that nothing of its own
  // is under way when its connection is cut.
  bool stopAfterFirstPlay = false;
  bool stopped = false;
  bool over = false;

  void act(int now, bool must) {
    if (now != site || stopped) return;
    std::string cards;
    if (must) {
      cards = std::to_string(hand.front()) + ",";
    } else {
      for (cards::CardCode c : hand) {
        cards::CardList previous = toBeat, play{c};
        if (cards::canFollow(previous, play)) {
          cards = std::to_string(c) + ",";
          break;
        }
      }
    }
    link->send(R"({"opt":"game","desk":)" + std::to_string(desk) + R"(,"site":)" +
               std::to_string(site) + R"(,"cards":")" + cards + "\"}");
  }

  void handle(const std::string& text) {
    const stSeen m = readMessage(text);
    seen.push_back(m);
    kinds.insert(m.opt);
    if (m.opt == "add" && m.num("desk") >= 0) {
      desk = m.num("desk");
      site = m.num("site");
      name = m.str("name");
      if (m.fields.count("token")) token = m.str("token");
    } else if (m.opt == "start") {
      hand = cards::parseCardList(m.str("cards"));
    } else if (m.opt == "resume") {
      hand = cards::parseCardList(m.str("cards"));
      toBeat = cards::parseCardList(m.str("last"));
      act(m.num("now"), m.num("must") != 0);
    } else if (m.opt == "game") {
      if (m.num("per") == site && !m.str("cards").empty()) {
        ++plays;
        stopped = stopAfterFirstPlay;
        for (cards::CardCode c : cards::parseCardList(m.str("cards")))
          hand.erase(std::find(hand.begin(), hand.end(), c));
      }
      if (!m.str("cards").empty()) toBeat = cards::parseCardList(m.str("cards"));
      act(m.num("now"), m.num("must") != 0);
    } else if (m.opt == "over") {
      over = true;
    }
  }
};

using Table = std::array<stScripted, 4>;

// Hands every message that has come to the players still connected until
// `done`; false when nothing comes for 10 s (a stalled game).
template <typename Done>
bool runUntil(Table& table, Done done) {
  for (;;) {
    for (stScripted& p : table)
      while (p.link)
        if (auto text = p.link->receive(0ms))
          p.handle(*text);
        else
          break;
    if (done()) return true;
    std::vector<pollfd> fds;
    std::vector<stScripted*> owners;
    for (stScripted& p : table)
      if (p.link) {
        fds.push_back({p.link->fd(), POLLIN, 0});
        owners.push_back(&p);
      }
    if (::poll(fds.data(), fds.size(), 10000) <= 0) return false;
    for (std::size_t i = 0; i < fds.size(); ++i)
      if (fds[i].revents)
        if (auto text = owners[i]->link->receive(100ms)) owners[i]->handle(*text);
  }
}

void seatFour(std::uint16_t port, Table& table) {
  for (stScripted& p : table) {
    p.link = std::make_unique<CTestClient>(port);
    ASSERT_TRUE(p.link->connected());
    p.link->send(R"({"opt":"add"})");
    const auto add = p.link->receiveKind("add");
    ASSERT_TRUE(add);
    p.handle(*add);
  }
  for (stScripted& p : table)
    p.link->send(R"({"opt":"change","type":"ready","desk":)" + std::to_string(p.desk) +
                 R"(,"site":)" + std::to_string(p.site) + "}");
}

// What seat `site` was called in the last "change" that `p` got.
std::string lastName(const stScripted& p, int site) {
  std::string name;
  for (const stSeen& m : p.seen)
    if (m.opt == "change") name = m.info[std::size_t(site)].first;
  return name;
}

// Every play checked against the hands dealt, from the stream of seat
// `observer`: nothing played that was not held, nothing played twice, and
// the deal's points shared out at the end.
void referee(const Table& table, const std::vector<stSeen>& deals, int observer) {
  CGameReferee referee;
  referee.setObserver(observer);
  for (int site = 0; site < 4; ++site) referee.onStart(site, deals[std::size_t(site)]);
  for (const stSeen& m : table[std::size_t(observer)].seen) referee.feed(observer, m);
  EXPECT_TRUE(referee.ended());
  referee.expectTwoDecks();
}

std::vector<stSeen> deals(const Table& table) {
  std::vector<stSeen> out(4);
  for (const stScripted& p : table)
    for (const stSeen& m : p.seen)
      if (m.opt == "start") out[std::size_t(p.site)] = m;
  return out;
}

}  // namespace

TEST(SeatKept, ADroppedPlayersSeatIsPlayedToTheResult) {
  CServerProcess server(
      {"--port", "0", "--seed", "7", "--bot-delay", "0", "--turn-timeout", "600"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  server.drainErr();
  Table table;
  seatFour(port, table);
  stScripted& gone = table[1];
  gone.stopAfterFirstPlay = true;
  ASSERT_TRUE(runUntil(table, [&] { return gone.plays > 0; }));
  const std::vector<stSeen> dealt = deals(table);
  gone.link.reset();
  ASSERT_TRUE(runUntil(table, [&] {
    return std::all_of(table.begin(), table.end(), [](auto& p) { return !p.link || p.over; });
  })) << "the game stalled";

  for (const stScripted& p : table) {
    if (!p.link) continue;
    SCOPED_TRACE(p.site);
    EXPECT_TRUE(p.over);
    EXPECT_EQ(p.kinds.count("run"), 0u);
    for (const std::string& kind : p.kinds) EXPECT_EQ(kBaseKinds.count(kind), 1u) << kind;
    EXPECT_EQ(p.token.size(), 32u);
    bool renamed = false;
    for (const stSeen& m : p.seen)
      renamed |= m.opt == "change" && m.info[std::size_t(gone.site)].first == gone.name + "(电脑)";
    EXPECT_TRUE(renamed);
  }
  referee(table, dealt, 0);
  EXPECT_TRUE(server.alive());
}

TEST(SeatKept, ADroppedPlayerTakesItsSeatBackWithItsToken) {
  // The computer player never gets to play: the game waits at the seat's turn.
  CServerProcess server(
      {"--port", "0", "--seed", "7", "--bot-delay", "3600", "--turn-timeout", "600"});
  const std::uint16_t port = listeningPort(server);
  ASSERT_NE(port, 0);
  server.drainErr();
  Table table;
  seatFour(port, table);
  stScripted& back = table[2];
  back.stopAfterFirstPlay = true;
  ASSERT_TRUE(runUntil(table, [&] { return back.plays > 0; }));
  const std::vector<stSeen> dealt = deals(table);
  back.link.reset();
  const cards::CardList held = back.hand;
  // The others play on up to the seat's turn, where the game waits.
  stScripted& watcher = table[0];
  ASSERT_TRUE(runUntil(table, [&] {
    int now = -1;
    bool renamed = false;
    for (const stSeen& m : watcher.seen) {
      if (m.opt == "game") now = m.num("now");
      renamed |= m.opt == "change" && m.info[std::size_t(back.site)].first == back.name + "(电脑)";
    }
    return renamed && now == back.site;
  }));

  // What the seat should see, as the watcher saw the game.
  std::array<int, 4> counts{27, 27, 27, 27};
  std::string per = "-1", last, score = "0", p0 = "0", p1 = "0";
  int turnClock = -1;  // as the seat's turn began
  for (const stSeen& m : watcher.seen) {
    if (m.opt == "score") p0 = m.str("p0"), p1 = m.str("p1");
    if (m.opt != "game") continue;
    turnClock = m.num("clock");
    if (m.num("per") >= 0) counts[std::size_t(m.num("per"))] = m.num("surplus");
    if (m.num("per") >= 0 && !m.str("cards").empty()) per = m.str("per"), last = m.str("cards");
    if (m.num("must")) per = "-1", last = "";
    score = m.str("score");
  }

  // The server may not have seen the end of the old connection yet: then the
  // seat is still held, and the player asks again.
  std::optional<stSeen> add;
  for (int attempt = 0; attempt < 100 && !add; ++attempt) {
    back.link = std::make_unique<CTestClient>(port);
    back.link->send(R"({"opt":"add","token":")" + back.token + R"("})");
    const auto reply = back.link->receiveKind("add");
    ASSERT_TRUE(reply);
    const stSeen m = readMessage(*reply);
    ASSERT_EQ(m.fields.count("rejoined"), 1u) << *reply;
    if (m.str("rejoined") == "1") {
      add = m;
    } else {
      back.link.reset();
      std::this_thread::sleep_for(20ms);
    }
  }
  ASSERT_TRUE(add);
  EXPECT_EQ(add->num("desk"), back.desk);
  EXPECT_EQ(add->num("site"), back.site);
  EXPECT_EQ(add->str("name"), back.name);
  EXPECT_EQ(add->str("token"), back.token);
  const auto change = back.link->receive();
  ASSERT_TRUE(change);
  EXPECT_EQ(readMessage(*change).opt, "change");
  EXPECT_EQ(readMessage(*change).info[std::size_t(back.site)].first, back.name);
  const auto resume = back.link->receive();
  ASSERT_TRUE(resume);
  const stSeen r = readMessage(*resume);
  ASSERT_EQ(r.opt, "resume");
  EXPECT_EQ(r.str("cards"), cards::formatCardList(held));
  EXPECT_EQ(r.str("counts"), std::to_string(counts[0]) + "," + std::to_string(counts[1]) + "," +
                                 std::to_string(counts[2]) + "," + std::to_string(counts[3]));
  EXPECT_EQ(r.str("per"), per);
  EXPECT_EQ(r.str("last"), cards::formatCardList(cards::parseCardList(last)));
  EXPECT_EQ(r.num("now"), back.site);
  EXPECT_EQ(r.str("score"), score);
  EXPECT_EQ(r.str("p0"), p0);
  EXPECT_EQ(r.str("p1"), p1);
  // The turn ran on while the seat was away; a second or two has gone.
  EXPECT_LE(r.num("clock"), turnClock);
  EXPECT_GE(r.num("clock"), turnClock - 2);
  back.stopAfterFirstPlay = back.stopped = false;
  back.handle(*resume);

  ASSERT_TRUE(runUntil(table, [&] {
    return std::all_of(table.begin(), table.end(), [](auto& p) { return p.over; });
  })) << "the game stalled";
  for (const stScripted& p : table) {
    if (&p == &back) continue;
    for (const std::string& kind : p.kinds) EXPECT_EQ(kBaseKinds.count(kind), 1u) << kind;
    EXPECT_EQ(lastName(p, back.site), back.name);
  }
  referee(table, dealt, 0);
}
