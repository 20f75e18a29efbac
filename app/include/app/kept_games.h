// The kept games from the command line: the game --replay names (a number
// in the records or a record file), and --export, which writes one as a
// record file without opening a window.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "game/record.h"
#include "game/record_json.h"

namespace app {

struct stReplayChoice {
  std::optional<game::stGameRecord> record;
  int viewSeat = 0;   // the seat the game was kept for; 0 for a file or a game watched
  std::string error;  // one line saying why there is no record
};

// What `quartet --replay WHAT` shows: a game of the database at
// `recordsPath` when WHAT is its number, else the record file WHAT.
stReplayChoice chooseReplay(const std::string& what, const std::string& recordsPath);

// A record file, refused unread beyond game::kMaxRecordBytes.
game::stRecordReading readRecordFile(const std::string& path);

// `quartet --export ID FILE`: 0 once written, else 1 after one line on `err`.
int exportKeptGame(const std::string& id, const std::string& file, const std::string& recordsPath,
                   std::ostream& err);

}  // namespace app
