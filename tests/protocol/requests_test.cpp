// Every request text, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "protocol/keys.h"
#include "protocol/limits.h"
#include "protocol/requests.h"
#include "protocol/seat_levels.h"
#include "protocol/table_code.h"

namespace {

TEST(Requests, AreWrittenByteForByte) {
  // Three card lists for playRequest: two codes, one, and none.
  const std::vector<std::int32_t> pair{12, 13};
  const std::vector<std::int32_t> single{41};
  const std::vector<std::int32_t> none;
  // Each pair holds what a builder returned and the exact text expected, so key order, spacing and
  // number form must all match. playRequest puts a comma after every code ("12,13,") and writes ""
  // for no cards, while autoLeadRequest writes its single code bare ("41"). asAutomatic appends
  // "auto":1 as the last key of the text it wraps.
  const std::vector<std::pair<std::string, std::string>> cases{
      {protocol::onlineQueryRequest(), R"({"opt":"query"})"},
      {protocol::quickJoinRequest(), R"({"opt":"add"})"},
      {protocol::readyRequest(5, 2), R"({"opt":"change","type":"ready","desk":5,"site":2})"},
      {protocol::readyRequest(12, 0), R"({"opt":"change","type":"ready","desk":12,"site":0})"},
      {protocol::leaveRequest(5, 2), R"({"opt":"change","type":"leave","desk":5,"site":2})"},
      {protocol::leaveRequest(-1, 3), R"({"opt":"change","type":"leave","desk":-1,"site":3})"},
      {protocol::passRequest(5, 2), R"({"opt":"game","desk":5,"site":2,"cards":""})"},
      {protocol::playRequest(5, 2, pair), R"({"opt":"game","desk":5,"site":2,"cards":"12,13,"})"},
      {protocol::playRequest(5, 2, single), R"({"opt":"game","desk":5,"site":2,"cards":"41,"})"},
      {protocol::playRequest(0, 1, none), R"({"opt":"game","desk":0,"site":1,"cards":""})"},
      {protocol::autoLeadRequest(5, 2, 41), R"({"opt":"game","desk":5,"site":2,"cards":"41"})"},
      {protocol::autoLeadRequest(100, 3, 0), R"({"opt":"game","desk":100,"site":3,"cards":"0"})"},
      // What the countdown sends, marked as ours.
      {protocol::asAutomatic(protocol::autoLeadRequest(5, 2, 41)),
       R"({"opt":"game","desk":5,"site":2,"cards":"41","auto":1})"},
      {protocol::asAutomatic(protocol::passRequest(5, 2)),
       R"({"opt":"game","desk":5,"site":2,"cards":"","auto":1})"},
      // Friends' tables.
      {protocol::helloRequest(), R"({"opt":"hello","ext":1})"},
      {protocol::openTableRequest(), R"({"opt":"open"})"},
      {protocol::joinByCodeRequest("K7M2QX"), R"({"opt":"join","code":"K7M2QX"})"},
      {protocol::joinTableRequest(7), R"({"opt":"join","desk":7})"},
      {protocol::tableListRequest(), R"({"opt":"tables"})"},
      {protocol::sitRequest(7, 1, 3), R"({"opt":"sit","desk":7,"site":1,"to":3})"},
      {protocol::addBotRequest(7, 0, 2, "hard"),
       R"({"opt":"host","desk":7,"site":0,"do":"bot","to":2,"level":"hard"})"},
      {protocol::removeBotRequest(7, 0, 2),
       R"({"opt":"host","desk":7,"site":0,"do":"unbot","to":2})"},
      {protocol::startGameRequest(7, 0), R"({"opt":"host","desk":7,"site":0,"do":"start"})"},
      {protocol::admitWatchersRequest(7, 0, true),
       R"({"opt":"host","desk":7,"site":0,"do":"watchers","on":1})"},
      {protocol::admitWatchersRequest(7, 0, false),
       R"({"opt":"host","desk":7,"site":0,"do":"watchers","on":0})"},
      {protocol::matchGoalRequest(7, 0, protocol::goal::kGames, 3),
       R"({"opt":"host","desk":7,"site":0,"do":"match","goal":"games","target":3})"},
      {protocol::sayRequest(7, 3, 11), R"({"opt":"say","desk":7,"site":3,"phrase":11})"},
      {protocol::watchRequest(7), R"({"opt":"watch","desk":7})"},
      {protocol::watchCodeRequest("K7M2QX"), R"({"opt":"watch","code":"K7M2QX"})"},
      {protocol::unwatchRequest(), R"({"opt":"unwatch"})"},
      {protocol::sitRequest(7, -1, 3), R"({"opt":"sit","desk":7,"site":-1,"to":3})"},
  };
  // The expected text is traced so a failure names its case.
  for (const auto& [got, want] : cases) {
    SCOPED_TRACE(want);
    EXPECT_EQ(got, want);
  }
  // The query text is 15 bytes long, the same length the framing test expects in that request's
  // header.
  EXPECT_EQ(protocol::onlineQueryRequest().size(), 15u);
}

// Only a code of the alphabet ever reaches a request, in its plain form.
TEST(TableCode, NormalizesWhatAPlayerTypesAndRefusesTheRest) {
  // Each pair maps typed input to the normalized code, or to "" when the input is refused. Lower
  // case is raised and spaces and hyphens are dropped, as " K7M-2QX " shows. Anything other than
  // exactly six characters of the alphabet is refused: five or seven characters, 0, I, a quote,
  // bytes above 0x7F, and the empty string.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"K7M2QX", "K7M2QX"},
      {"k7m2qx", "K7M2QX"},
      {" K7M-2QX ", "K7M2QX"},
      {"K7-M2-QX", "K7M2QX"},
      {"K7M2Q", ""},          // too short
      {"K7M2QXA", ""},        // too long
      {"K7M2Q0", ""},         // 0 is not in the alphabet
      {"K7M2QI", ""},         // nor I
      {"K7M2Q\"", ""},        // nothing that would break the request
      {"K7M2Q\xC3\xA9", ""},  // nor anything beyond ASCII
      {"", ""},
  };
  for (const auto& [typed, want] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(protocol::normalizeTableCode(typed), want);
  }
}

TEST(SeatLevels, SplitsTheFourSeatsOfATable) {
  using Levels = std::array<std::string, 4>;
  // seatLevels splits on commas into four slots. Empty fields stay empty, missing fields are
  // empty, and fields past the fourth are dropped, as "a,b,c,d,e" shows.
  const std::vector<std::pair<std::string, Levels>> cases{
      {",hard,,expert", Levels{"", "hard", "", "expert"}},
      {",,,", Levels{}},
      {"", Levels{}},
      {"easy", Levels{"easy", "", "", ""}},
      {"a,b,c,d,e", Levels{"a", "b", "c", "d"}},
  };
  for (const auto& [bots, want] : cases) {
    SCOPED_TRACE(bots);
    EXPECT_EQ(protocol::seatLevels(bots), want);
  }
}

TEST(Protocol, Constants) {
  // The query reply tested in server_side_test also carries this version "26".
  EXPECT_EQ(protocol::kServerPort, 9999);
  EXPECT_EQ(protocol::kClientVersion, "26");
}

}  // namespace
