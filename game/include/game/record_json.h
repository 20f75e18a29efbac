// A game's record as a JSON text: the one format records are kept, sent and
// shared in (docs/records.md). Reading trusts nothing: the text is checked
// for its form, its version and its size, and the game it tells is played
// through the rules, so that whatever is read is a game that can be replayed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/record.h"

namespace game {

// The format's name and the version this program writes and reads.
inline constexpr std::string_view kRecordFormat = "quartet-record";
inline constexpr int kRecordVersion = 1;
// A longer text is refused unread.
inline constexpr std::size_t kMaxRecordBytes = 1u << 20;

enum class RecordProblem {
  kNone,
  kTooLarge,      // longer than kMaxRecordBytes
  kMalformed,     // not JSON, truncated, or not a record's shape
  kNewerVersion,  // written by a later version of the program
  kOtherVersion,  // a version this program never wrote
  kImpossible,    // no game gives it: the deal, a turn or the outcome
};

struct stRecordReading {
  std::optional<stGameRecord> record;  // none unless every check passed
  RecordProblem problem = RecordProblem::kNone;
  std::string message;  // one line saying what is wrong; empty when read
};

// The record as one JSON text; indented over several lines when `pretty`.
std::string writeRecordJson(const stGameRecord& record, bool pretty = false);

stRecordReading readRecordJson(std::string_view text);

}  // namespace game
