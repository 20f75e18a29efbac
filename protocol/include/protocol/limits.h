// The facts of the wire that client and server share: the port, the version,
// and the limits each side enforces on what it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace protocol {

inline constexpr std::uint16_t kServerPort = 9999;
// The version the server announces in every query reply, and the client expects.
inline constexpr std::string_view kClientVersion = "26";

// A server message longer than this is refused by the client without being
// allocated.
inline constexpr std::uint32_t kMaxFrameLength = 1u << 20;
// A request longer than this is refused by the server before a byte of it is
// buffered.
inline constexpr std::uint32_t kMaxRequestLength = 64 * 1024;
// Server messages nested deeper than this are refused before they reach the
// parser.
inline constexpr int kMaxJsonDepth = 64;

// A "token" longer than this is not read at all (its form is in
// seat_token.h).
inline constexpr std::size_t kMaxTokenBytes = 64;
// The client's turn countdown starts at this many seconds where the server
// tells no "clock" for the turn.
inline constexpr int kTurnCountdownSeconds = 30;

// TCP keep-alive on both ends: after this many seconds without traffic the
// kernel probes the peer, every interval seconds, and gives the connection up
// after the count of unanswered probes, so a peer whose machine or route has
// gone is found in under half a minute even where no request is due.
inline constexpr int kKeepAliveIdleSeconds = 10;
inline constexpr int kKeepAliveIntervalSeconds = 5;
inline constexpr int kKeepAliveProbes = 3;

// The extension both ends speak once greeted ("ext").
inline constexpr int kExtensionVersion = 1;
// A private table's code: this many characters of the alphabet, which
// leaves out 0, 1, I and O so that a code read aloud or copied by hand
// cannot be mistaken; 32 symbols, 5 bits each.
inline constexpr std::size_t kTableCodeLength = 6;
inline constexpr std::string_view kTableCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
// Quick phrases are sent by number, 0 up to this count less one.
inline constexpr int kQuickPhrases = 12;
// The most tables one "tables" answer lists.
inline constexpr int kMaxListedTables = 50;
// What the server allows: wrong codes from one address a minute, seconds
// between one player's quick phrases, and between one connection's lists.
inline constexpr int kWrongCodesPerMinute = 10;
inline constexpr int kPhraseIntervalSeconds = 3;
inline constexpr int kTablesIntervalSeconds = 1;
// A match: the points a side must reach, or the games it lasts, within
// these bounds; a quick table plays to the default.
inline constexpr int kMinMatchPoints = 100;
inline constexpr int kMaxMatchPoints = 10000;
inline constexpr int kMinMatchGames = 1;
inline constexpr int kMaxMatchGames = 99;
inline constexpr int kDefaultMatchPoints = 1000;

}  // namespace protocol
