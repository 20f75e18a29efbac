// Fuzz body of the server's receive path: its frame decoder fed in arbitrary
// pieces, and the request reader on every frame, both against plain readings
// of the protocol.
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_bodies.h"
#include "fuzz_check.h"
#include "protocol/framing.h"
#include "protocol/request_reader.h"

namespace fuzz {
namespace {

using protocol::RequestKind;

struct stServerReading {
  std::vector<std::string> frames;
  bool broken = false;  // a length of 0 or above the limit
};

stServerReading readServerStream(const std::string& bytes) {
  stServerReading reading;
  std::size_t at = 0;
  while (bytes.size() - at >= 4) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
      length |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    if (length == 0 || length > protocol::kMaxRequestLength) {
      reading.broken = true;
      break;
    }
    if (bytes.size() - at - 4 < length) break;
    reading.frames.push_back(bytes.substr(at + 4, length));
    at += 4 + length;
  }
  return reading;
}

const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
    if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == key)
      return &it->value;
  return nullptr;
}

bool isString(const rapidjson::Value& object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v && v->IsString();
}

bool isInt(const rapidjson::Value& object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v && v->IsInt();
}

std::string stringOf(const rapidjson::Value& object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return std::string(v->GetString(), v->GetStringLength());
}

// A request is well formed when it is one JSON object without a NUL byte,
// with a string "opt", and with the keys its kind needs of the types the
// client writes them in.
void checkRequest(const std::string& text) {
  protocol::stRequest got;
  const bool ok = protocol::parseRequest(text, got) == protocol::ParseResult::kOk;

  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  bool want = text.find('\0') == std::string::npos && !doc.HasParseError() && doc.IsObject() &&
              isString(doc, "opt");
  protocol::RequestKind kind = protocol::RequestKind::kOther;
  if (want) {
    const std::string opt = stringOf(doc, "opt");
    if (opt == "query") {
      kind = protocol::RequestKind::kQuery;
    } else if (opt == "add") {
      kind = protocol::RequestKind::kAdd;
    } else if (opt == "change") {
      want = isString(doc, "type") && isInt(doc, "desk") && isInt(doc, "site");
      if (want && stringOf(doc, "type") == "ready") kind = protocol::RequestKind::kReady;
      if (want && stringOf(doc, "type") == "leave") kind = protocol::RequestKind::kLeave;
    } else if (opt == "game") {
      want = isInt(doc, "desk") && isInt(doc, "site") && isString(doc, "cards");
      kind = protocol::RequestKind::kGame;
    } else if (opt == "hello" || opt == "open" || opt == "join" || opt == "tables" ||
               opt == "sit" || opt == "host" || opt == "say" || opt == "watch" ||
               opt == "unwatch") {
      // The extension's kinds have tests of their own; here they must only be
      // read without harm.
      return;
    }
  }
  FUZZ_CHECK(ok == want);
  if (!ok) return;
  FUZZ_CHECK(got.kind == kind);
  if (kind == protocol::RequestKind::kReady || kind == protocol::RequestKind::kLeave ||
      kind == protocol::RequestKind::kGame) {
    FUZZ_CHECK(got.desk == member(doc, "desk")->GetInt());
    FUZZ_CHECK(got.site == member(doc, "site")->GetInt());
  }
  if (kind == protocol::RequestKind::kGame) {
    FUZZ_CHECK(got.cards == stringOf(doc, "cards"));
    // Strict card-list text: codes of one or two digits, each followed by a
    // comma but the last, which may have one too.
    bool strict = true;
    std::size_t digits = 0;
    for (char c : got.cards) {
      if (c >= '0' && c <= '9')
        strict = strict && ++digits <= 2;
      else if (c == ',' && digits > 0)
        digits = 0;
      else
        strict = false;
    }
    FUZZ_CHECK(protocol::isStrictCardListText(got.cards) == strict);
  }
}

}  // namespace

void serverRequests(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  std::uint32_t cut = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const stServerReading want = readServerStream(bytes);

  protocol::CFrameDecoder decoder(protocol::kMaxRequestLength);
  std::vector<std::string> frames;
  std::string frame;
  std::size_t at = 0;
  while (!decoder.failed() && at < bytes.size()) {
    std::size_t piece = bytes.size() - at;
    if (cut != 0) {
      cut = cut * 1103515245u + 12345u;
      piece = std::min<std::size_t>(piece, 1 + (cut >> 16) % 64);
    }
    decoder.feed(bytes.data() + at, piece);
    at += piece;
    while (decoder.next(frame) == protocol::CFrameDecoder::Result::kFrame) frames.push_back(frame);
    // Never more held than one frame being received and its length.
    FUZZ_CHECK(decoder.failed() || decoder.buffered() < 4 + protocol::kMaxRequestLength);
  }
  FUZZ_CHECK(frames == want.frames);
  FUZZ_CHECK(decoder.failed() == want.broken);
  if (decoder.failed()) {
    FUZZ_CHECK(!decoder.feed("x", 1) &&
               decoder.next(frame) != protocol::CFrameDecoder::Result::kFrame);
  }
  for (const std::string& text : frames) checkRequest(text);
}

}  // namespace fuzz
