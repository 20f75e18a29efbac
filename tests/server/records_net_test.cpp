// The server keeping its games (--records) over loopback: every finished
// game is kept and replays to the result the server announced; a peer that
// knows only the base protocol is sent nothing new; a database the server
// cannot use is reported, left as it was, and the games play on; the report
// reads what was kept.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "records_fixture.h"
#include "server/record_store.h"
#include "server/server.h"
#include "server_messages.h"
#include "test_client.h"
#include "test_support/sanitizer_scale.h"

using namespace records_test;

namespace {

// Games the long run plays; a few in the normal suite.
int gamesToPlay() {
  const char* games = std::getenv("QUARTET_RECORDS_GAMES");
  return games ? std::atoi(games) : 5;
}

class RecordsNet : public ::testing::Test {
 protected:
  server::stServerOptions options;
  std::unique_ptr<server::CServer> srv;
  std::mutex logMutex;
  std::vector<std::string> logLines;

  RecordsNet() {
    options.port = 0;
    options.seed = 4321;
    options.bots = true;
    options.botDelay = 0;
    options.botLevel = game::BotLevel::kNormal;
    options.turnTimeout = 0.01;  // the scripted player lets its turns run out
  }
  ~RecordsNet() override { srv.reset(); }

  void start() {
    srv = std::make_unique<server::CServer>(options);
    srv->setLog([this](const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
    });
    std::string error;
    ASSERT_TRUE(srv->listen(error)) << error;
    srv->start();
  }

  std::vector<std::string> linesWith(const std::string& part) {
    std::lock_guard lock(logMutex);
    std::vector<std::string> found;
    for (const std::string& line : logLines)
      if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
  }

  struct stPlayed {
    std::vector<std::array<int, 4>> results;  // each game's "over", in order
    std::vector<std::string> records;         // each "record" sent, in order
  };

  // Plays `games` games at a table of computer players, as a peer of the
  // extension (`greeted`) or of the base protocol alone. A record may only
  // come right after "over", and only to a greeted peer.
  stPlayed playGames(int games, bool greeted = false) {
    stPlayed played;
    CTestClient client(srv->port());
    EXPECT_TRUE(client.connected());
    if (greeted) {
      client.send(R"({"opt":"hello","ext":1})");
      EXPECT_TRUE(client.receiveKind("hello"));
    }
    client.send(R"({"opt":"add"})");
    const auto add = client.receiveKind("add");
    if (!add) return played;
    const stSeen seat = readMessage(*add);
    const std::string ready = R"({"opt":"change","type":"ready","desk":)" + seat.str("desk") +
                              R"(,"site":)" + seat.str("site") + "}";
    std::string previous;
    for (int game = 0; game < games; ++game) {
      client.send(ready);
      std::optional<std::string> text;
      while ((text = client.receive())) {
        const stSeen m = readMessage(*text);
        if (m.opt == "record") {
          EXPECT_TRUE(greeted) << "a base peer is sent no record";
          EXPECT_EQ(previous, "over") << "a record comes right after \"over\"";
          played.records.push_back(m.str("record"));
        }
        previous = m.opt;
        if (m.opt != "over") continue;
        std::array<int, 4> result{};
        for (std::size_t s = 0; s < 4; ++s) result[s] = std::atoi(m.info[s].second.c_str());
        played.results.push_back(result);
        break;
      }
      if (!text) {
        ADD_FAILURE() << "game " << game << " never ended";
        break;
      }
    }
    // What follows the last "over".
    while (auto after = client.receive(std::chrono::milliseconds(300))) {
      const stSeen m = readMessage(*after);
      if (m.opt == "record") {
        EXPECT_TRUE(greeted) << "a base peer is sent no record";
        EXPECT_EQ(previous, "over") << "a record comes right after \"over\"";
        played.records.push_back(m.str("record"));
      }
      previous = m.opt;
    }
    return played;
  }
};

}  // namespace

TEST_F(RecordsNet, EveryGameIsKeptAndReplaysToTheAnnouncedResult) {
  const std::string path = freshFolder("records-net") + "/games.sqlite";
  options.records = path;
  start();
  const int games = gamesToPlay();
  const std::vector<std::array<int, 4>> announced = playGames(games).results;
  ASSERT_EQ(int(announced.size()), games);
  srv.reset();  // what waits in the writer's queue is written first

  EXPECT_TRUE(linesWith("records:").empty()) << linesWith("records:").front();
  std::string error;
  const auto store = server::CRecordStore::open(path, error, /*readOnly=*/true);
  ASSERT_TRUE(store) << error;
  const auto texts = store->recordTexts(error);
  ASSERT_TRUE(texts) << error;
  ASSERT_EQ(int(texts->size()), games);
  for (std::size_t i = 0; i < texts->size(); ++i) {
    SCOPED_TRACE(i);
    const game::stRecordReading read = game::readRecordJson((*texts)[i]);
    ASSERT_TRUE(read.record) << read.message;
    const game::stGameRecord& record = *read.record;
    EXPECT_GT(record.ended, 1'700'000'000);
    EXPECT_EQ(record.seats[0].name, "player1");
    EXPECT_FALSE(record.seats[0].level);
    EXPECT_EQ(record.seats[1].level, game::BotLevel::kNormal);
    // Replayed through the rules, independently of what the record says.
    const std::optional<game::stGame> end = record.replay();
    ASSERT_TRUE(end);
    ASSERT_TRUE(end->over);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(end->result(s), announced[i][std::size_t(s)]) << s;
  }

  // The operator's report over the same file, from the executable.
  const std::string command =
      std::string(QUARTET_SERVER_PATH) + " --records '" + path + "' --report";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string report;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) report.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0);
  int won = 0, lost = 0;
  for (const auto& result : announced) won += result[0] > 0, lost += result[0] < 0;
  EXPECT_NE(report.find("player1\tall\t" + std::to_string(games) + "\t" + std::to_string(won) +
                        "\t" + std::to_string(lost) + "\t"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("player1\tnormal\t" + std::to_string(games) + "\t"), std::string::npos)
      << report;
}

TEST_F(RecordsNet, ADatabaseItCannotUseIsToldAndTheGamesPlayOn) {
  const std::string path = freshFolder("records-bad") + "/games.sqlite";
  {
    std::ofstream file(path, std::ios::binary);
    file << std::string(8192, 'x');
  }
  const std::string before = bytesOf(path);
  options.records = path;
  options.quiet = true;  // the database's line comes all the same
  start();
  ASSERT_EQ(linesWith("records:").size(), 1u);
  EXPECT_NE(linesWith("records:").front().find(path + ": it is damaged or no database"),
            std::string::npos)
      << linesWith("records:").front();
  EXPECT_NE(linesWith("records:").front().find("running without records"), std::string::npos);
  EXPECT_EQ(playGames(2).results.size(), 2u);
  srv.reset();
  EXPECT_TRUE(bytesOf(path) == before) << "left byte for byte";

  // The report says so too, and fails.
  const std::string command =
      std::string(QUARTET_SERVER_PATH) + " --records '" + path + "' --report 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string said;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) said.append(buffer, n);
  EXPECT_NE(::pclose(pipe), 0);
  EXPECT_NE(said.find("it is damaged or no database"), std::string::npos) << said;
}

TEST_F(RecordsNet, AGreetedPlayerIsSentEachGamesRecordRightAfterOver) {
  start();
  const stPlayed played = playGames(3, /*greeted=*/true);
  ASSERT_EQ(played.results.size(), 3u);
  ASSERT_EQ(played.records.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const game::stRecordReading read = game::readRecordJson(played.records[i]);
    ASSERT_TRUE(read.record) << read.message;
    const std::optional<game::stGame> end = read.record->replay();
    ASSERT_TRUE(end && end->over);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(end->result(s), played.results[i][std::size_t(s)]) << s;
  }
}

// A watcher is sent the record of each game it watched, right after "over",
// and the record replays to the result the watcher was shown.
TEST_F(RecordsNet, AWatcherIsSentTheRecordOfEachGameItWatched) {
  options.showcases = 1;
  options.showcasePause = 0.01;
  options.quiet = true;
  start();
  CTestClient watcher(srv->port());
  ASSERT_TRUE(watcher.connected());
  watcher.send(R"({"opt":"hello","ext":1})");
  ASSERT_TRUE(watcher.receiveKind("hello"));
  watcher.send(R"({"opt":"watch","desk":1})");
  ASSERT_TRUE(watcher.receiveKind("watch"));
  constexpr int kGames = 3;
  std::vector<std::array<int, 4>> announced;
  std::vector<std::string> records;
  std::string previous;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int messages = 0; int(records.size()) < kGames && messages < 100000 &&
                         std::chrono::steady_clock::now() < until;
       ++messages) {
    const auto text = watcher.receive();
    ASSERT_TRUE(text) << "the stream stopped after " << records.size() << " records";
    const stSeen m = readMessage(*text);
    if (m.opt == "over") {
      std::array<int, 4> result{};
      for (std::size_t s = 0; s < 4; ++s) result[s] = std::atoi(m.info[s].second.c_str());
      announced.push_back(result);
    } else if (m.opt == "record") {
      EXPECT_EQ(previous, "over") << "a record comes right after \"over\"";
      records.push_back(m.str("record"));
    } else {
      EXPECT_NE(previous, "over") << "\"" << m.opt << "\" came where the record belongs";
    }
    previous = m.opt;
  }
  ASSERT_EQ(int(records.size()), kGames);
  ASSERT_EQ(announced.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const game::stRecordReading read = game::readRecordJson(records[i]);
    ASSERT_TRUE(read.record) << read.message;
    EXPECT_TRUE(read.record->seats[0].level) << "the showcase's seats are computer players";
    const std::optional<game::stGame> end = read.record->replay();
    ASSERT_TRUE(end && end->over);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(end->result(s), announced[i][std::size_t(s)]) << s;
  }
}
