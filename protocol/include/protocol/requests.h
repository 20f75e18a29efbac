// The texts of every request the client sends, byte for byte. Numbers are
// written as plain decimal JSON numbers; nothing else varies.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace protocol {

std::string onlineQueryRequest();
std::string quickJoinRequest();
// The quick join that asks for a kept seat back; `token` is well formed
// (protocol/seat_token.h).
std::string rejoinRequest(std::string_view token);
std::string readyRequest(std::int32_t desk, std::int32_t site);
std::string leaveRequest(std::int32_t desk, std::int32_t site);
std::string passRequest(std::int32_t desk, std::int32_t site);
// Every code is followed by a comma, the last one included.
std::string playRequest(std::int32_t desk, std::int32_t site, std::span<const std::int32_t> cards);
// One code with no comma after it.
std::string autoLeadRequest(std::int32_t desk, std::int32_t site, std::int32_t card);
// A play or pass request as the countdown sends it when the turn runs out:
// the same text with "auto":1 last, so that the server can tell a player who
// is away from one who acts.
std::string asAutomatic(std::string request);

// Friends' tables: sent only once the server has answered the greeting.
std::string helloRequest();
std::string openTableRequest();
// `code` is a code as normalizeTableCode gives it (protocol/table_code.h).
std::string joinByCodeRequest(std::string_view code);
std::string joinTableRequest(std::int32_t desk);
std::string tableListRequest();
std::string sitRequest(std::int32_t desk, std::int32_t site, std::int32_t to);
// The host's requests; `level` is one of the computer players' level names.
std::string addBotRequest(std::int32_t desk, std::int32_t site, std::int32_t to,
                          std::string_view level);
std::string removeBotRequest(std::int32_t desk, std::int32_t site, std::int32_t to);
std::string startGameRequest(std::int32_t desk, std::int32_t site);
std::string admitWatchersRequest(std::int32_t desk, std::int32_t site, bool admit);
// A new match to `target` points or games (`goal`: goal::kPoints or
// goal::kGames).
std::string matchGoalRequest(std::int32_t desk, std::int32_t site, std::string_view goal,
                             std::int32_t target);
std::string sayRequest(std::int32_t desk, std::int32_t site, std::int32_t phrase);
// Watching a table without a seat: a public one by its number, a private one
// by its code, and the way out. A watcher takes a seat with sitRequest and
// `site` -1.
std::string watchRequest(std::int32_t desk);
std::string watchCodeRequest(std::string_view code);
std::string unwatchRequest();

}  // namespace protocol
