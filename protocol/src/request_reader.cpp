// Request reading with rapidjson's iterative parser.
#include "protocol/request_reader.h"

#include <rapidjson/document.h>

#include "protocol/keys.h"
#include "protocol/limits.h"

namespace protocol {
namespace {

namespace key = key;
namespace kind = kind;

// The empty-end iterator means the key is absent; `object` must be an object, which parseRequest
// checks before any lookup. The StringRef wraps `name` without copying it.
rapidjson::Value::ConstMemberIterator member(const rapidjson::Value& object,
                                             std::string_view name) {
  return object.FindMember(
      rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size())));
}

bool readInt(const rapidjson::Value& object, std::string_view name, int& out) {
  auto it = member(object, name);
  // IsInt is false for a fraction such as 1.5 and for numbers outside int's range, so those count
  // as a wrong type; `out` is untouched on failure.
  if (it == object.MemberEnd() || !it->value.IsInt()) return false;
  out = it->value.GetInt();
  return true;
}

bool readString(const rapidjson::Value& object, std::string_view name, std::string& out) {
  auto it = member(object, name);
  if (it == object.MemberEnd() || !it->value.IsString()) return false;
  out.assign(it->value.GetString(), it->value.GetStringLength());
  return true;
}

// An optional key: absent is fine, present with another type is not.
bool readOptionalInt(const rapidjson::Value& object, std::string_view name, int& out) {
  auto it = member(object, name);
  // When absent, `out` keeps what stRequest{} gave it.
  if (it == object.MemberEnd()) return true;
  if (!it->value.IsInt()) return false;
  out = it->value.GetInt();
  return true;
}

bool readOptionalString(const rapidjson::Value& object, std::string_view name,
                        std::optional<std::string>& out) {
  auto it = member(object, name);
  if (it == object.MemberEnd()) return true;
  if (!it->value.IsString()) return false;
  out.emplace(it->value.GetString(), it->value.GetStringLength());
  return true;
}

HostAction hostAction(const std::optional<std::string>& text) {
  // A missing "do", or one naming no action, gives kUnknown, while the request itself still
  // parses.
  if (!text) return HostAction::kUnknown;
  if (*text == host::kBot) return HostAction::kBot;
  if (*text == host::kUnbot) return HostAction::kUnbot;
  if (*text == host::kWatchers) return HostAction::kWatchers;
  if (*text == host::kStart) return HostAction::kStart;
  if (*text == host::kMatch) return HostAction::kMatch;
  return HostAction::kUnknown;
}

// The extension's requests: the kind is set first, so that a mistyped one
// from a connection that never said hello can be ignored like any unknown
// kind.
bool readExtension(const rapidjson::Value& doc, std::string_view opt, stRequest& request) {
  std::optional<std::string> text;
  if (opt == kind::kHello) {
    request.kind = RequestKind::kHello;
    // Any "ext" is answered with the server's own.
    readInt(doc, key::kExt, request.ext);
    return true;
  }
  if (opt == kind::kOpen) {
    request.kind = RequestKind::kOpen;
    return true;
  }
  if (opt == kind::kTables) {
    request.kind = RequestKind::kTables;
    return true;
  }
  if (opt == kind::kUnwatch) {
    request.kind = RequestKind::kUnwatch;
    return true;
  }
  if (opt == kind::kJoin || opt == kind::kWatch) {
    request.kind = opt == kind::kJoin ? RequestKind::kJoin : RequestKind::kWatch;
    // Join and watch take a desk number, a code, both or neither; only the types of keys that are
    // present are checked.
    return readOptionalInt(doc, key::kDesk, request.desk) &&
           readOptionalString(doc, key::kCode, request.code);
  }
  // Read before the kind is known because sit, say and host all need it. For other kinds the
  // result is unused, though desk and site may already be filled.
  const bool seatKeys = readOptionalInt(doc, key::kDesk, request.desk) &&
                        readOptionalInt(doc, key::kSite, request.site);
  if (opt == kind::kSit) {
    request.kind = RequestKind::kSit;
    return seatKeys && readOptionalInt(doc, key::kTo, request.to);
  }
  if (opt == kind::kSay) {
    request.kind = RequestKind::kSay;
    return seatKeys && readOptionalInt(doc, key::kPhrase, request.phrase);
  }
  if (opt == kind::kHost) {
    request.kind = RequestKind::kHost;
    std::optional<std::string> level;
    std::optional<std::string> goal;
    // Any present key of the wrong type rejects the whole host request.
    if (!seatKeys || !readOptionalString(doc, key::kDo, text) ||
        !readOptionalInt(doc, key::kTo, request.to) ||
        !readOptionalInt(doc, key::kOn, request.on) ||
        !readOptionalString(doc, key::kLevel, level) ||
        !readOptionalString(doc, key::kGoal, goal) ||
        !readOptionalInt(doc, key::kTarget, request.target))
      return false;
    request.action = hostAction(text);
    // An absent level or goal becomes an empty text.
    request.level = level.value_or("");
    request.goal = goal.value_or("");
    return true;
  }
  // An unknown kind parses as well, with request.kind left at the value stRequest{} gives it.
  return true;
}

}  // namespace

bool isExtensionRequest(RequestKind kind) {
  // Exactly the kinds readExtension sets; query, add, ready, leave and game are not among them.
  switch (kind) {
    case RequestKind::kHello:
    case RequestKind::kOpen:
    case RequestKind::kJoin:
    case RequestKind::kTables:
    case RequestKind::kSit:
    case RequestKind::kHost:
    case RequestKind::kSay:
    case RequestKind::kWatch:
    case RequestKind::kUnwatch:
      return true;
    default:
      return false;
  }
}

ParseResult parseRequest(std::string_view text, stRequest& request) {
  // Cleared first so that nothing from an earlier request carries over, though a malformed text
  // may still leave some fields filled.
  request = stRequest{};
  // The parser would take a NUL byte for the end of the text.
  if (text.find('\0') != std::string_view::npos) return ParseResult::kMalformed;
  rapidjson::Document doc;
  // The iterative parser keeps its nesting on the heap, so a deeply nested text does not grow the
  // call stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) return ParseResult::kMalformed;
  std::string opt;
  // A root without a string "opt" is malformed, whatever else it holds.
  if (!readString(doc, key::kOpt, opt)) return ParseResult::kMalformed;

  if (opt == kind::kQuery) {
    request.kind = RequestKind::kQuery;
  } else if (opt == kind::kAdd) {
    request.kind = RequestKind::kAdd;
    // A token of any other type or size is no token; the join stays a join.
    if (auto it = member(doc, key::kToken); it != doc.MemberEnd() && it->value.IsString() &&
                                            it->value.GetStringLength() <= kMaxTokenBytes)
      request.token.assign(it->value.GetString(), it->value.GetStringLength());
  } else if (opt == kind::kChange) {
    std::string type;
    if (!readString(doc, key::kType, type) || !readInt(doc, key::kDesk, request.desk) ||
        !readInt(doc, key::kSite, request.site))
      return ParseResult::kMalformed;
    // Any other "type" still returns kOk, with the kind left at its initial value.
    if (type == change::kReady)
      request.kind = RequestKind::kReady;
    else if (type == change::kLeave)
      request.kind = RequestKind::kLeave;
  } else if (opt == kind::kGame) {
    if (!readInt(doc, key::kDesk, request.desk) || !readInt(doc, key::kSite, request.site) ||
        !readString(doc, key::kCards, request.cards))
      return ParseResult::kMalformed;
    request.kind = RequestKind::kGame;
    int automatic = 0;
    // Only an integer 1 marks the play as automatic; "auto":true or "auto":2 leaves it a player's
    // own act.
    request.automatic = readInt(doc, key::kAuto, automatic) && automatic == 1;
  } else if (!readExtension(doc, opt, request)) {
    return ParseResult::kMalformed;
  }
  return ParseResult::kOk;
}

// Accepts runs of one or two digits, each ended by a comma except possibly the last: "3,14," and
// "3,14" pass, "" passes, while ",3," fails on its leading comma and "123," fails on its third
// digit.
bool isStrictCardListText(std::string_view text) {
  bool inNumber = false;
  std::size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // Codes have at most two digits; longer runs can not name a card.
      if (++digits > 2) return false;
      inNumber = true;
    } else if (c == ',' && inNumber) {
      inNumber = false;
      digits = 0;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace protocol
