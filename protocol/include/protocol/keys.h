// Every message kind and key of the protocol, spelled once.
#pragma once

#include <string_view>

namespace protocol {

// The kinds: the value of "opt", in requests and server messages alike.
namespace kind {
inline constexpr std::string_view kQuery = "query";
inline constexpr std::string_view kAdd = "add";
inline constexpr std::string_view kChange = "change";
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kGame = "game";
inline constexpr std::string_view kOver = "over";
inline constexpr std::string_view kScore = "score";
inline constexpr std::string_view kRun = "run";
inline constexpr std::string_view kTimeout = "timeout";
// The state of the game given to a player who has taken a kept seat back.
inline constexpr std::string_view kResume = "resume";
// Friends' tables, watchers and game records: sent only between ends that
// have greeted each other with "hello".
inline constexpr std::string_view kHello = "hello";
inline constexpr std::string_view kOpen = "open";
inline constexpr std::string_view kJoin = "join";
inline constexpr std::string_view kTables = "tables";
inline constexpr std::string_view kSit = "sit";
inline constexpr std::string_view kHost = "host";
inline constexpr std::string_view kSay = "say";
inline constexpr std::string_view kWatch = "watch";
inline constexpr std::string_view kUnwatch = "unwatch";
inline constexpr std::string_view kTable = "table";
inline constexpr std::string_view kRefused = "refused";
inline constexpr std::string_view kRecord = "record";
}  // namespace kind

// The values of "do" in a host's request.
namespace host {
inline constexpr std::string_view kBot = "bot";
inline constexpr std::string_view kUnbot = "unbot";
inline constexpr std::string_view kWatchers = "watchers";
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kMatch = "match";
}  // namespace host

// The values of "goal": a match to a number of points, or of games.
namespace goal {
inline constexpr std::string_view kPoints = "points";
inline constexpr std::string_view kGames = "games";
}  // namespace goal

// The values of "why" in "refused".
namespace why {
inline constexpr std::string_view kCode = "code";
inline constexpr std::string_view kGuesses = "guesses";
inline constexpr std::string_view kUnknown = "unknown";
inline constexpr std::string_view kFull = "full";
inline constexpr std::string_view kPlaying = "playing";
inline constexpr std::string_view kSeated = "seated";
inline constexpr std::string_view kTaken = "taken";
inline constexpr std::string_view kEmpty = "empty";
inline constexpr std::string_view kUnready = "unready";
inline constexpr std::string_view kHost = "host";
inline constexpr std::string_view kOften = "often";
inline constexpr std::string_view kRange = "range";
inline constexpr std::string_view kPrivate = "private";
inline constexpr std::string_view kWatchers = "watchers";
inline constexpr std::string_view kWatching = "watching";
// The server runs as many tables with computer players as it allows, from
// the sender's address or in all.
inline constexpr std::string_view kBots = "bots";
}  // namespace why

// The two values of "type" in a "change" request.
namespace change {
inline constexpr std::string_view kReady = "ready";
inline constexpr std::string_view kLeave = "leave";
}  // namespace change

// The keys of the objects.
namespace key {
inline constexpr std::string_view kOpt = "opt";
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kOnline = "online";
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kDesk = "desk";
inline constexpr std::string_view kSite = "site";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kInfo = "info";
inline constexpr std::string_view kReady = "ready";
inline constexpr std::string_view kResult = "result";
inline constexpr std::string_view kCards = "cards";
inline constexpr std::string_view kPer = "per";
inline constexpr std::string_view kSurplus = "surplus";
inline constexpr std::string_view kNow = "now";
inline constexpr std::string_view kScore = "score";
inline constexpr std::string_view kMust = "must";
inline constexpr std::string_view kP0 = "p0";
inline constexpr std::string_view kP1 = "p1";
// A seat kept for a dropped player: the "add" reply's token and the rejoin's
// answer, and the keys of "resume" that no other kind has.
inline constexpr std::string_view kToken = "token";
inline constexpr std::string_view kRejoined = "rejoined";
inline constexpr std::string_view kCounts = "counts";
inline constexpr std::string_view kLast = "last";
inline constexpr std::string_view kClock = "clock";
// Our own additions: the seconds a seat is kept once its connection ends
// ("add"), and the mark of a play or pass the client's countdown made for an
// absent player (requests).
inline constexpr std::string_view kGrace = "grace";
inline constexpr std::string_view kAuto = "auto";
// Friends' tables, watchers and game records.
inline constexpr std::string_view kExt = "ext";
inline constexpr std::string_view kPhrases = "phrases";
inline constexpr std::string_view kCode = "code";
inline constexpr std::string_view kTo = "to";
inline constexpr std::string_view kDo = "do";
inline constexpr std::string_view kLevel = "level";
inline constexpr std::string_view kOn = "on";
inline constexpr std::string_view kPhrase = "phrase";
inline constexpr std::string_view kWhat = "what";
inline constexpr std::string_view kWhy = "why";
inline constexpr std::string_view kPrivate = "private";
inline constexpr std::string_view kHost = "host";
inline constexpr std::string_view kBots = "bots";
inline constexpr std::string_view kWatch = "watch";
inline constexpr std::string_view kWatchers = "watchers";
inline constexpr std::string_view kList = "list";
inline constexpr std::string_view kPlaying = "playing";
inline constexpr std::string_view kSeats = "seats";
inline constexpr std::string_view kBot = "bot";
inline constexpr std::string_view kRecord = "record";
// The match a table plays ("table", and the host's "match"): both sides'
// totals, the games of it that have ended, the goal and its target, the side
// that won.
inline constexpr std::string_view kMatch = "match";
inline constexpr std::string_view kEnded = "ended";
inline constexpr std::string_view kGoal = "goal";
inline constexpr std::string_view kTarget = "target";
inline constexpr std::string_view kWinner = "winner";
}  // namespace key

// What follows a player's name in "change" while a computer player plays its
// seat.
inline constexpr std::string_view kStandInSuffix = "(电脑)";

}  // namespace protocol
