/*
 * Turns a command-line argument into a game record to replay, and copies a kept game out to a
 * file. An argument that reads wholly as a positive integer is taken as the number of a kept game.
 * It is fetched as text from the record store, opened read-only, and then parsed with
 * readRecordJson. Any other argument is treated as a file path and read directly. Failures never
 * throw: chooseReplay leaves the reason in the choice's error, and exportKeptGame writes it to err
 * and returns 1.
 */
#include "app/kept_games.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "records/record_store.h"

namespace app {

namespace {

std::optional<std::int64_t> readId(const std::string& text) {
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole text must be the number: "42" gives 42, while "42a", "0", "-3" and values past int64
  // (result_out_of_range) all give nullopt.
  if (error != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
  return id;
}

// The kept game `id` as text, or the reason there is none.
std::optional<std::string> keptText(std::int64_t id, const std::string& recordsPath,
                                    std::string& error, int* viewSeat) {
  const records::CRecordStore store(recordsPath, {.readOnly = true});
  if (!store.readable()) {
    error = "no kept games can be read from " + recordsPath;
    return std::nullopt;
  }
  std::optional<std::string> text = store.recordText(id);
  if (!text) {
    error = "no kept game has the number " + std::to_string(id);
    return std::nullopt;
  }
  if (viewSeat != nullptr) {
    for (const records::stRecordSummary& game : store.list()) {
      // There is no break, so a repeated id takes the last summary's seat; if the id is absent
      // from the list, *viewSeat keeps whatever it held.
      if (game.id == id) *viewSeat = game.viewSeat();
    }
  }
  return text;
}

}  // namespace

game::stRecordReading readRecordFile(const std::string& path) {
  game::stRecordReading reading;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reading.problem = game::RecordProblem::kMalformed;
    reading.message = "can not read '" + path + "'";
    return reading;
  }
  // Reading stops one byte past the limit, so a huge file is never read whole, yet its excess
  // still shows.
  std::string text(game::kMaxRecordBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // A text one byte past the limit is refused as too large by the reader.
  return game::readRecordJson(text);
}

stReplayChoice chooseReplay(const std::string& what, const std::string& recordsPath) {
  stReplayChoice choice;
  // A number is always tried as a kept game first, so a file named "42" in the working directory
  // is never read as a path.
  if (const std::optional<std::int64_t> id = readId(what)) {
    const std::optional<std::string> text =
        keptText(*id, recordsPath, choice.error, &choice.viewSeat);
    if (!text) return choice;
    game::stRecordReading reading = game::readRecordJson(*text);
    if (!reading.record) {
      choice.error = "kept game " + what + " can not be replayed: " + reading.message;
      return choice;
    }
    choice.record = std::move(reading.record);
    return choice;
  }
  game::stRecordReading reading = readRecordFile(what);
  if (!reading.record) {
    choice.error = "'" + what + "' can not be replayed: " + reading.message;
    return choice;
  }
  choice.record = std::move(reading.record);
  return choice;
}

int exportKeptGame(const std::string& id, const std::string& file, const std::string& recordsPath,
                   std::ostream& err) {
  const std::optional<std::int64_t> number = readId(id);
  // This message stands for the non-number case; keptText overwrites it on a lookup failure, and a
  // parse failure overwrites it again below.
  std::string error = "'" + id + "' is not the number of a kept game";
  std::optional<std::string> text;
  if (number) text = keptText(*number, recordsPath, error, nullptr);
  std::optional<game::stGameRecord> record;
  if (text) {
    game::stRecordReading reading = game::readRecordJson(*text);
    record = std::move(reading.record);
    if (!record) error = "kept game " + id + " is damaged: " + reading.message;
  }
  if (!record) {
    err << "quartet: " << error << "\n";
    return 1;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << game::writeRecordJson(*record, true);
  // Closing before the check lets a failed flush of the buffered text show in the stream state
  // too.
  out.close();
  if (!out) {
    err << "quartet: can not write '" << file << "'\n";
    return 1;
  }
  return 0;
}

}  // namespace app
