// The kept games from the command line: a game kept in the records is
// exported as a record file that replays to the same game, and a record file
// that can not be replayed is refused with one line before any window opens.
#include "app/kept_games.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "app/launch.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "game/playout.h"
#include "game/record_json.h"
#include "records/record_store.h"
#include "test_support/message_box_recorder.h"

namespace {

namespace fs = std::filesystem;

// Deals from a fixed seed and plays to the end with quickPlay, recording each play sorted; the
// non-ASCII seat name, hard level and fixed end time are fields an export and replay must carry
// over unchanged.
game::stGameRecord playedRecord(std::uint64_t seed) {
  // mt19937_64 yields the same sequence for a seed on every run.
  std::mt19937_64 rng(seed);
  game::stGame course = game::stGame::deal(rng);
  game::stGameRecord record = game::stGameRecord::of(course);
  record.seats[0].name = "我";
  record.seats[1].level = game::BotLevel::kHard;
  record.ended = 1'800'000'000;
  cards::CardList play;
  while (!course.over) {
    game::quickPlay(course, play);
    cards::sortCards(play);
    record.play(course, play, 100);
  }
  return record;
}

// Reads the file as raw bytes; a file that can not be opened reads as an empty string.
std::string textOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KeptGamesTest : public testing::Test {
 protected:
  // Each test starts from cleared configuration and an empty folder under HOME, so no file or
  // setting left by another test reaches it.
  void SetUp() override {
    engine::Configuration::getInstance()->clear();
    folder_ = fs::path(std::getenv("HOME")) / "kept-games";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // Resetting the director matters because the tests check that no OpenGL view was created.
  void TearDown() override { engine::Director::getInstance()->reset(); }

  int run(const std::vector<std::string>& args) {
    return app::runClient(args, options_, out_, err_);
  }
  // Keeps `record` in the user's records, seen from seat 2; its number.
  std::int64_t keep(const game::stGameRecord& record) {
    records::CRecordStore store(records::findRecordsPath());
    EXPECT_EQ(store.problem(), records::StoreProblem::kNone);
    return store.add(records::summaryOf(record, 2, record.ended), game::writeRecordJson(record))
        .value_or(-1);
  }

  fs::path folder_;
  app::stLaunchOptions options_;
  std::ostringstream out_;
  std::ostringstream err_;
  test_support::MessageBoxRecorder boxes_;
};

TEST_F(KeptGamesTest, AKeptGameIsExportedAndTheFileReplaysTheSameGame) {
  const game::stGameRecord record = playedRecord(11);
  const std::int64_t id = keep(record);
  const fs::path file = folder_ / "shared.json";
  // Exit 0 and silence on stderr are required, with stderr printed if it fails.
  ASSERT_EQ(run({"--export", std::to_string(id), file.string()}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr) << "no window";

  const game::stRecordReading reading = game::readRecordJson(textOf(file));
  ASSERT_TRUE(reading.record) << reading.message;
  // The file is checked three ways, parsed directly, chosen by path and chosen by the kept number,
  // and each must equal the original; the number also brings back seat 2, as passed to keep.
  EXPECT_EQ(*reading.record, record);
  const app::stReplayChoice fromFile = app::chooseReplay(file.string(), records::findRecordsPath());
  ASSERT_TRUE(fromFile.record) << fromFile.error;
  EXPECT_EQ(*fromFile.record, record);
  const app::stReplayChoice fromId =
      app::chooseReplay(std::to_string(id), records::findRecordsPath());
  ASSERT_TRUE(fromId.record) << fromId.error;
  EXPECT_EQ(*fromId.record, record);
  EXPECT_EQ(fromId.viewSeat, 2) << "seen from the seat it was kept for";
}

TEST_F(KeptGamesTest, AGameNotKeptIsNotExported) {
  keep(playedRecord(12));
  const fs::path file = folder_ / "none.json";
  // A number nothing was kept under and a word that is no number are both refused with exit 1, one
  // stderr line and no file written.
  EXPECT_EQ(run({"--export", "99", file.string()}), 1);
  EXPECT_EQ(err_.str(), "quartet: no kept game has the number 99\n");
  EXPECT_FALSE(fs::exists(file));
  // Clears the captured stderr so the second message is compared alone.
  err_.str("");
  EXPECT_EQ(run({"--export", "first", file.string()}), 1);
  EXPECT_EQ(err_.str(), "quartet: 'first' is not the number of a kept game\n");
}

struct stBadFile {
  const char* name;
  // Turns the good record text into a bad one; the name also labels the trace and picks out the
  // missing case.
  std::function<std::string(const std::string& good)> spoil;
};

TEST_F(KeptGamesTest, ABadRecordFileIsRefusedWithOneLineAndNoReplay) {
  game::stGameRecord impossible = playedRecord(13);
  // A play of a code that names no card.
  impossible.turns[0].cards = {60};
  const std::string impossibleText = game::writeRecordJson(impossible);
  const std::vector<stBadFile> files = {
      {"malformed", [](const std::string&) { return std::string("{\"format\": quartet"); }},
      {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
      {"too large",
       [](const std::string& good) {
         // Drops the closing brace, adds kMaxRecordBytes spaces and closes again: still
         // well-formed JSON, but good.size() + kMaxRecordBytes bytes long, past the limit.
         return good.substr(0, good.size() - 1) + std::string(game::kMaxRecordBytes, ' ') + "}";
       }},
      {"another version",
       [](const std::string& good) {
         std::string text = good;
         const std::string version = "\"version\":" + std::to_string(game::kRecordVersion);
         const std::size_t at = text.find(version);
         EXPECT_NE(at, std::string::npos);
         // Replaced only if found; the EXPECT_NE above fails the test when the writer no longer
         // puts the version in this exact form.
         if (at != std::string::npos) text.replace(at, version.size(), "\"version\":99");
         return text;
       }},
      {"an impossible game", [&impossibleText](const std::string&) { return impossibleText; }},
      {"missing", [](const std::string&) { return std::string(); }},
  };
  const std::string good = game::writeRecordJson(playedRecord(13));
  for (const stBadFile& bad : files) {
    SCOPED_TRACE(bad.name);
    const fs::path file = folder_ / "bad.json";
    // Removing first keeps the previous case's file from being read in the missing case, where
    // nothing is written and spoil is never called.
    fs::remove(file);
    if (std::string(bad.name) != "missing")
      std::ofstream(file, std::ios::binary) << bad.spoil(good);
    err_.str("");
    EXPECT_EQ(run({"--replay", file.string()}), 1);
    const std::string said = err_.str();
    // Demands that the message start with the program prefix and the file path; the newline count
    // below demands exactly one line.
    EXPECT_EQ(said.rfind("quartet: '" + file.string() + "' can not be replayed: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr)
        << "the replay did not start";
    // No message box either: the refusal is only written to stderr.
    EXPECT_EQ(boxes_.count(), 0u);
  }
}

}  // namespace
