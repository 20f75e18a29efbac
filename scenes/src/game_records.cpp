/*
 * Keeps one process-wide stGameRecords that the scenes install once and then read. keepGameRecord
 * parses the server's JSON record of a finished game and gives the installed keeper a summary
 * together with the raw JSON. gameRecordsNotice reports the keeper's current problem as text for
 * the lobby. When no keeper is installed, both do nothing.
 */
#include "scenes/game_records.h"

#include <chrono>
#include <cstdio>

#include "game/record_json.h"
#include "records/record_summary.h"

namespace scenes {

namespace {

// A function-local static is built on first use, so it exists before any caller reaches it,
// whatever order the translation units start in.
stGameRecords& installed() {
  static stGameRecords records;
  return records;
}

}  // namespace

void installGameRecords(stGameRecords records) {
  installed() = std::move(records);
}

const stGameRecords& gameRecords() {
  return installed();
}

// Returns false when there is no keeper or the JSON cannot be read; in the second case the
// reader's message goes to stderr.
bool keepGameRecord(const std::string& recordJson, int ownSeat) {
  records::CRecordKeeper* keeper = installed().keeper;
  if (keeper == nullptr) return false;
  game::stRecordReading reading = game::readRecordJson(recordJson);
  if (!reading.record) {
    std::fprintf(stderr, "quartet: the server's record of the game was not kept: %s\n",
                 reading.message.c_str());
    return false;
  }
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // A record whose end time is 0 is stamped with the current Unix time in seconds.
  const std::int64_t ended = reading.record->ended != 0 ? reading.record->ended : now;
  keeper->keep(records::summaryOf(*reading.record, ownSeat, ended), recordJson);
  return true;
}

std::string gameRecordsNotice() {
  const records::CRecordKeeper* keeper = installed().keeper;
  if (keeper == nullptr) return {};
  return std::string(records::problemChinese(keeper->problem()));
}

}  // namespace scenes
