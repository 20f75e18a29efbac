// The kept games' costs: listing 10,000 games and opening one for its replay
// (the list scene's and the replay's work, no drawing), what the window's
// thread spends on a finished game's record with records on and off, and the
// write itself, which the keeper's thread does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "game/playout.h"
#include "game/record_json.h"
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "scenes/game_records.h"
#include "scenes/replay_model.h"

namespace {

namespace fs = std::filesystem;
constexpr int kKeptGames = 10'000;

game::stGameRecord playedRecord(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  game::stGame course = game::stGame::deal(rng);
  game::stGameRecord record = game::stGameRecord::of(course);
  for (int s = 0; s < cards::kSeats; ++s) {
    record.seats[static_cast<std::size_t>(s)].name = "Player " + std::to_string(s);
  }
  record.seats[1].level = game::BotLevel::kHard;
  record.seats[3].level = game::BotLevel::kHard;
  cards::CardList play;
  std::int64_t millis = 0;
  while (!course.over) {
    game::quickPlay(course, play);
    cards::sortCards(play);
    record.play(course, play, millis += 900);
  }
  return record;
}

fs::path benchFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("quartet-records-bench-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A database of kKeptGames games, made once: a few hundred distinct deals
// repeated, each with its own date.
const std::string& keptDatabase() {
  static const std::string path = [] {
    const std::string file = (benchFolder("list") / "records.sqlite").string();
    std::vector<std::string> texts;
    std::vector<game::stGameRecord> games;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
      games.push_back(playedRecord(seed));
      texts.push_back(game::writeRecordJson(games.back()));
    }
    records::CRecordStore store(file);
    for (int i = 0; i < kKeptGames; ++i) {
      const auto at = static_cast<std::size_t>(i) % games.size();
      store.add(records::summaryOf(games[at], i % 4, 1'700'000'000 + i * 600), texts[at]);
    }
    return file;
  }();
  return path;
}

// The list scene's read: every kept game, newest first.
void BM_ListKeptGames(benchmark::State& state) {
  const std::string& path = keptDatabase();
  for (auto _ : state) {
    const records::CRecordStore store(path, {.readOnly = true});
    benchmark::DoNotOptimize(store.list());
  }
  state.counters["games"] = kKeptGames;
}
BENCHMARK(BM_ListKeptGames)->Unit(benchmark::kMillisecond);

// Listing them and opening one: its text read, checked through the rules
// and the replay's table set at its end.
void BM_ListAndOpenOne(benchmark::State& state) {
  const std::string& path = keptDatabase();
  for (auto _ : state) {
    const records::CRecordStore store(path, {.readOnly = true});
    const std::vector<records::stRecordSummary> games = store.list();
    const records::stRecordSummary& chosen = games[games.size() / 2];
    const game::stRecordReading reading =
        game::readRecordJson(store.recordText(chosen.id).value_or(""));
    scenes::CReplayModel replay(*reading.record, chosen.viewSeat());
    replay.toEnd();
    benchmark::DoNotOptimize(replay.table().points());
  }
}
BENCHMARK(BM_ListAndOpenOne)->Unit(benchmark::kMillisecond);

// The window's share of a finished game: the table hands the record's text
// to keepGameRecord, which reads and checks it and queues it for the keeper.
void BM_GameEndOnTheWindowsThread(benchmark::State& state) {
  const bool keeping = state.range(0) != 0;
  const std::string text = game::writeRecordJson(playedRecord(7));
  std::ostringstream err;
  std::optional<records::CRecordKeeper> keeper;
  if (keeping) {
    keeper.emplace((benchFolder("end") / "records.sqlite").string(), err);
  }
  scenes::installGameRecords({keeper ? &*keeper : nullptr, {}, {}});
  for (auto _ : state) benchmark::DoNotOptimize(scenes::keepGameRecord(text, 0));
  scenes::installGameRecords({});
  state.SetLabel(keeping ? "records on" : "records off");
}
// A bounded count: every game queued is written before the keeper goes.
BENCHMARK(BM_GameEndOnTheWindowsThread)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// One game written to the database in WAL mode, as the keeper's thread does.
void BM_WriteOneGame(benchmark::State& state) {
  const game::stGameRecord record = playedRecord(9);
  const std::string text = game::writeRecordJson(record);
  const records::stRecordSummary summary = records::summaryOf(record, 0, 1'800'000'000);
  records::CRecordStore store((benchFolder("write") / "records.sqlite").string());
  for (auto _ : state) benchmark::DoNotOptimize(store.add(summary, text));
}
BENCHMARK(BM_WriteOneGame)->Unit(benchmark::kMicrosecond);

}  // namespace
