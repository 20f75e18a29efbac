// The record's JSON text (docs/records.md): written with rapidjson's writer,
// read into a document whose every value is checked for its place and type
// before the game it tells is checked through the rules.
#include "game/record_json.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <limits>

#include "game/record_check.h"

namespace game {

namespace {

// The format's keys, spelled once.
namespace key {
// Writer and reader use these same constants, so a written key and the key looked up can not
// differ.
constexpr std::string_view kFormat = "format";
constexpr std::string_view kVersion = "version";
constexpr std::string_view kEnded = "ended";
constexpr std::string_view kSeats = "seats";
constexpr std::string_view kName = "name";
constexpr std::string_view kLevel = "level";
constexpr std::string_view kHand = "hand";
constexpr std::string_view kLeader = "leader";
constexpr std::string_view kTurns = "turns";
constexpr std::string_view kSeat = "seat";
constexpr std::string_view kCards = "cards";
constexpr std::string_view kMillis = "ms";
constexpr std::string_view kRounds = "rounds";
constexpr std::string_view kWinner = "winner";
constexpr std::string_view kPoints = "points";
constexpr std::string_view kScore = "score";
constexpr std::string_view kOver = "over";
constexpr std::string_view kResult = "result";
}  // namespace key

using rapidjson::SizeType;
using rapidjson::Value;

// Gives rapidjson the text with its length, so no terminating NUL is needed; the viewed text must
// outlive the use of the reference.
rapidjson::GenericStringRef<char> ref(std::string_view text) {
  return {text.data(), SizeType(text.size())};
}

// A template over the writer, so one body emits both the compact and the pretty text; it keeps
// only a reference to the writer.
template <typename Writer>
class CRecordWriter {
 public:
  explicit CRecordWriter(Writer& w) : w_(w) {}

  // Emits the members in a fixed order: format, version, optional ended, seats, leader, turns,
  // rounds, score, over, result. Each comma expression writes a key and then its value.
  void record(const stGameRecord& r) {
    w_.StartObject();
    string(key::kFormat, kRecordFormat);
    key(key::kVersion), w_.Int(kRecordVersion);
    // An ended of 0 is left out; the reader then leaves r.ended as it was.
    if (r.ended != 0) key(key::kEnded), w_.Int64(r.ended);
    key(key::kSeats), w_.StartArray();
    for (const stSeatRecord& seat : r.seats) {
      w_.StartObject();
      string(key::kName, seat.name);
      // A seat without a level gets no level key; the reader takes an absent or null level as
      // none.
      if (seat.level) string(key::kLevel, botLevelName(*seat.level));
      cardList(key::kHand, seat.hand);
      w_.EndObject();
    }
    w_.EndArray();
    key(key::kLeader), w_.Int(r.leader);
    key(key::kTurns), w_.StartArray();
    for (const stTurnRecord& turn : r.turns) {
      w_.StartObject();
      key(key::kSeat), w_.Int(turn.seat);
      cardList(key::kCards, turn.cards);
      key(key::kMillis), w_.Int64(turn.millis);
      w_.EndObject();
    }
    w_.EndArray();
    key(key::kRounds), w_.StartArray();
    for (const stRoundRecord& round : r.rounds) {
      w_.StartObject();
      key(key::kWinner), w_.Int(round.winner);
      key(key::kPoints), w_.Int(round.points);
      key(key::kTurns), w_.Uint64(round.turns);
      w_.EndObject();
    }
    w_.EndArray();
    ints(key::kScore, r.sideScore);
    key(key::kOver), w_.Bool(r.over);
    ints(key::kResult, r.result);
    w_.EndObject();
  }

 private:
  Writer& w_;

  // Passes the length explicitly, as ref does for lookups.
  void key(std::string_view name) { w_.Key(name.data(), SizeType(name.size())); }
  void string(std::string_view name, std::string_view value) {
    key(name);
    w_.String(value.data(), SizeType(value.size()));
  }
  void cardList(std::string_view name, const cards::CardList& list) {
    key(name), w_.StartArray();
    for (cards::CardCode code : list) w_.Int(code);
    w_.EndArray();
  }
  template <std::size_t N>
  void ints(std::string_view name, const std::array<int, N>& values) {
    key(name), w_.StartArray();
    for (int v : values) w_.Int(v);
    w_.EndArray();
  }
};

// Reads the document's values into a record, stopping at the first one out
// of place with a message that names where it is.
class CRecordReader {
 public:
  std::string message;

  // Looks up the four required members before reading any, so a missing one is reported first.
  // Seats must number exactly kSeats, which keeps r.seats[s] in range. Turns and rounds are
  // resized to the document's lengths before filling. Format and version are not read here;
  // readRecordJson checks them beforehand.
  bool record(const Value& doc, stGameRecord& r) {
    if (!doc.IsObject()) return fail("the text is no JSON object");
    const Value* seats = member(doc, key::kSeats, "");
    const Value* turns = member(doc, key::kTurns, "");
    const Value* rounds = member(doc, key::kRounds, "");
    const Value* over = member(doc, key::kOver, "");
    if (!seats || !turns || !rounds || !over) return false;
    const auto ended = doc.FindMember(ref(key::kEnded));
    if (ended != doc.MemberEnd() && !int64(ended->value, std::string(key::kEnded), r.ended))
      return false;
    // The exact length is what makes indexing r.seats by s below stay in bounds.
    if (!array(*seats, std::string(key::kSeats), cards::kSeats)) return false;
    for (SizeType s = 0; s < seats->Size(); ++s)
      if (!seat((*seats)[s], std::string(key::kSeats) + at(s), r.seats[s])) return false;
    if (!intMember(doc, key::kLeader, "", r.leader)) return false;
    if (!array(*turns, std::string(key::kTurns))) return false;
    r.turns.resize(turns->Size());
    for (SizeType i = 0; i < turns->Size(); ++i)
      if (!turn((*turns)[i], std::string(key::kTurns) + at(i), r.turns[i])) return false;
    if (!array(*rounds, std::string(key::kRounds))) return false;
    r.rounds.resize(rounds->Size());
    for (SizeType i = 0; i < rounds->Size(); ++i)
      if (!round((*rounds)[i], std::string(key::kRounds) + at(i), r.rounds[i])) return false;
    if (!over->IsBool()) return fail(std::string(key::kOver) + " is not true or false");
    r.over = over->GetBool();
    // The && stops at the first failure, so the message names score before result.
    return ints(doc, key::kScore, r.sideScore) && ints(doc, key::kResult, r.result);
  }

 private:
  // Stores the message and returns false, so a check can end with `return fail(...)`.
  bool fail(std::string text) {
    message = std::move(text);
    return false;
  }
  static std::string at(SizeType i) { return "[" + std::to_string(i) + "]"; }
  // For example, where "seats[2]" and name "hand" give "seats[2].hand"; at the top level, where ""
  // gives just "hand".
  static std::string path(const std::string& where, std::string_view name) {
    return where.empty() ? std::string(name) : where + "." + std::string(name);
  }

  // On a missing member it sets the message and returns nullptr; callers then return false without
  // a message of their own.
  const Value* member(const Value& object, std::string_view name, const std::string& where) {
    const auto it = object.FindMember(ref(name));
    if (it == object.MemberEnd()) {
      fail(path(where, name) + " is missing");
      return nullptr;
    }
    return &it->value;
  }
  // A size of 0 accepts an array of any length.
  bool array(const Value& value, const std::string& where, SizeType size = 0) {
    if (!value.IsArray()) return fail(where + " is not an array");
    if (size != 0 && value.Size() != size)
      return fail(where + " holds " + std::to_string(value.Size()) + " values, not " +
                  std::to_string(size));
    return true;
  }
  bool int64(const Value& value, const std::string& where, std::int64_t& out) {
    // IsInt64 is false for a number written with a fraction or exponent, such as 1.0, and for
    // values beyond the 64-bit range.
    if (!value.IsInt64()) return fail(where + " is not a whole number");
    out = value.GetInt64();
    return true;
  }
  bool integer(const Value& value, const std::string& where, int& out) {
    // IsInt is false beyond the range of int, so such a value is refused rather than cut short.
    if (!value.IsInt()) return fail(where + " is not a whole number");
    out = value.GetInt();
    return true;
  }
  bool intMember(const Value& object, std::string_view name, const std::string& where, int& out) {
    const Value* value = member(object, name, where);
    return value && integer(*value, path(where, name), out);
  }
  template <std::size_t N>
  bool ints(const Value& object, std::string_view name, std::array<int, N>& out) {
    const Value* value = member(object, name, "");
    const std::string where(name);
    // The array must hold exactly N values, and each is named by its index, as in "score[1]".
    if (!value || !array(*value, where, SizeType(N))) return false;
    for (SizeType i = 0; i < N; ++i)
      if (!integer((*value)[i], where + at(i), out[i])) return false;
    return true;
  }
  bool cardList(const Value& object, std::string_view name, const std::string& where,
                cards::CardList& out) {
    const Value* value = member(object, name, where);
    const std::string place = path(where, name);
    if (!value || !array(*value, place)) return false;
    // Codes are not checked to be cards here; recordProblem does that once the whole record is
    // read.
    out.resize(value->Size());
    for (SizeType i = 0; i < value->Size(); ++i)
      if (!integer((*value)[i], place + at(i), out[i])) return false;
    // Sorted so the record holds cards in the order sortCards gives, the same order play stores.
    cards::sortCards(out);
    return true;
  }
  bool seat(const Value& value, const std::string& where, stSeatRecord& out) {
    if (!value.IsObject()) return fail(where + " is not an object");
    const Value* name = member(value, key::kName, where);
    if (!name) return false;
    if (!name->IsString()) return fail(path(where, key::kName) + " is not a string");
    out.name.assign(name->GetString(), name->GetStringLength());
    const auto level = value.FindMember(ref(key::kLevel));
    // A null level counts the same as an absent one.
    if (level != value.MemberEnd() && !level->value.IsNull()) {
      if (!level->value.IsString()) return fail(path(where, key::kLevel) + " is not a string");
      out.level = parseBotLevel(level->value.GetString());
      if (!out.level)
        return fail(path(where, key::kLevel) + " \"" + level->value.GetString() +
                    "\" is no computer player's level");
    }
    return cardList(value, key::kHand, where, out.hand);
  }
  bool turn(const Value& value, const std::string& where, stTurnRecord& out) {
    if (!value.IsObject()) return fail(where + " is not an object");
    // The ms member is looked up first but tested last. A later failing lookup overwrites the
    // message, so it names the first of seat, cards and ms to fail.
    const Value* millis = member(value, key::kMillis, where);
    return intMember(value, key::kSeat, where, out.seat) &&
           cardList(value, key::kCards, where, out.cards) && millis &&
           int64(*millis, path(where, key::kMillis), out.millis);
  }
  bool round(const Value& value, const std::string& where, stRoundRecord& out) {
    if (!value.IsObject()) return fail(where + " is not an object");
    // The count is read as an int and refused when negative before it becomes a size_t, so -1 can
    // not wrap to a huge count.
    int turns = 0;
    if (!intMember(value, key::kWinner, where, out.winner) ||
        !intMember(value, key::kPoints, where, out.points) ||
        !intMember(value, key::kTurns, where, turns))
      return false;
    if (turns < 0) return fail(path(where, key::kTurns) + " is negative");
    out.turns = std::size_t(turns);
    return true;
  }
};

// A refusal carries no record, only the problem's kind and its message.
stRecordReading refused(RecordProblem problem, std::string message) {
  return {std::nullopt, problem, std::move(message)};
}

}  // namespace

// The pretty form indents by two spaces and keeps each array on one line, so a hand or a turn's
// cards stay on a single line.
std::string writeRecordJson(const stGameRecord& record, bool pretty) {
  rapidjson::StringBuffer buffer;
  if (pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    CRecordWriter(w).record(record);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    CRecordWriter(w).record(record);
  }
  return {buffer.GetString(), buffer.GetSize()};
}

// The steps run in order: the size limit, then parsing, then the object, format and version, then
// structure through CRecordReader, then the rules through recordProblem. Each failure maps to its
// own RecordProblem kind. The size check comes before parsing, which bounds the parser's work.
stRecordReading readRecordJson(std::string_view text) {
  if (text.size() > kMaxRecordBytes)
    return refused(RecordProblem::kTooLarge, "the record is " + std::to_string(text.size()) +
                                                 " bytes long; at most " +
                                                 std::to_string(kMaxRecordBytes) + " are read");
  // Parsing with an explicit length means the text need not end in NUL; the encoding flag makes
  // invalid UTF-8 a parse error.
  rapidjson::Document doc;
  // Iterative: a deeply nested text costs heap, not the stack.
  doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(),
                                                                                    text.size());
  if (doc.HasParseError())
    return refused(RecordProblem::kMalformed, std::string("the record is no whole JSON text: ") +
                                                  rapidjson::GetParseError_En(doc.GetParseError()) +
                                                  " (at byte " +
                                                  std::to_string(doc.GetErrorOffset()) + ")");
  if (!doc.IsObject()) return refused(RecordProblem::kMalformed, "the record is no JSON object");
  const auto format = doc.FindMember(ref(key::kFormat));
  // Format is checked before version, so a text that is no record is reported as such, not as the
  // wrong version.
  if (format == doc.MemberEnd() || !format->value.IsString() ||
      format->value.GetString() != kRecordFormat)
    return refused(RecordProblem::kMalformed,
                   "the text is no game record (its \"format\" is not \"" +
                       std::string(kRecordFormat) + "\")");
  const auto version = doc.FindMember(ref(key::kVersion));
  // A missing or non-integer version counts as another version, not as a malformed text.
  if (version == doc.MemberEnd() || !version->value.IsInt())
    return refused(RecordProblem::kOtherVersion, "the record's version is missing");
  const int v = version->value.GetInt();
  // A higher version is told apart from a lower one: only the higher points to a newer program.
  if (v > kRecordVersion)
    return refused(RecordProblem::kNewerVersion,
                   "the record is of version " + std::to_string(v) +
                       ", written by a newer program; this one reads version " +
                       std::to_string(kRecordVersion));
  if (v != kRecordVersion)
    return refused(RecordProblem::kOtherVersion,
                   "the record is of version " + std::to_string(v) + ", which no program wrote");

  stGameRecord record;
  CRecordReader reader;
  if (!reader.record(doc, record))
    return refused(RecordProblem::kMalformed, "the record is malformed: " + reader.message);
  // Structure is checked first, then the rules, so a record reaching recordProblem has every value
  // of the right type.
  if (std::string problem = recordProblem(record); !problem.empty())
    return refused(RecordProblem::kImpossible, "the record is no possible game: " + problem);
  return {std::move(record), RecordProblem::kNone, {}};
}

}  // namespace game
