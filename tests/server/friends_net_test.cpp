// Four friends over loopback against the real server, each a client of the
// extension written from its documentation: one opens a table, three join by
// its code, two trade seats, they play two games, and a quick joiner of the
// base protocol never lands among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "cards/card.h"
#include "game/bot.h"
#include "protocol/framing.h"
#include "server/server.h"
#include "server_messages.h"
#include "test_client.h"

using namespace std::chrono_literals;

namespace {

// A friend: greets the server, then follows its own seat through "add".
class CFriend {
 public:
  explicit CFriend(std::uint16_t port) : client_(port) {}

  CTestClient& client() { return client_; }
  int desk() const { return desk_; }
  int site() const { return site_; }

  bool greet() {
    client_.send(R"({"opt":"hello","ext":1})");
    const auto hello = client_.receiveKind("hello");
    return hello && *hello == R"({"opt":"hello","ext":"1","phrases":"12"})";
  }
  // Sends `request` and reads up to its answer: "add" (seated, and its
  // "table" after it) or "refused"; the answer's kind.
  std::string seatBy(const std::string& request) {
    client_.send(request);
    while (auto text = client_.receive()) {
      const stSeen m = readMessage(*text);
      if (m.opt == "refused") return m.opt;
      if (m.opt == "add") {
        desk_ = m.num("desk");
        site_ = m.num("site");
      }
      if (m.opt == "table" && site_ >= 0) {
        table_ = m;
        return "add";
      }
    }
    return "";
  }
  const stSeen& table() const { return table_; }
  std::string own(const std::string& opt, const std::string& rest = "") const {
    return R"({"opt":")" + opt + R"(","desk":)" + std::to_string(desk_) + R"(,"site":)" +
           std::to_string(site_) + rest + "}";
  }
  void ready() { client_.send(own("change", R"(,"type":"ready")")); }

  // Its hand, from a "start" read elsewhere.
  void dealt(const stSeen& start) { hand_ = cards::parseCardList(start.str("cards")); }

  // Plays its turns (its lowest card on a lead, else a pass) until "over";
  // the result it was told, or nothing.
  std::optional<std::string> playOut() {
    cards::CardList& hand = hand_;
    while (auto text = client_.receive(20s)) {
      const stSeen m = readMessage(*text);
      if (m.opt == "start") dealt(m);
      if (m.opt == "over") return m.info[std::size_t(site_)].second;
      if (m.opt != "game") continue;
      if (m.num("per") == site_)
        for (cards::CardCode c : cards::parseCardList(m.str("cards")))
          if (auto it = std::find(hand.begin(), hand.end(), c); it != hand.end()) hand.erase(it);
      if (m.num("now") != site_) continue;
      const cards::CardList play = game::automaticPlay(hand, m.num("must") == 1);
      client_.send(own("game", R"(,"cards":")" + cards::formatCardList(play) + R"(")"));
    }
    return std::nullopt;
  }

 private:
  CTestClient client_;
  int desk_ = -1, site_ = -1;
  stSeen table_;
  cards::CardList hand_;
};

class FriendsNetTest : public ::testing::Test {
 protected:
  server::stServerOptions options;
  std::unique_ptr<server::CServer> srv;

  FriendsNetTest() {
    options.port = 0;
    options.seed = 77;
    options.quiet = true;
    options.tableRequests = 50;
  }
  ~FriendsNetTest() override { srv.reset(); }

  void start() {
    srv = std::make_unique<server::CServer>(options);
    std::string error;
    ASSERT_TRUE(srv->listen(error)) << error;
    srv->start();
  }
};

// Every message a client of the base protocol can be sent.
bool isBaseKind(const std::string& opt) {
  static const std::set<std::string> base = {"query", "add",   "change", "start",  "game",
                                             "over",  "score", "run",    "timeout"};
  return base.count(opt) > 0;
}

}  // namespace

TEST_F(FriendsNetTest, FourFriendsPlayTwoGamesAtTheirTableAndStrangersStayOut) {
  start();
  std::vector<std::unique_ptr<CFriend>> friends;
  for (int i = 0; i < 4; ++i) {
    friends.push_back(std::make_unique<CFriend>(srv->port()));
    ASSERT_TRUE(friends.back()->greet());
  }
  CFriend& host = *friends[0];
  ASSERT_EQ(host.seatBy(R"({"opt":"open"})"), "add");
  EXPECT_EQ(host.table().str("private"), "1");
  EXPECT_EQ(host.table().str("host"), "0");
  const std::string code = host.table().str("code");
  ASSERT_EQ(code.size(), 6u);
  const int desk = host.desk();

  // A stranger's quick join while the table waits.
  CTestClient stranger(srv->port());
  ASSERT_NE(quickJoin(stranger).first, desk);

  // Two friends join by the code and trade seats through the empty one.
  CFriend& b = *friends[1];
  CFriend& c = *friends[2];
  ASSERT_EQ(b.seatBy(R"({"opt":"join","code":")" + code + R"("})"), "add");
  ASSERT_EQ(c.seatBy(R"({"opt":"join","code":")" + code + R"("})"), "add");
  ASSERT_EQ(b.site(), 1);
  ASSERT_EQ(c.site(), 2);
  ASSERT_EQ(b.seatBy(b.own("sit", R"(,"to":3)")), "add");
  ASSERT_EQ(c.seatBy(c.own("sit", R"(,"to":1)")), "add");
  ASSERT_EQ(b.seatBy(b.own("sit", R"(,"to":2)")), "add");
  EXPECT_EQ(b.site(), 2);
  EXPECT_EQ(c.site(), 1);
  // The fourth takes the seat left, its code typed loosely.
  std::string typed = code.substr(0, 3) + "-" + code.substr(3);
  for (char& ch : typed) ch = char(std::tolower(ch));
  CFriend& d = *friends[3];
  ASSERT_EQ(d.seatBy(R"({"opt":"join","code":")" + typed + R"("})"), "add");
  EXPECT_EQ(d.site(), 3);
  EXPECT_EQ(d.desk(), desk);

  for (int game = 1; game <= 2; ++game) {
    SCOPED_TRACE(game);
    for (int i = 1; i < 4; ++i) friends[std::size_t(i)]->ready();
    // The host's start comes after the others' readies on their own
    // connections; it is tried until they have all arrived.
    bool started = false;
    for (int attempt = 0; attempt < 50 && !started; ++attempt) {
      host.client().send(host.own("host", R"(,"do":"start")"));
      while (auto text = host.client().receive()) {
        const stSeen m = readMessage(*text);
        if (m.opt == "refused") break;
        if (m.opt == "start") {
          host.dealt(m);
          started = true;
          break;
        }
      }
      if (!started) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(started);
    std::vector<std::optional<std::string>> results(4);
    std::vector<std::thread> players;
    for (int i = 0; i < 4; ++i)
      players.emplace_back(
          [&, i] { results[std::size_t(i)] = friends[std::size_t(i)]->playOut(); });
    for (auto& t : players) t.join();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(results[std::size_t(i)]);
    }
  }

  // Another stranger while the friends sit between games.
  CTestClient late(srv->port());
  EXPECT_NE(quickJoin(late).first, desk);
  // The strangers heard nothing of the extension.
  for (CTestClient* base : {&stranger, &late})
    while (auto text = base->receive(200ms))
      EXPECT_TRUE(isBaseKind(readMessage(*text).opt)) << *text;
}

// Opens, joins and seat moves share the base protocol's allowance for joins:
// past its burst a client's next one waits its turn, and what it sent after
// waits behind it, while another client is served at once.
TEST_F(FriendsNetTest, JoinsByCodeWaitTheirTurnWithTheBaseJoins) {
  options.tableRequests = 0.01;  // after the burst of four, one each 100 s
  start();
  CFriend guesser(srv->port()), other(srv->port());
  ASSERT_TRUE(guesser.greet());
  ASSERT_TRUE(other.greet());
  std::string flood;
  for (int i = 0; i < 6; ++i) flood += protocol::encodeFrame(R"({"opt":"join","code":"222222"})");
  flood += protocol::encodeFrame(R"({"opt":"query"})");
  ASSERT_TRUE(guesser.client().sendRaw(flood));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(guesser.client().receive(), R"({"opt":"refused","what":"join","why":"code"})");
  // The fifth is held a hundred seconds; nothing behind it is read meanwhile.
  EXPECT_FALSE(guesser.client().receive(500ms));
  ASSERT_EQ(other.seatBy(R"({"opt":"open"})"), "add");
}
