// The lobby's way to a table of computer players to watch: the greeting and
// the list first, the list again while no such table is in it, then the watch
// request for the first table whose four seats hold computer players.
#include "scenes/showcase_watch.h"

#include <gtest/gtest.h>

#include "protocol/message_decoder.h"
#include "protocol/requests.h"

namespace {

protocol::stMsg decoded(const std::string& text) {
  std::optional<protocol::stMsg> message = protocol::decodeMessage(text);
  EXPECT_TRUE(message.has_value()) << text;
  return message.value_or(protocol::stMsg{});
}

constexpr const char* kNoComputerTable =
    R"({"opt":"tables","list":[{"desk":"2","playing":"1","watchers":"0","seats":[)"
    R"({"name":"a","bot":""},{"name":"b","bot":"hard"},{"name":"c","bot":"hard"},)"
    R"({"name":"d","bot":"hard"}]}]})";
constexpr const char* kComputerTable =
    R"({"opt":"tables","list":[{"desk":"2","playing":"1","watchers":"0","seats":[)"
    R"({"name":"a","bot":""},{"name":"b","bot":"hard"},{"name":"c","bot":"hard"},)"
    R"({"name":"d","bot":"hard"}]},{"desk":"5","playing":"0","watchers":"1","seats":[)"
    R"({"name":"e","bot":"easy"},{"name":"f","bot":"hard"},{"name":"g","bot":"hard"},)"
    R"({"name":"h","bot":"expert"}]}]})";

TEST(ShowcaseWatchTest, GreetsAsksAgainAndWatchesTheFirstTableOfComputers) {
  scenes::CShowcaseWatch watch;
  EXPECT_EQ(watch.begin(),
            (std::vector<std::string>{protocol::helloRequest(), protocol::tableListRequest()}));
  EXPECT_FALSE(watch.passTime(1.0f).has_value());
  EXPECT_EQ(watch.take(decoded(kNoComputerTable)), std::nullopt);
  EXPECT_EQ(watch.passTime(0.6f), protocol::tableListRequest());
  EXPECT_EQ(watch.take(decoded(R"({"opt":"query","online":"3","version":"26"})")), std::nullopt);
  EXPECT_EQ(watch.take(decoded(kComputerTable)), protocol::watchRequest(5));
  EXPECT_TRUE(watch.done());
  // Once found, nothing more is asked.
  EXPECT_FALSE(watch.passTime(10.0f).has_value());
  EXPECT_EQ(watch.take(decoded(kComputerTable)), std::nullopt);
}

}  // namespace
