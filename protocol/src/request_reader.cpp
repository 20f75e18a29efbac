// Request reading with rapidjson's iterative parser.
#include "protocol/request_reader.h"

#include <rapidjson/document.h>

#include "protocol/keys.h"
#include "protocol/limits.h"

namespace protocol {
namespace {

namespace key = key;
namespace kind = kind;

rapidjson::Value::ConstMemberIterator member(const rapidjson::Value& object,
                                             std::string_view name) {
  return object.FindMember(
      rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size())));
}

bool readInt(const rapidjson::Value& object, std::string_view name, int& out) {
  auto it = member(object, name);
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

}  // namespace

ParseResult parseRequest(std::string_view text, stRequest& request) {
  request = stRequest{};
  // The parser would take a NUL byte for the end of the text.
  if (text.find('\0') != std::string_view::npos) return ParseResult::kMalformed;
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) return ParseResult::kMalformed;
  std::string opt;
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
    request.automatic = readInt(doc, key::kAuto, automatic) && automatic == 1;
  }
  return ParseResult::kOk;
}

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
