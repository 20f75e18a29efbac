// The player's kept games as the scenes reach them: the keeper that writes
// each finished game and the database the lists read. The client installs
// them once at start-up; without them nothing is kept and the lists are
// empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/record.h"
#include "records/record_keeper.h"

namespace scenes {

struct stGameRecords {
  records::CRecordKeeper* keeper = nullptr;  // null: no game is kept
  std::string path;                          // the database; empty: none
  std::string exportFolder;                  // where a replay's export goes
};

void installGameRecords(stGameRecords records);
const stGameRecords& gameRecords();

// Keeps a finished game from its record as the server sent it, seen from
// `ownSeat` (records::kWatched for a game watched); false, and nothing kept,
// when the text is no record of a game.
bool keepGameRecord(const std::string& recordJson, int ownSeat);

// The lobby's quiet line when the records are off; empty while they are on.
std::string gameRecordsNotice();

}  // namespace scenes
