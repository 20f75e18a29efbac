// The server's reading of the client's requests (numbers as JSON numbers).
#pragma once

#include <string>
#include <string_view>

namespace protocol {

enum class RequestKind { kQuery, kAdd, kReady, kLeave, kGame, kOther };

struct stRequest {
  RequestKind kind = RequestKind::kOther;
  int desk = -1;
  int site = -1;
  std::string cards;  // "game" only, as sent
  // "game" only: the client's countdown made this play for a player who
  // let the turn run out ("auto" the number 1; anything else is not).
  bool automatic = false;
  // "add" only: a seat's token, as sent; empty when there is none, or it is
  // not a string or longer than kMaxTokenBytes (an ordinary quick join).
  std::string token;
};

enum class ParseResult {
  kOk,
  kMalformed,  // not a JSON object with a string "opt", or a known kind with mistyped keys
};

// Never throws and never reads past `text`; deeply nested input is parsed
// without recursion.
ParseResult parseRequest(std::string_view text, stRequest& request);

// True when `text` is a plain card-list text: decimal codes separated by
// commas, a trailing comma allowed, nothing else (the empty text is a pass).
// Looser texts that the card-list reader would still accept ("7x", " 7") are
// refused so that a play means exactly what it says.
bool isStrictCardListText(std::string_view text);

}  // namespace protocol
