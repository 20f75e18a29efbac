// Every request text, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/limits.h"
#include "protocol/requests.h"

namespace {

TEST(Requests, AreWrittenByteForByte) {
  const std::vector<std::int32_t> pair{12, 13};
  const std::vector<std::int32_t> single{41};
  const std::vector<std::int32_t> none;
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
  };
  for (const auto& [got, want] : cases) {
    SCOPED_TRACE(want);
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(protocol::onlineQueryRequest().size(), 15u);
}

TEST(Protocol, Constants) {
  EXPECT_EQ(protocol::kServerPort, 9999);
  EXPECT_EQ(protocol::kClientVersion, "26");
}

}  // namespace
