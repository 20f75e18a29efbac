// Message decoding with rapidjson's reader and default flags, straight into
// the record: no document is built, and each value is copied once, from the
// reader's string into its field. The default parser recurses once per
// nesting level and would overflow the stack on a text of a few hundred
// thousand "["; the handler refuses to open level 65, which ends the parse.
#include "protocol/message_decoder.h"

#include <rapidjson/reader.h>

#include <array>
#include <span>
#include <string_view>

#include "cards/card.h"
#include "cards/seats.h"
#include "protocol/keys.h"
#include "protocol/limits.h"

namespace protocol {

namespace {

namespace key = key;
namespace kind = kind;

// One bit per field of the record that a key of the root object fills.
enum Field : unsigned {
  kOpt,
  kOnline,
  kName,
  kDesk,
  kSite,
  kCards,
  kPer,
  kSurplus,
  kNow,
  kScore,
  kMust,
  kP0,
  kP1,
  kVersion,
  kInfo,
  kToken,
  kRejoined,
  kCounts,
  kLast,
  kClock,
  kGrace,
  kExt,
  kPhrases,
  kPrivate,
  kCode,
  kHost,
  kBots,
  kWatch,
  kWatchers,
  kList,
  kPhrase,
  kWhat,
  kWhy,
  kRecord,
  kMatch,
  kEnded,
  kGoal,
  kTarget,
  kWinner,
  kNoField,
};

using Fields = std::uint64_t;

constexpr Fields bit(Field field) {
  return Fields{1} << field;
}

struct RootKey {
  std::string_view name;
  Field field;
  std::string stMsg::*text;
  std::int32_t stMsg::*integer;
};

constexpr std::array<RootKey, kNoField> kRootKeys{{
    {key::kOpt, kOpt, &stMsg::opt, nullptr},
    {key::kOnline, kOnline, &stMsg::online, nullptr},
    {key::kName, kName, &stMsg::name, nullptr},
    {key::kDesk, kDesk, nullptr, &stMsg::desk},
    {key::kSite, kSite, nullptr, &stMsg::site},
    {key::kCards, kCards, &stMsg::cards, nullptr},
    {key::kPer, kPer, nullptr, &stMsg::per},
    {key::kSurplus, kSurplus, &stMsg::surplus, nullptr},
    {key::kNow, kNow, nullptr, &stMsg::now},
    {key::kScore, kScore, nullptr, &stMsg::score},
    {key::kMust, kMust, nullptr, &stMsg::must},
    {key::kP0, kP0, &stMsg::p0, nullptr},
    {key::kP1, kP1, &stMsg::p1, nullptr},
    {key::kVersion, kVersion, &stMsg::version, nullptr},
    {key::kInfo, kInfo, nullptr, nullptr},
    {key::kToken, kToken, &stMsg::token, nullptr},
    {key::kRejoined, kRejoined, nullptr, &stMsg::rejoined},
    {key::kCounts, kCounts, &stMsg::counts, nullptr},
    {key::kLast, kLast, &stMsg::last, nullptr},
    {key::kClock, kClock, nullptr, &stMsg::clock},
    {key::kGrace, kGrace, nullptr, &stMsg::grace},
    {key::kExt, kExt, nullptr, &stMsg::ext},
    {key::kPhrases, kPhrases, nullptr, &stMsg::phrases},
    {key::kPrivate, kPrivate, nullptr, &stMsg::privateTable},
    {key::kCode, kCode, &stMsg::code, nullptr},
    {key::kHost, kHost, nullptr, &stMsg::host},
    {key::kBots, kBots, &stMsg::bots, nullptr},
    {key::kWatch, kWatch, nullptr, &stMsg::watch},
    {key::kWatchers, kWatchers, nullptr, &stMsg::watchers},
    {key::kList, kList, nullptr, nullptr},
    {key::kPhrase, kPhrase, nullptr, &stMsg::phrase},
    {key::kWhat, kWhat, &stMsg::what, nullptr},
    {key::kWhy, kWhy, &stMsg::why, nullptr},
    {key::kRecord, kRecord, &stMsg::record, nullptr},
    {key::kMatch, kMatch, &stMsg::match, nullptr},
    {key::kEnded, kEnded, nullptr, &stMsg::games},
    {key::kGoal, kGoal, &stMsg::goal, nullptr},
    {key::kTarget, kTarget, nullptr, &stMsg::target},
    {key::kWinner, kWinner, nullptr, &stMsg::winner},
}};

// Where a root key stands in kRootKeyBySlot: its length and its first two and
// last bytes, which tell the protocol's keys apart, so that a key is found
// with one comparison rather than one per key. Every key has two bytes at least.
constexpr std::size_t kRootKeySlots = 128;
constexpr std::size_t slotOf(std::string_view name) {
  return (name.size() + 2u * static_cast<unsigned char>(name[0]) +
          8u * static_cast<unsigned char>(name[1]) + static_cast<unsigned char>(name.back())) %
         kRootKeySlots;
}

constexpr std::array<Field, kRootKeySlots> kRootKeyBySlot = [] {
  std::array<Field, kRootKeySlots> table{};
  table.fill(kNoField);
  for (std::size_t i = 0; i < kRootKeys.size(); ++i) {
    const RootKey& entry = kRootKeys[i];
    // Two keys in one slot, or a key out of its field's place, stop the build here.
    if (table[slotOf(entry.name)] != kNoField) throw "two root keys share a slot";
    if (entry.field != i) throw "kRootKeys is not in the order of Field";
    table[slotOf(entry.name)] = entry.field;
  }
  return table;
}();

// The fields each kind fills; what other keys filled goes back to its
// initial value once the kind is known, since "opt" may come last.
struct KindFields {
  std::string_view kind;
  Fields fields;
  std::int32_t stSeatInfo::*seatInteger;  // the integer an "info" entry fills
};

constexpr std::array<KindFields, 16> kKindFields{{
    {kind::kQuery, bit(kOnline) | bit(kVersion), nullptr},
    {kind::kAdd, bit(kDesk) | bit(kSite) | bit(kName) | bit(kToken) | bit(kRejoined) | bit(kGrace),
     nullptr},
    {kind::kChange, bit(kInfo), &stSeatInfo::ready},
    // A watcher's deal: no hand, and every seat's count.
    {kind::kStart, bit(kCards) | bit(kCounts), nullptr},
    {kind::kOver, bit(kInfo), &stSeatInfo::result},
    {kind::kGame,
     bit(kPer) | bit(kSurplus) | bit(kNow) | bit(kCards) | bit(kScore) | bit(kMust) | bit(kClock),
     nullptr},
    {kind::kScore, bit(kP0) | bit(kP1), nullptr},
    {kind::kRun, bit(kSite) | bit(kName), nullptr},
    {kind::kResume,
     bit(kCards) | bit(kCounts) | bit(kPer) | bit(kLast) | bit(kNow) | bit(kMust) | bit(kScore) |
         bit(kP0) | bit(kP1) | bit(kClock),
     nullptr},
    {kind::kHello, bit(kExt) | bit(kPhrases), nullptr},
    {kind::kTable,
     bit(kDesk) | bit(kPrivate) | bit(kCode) | bit(kHost) | bit(kBots) | bit(kWatch) |
         bit(kWatchers) | bit(kMatch) | bit(kEnded) | bit(kGoal) | bit(kTarget) | bit(kWinner),
     nullptr},
    {kind::kTables, bit(kList), nullptr},
    {kind::kSay, bit(kSite) | bit(kPhrase), nullptr},
    {kind::kRefused, bit(kWhat) | bit(kWhy), nullptr},
    {kind::kWatch, bit(kDesk), nullptr},
    {kind::kRecord, bit(kRecord), nullptr},
}};

// Byte for byte, inline: keys and kinds are a few bytes long, shorter than a call.
bool sameBytes(std::string_view name, std::string_view key) {
  if (name.size() != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (name[i] != key[i]) return false;
  }
  return true;
}

// The entry of a kind, or null for a text that names none.
const KindFields* kindOf(std::string_view opt) {
  for (const KindFields& entry : kKindFields) {
    if (sameBytes(opt, entry.kind)) return &entry;
  }
  return nullptr;
}

// The keys of an "info" entry.
enum SeatField : unsigned { kSeatName, kSeatReady, kSeatResult, kNoSeatField };

SeatField seatField(std::string_view name) {
  if (sameBytes(name, key::kName)) return kSeatName;
  if (sameBytes(name, key::kReady)) return kSeatReady;
  if (sameBytes(name, key::kResult)) return kSeatResult;
  return kNoSeatField;
}

// The keys of a "list" entry, and of an entry of its "seats".
enum TableField : unsigned {
  kTableDesk,
  kTablePlaying,
  kTableWatchers,
  kTableSeats,
  kNoTableField
};

TableField tableField(std::string_view name) {
  if (sameBytes(name, key::kDesk)) return kTableDesk;
  if (sameBytes(name, key::kPlaying)) return kTablePlaying;
  if (sameBytes(name, key::kWatchers)) return kTableWatchers;
  if (sameBytes(name, key::kSeats)) return kTableSeats;
  return kNoTableField;
}

enum ListedSeatField : unsigned { kListedName, kListedBot, kNoListedField };

ListedSeatField listedSeatField(std::string_view name) {
  if (sameBytes(name, key::kName)) return kListedName;
  if (sameBytes(name, key::kBot)) return kListedBot;
  return kNoListedField;
}

// Up to the first NUL, as the record's texts are read.
std::string_view textOf(const char* text, rapidjson::SizeType length) {
  std::size_t size = 0;
  while (size < length && text[size] != '\0') ++size;
  return {text, size};
}

// The first occurrence of a key in one object: sets `pending` to the key's
// field, or to `none` for a key seen before or not known.
template <typename Known>
void firstOccurrence(Known field, Known none, std::uint32_t& seen, Known& pending) {
  pending = none;
  if (field == none || (seen & (1u << field))) return;
  pending = field;
  seen |= 1u << field;
}

// The reader's events for one text. Depth counts the open objects and arrays:
// the root object's members are at 1, the elements of "info" and "list" at 2,
// an entry's members at 3, the elements of a listed table's "seats" at 4 and
// their members at 5. Only the first occurrence of a key counts, whatever its
// value.
class RecordHandler {
 public:
  explicit RecordHandler(stMsg& message) : message_(message) {}

  bool Null() { return scalar(); }
  bool Bool(bool) { return scalar(); }
  bool Int(int) { return scalar(); }
  bool Uint(unsigned) { return scalar(); }
  bool Int64(std::int64_t) { return scalar(); }
  bool Uint64(std::uint64_t) { return scalar(); }
  bool Double(double) { return scalar(); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return scalar(); }

  // The reader hands over its copy, NUL-terminated at `length`.
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (depth_ == 1 && pending_ != kNoField) {
      const RootKey& entry = kRootKeys[pending_];
      if (entry.text) {
        (message_.*entry.text).assign(textOf(text, length));
      } else if (entry.integer) {
        message_.*entry.integer = cards::parseInteger(text);
      }
      filled_ |= bit(pending_);
    } else if (depth_ == 3 && seat_ >= 0 && seatPending_ != kNoSeatField) {
      stSeatInfo& seat = message_.info[static_cast<std::size_t>(seat_)];
      if (seatPending_ == kSeatName) {
        seat.name.assign(textOf(text, length));
      } else {
        (seatPending_ == kSeatReady ? seat.ready : seat.result) = cards::parseInteger(text);
      }
      seatsFilled_ = true;
    } else if (depth_ == 3 && table_ && tablePending_ != kNoTableField &&
               tablePending_ != kTableSeats) {
      std::int32_t& value = tablePending_ == kTableDesk      ? table_->desk
                            : tablePending_ == kTablePlaying ? table_->playing
                                                             : table_->watchers;
      value = cards::parseInteger(text);
    } else if (depth_ == 5 && listedSeat_ && listedPending_ != kNoListedField) {
      (listedPending_ == kListedName ? listedSeat_->name : listedSeat_->bot)
          .assign(textOf(text, length));
    }
    return scalar();
  }

  bool Key(const char* text, rapidjson::SizeType length, bool) {
    std::string_view name(text, length);
    if (depth_ == 1 && rootIsObject_) {
      pending_ = kNoField;
      Field field = name.size() < 2 ? kNoField : kRootKeyBySlot[slotOf(name)];
      if (field != kNoField && sameBytes(name, kRootKeys[field].name)) {
        if (!(seen_ & bit(field))) pending_ = field;
        seen_ |= bit(field);
      }
    } else if (depth_ == 3 && seat_ >= 0) {
      firstOccurrence(seatField(name), kNoSeatField, seatSeen_, seatPending_);
    } else if (depth_ == 3 && table_) {
      firstOccurrence(tableField(name), kNoTableField, tableSeen_, tablePending_);
    } else if (depth_ == 5 && listedSeat_) {
      firstOccurrence(listedSeatField(name), kNoListedField, listedSeen_, listedPending_);
    }
    return true;
  }

  bool StartObject() {
    if (!open()) return false;
    if (depth_ == 1) {
      rootIsObject_ = true;
    } else if (depth_ == 3 && inInfo_) {
      seat_ = element_ < cards::kSeats ? element_ : -1;
      seatSeen_ = 0;
      seatPending_ = kNoSeatField;
    } else if (depth_ == 3 && inList_) {
      // Entries past the most a list holds are not kept.
      if (message_.list.size() < static_cast<std::size_t>(kMaxListedTables)) {
        table_ = &message_.list.emplace_back();
      }
      tableSeen_ = 0;
      tablePending_ = kNoTableField;
    } else if (depth_ == 5 && inSeats_) {
      listedSeat_ = seatElement_ < cards::kSeats
                        ? &table_->seats[static_cast<std::size_t>(seatElement_)]
                        : nullptr;
      listedSeen_ = 0;
      listedPending_ = kNoListedField;
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return close(); }

  bool StartArray() {
    bool infoOpens = depth_ == 1 && pending_ == kInfo;
    bool listOpens = depth_ == 1 && pending_ == kList;
    bool seatsOpen = depth_ == 3 && table_ && tablePending_ == kTableSeats;
    if (!open()) return false;
    if (infoOpens || listOpens) {
      inInfo_ = infoOpens;
      inList_ = listOpens;
      if (listOpens) filled_ |= bit(kList);
      element_ = 0;
    }
    if (seatsOpen) {
      inSeats_ = true;
      seatElement_ = 0;
    }
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    if (depth_ == 2) inInfo_ = inList_ = false;
    if (depth_ == 4) inSeats_ = false;
    return close();
  }

  // Once the text is parsed: fields that keys of other kinds filled go back
  // to their initial values.
  void keepTheKindsFields() {
    const KindFields* kind = kindOf(message_.opt);
    const Fields fields = kind ? kind->fields : 0;
    std::int32_t stSeatInfo::*seatInteger = kind ? kind->seatInteger : nullptr;
    static const stMsg initial;
    for (const RootKey& entry : kRootKeys) {
      if (entry.field == kOpt || !(filled_ & bit(entry.field)) || (fields & bit(entry.field)))
        continue;
      if (entry.text) message_.*entry.text = initial.*entry.text;
      if (entry.integer) message_.*entry.integer = initial.*entry.integer;
    }
    if ((filled_ & bit(kList)) && !(fields & bit(kList))) message_.list.clear();
    if (!seatsFilled_) return;
    for (stSeatInfo& seat : message_.info) {
      if (!(fields & bit(kInfo))) seat.name.clear();
      if (seatInteger != &stSeatInfo::ready) seat.ready = 0;
      if (seatInteger != &stSeatInfo::result) seat.result = 0;
    }
  }

 private:
  // A value that is not a container: it ends a member, or is an element.
  bool scalar() {
    if (depth_ == 1) pending_ = kNoField;
    if (depth_ == 3) {
      seatPending_ = kNoSeatField;
      tablePending_ = kNoTableField;
    }
    if (depth_ == 5) listedPending_ = kNoListedField;
    if (depth_ == 2 && inInfo_) ++element_;
    if (depth_ == 4 && inSeats_) ++seatElement_;
    return true;
  }
  bool open() {
    if (++depth_ > kMaxJsonDepth) return false;
    // A container is no string: the member it is the value of stays unread.
    if (depth_ == 2) pending_ = kNoField;
    if (depth_ == 4) {
      seatPending_ = kNoSeatField;
      tablePending_ = kNoTableField;
    }
    if (depth_ == 6) listedPending_ = kNoListedField;
    return true;
  }
  bool close() {
    if (depth_ == 3 && inInfo_) {
      seat_ = -1;
      ++element_;
    }
    if (depth_ == 3) table_ = nullptr;
    if (depth_ == 5 && inSeats_) {
      listedSeat_ = nullptr;
      ++seatElement_;
    }
    if (depth_ == 2) pending_ = kNoField;
    if (depth_ == 4) tablePending_ = kNoTableField;
    --depth_;
    return true;
  }

  stMsg& message_;
  int depth_ = 0;
  bool rootIsObject_ = false;
  Fields seen_ = 0;
  Fields filled_ = 0;
  Field pending_ = kNoField;
  bool inInfo_ = false;
  bool inList_ = false;
  int element_ = 0;
  int seat_ = -1;
  std::uint32_t seatSeen_ = 0;
  SeatField seatPending_ = kNoSeatField;
  bool seatsFilled_ = false;
  // The listed table being read, and the seat of its "seats" being read.
  stListedTable* table_ = nullptr;
  std::uint32_t tableSeen_ = 0;
  TableField tablePending_ = kNoTableField;
  bool inSeats_ = false;
  int seatElement_ = 0;
  stListedSeat* listedSeat_ = nullptr;
  std::uint32_t listedSeen_ = 0;
  ListedSeatField listedPending_ = kNoListedField;
};

// A text parsed where it lies, up to its end or its first NUL byte, with no
// terminator after it: rapidjson's in-place parsing unescapes each string over
// itself and ends it with a NUL written at or before its closing quote.
class InPlaceText {
 public:
  using Ch = char;
  explicit InPlaceText(std::span<char> text)
      : src_(text.data()), dst_(nullptr), head_(text.data()), end_(text.data() + text.size()) {}
  Ch Peek() const { return src_ != end_ ? *src_ : '\0'; }
  Ch Take() { return src_ != end_ ? *src_++ : '\0'; }
  std::size_t Tell() const { return static_cast<std::size_t>(src_ - head_); }
  Ch* PutBegin() { return dst_ = src_; }
  void Put(Ch c) { *dst_++ = c; }
  std::size_t PutEnd(Ch* begin) const { return static_cast<std::size_t>(dst_ - begin); }
  void Flush() {}
  Ch* Push(std::size_t count) {
    Ch* begin = dst_;
    dst_ += count;
    return begin;
  }
  void Pop(std::size_t count) { dst_ -= count; }

 private:
  char* src_;
  char* dst_;
  char* head_;
  char* end_;
};

}  // namespace

}  // namespace protocol

// The stream is a few pointers: the reader may copy it into registers.
template <>
struct rapidjson::StreamTraits<protocol::InPlaceText> {
  enum { copyOptimization = 1 };
};

namespace protocol {

// The reader and its stack, kept from one text to the next.
struct CMessageDecoder::Memory {
  rapidjson::Reader reader;
};

CMessageDecoder::CMessageDecoder() : memory_(std::make_unique<Memory>()) {}
CMessageDecoder::~CMessageDecoder() = default;

bool CMessageDecoder::decode(std::span<char> text, stMsg& message) {
  RecordHandler handler(message);
  InPlaceText stream(text);
  bool parsed = !memory_->reader.Parse<rapidjson::kParseInsituFlag>(stream, handler).IsError();
  if (!parsed) return false;
  handler.keepTheKindsFields();
  return true;
}

void resetDecoded(stMsg& message) {
  static const stMsg initial;
  const KindFields* kind = kindOf(message.opt);
  if (!message.opt.empty()) message.opt.clear();
  if (!kind) return;
  // Only what differs is written: the record was last read on another core.
  for (const RootKey& entry : kRootKeys) {
    if (!(kind->fields & bit(entry.field))) continue;
    if (entry.text && !(message.*entry.text).empty()) (message.*entry.text).clear();
    if (entry.integer && message.*entry.integer != initial.*entry.integer)
      message.*entry.integer = initial.*entry.integer;
  }
  if ((kind->fields & bit(kList)) && !message.list.empty()) message.list.clear();
  if (!(kind->fields & bit(kInfo))) return;
  for (std::size_t i = 0; i < message.info.size(); ++i) {
    stSeatInfo& seat = message.info[i];
    if (!seat.name.empty()) seat.name.clear();
    if (seat.ready != initial.info[i].ready) seat.ready = initial.info[i].ready;
    if (seat.result != initial.info[i].result) seat.result = initial.info[i].result;
  }
}

std::optional<stMsg> decodeMessage(std::string_view text) {
  CMessageDecoder decoder;
  stMsg message;
  std::string copy(text);
  if (!decoder.decode(copy, message)) return std::nullopt;
  return message;
}

bool isVersionMismatch(const stMsg& message) {
  return message.opt == kind::kQuery && message.version != kClientVersion;
}

}  // namespace protocol
