// Request texts, built by plain concatenation.
#include "protocol/requests.h"

#include <string_view>

#include "protocol/keys.h"
#include "protocol/limits.h"

namespace protocol {

namespace {

namespace key = key;
namespace kind = kind;

// Appends `"name":` for the value that follows; the name goes in exactly as given, with nothing
// escaped.
void addKey(std::string& text, std::string_view name) {
  text += '"';
  text += name;
  text += "\":";
}

// Wraps the value in double quotes exactly as given.
void addText(std::string& text, std::string_view value) {
  text += '"';
  text += value;
  text += '"';
}

// `{"opt":"<kind>"`, without the closing brace.
std::string opening(std::string_view opt) {
  // Every request starts this way, with the kind under key::kOpt first; each caller appends its
  // own fields and then the closing brace itself.
  std::string text = "{";
  addKey(text, key::kOpt);
  addText(text, opt);
  return text;
}

// `,"desk":D,"site":S`.
void addDeskSite(std::string& text, std::int32_t desk, std::int32_t site) {
  // Both go in as bare numbers, not quoted, so a site of -1 is written as -1.
  text += ',';
  addKey(text, key::kDesk);
  text += std::to_string(desk);
  text += ',';
  addKey(text, key::kSite);
  text += std::to_string(site);
}

// `,"<name>":<number>`.
void addNumber(std::string& text, std::string_view name, std::int32_t value) {
  text += ',';
  addKey(text, name);
  text += std::to_string(value);
}

// `,"<name>":"<value>"`.
void addTextKey(std::string& text, std::string_view name, std::string_view value) {
  text += ',';
  addKey(text, name);
  addText(text, value);
}

// A host's request up to its "to", or its "do" when it names no seat.
std::string hostHead(std::int32_t desk, std::int32_t site, std::string_view action) {
  // Field order is opt, desk, site, then do; the bot, watcher and match requests append their own
  // fields after this and close the object.
  std::string text = opening(kind::kHost);
  addDeskSite(text, desk, site);
  addTextKey(text, key::kDo, action);
  return text;
}

// Unlike hostHead, the type comes before desk and site, and the object is closed here, so
// readyRequest and leaveRequest differ only in the type text.
std::string changeRequest(std::string_view type, std::int32_t desk, std::int32_t site) {
  std::string text = opening(kind::kChange);
  text += ',';
  addKey(text, key::kType);
  addText(text, type);
  addDeskSite(text, desk, site);
  return text + "}";
}

// The game request up to the opening quote of its cards.
std::string gameHead(std::int32_t desk, std::int32_t site) {
  // The text ends inside an open string, so each caller must append its card numbers and then `"}`
  // to close both the string and the object.
  std::string text = opening(kind::kGame);
  addDeskSite(text, desk, site);
  text += ',';
  addKey(text, key::kCards);
  text += '"';
  return text;
}

}  // namespace

std::string onlineQueryRequest() {
  return opening(kind::kQuery) + "}";
}

std::string quickJoinRequest() {
  return opening(kind::kAdd) + "}";
}

std::string rejoinRequest(std::string_view token) {
  std::string text = opening(kind::kAdd);
  text += ',';
  // The token goes in as quoted text under the same kind as quickJoinRequest; only the token tells
  // the two apart.
  addKey(text, key::kToken);
  addText(text, token);
  return text + "}";
}

std::string readyRequest(std::int32_t desk, std::int32_t site) {
  return changeRequest(change::kReady, desk, site);
}

std::string leaveRequest(std::int32_t desk, std::int32_t site) {
  return changeRequest(change::kLeave, desk, site);
}

std::string passRequest(std::int32_t desk, std::int32_t site) {
  // Nothing goes between the quotes, so a pass carries an empty cards string.
  return gameHead(desk, site) + "\"}";
}

std::string playRequest(std::int32_t desk, std::int32_t site, std::span<const std::int32_t> cards) {
  std::string text = gameHead(desk, site);
  // Every card is followed by a comma, the last one too: cards 3 and 17 give `"3,17,"`, and an
  // empty span gives the same text as passRequest.
  for (std::int32_t card : cards) {
    text += std::to_string(card);
    text += ',';
  }
  text += "\"}";
  return text;
}

std::string autoLeadRequest(std::int32_t desk, std::int32_t site, std::int32_t card) {
  // A single card with no trailing comma, so card 5 gives `"5"` where playRequest would give
  // `"5,"`.
  return gameHead(desk, site) + std::to_string(card) + "\"}";
}

std::string asAutomatic(std::string request) {
  // A text that is empty or does not end in a closing brace is returned untouched; otherwise the
  // brace is dropped and the key::kAuto key with the number 1 is added before a new brace, so
  // `{"opt":"<kind>"}` becomes `{"opt":"<kind>","<auto>":1}`.
  if (request.empty() || request.back() != '}') return request;
  request.pop_back();
  request += ',';
  addKey(request, key::kAuto);
  return request + "1}";
}

std::string helloRequest() {
  std::string text = opening(kind::kHello);
  // The extension version goes in as a bare number taken from kExtensionVersion.
  addNumber(text, key::kExt, kExtensionVersion);
  return text + "}";
}

std::string openTableRequest() {
  return opening(kind::kOpen) + "}";
}

std::string joinByCodeRequest(std::string_view code) {
  std::string text = opening(kind::kJoin);
  // Same kind as joinTableRequest; here the code travels as text, there the desk as a number.
  addTextKey(text, key::kCode, code);
  return text + "}";
}

std::string joinTableRequest(std::int32_t desk) {
  std::string text = opening(kind::kJoin);
  addNumber(text, key::kDesk, desk);
  return text + "}";
}

std::string tableListRequest() {
  return opening(kind::kTables) + "}";
}

std::string sitRequest(std::int32_t desk, std::int32_t site, std::int32_t to) {
  std::string text = opening(kind::kSit);
  addDeskSite(text, desk, site);
  addNumber(text, key::kTo, to);
  return text + "}";
}

std::string addBotRequest(std::int32_t desk, std::int32_t site, std::int32_t to,
                          std::string_view level) {
  // The host kind and the bot action come first, then the target seat and the level text.
  std::string text = hostHead(desk, site, host::kBot);
  addNumber(text, key::kTo, to);
  addTextKey(text, key::kLevel, level);
  return text + "}";
}

std::string removeBotRequest(std::int32_t desk, std::int32_t site, std::int32_t to) {
  std::string text = hostHead(desk, site, host::kUnbot);
  addNumber(text, key::kTo, to);
  return text + "}";
}

std::string startGameRequest(std::int32_t desk, std::int32_t site) {
  return hostHead(desk, site, host::kStart) + "}";
}

std::string admitWatchersRequest(std::int32_t desk, std::int32_t site, bool admit) {
  std::string text = hostHead(desk, site, host::kWatchers);
  // The flag travels as the number 1 or 0.
  addNumber(text, key::kOn, admit ? 1 : 0);
  return text + "}";
}

std::string matchGoalRequest(std::int32_t desk, std::int32_t site, std::string_view goal,
                             std::int32_t target) {
  std::string text = hostHead(desk, site, host::kMatch);
  addTextKey(text, key::kGoal, goal);
  addNumber(text, key::kTarget, target);
  return text + "}";
}

std::string sayRequest(std::int32_t desk, std::int32_t site, std::int32_t phrase) {
  std::string text = opening(kind::kSay);
  addDeskSite(text, desk, site);
  addNumber(text, key::kPhrase, phrase);
  return text + "}";
}

std::string watchRequest(std::int32_t desk) {
  std::string text = opening(kind::kWatch);
  addNumber(text, key::kDesk, desk);
  return text + "}";
}

std::string watchCodeRequest(std::string_view code) {
  std::string text = opening(kind::kWatch);
  // Same kind as watchRequest, with a code text in place of a desk number.
  addTextKey(text, key::kCode, code);
  return text + "}";
}

std::string unwatchRequest() {
  return opening(kind::kUnwatch) + "}";
}

}  // namespace protocol
