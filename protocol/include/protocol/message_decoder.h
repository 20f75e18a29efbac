// The client's decoding of a server message text into an stMsg, free of
// sockets and threads. Every value is read as a JSON string; what is absent or of another
// type leaves its field at the initial value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/message.h"

namespace protocol {

// Parses the text up to its end or its first NUL byte as one JSON document,
// by rapidjson's default grammar (no comments, no trailing commas), and fills
// `message`, given at its initial values, by its kind; false when the text is
// not valid JSON or is nested deeper than kMaxJsonDepth (the record is then
// unspecified). Parses in place: the text's bytes are overwritten. Keeps its
// parsing memory from one text to the next; one decoder per thread.
class CMessageDecoder {
 public:
  CMessageDecoder();
  ~CMessageDecoder();
  CMessageDecoder(const CMessageDecoder&) = delete;
  CMessageDecoder& operator=(const CMessageDecoder&) = delete;

  bool decode(std::span<char> text, stMsg& message);

 private:
  struct Memory;
  std::unique_ptr<Memory> memory_;
};

// Back to the initial values, for a record that decode() filled: only its
// `opt` and the fields of its kind can differ from them, and only those are
// read. Any other record needs a whole reset.
void resetDecoded(stMsg& message);

// The same with a decoder of its own: a fresh record, or nullopt.
std::optional<stMsg> decodeMessage(std::string_view text);

// True when a decoded message must end the client: a query reply announcing
// another version than kClientVersion.
bool isVersionMismatch(const stMsg& message);

}  // namespace protocol
