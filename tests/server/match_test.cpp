// The match: its arithmetic, the host's choice of goal, the totals every
// greeted player is told after each game, and the same total for a player
// who takes its seat back mid-match.
#include <gtest/gtest.h>

#include <vector>

#include "protocol/server_messages.h"
#include "recording_sink.h"
#include "server/lobby.h"
#include "server/match.h"
#include "server_messages.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

const TimePoint t0{};
const std::string kHello = R"({"opt":"hello","ext":1})";

std::string hostRequest(int desk, int site, const std::string& rest) {
  return R"({"opt":"host","desk":)" + std::to_string(desk) + R"(,"site":)" + std::to_string(site) +
         rest + "}";
}
std::string matchRequest(int desk, int site, const std::string& goal, int target) {
  return hostRequest(
      desk, site, R"(,"do":"match","goal":")" + goal + R"(","target":)" + std::to_string(target));
}
std::string ready(int desk, int site) {
  return R"({"opt":"change","type":"ready","desk":)" + std::to_string(desk) + R"(,"site":)" +
         std::to_string(site) + "}";
}

}  // namespace

// Each case adds its games to a fresh match and checks the totals and the winner, with -1 for no
// winner yet. For example, in "points reached" the sums are 120+190=310 and 80+10=90, so only side
// 0 is at 300 and wins. In "both past the goal" the sums are 300 and 400, so the larger total,
// side 1, wins. Level sums at the goal leave the match open until one side leads, as 305 to 300
// does.
TEST(Match, AddsGamesUpToItsGoal) {
  struct Game {
    int side0, side1;
  };
  const struct {
    const char* name;
    stMatchTarget target;
    std::vector<Game> games;
    std::array<int, 2> totals;
    int winner;
  } cases[] = {
      {"short of the points", {MatchGoal::kPoints, 300}, {{120, 80}, {90, 110}}, {210, 190}, -1},
      {"points reached", {MatchGoal::kPoints, 300}, {{120, 80}, {190, 10}}, {310, 90}, 0},
      {"the other side reaches them",
       {MatchGoal::kPoints, 300},
       {{0, 200}, {60, 140}},
       {60, 340},
       1},
      {"both past the goal: more wins",
       {MatchGoal::kPoints, 300},
       {{150, 50}, {150, 350}},
       {300, 400},
       1},
      {"level at the goal goes on",
       {MatchGoal::kPoints, 300},
       {{200, 0}, {100, 300}},
       {300, 300},
       -1},
      {"level, then ahead",
       {MatchGoal::kPoints, 300},
       {{200, 0}, {100, 300}, {5, 0}},
       {305, 300},
       0},
      {"games: after the last", {MatchGoal::kGames, 2}, {{40, 160}, {150, 50}}, {190, 210}, 1},
      {"games: not yet", {MatchGoal::kGames, 3}, {{40, 160}, {150, 50}}, {190, 210}, -1},
      {"games: level plays on", {MatchGoal::kGames, 1}, {{100, 100}}, {100, 100}, -1},
      {"a game after a decided match begins a new one",
       {MatchGoal::kGames, 1},
       {{150, 50}, {30, 170}},
       {30, 170},
       1},
  };
  // A new CMatch per case keeps one case's totals from carrying into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMatch match(c.target);
    // addGame is called here without beginGame. The last case shows that a game added after a
    // decided match starts the totals again: 150/50 decides a one-game match, then 30/170 stands
    // alone.
    for (const Game& game : c.games) match.addGame(game.side0, game.side1);
    EXPECT_EQ(match.totals(), c.totals);
    EXPECT_EQ(match.winner(), c.winner);
  }
}

// beginGame after a decided match resets the winner, the game count and the totals to zero, but
// keeps the target that was set.
TEST(Match, ADecidedMatchGivesWayAtTheNextGame) {
  CMatch match({MatchGoal::kGames, 1});
  match.beginGame();
  match.addGame(120, 80);
  EXPECT_EQ(match.winner(), 0);
  EXPECT_EQ(match.games(), 1);
  match.beginGame();
  EXPECT_EQ(match.winner(), -1);
  EXPECT_EQ(match.games(), 0);
  EXPECT_EQ(match.totals(), (std::array<int, 2>{0, 0}));
  EXPECT_EQ(match.target().goal, MatchGoal::kGames);
}

// Going by these cases, points targets are accepted from 100 to 10000 and games targets from 1 to
// 99. A goal name other than "points" or "games", including the empty string, is refused whatever
// its target.
TEST(Match, TheHostsGoalMustBeKnownAndInBounds) {
  const struct {
    const char* goal;
    int target;
    bool taken;
  } cases[] = {
      {"points", 100, true},    {"points", 10000, true}, {"points", 99, false},
      {"points", 10001, false}, {"games", 1, true},      {"games", 99, true},
      {"games", 0, false},      {"games", 100, false},   {"rounds", 3, false},
      {"", 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.goal) + " " + std::to_string(c.target));
    // matchTargetOf returns an empty optional on refusal; when accepted, the target keeps the
    // number it was given.
    const auto target = matchTargetOf(c.goal, c.target);
    EXPECT_EQ(target.has_value(), c.taken);
    if (target) {
      EXPECT_EQ(target->target, c.target);
    }
  }
}

namespace {

// The fixture runs a lobby with bots that act at once, a fixed seed and handOverSeats on. This is
// how the server builds its table options for the default --on-drop bot. Time is virtual: `now`
// moves only when a test advances it.
class LobbyMatchTest : public ::testing::Test {
 protected:
  CRecordingSink out;
  stLobbyOptions options;
  std::unique_ptr<CLobby> lobby;
  TimePoint now = t0;

  void SetUp() override {
    options.seed = 7;
    options.bots = true;
    options.table.botDelay = 0s;
    options.table.botLevel = BotLevel::kEasy;
    options.table.handOverSeats = true;
    lobby = std::make_unique<CLobby>(options, out);
  }
  // The fatal assertion fails when the lobby's receive returns false, and it prints the text that
  // was sent.
  void say(int c, const std::string& text) { ASSERT_TRUE(lobby->receive(c, text, now)) << text; }
  // Scans the messages sent to connection `c` from newest to oldest and returns the first whose
  // opt matches, so later updates replace earlier ones. It returns nullopt when none matches.
  std::optional<stSeen> last(int c, const std::string& opt) const {
    const auto texts = out.to(c);
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
      stSeen m = readMessage(*it);
      if (m.opt == opt) return m;
    }
    return std::nullopt;
  }
  // Time runs until table 1's game is over; bounded in virtual time.
  void playOut() {
    // Each step moves virtual time one second. At most 4000 steps bound the loop, and the
    // assertion after it fails if table 1 is still playing.
    for (int s = 0; s < 4000 && lobby->table(1)->playing(); ++s) {
      now += 1s;
      lobby->advance(now);
    }
    ASSERT_FALSE(lobby->table(1)->playing());
  }
  // Gives the latest score as "p0,p1", the same form as the table's "match" field, or "" when no
  // score was sent.
  std::string scoreOf(int c) const {
    const auto score = last(c, "score");
    return score ? score->str("p0") + "," + score->str("p1") : "";
  }
};

}  // namespace

// A fresh table starts its match at "0,0" with the default points goal. After one game the running
// total equals that game's score. After two games it equals the sum of both scores, while "ended"
// counts the finished games.
TEST_F(LobbyMatchTest, EachGameAddsToTheMatchEveryGreetedPlayerIsTold) {
  lobby->connect(1, now);
  say(1, kHello);
  say(1, R"({"opt":"add"})");
  ASSERT_EQ(last(1, "table")->str("match"), "0,0");
  EXPECT_EQ(last(1, "table")->str("goal"), "points");
  EXPECT_EQ(last(1, "table")->num("target"), protocol::kDefaultMatchPoints);

  say(1, ready(1, 0));
  playOut();
  const std::string first = scoreOf(1);
  stSeen table = *last(1, "table");
  EXPECT_EQ(table.str("match"), first);
  EXPECT_EQ(table.num("ended"), 1);
  EXPECT_EQ(table.num("winner"), -1);

  say(1, ready(1, 0));
  playOut();
  const stSeen second = *last(1, "score");
  table = *last(1, "table");
  // Splits the first total at its comma; for example "120,80" gives 120 and 80, which are then
  // added to the second game's p0 and p1.
  const auto firstP0 = std::stoi(first.substr(0, first.find(',')));
  const auto firstP1 = std::stoi(first.substr(first.find(',') + 1));
  EXPECT_EQ(table.str("match"), std::to_string(firstP0 + second.num("p0")) + "," +
                                    std::to_string(firstP1 + second.num("p1")));
  EXPECT_EQ(table.num("ended"), 2);
}

// The token from the first add is kept for later. The player leaves during the second game, so a
// new connection that presents the token should be seated again and told the total after one game,
// with ended 1.
TEST_F(LobbyMatchTest, APlayerBackMidMatchIsToldTheSameTotal) {
  lobby->connect(1, now);
  say(1, kHello);
  say(1, R"({"opt":"add"})");
  const std::string token = last(1, "add")->str("token");
  say(1, ready(1, 0));
  playOut();
  const std::string total = last(1, "table")->str("match");
  ASSERT_EQ(total, scoreOf(1));
  // The second ready starts another game, so the disconnect below happens mid-game.
  say(1, ready(1, 0));
  ASSERT_TRUE(lobby->table(1)->playing());
  lobby->disconnect(1, now);

  lobby->connect(2, now);
  say(2, kHello);
  say(2, R"({"opt":"add","token":")" + token + R"("})");
  ASSERT_EQ(last(2, "add")->str("rejoined"), "1");
  const auto table = last(2, "table");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->str("match"), total);
  EXPECT_EQ(table->num("ended"), 1);
}

// Bots are put at sites 1 to 3 so that the host can later start a game at desk 1.
TEST_F(LobbyMatchTest, TheHostChoosesTheGoalBetweenGamesOnly) {
  lobby->connect(1, now);
  say(1, kHello);
  say(1, R"({"opt":"open"})");
  say(1, hostRequest(1, 0, R"(,"do":"bot","to":1,"level":"easy")"));
  say(1, hostRequest(1, 0, R"(,"do":"bot","to":2,"level":"easy")"));
  say(1, hostRequest(1, 0, R"(,"do":"bot","to":3,"level":"easy")"));
  // An unknown goal, a target out of bounds and a missing target are all refused with "range";
  // only "two games" is taken.
  const struct {
    const char* name;
    std::string request;
    std::string refusal;  // "" when taken
  } cases[] = {
      {"an unknown goal", matchRequest(1, 0, "rounds", 3), "range"},
      {"too few points", matchRequest(1, 0, "points", 50), "range"},
      {"no target", hostRequest(1, 0, R"(,"do":"match","goal":"games")"), "range"},
      {"two games", matchRequest(1, 0, "games", 2), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the recorded output makes any "refused" found afterwards belong to this request
    // alone.
    out.clear();
    say(1, c.request);
    const auto refused = last(1, "refused");
    if (c.refusal.empty()) {
      EXPECT_FALSE(refused);
    } else {
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->str("why"), c.refusal);
    }
  }
  // The table now shows the goal from the one accepted request.
  EXPECT_EQ(last(1, "table")->str("goal"), "games");
  EXPECT_EQ(last(1, "table")->num("target"), 2);

  say(1, hostRequest(1, 0, R"(,"do":"start")"));
  ASSERT_TRUE(lobby->table(1)->playing());
  out.clear();
  // While a game is being played, a goal change is refused with "playing" and the earlier target
  // of 2 stays in force.
  say(1, matchRequest(1, 0, "points", 500));
  ASSERT_TRUE(last(1, "refused"));
  EXPECT_EQ(last(1, "refused")->str("why"), "playing");
  EXPECT_EQ(lobby->table(1)->match().target().target, 2);
}
