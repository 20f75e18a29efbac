// The server's reading of the client's requests (numbers as JSON numbers).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace protocol {

enum class RequestKind {
  kQuery,
  kAdd,
  kReady,
  kLeave,
  kGame,
  // Friends' tables and watchers, from a connection that said hello.
  kHello,
  kOpen,
  kJoin,
  kTables,
  kSit,
  kHost,
  kSay,
  kWatch,
  kUnwatch,
  kOther
};

// The values of "do" in a host's request; kUnknown for any other text.
enum class HostAction { kUnknown, kBot, kUnbot, kWatchers, kStart, kMatch };

// True for the kinds a connection may send only once greeted.
bool isExtensionRequest(RequestKind kind);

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
  // "join" and "watch" by a private table's code, as sent; absent: by "desk".
  std::optional<std::string> code;
  // The extension's numbers; -1 when the key is missing, so that a missing
  // key reads as out of range.
  int to = -1;                               // "sit", "host": the seat asked for
  int ext = 0;                               // "hello": the extension the client knows
  int phrase = -1;                           // "say"
  int on = -1;                               // "host" "watchers": 1 admits them, 0 does not
  HostAction action = HostAction::kUnknown;  // "host"
  std::string level;                         // "host" "bot", as sent
  std::string goal;                          // "host" "match", as sent
  int target = -1;                           // "host" "match"
};

enum class ParseResult {
  kOk,
  // Not a JSON object with a string "opt", or a known kind with mistyped
  // keys; `kind` is still set for a known kind.
  kMalformed,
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
