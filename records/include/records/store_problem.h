// Why the client's game records are off, told once on stderr (English) and
// quietly in the lobby (Chinese). The game plays on whatever the reason.
#pragma once

#include <string_view>

namespace records {

enum class StoreProblem {
  kNone,
  kUnreachable,  // no folder for it, or the file can not be opened
  kLocked,       // another program holds it locked
  kReadOnly,     // it may be read but not written
  kFull,         // the disk (or the store's limit) has no room
  kCorrupt,      // not a database of ours, or damaged
  kNewer,        // written by a newer version of the client
  kFailed,       // any other failure of the database
};

// "the database is locked by another program", for the stderr line.
std::string_view problemEnglish(StoreProblem problem);
// The lobby's quiet notice: "牌局记录已关闭：…".
std::string_view problemChinese(StoreProblem problem);

}  // namespace records
