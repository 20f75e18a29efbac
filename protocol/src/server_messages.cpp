// Message writing with rapidjson's Writer, so that every text is escaped.
#include "protocol/server_messages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "protocol/keys.h"
#include "protocol/limits.h"

namespace protocol {
namespace {

namespace key = key;
namespace kind = kind;

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Both the key and the value pass through the Writer with explicit lengths, so the views need no
// terminating null and any quote or control character in the value is escaped.
void field(Writer& w, std::string_view name, std::string_view value) {
  w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
  w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// The number is written as a JSON string, not a JSON number: 7 becomes "7", so every int field in
// these messages reaches the client quoted.
void field(Writer& w, std::string_view name, int value) {
  field(w, name, std::to_string(value));
}

// A bare key, for a value the caller then writes itself, such as an array.
void writeKey(Writer& w, std::string_view name) {
  w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

// Each message is made by constructing one of these, which opens the object and writes the kind
// first, then writing fields through writer(), then calling finish() once to close the object and
// take the text.
class CMessage {
 public:
  explicit CMessage(std::string_view opt) : writer_(buffer_) {
    writer_.StartObject();
    field(writer_, key::kOpt, opt);
  }
  Writer& writer() { return writer_; }
  std::string finish() {
    writer_.EndObject();
    // GetSize gives the length, so the copy does not stop at an embedded null.
    return std::string(buffer_.GetString(), buffer_.GetSize());
  }

 private:
  // Declared before writer_ so that it is constructed first; the writer is bound to it in the
  // constructor's initializer list.
  rapidjson::StringBuffer buffer_;
  Writer writer_;
};

// After the kind comes the info key holding an array with one object per seat, each with its name
// and its value under valueKey: the ready key for a change message, the result key for an over
// message.
std::string formatSeats(std::string_view opt, std::string_view valueKey, const SeatViews& seats) {
  CMessage m(opt);
  Writer& w = m.writer();
  w.Key(key::kInfo.data(), static_cast<rapidjson::SizeType>(key::kInfo.size()));
  w.StartArray();
  for (const stSeatView& seat : seats) {
    w.StartObject();
    field(w, key::kName, seat.name);
    field(w, valueKey, seat.value);
    w.EndObject();
  }
  w.EndArray();
  return m.finish();
}

std::string formatCounts(const std::array<int, cards::kSeats>& counts) {
  std::string text;
  for (std::size_t site = 0; site < counts.size(); ++site)
    text += (site ? "," : "") + std::to_string(counts[site]);
  return text;
}

}  // namespace

std::string formatQueryReply(int online) {
  CMessage m(kind::kQuery);
  field(m.writer(), key::kOnline, online);
  field(m.writer(), key::kVersion, kClientVersion);
  return m.finish();
}

std::string formatAddReply(int desk, int site, std::string_view name, std::string_view token,
                           int grace) {
  CMessage m(kind::kAdd);
  field(m.writer(), key::kDesk, desk);
  field(m.writer(), key::kSite, site);
  field(m.writer(), key::kName, name);
  // With no token neither the token nor the grace is written, so the grace argument then goes
  // unused.
  if (!token.empty()) {
    field(m.writer(), key::kToken, token);
    field(m.writer(), key::kGrace, grace);
  }
  return m.finish();
}

std::string formatRejoinReply(int desk, int site, std::string_view name, std::string_view token,
                              int grace) {
  CMessage m(kind::kAdd);
  field(m.writer(), key::kDesk, desk);
  field(m.writer(), key::kSite, site);
  field(m.writer(), key::kName, name);
  field(m.writer(), key::kToken, token);
  // Unlike formatAddReply, the token and grace are written every time, together with rejoined as
  // "1".
  field(m.writer(), key::kRejoined, 1);
  field(m.writer(), key::kGrace, grace);
  return m.finish();
}

std::string formatRejoinRefused() {
  CMessage m(kind::kAdd);
  // A refused rejoin is told as desk -1, site -1 and an empty name with rejoined "0", and carries
  // no token or grace.
  field(m.writer(), key::kDesk, -1);
  field(m.writer(), key::kSite, -1);
  field(m.writer(), key::kName, "");
  field(m.writer(), key::kRejoined, 0);
  return m.finish();
}

std::string formatResume(const stResumeView& view) {
  CMessage m(kind::kResume);
  Writer& w = m.writer();
  field(w, key::kCards, cards::formatCardList(view.hand));
  field(w, key::kCounts, formatCounts(view.counts));
  field(w, key::kPer, view.per);
  field(w, key::kLast, cards::formatCardList(view.last));
  field(w, key::kNow, view.now);
  field(w, key::kMust, view.must ? 1 : 0);
  field(w, key::kScore, view.score);
  field(w, key::kP0, view.p0);
  field(w, key::kP1, view.p1);
  field(w, key::kClock, view.clock);
  return m.finish();
}

std::string formatChange(const SeatViews& seats) {
  return formatSeats(kind::kChange, key::kReady, seats);
}

std::string formatStart(const cards::CardList& hand) {
  CMessage m(kind::kStart);
  field(m.writer(), key::kCards, cards::formatCardList(hand));
  return m.finish();
}

std::string formatGame(int per, int surplus, int now, std::string_view cards, int score, bool must,
                       int clock) {
  CMessage m(kind::kGame);
  Writer& w = m.writer();
  field(w, key::kPer, per);
  field(w, key::kSurplus, surplus);
  field(w, key::kNow, now);
  field(w, key::kCards, cards);
  field(w, key::kScore, score);
  field(w, key::kMust, must ? 1 : 0);
  // A negative clock leaves the key out entirely.
  if (clock >= 0) field(w, key::kClock, clock);
  return m.finish();
}

std::string formatScore(int p0, int p1) {
  CMessage m(kind::kScore);
  field(m.writer(), key::kP0, p0);
  field(m.writer(), key::kP1, p1);
  return m.finish();
}

std::string formatOver(const SeatViews& seats) {
  return formatSeats(kind::kOver, key::kResult, seats);
}

std::string formatRun(int site, std::string_view name) {
  CMessage m(kind::kRun);
  field(m.writer(), key::kSite, site);
  field(m.writer(), key::kName, name);
  return m.finish();
}

std::string formatTimeout() {
  // A message of the kind alone, the object closed right after opt.
  return CMessage(kind::kTimeout).finish();
}

std::string formatHello(int phrases) {
  CMessage m(kind::kHello);
  field(m.writer(), key::kExt, kExtensionVersion);
  field(m.writer(), key::kPhrases, phrases);
  return m.finish();
}

std::string formatTable(const stTableView& view) {
  std::string bots;
  // Seat levels are joined with commas, one slot per seat even when empty; seatLevels splits them
  // back, so {"", "x", "", "y"} gives ",x,,y" and returns to the same four strings.
  for (std::size_t site = 0; site < view.bots.size(); ++site)
    bots += (site ? "," : "") + view.bots[site];
  CMessage m(kind::kTable);
  Writer& w = m.writer();
  field(w, key::kDesk, view.desk);
  field(w, key::kPrivate, view.isPrivate ? 1 : 0);
  field(w, key::kCode, view.code);
  field(w, key::kHost, view.host);
  field(w, key::kBots, bots);
  field(w, key::kWatch, view.watch ? 1 : 0);
  field(w, key::kWatchers, view.watchers);
  // The two match numbers are sent as one text, such as "2,1".
  field(w, key::kMatch, std::to_string(view.match[0]) + "," + std::to_string(view.match[1]));
  field(w, key::kEnded, view.games);
  field(w, key::kGoal, view.goal);
  field(w, key::kTarget, view.target);
  field(w, key::kWinner, view.winner);
  return m.finish();
}

std::string formatTables(const std::vector<stListedTable>& tables) {
  CMessage m(kind::kTables);
  Writer& w = m.writer();
  // The list holds one object per table, each with its own nested seats array of name and bot
  // pairs.
  writeKey(w, key::kList);
  w.StartArray();
  for (const stListedTable& table : tables) {
    w.StartObject();
    field(w, key::kDesk, table.desk);
    field(w, key::kPlaying, table.playing);
    field(w, key::kWatchers, table.watchers);
    writeKey(w, key::kSeats);
    w.StartArray();
    for (const stListedSeat& seat : table.seats) {
      w.StartObject();
      field(w, key::kName, seat.name);
      field(w, key::kBot, seat.bot);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  return m.finish();
}

std::string formatSay(int site, int phrase) {
  CMessage m(kind::kSay);
  field(m.writer(), key::kSite, site);
  field(m.writer(), key::kPhrase, phrase);
  return m.finish();
}

std::string formatWatchReply(int desk) {
  CMessage m(kind::kWatch);
  field(m.writer(), key::kDesk, desk);
  return m.finish();
}

std::string formatWatcherStart(const std::array<int, cards::kSeats>& counts) {
  CMessage m(kind::kStart);
  // A watcher gets an empty cards text and only how many cards each seat holds.
  field(m.writer(), key::kCards, "");
  field(m.writer(), key::kCounts, formatCounts(counts));
  return m.finish();
}

std::string formatRefused(std::string_view what, std::string_view why) {
  CMessage m(kind::kRefused);
  field(m.writer(), key::kWhat, what);
  field(m.writer(), key::kWhy, why);
  return m.finish();
}

std::string formatRecord(std::string_view recordJson) {
  CMessage m(kind::kRecord);
  // The record JSON is sent as an escaped string value, not as a nested object, so the receiver
  // has to parse it a second time.
  field(m.writer(), key::kRecord, recordJson);
  return m.finish();
}

}  // namespace protocol
