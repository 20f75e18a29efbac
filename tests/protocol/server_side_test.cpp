// Requests as the client writes them, anything else a client might send, and
// the server's exact texts.
#include "protocol/limits.h"
#include "protocol/message_decoder.h"
#include "protocol/request_reader.h"
#include "protocol/seat_levels.h"
#include "protocol/server_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace protocol;

// Each case pairs a request text with the kind, desk, site and cards it must parse to. -1 marks a
// desk or site the text does not carry.
TEST(ParseRequest, ReadsTheClientsRequests) {
  struct {
    std::string text;
    protocol::RequestKind kind;
    int desk, site;
    std::string cards;
  } cases[] = {
      {R"({"opt":"query"})", protocol::RequestKind::kQuery, -1, -1, ""},
      {R"({"opt":"add"})", protocol::RequestKind::kAdd, -1, -1, ""},
      {R"({"opt":"change","type":"ready","desk":5,"site":2})", protocol::RequestKind::kReady, 5, 2,
       ""},
      {R"({"opt":"change","type":"leave","desk":12,"site":0})", protocol::RequestKind::kLeave, 12,
       0, ""},
      {R"({"opt":"game","desk":5,"site":2,"cards":""})", protocol::RequestKind::kGame, 5, 2, ""},
      {R"({"opt":"game","desk":5,"site":2,"cards":"12,13,"})", protocol::RequestKind::kGame, 5, 2,
       "12,13,"},
      {R"({"opt":"game","desk":5,"site":2,"cards":"41"})", protocol::RequestKind::kGame, 5, 2,
       "41"},
      {R"( { "site":1, "opt":"game", "cards":"7,", "desk":3, "extra":[1,{}] } )",
       protocol::RequestKind::kGame, 3, 1, "7,"},
      {R"({"opt":"change","type":"dance","desk":1,"site":0})", protocol::RequestKind::kOther, 1, 0,
       ""},
      {R"({"opt":"greet"})", protocol::RequestKind::kOther, -1, -1, ""},
      {R"({"opt":"Query"})", protocol::RequestKind::kOther, -1, -1, ""},
  };
  // The spaced, reordered case shows that key order, whitespace and unknown keys, even nested
  // ones, do not matter. An unknown change type or opt still parses as kOther, with desk and site
  // read. "Query" shows that opt is matched case-sensitively.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    protocol::stRequest r;
    // ASSERT inside the loop ends the whole test at the first case that fails to parse.
    ASSERT_EQ(protocol::parseRequest(c.text, r), protocol::ParseResult::kOk);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.desk, c.desk);
    EXPECT_EQ(r.site, c.site);
    EXPECT_EQ(r.cards, c.cards);
  }
}

TEST(ParseRequest, RefusesMalformedTexts) {
  // Every text here must parse as kMalformed. They cover: not JSON, not one object, two objects, a
  // trailing comma, a comment, a trailing NUL, opt missing or not a string, a required field
  // missing or of the wrong type, a fractional desk, a desk beyond a 32-bit int, very deep nesting
  // at the top level, and leading bytes above 0x7F.
  const std::string cases[] = {
      "",
      "{",
      "null",
      "[]",
      R"("opt")",
      R"({"opt":1})",
      R"({"type":"ready"})",
      R"({"opt":"query"}{"opt":"query"})",
      R"({"opt":"query",})",
      R"({"opt":"query"} // comment)",
      std::string(R"({"opt":"query"})") + '\0',
      R"({"opt":"change","type":"ready","desk":"5","site":2})",
      R"({"opt":"change","type":"ready","desk":5})",
      R"({"opt":"change","desk":5,"site":2})",
      R"({"opt":"change","type":"ready","desk":5.5,"site":2})",
      R"({"opt":"change","type":"ready","desk":99999999999,"site":2})",
      R"({"opt":"game","desk":5,"site":2})",
      R"({"opt":"game","desk":5,"site":2,"cards":12})",
      std::string(100000, '[') + std::string(100000, ']'),
      "\xff\xfe{",
  };
  for (const auto& text : cases) {
    // The trace is cut to 60 characters so the 200000-byte nesting case does not flood the output.
    SCOPED_TRACE(text.substr(0, 60));
    protocol::stRequest r;
    EXPECT_EQ(protocol::parseRequest(text, r), protocol::ParseResult::kMalformed);
  }
}

TEST(ParseRequest, SurvivesDeepNestingInsideAValidObject) {
  // 60000 levels of nesting under an unknown key inside a valid object must still give kOk and the
  // query kind. By contrast, the deep top-level case in the test above must be refused.
  const std::string deep =
      R"({"opt":"query","x":)" + std::string(60000, '[') + std::string(60000, ']') + "}";
  protocol::stRequest r;
  EXPECT_EQ(protocol::parseRequest(deep, r), protocol::ParseResult::kOk);
  EXPECT_EQ(r.kind, protocol::RequestKind::kQuery);
}

// Accepted lists are empty, or decimal codes separated by single commas with one optional trailing
// comma. A leading or doubled comma, a space, a sign, a stray character or ';' is refused.
// "0,52,53" passes and "100," is refused, so the accepted range reaches at least 53 and excludes
// 100.
TEST(CardListText, OnlyPlainCodeListsAreAccepted) {
  struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"", true},     {"7", true},     {"7,", true},    {"12,13,", true}, {"0,52,53", true},
      {",", false},   {",7", false},   {"7,,8", false}, {"7x", false},    {" 7", false},
      {"-1,", false}, {"100,", false}, {"7;8", false},  {"+7", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(protocol::isStrictCardListText(c.text), c.ok);
  }
}

TEST(ServerMessages, ExactTexts) {
  // Only seats 0 and 2 are filled; formatChange must still write all four, the others as an empty
  // name with ready "0".
  protocol::SeatViews seats;
  seats[0] = {"player1", 1};
  seats[2] = {"bot2", 0};
  protocol::SeatViews results{{{"a", 40}, {"b", -40}, {"c", 40}, {"d", -40}}};
  // A 32-character token that the formatters must copy verbatim into the reply.
  const std::string kToken = "0123456789abcdef0123456789abcdef";
  // resume.must is never set, and the expected text has "must":"0", so the view's default is
  // false.
  protocol::stResumeView resume;
  resume.hand = {3, 17, 40};
  resume.counts = {3, 12, 0, 9};
  resume.per = 1;
  resume.last = {12, 13};
  resume.now = 2;
  resume.score = 25;
  resume.p0 = 40;
  resume.p1 = 15;
  resume.clock = 30;
  struct {
    std::string got, want;
  } cases[] = {
      {protocol::formatQueryReply(37), R"({"opt":"query","online":"37","version":"26"})"},
      {protocol::formatAddReply(5, 2, "abc"),
       R"({"opt":"add","desk":"5","site":"2","name":"abc"})"},
      {protocol::formatChange(seats),
       R"({"opt":"change","info":[{"name":"player1","ready":"1"},{"name":"","ready":"0"},)"
       R"({"name":"bot2","ready":"0"},{"name":"","ready":"0"}]})"},
      {protocol::formatStart({3, 3, 52}), R"({"opt":"start","cards":"3,3,52,"})"},
      {protocol::formatGame(1, 12, 2, "12,13,", 10, false),
       R"({"opt":"game","per":"1","surplus":"12","now":"2","cards":"12,13,","score":"10","must":"0"})"},
      {protocol::formatGame(-1, 0, 3, "", 0, true),
       R"({"opt":"game","per":"-1","surplus":"0","now":"3","cards":"","score":"0","must":"1"})"},
      // The turn's countdown, our own addition.
      {protocol::formatGame(1, 12, 2, "12,13,", 10, false, 30),
       R"({"opt":"game","per":"1","surplus":"12","now":"2","cards":"12,13,","score":"10","must":"0",)"
       R"("clock":"30"})"},
      {protocol::formatScore(120, 80), R"({"opt":"score","p0":"120","p1":"80"})"},
      {protocol::formatOver(results),
       R"({"opt":"over","info":[{"name":"a","result":"40"},{"name":"b","result":"-40"},)"
       R"({"name":"c","result":"40"},{"name":"d","result":"-40"}]})"},
      {protocol::formatRun(2, "abc"), R"({"opt":"run","site":"2","name":"abc"})"},
      {protocol::formatTimeout(), R"({"opt":"timeout"})"},
      {protocol::formatAddReply(1, 0, "q\"\\\n"),
       R"({"opt":"add","desk":"1","site":"0","name":"q\"\\\n"})"},
      // A seat kept for a dropped player.
      {protocol::formatAddReply(5, 2, "abc", kToken, 120),
       R"({"opt":"add","desk":"5","site":"2","name":"abc","token":")" + kToken +
           R"(","grace":"120"})"},
      {protocol::formatRejoinReply(5, 2, "abc", kToken, 97),
       R"({"opt":"add","desk":"5","site":"2","name":"abc","token":")" + kToken +
           R"(","rejoined":"1","grace":"97"})"},
      {protocol::formatRejoinRefused(),
       R"({"opt":"add","desk":"-1","site":"-1","name":"","rejoined":"0"})"},
      {protocol::formatResume(resume),
       R"({"opt":"resume","cards":"3,17,40,","counts":"3,12,0,9","per":"1","last":"12,13,",)"
       R"("now":"2","must":"0","score":"25","p0":"40","p1":"15","clock":"30"})"},
  };
  // Each case compares a formatter's output with the full expected text.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// A token is read from "add" only, and only as a string of up to 64 bytes;
// anything else is a join without one, never a malformed request.
TEST(ParseRequest, ReadsAJoinsTokenOnlyAsAShortString) {
  // 64 bytes is the longest token kept; one byte more drops the token while the request still
  // parses.
  const std::string at64(64, 'a');
  const struct {
    std::string text;
    std::string token;
  } cases[] = {
      {R"({"opt":"add","token":"9f0c"})", "9f0c"},
      {R"({"opt":"add","token":")" + at64 + R"("})", at64},
      {R"({"opt":"add","token":")" + at64 + R"(b"})", ""},
      {R"({"opt":"add","token":12})", ""},
      {R"({"opt":"add","token":["9f0c"]})", ""},
      {R"({"opt":"add","token":null})", ""},
      {R"({"opt":"query","token":"9f0c"})", ""},
  };
  // Numbers, arrays and null under "token" give an empty token, and a token on a query is ignored.
  // Every case must still give kOk.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    protocol::stRequest r;
    ASSERT_EQ(protocol::parseRequest(c.text, r), protocol::ParseResult::kOk);
    EXPECT_EQ(r.token, c.token);
  }
}

// The countdown's mark on a play is the number 1 under "auto"; any other value
// is an ordinary play, never a malformed request.
TEST(ParseRequest, ReadsTheCountdownsMarkOnlyAsTheNumberOne) {
  // Only the integer 1 under "auto" sets automatic. 0, 2, "1", true and 1.5 leave it false, and
  // each text still parses as kGame.
  const struct {
    std::string text;
    bool automatic;
  } cases[] = {
      {R"({"opt":"game","desk":5,"site":2,"cards":"41","auto":1})", true},
      {R"({"opt":"game","desk":5,"site":2,"cards":"41"})", false},
      {R"({"opt":"game","desk":5,"site":2,"cards":"","auto":0})", false},
      {R"({"opt":"game","desk":5,"site":2,"cards":"","auto":2})", false},
      {R"({"opt":"game","desk":5,"site":2,"cards":"","auto":"1"})", false},
      {R"({"opt":"game","desk":5,"site":2,"cards":"","auto":true})", false},
      {R"({"opt":"game","desk":5,"site":2,"cards":"","auto":1.5})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    protocol::stRequest r;
    ASSERT_EQ(protocol::parseRequest(c.text, r), protocol::ParseResult::kOk);
    EXPECT_EQ(r.kind, protocol::RequestKind::kGame);
    EXPECT_EQ(r.automatic, c.automatic);
  }
}

// The extension's requests: every key read, a missing one left out of range
// for the server to refuse, a mistyped one malformed with the kind still told.
TEST(ParseRequest, ReadsTheExtensionsRequests) {
  using protocol::HostAction;
  using protocol::RequestKind;
  // -1 in a numeric field means the key was absent, level is empty unless a bot is added, and code
  // is an empty optional when no code was sent. A join code is kept as typed ("k7m-2qx"), with no
  // normalizing. sit without "to" leaves to at -1. An unknown "do" still gives kHost with
  // HostAction::kUnknown.
  const struct {
    std::string text;
    RequestKind kind;
    int desk, site, to, phrase, on;
    HostAction action;
    std::string level;
    std::optional<std::string> code;
  } cases[] = {
      {R"({"opt":"open"})", RequestKind::kOpen, -1, -1, -1, -1, -1, HostAction::kUnknown, "", {}},
      {R"({"opt":"tables"})",
       RequestKind::kTables,
       -1,
       -1,
       -1,
       -1,
       -1,
       HostAction::kUnknown,
       "",
       {}},
      {R"({"opt":"join","code":"k7m-2qx"})", RequestKind::kJoin, -1, -1, -1, -1, -1,
       HostAction::kUnknown, "", "k7m-2qx"},
      {R"({"opt":"join","desk":4})",
       RequestKind::kJoin,
       4,
       -1,
       -1,
       -1,
       -1,
       HostAction::kUnknown,
       "",
       {}},
      {R"({"opt":"sit","desk":4,"site":1,"to":3})",
       RequestKind::kSit,
       4,
       1,
       3,
       -1,
       -1,
       HostAction::kUnknown,
       "",
       {}},
      {R"({"opt":"sit","desk":4,"site":1})",
       RequestKind::kSit,
       4,
       1,
       -1,
       -1,
       -1,
       HostAction::kUnknown,
       "",
       {}},
      {R"({"opt":"host","desk":4,"site":1,"do":"bot","to":2,"level":"hard"})",
       RequestKind::kHost,
       4,
       1,
       2,
       -1,
       -1,
       HostAction::kBot,
       "hard",
       {}},
      {R"({"opt":"host","desk":4,"site":1,"do":"unbot","to":2})",
       RequestKind::kHost,
       4,
       1,
       2,
       -1,
       -1,
       HostAction::kUnbot,
       "",
       {}},
      {R"({"opt":"host","desk":4,"site":1,"do":"watchers","on":0})",
       RequestKind::kHost,
       4,
       1,
       -1,
       -1,
       0,
       HostAction::kWatchers,
       "",
       {}},
      {R"({"opt":"host","desk":4,"site":1,"do":"start"})",
       RequestKind::kHost,
       4,
       1,
       -1,
       -1,
       -1,
       HostAction::kStart,
       "",
       {}},
      {R"({"opt":"host","desk":4,"site":1,"do":"dance"})",
       RequestKind::kHost,
       4,
       1,
       -1,
       -1,
       -1,
       HostAction::kUnknown,
       "",
       {}},
      {R"({"opt":"say","desk":4,"site":1,"phrase":11})",
       RequestKind::kSay,
       4,
       1,
       -1,
       11,
       -1,
       HostAction::kUnknown,
       "",
       {}},
      {R"({"opt":"watch","code":"K7M2QX"})", RequestKind::kWatch, -1, -1, -1, -1, -1,
       HostAction::kUnknown, "", "K7M2QX"},
      {R"({"opt":"unwatch"})",
       RequestKind::kUnwatch,
       -1,
       -1,
       -1,
       -1,
       -1,
       HostAction::kUnknown,
       "",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    protocol::stRequest r;
    ASSERT_EQ(protocol::parseRequest(c.text, r), protocol::ParseResult::kOk);
    EXPECT_EQ(r.kind, c.kind);
    // Every kind in this table must count as an extension request.
    EXPECT_TRUE(protocol::isExtensionRequest(r.kind));
    EXPECT_EQ(r.desk, c.desk);
    EXPECT_EQ(r.site, c.site);
    EXPECT_EQ(r.to, c.to);
    EXPECT_EQ(r.phrase, c.phrase);
    EXPECT_EQ(r.on, c.on);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.level, c.level);
    // code is compared as an optional, so a present empty string would differ from an absent key.
    EXPECT_EQ(r.code, c.code);
  }
}

// ext is read only as a number. A string or a missing ext gives 0, and the text is kHello either
// way.
TEST(ParseRequest, HelloIsAnsweredWhateverItsExt) {
  const struct {
    std::string text;
    int ext;
  } cases[] = {
      {R"({"opt":"hello","ext":1})", 1},
      {R"({"opt":"hello","ext":7})", 7},
      {R"({"opt":"hello","ext":"1"})", 0},
      {R"({"opt":"hello"})", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    protocol::stRequest r;
    ASSERT_EQ(protocol::parseRequest(c.text, r), protocol::ParseResult::kOk);
    EXPECT_EQ(r.kind, protocol::RequestKind::kHello);
    EXPECT_EQ(r.ext, c.ext);
  }
}

// Each text has one key of the wrong type, such as a string for a number, a fraction, a number for
// a string, a bool, or an array.
TEST(ParseRequest, MistypedExtensionRequestsAreMalformedWithTheirKind) {
  using protocol::RequestKind;
  const struct {
    std::string text;
    RequestKind kind;
  } cases[] = {
      {R"({"opt":"join","code":123456})", RequestKind::kJoin},
      {R"({"opt":"join","desk":"4"})", RequestKind::kJoin},
      {R"({"opt":"sit","desk":4,"site":1,"to":"3"})", RequestKind::kSit},
      {R"({"opt":"sit","desk":4,"site":1.5,"to":3})", RequestKind::kSit},
      {R"({"opt":"host","desk":4,"site":1,"do":1})", RequestKind::kHost},
      {R"({"opt":"host","desk":4,"site":1,"do":"bot","to":2,"level":3})", RequestKind::kHost},
      {R"({"opt":"host","desk":4,"site":1,"do":"watchers","on":true})", RequestKind::kHost},
      {R"({"opt":"say","desk":4,"site":1,"phrase":"2"})", RequestKind::kSay},
      {R"({"opt":"watch","desk":[4]})", RequestKind::kWatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    protocol::stRequest r;
    EXPECT_EQ(protocol::parseRequest(c.text, r), protocol::ParseResult::kMalformed);
    // r.kind must still hold the request's kind although the result is kMalformed.
    EXPECT_EQ(r.kind, c.kind);
  }
}

TEST(ServerMessages, TheExtensionsExactTexts) {
  // Every field is set away from its default, so each key in formatTable's output can be checked.
  // isPrivate goes out as "1", bots are joined with commas, match as "320,180" and games under
  // "ended". watch and winner keep their defaults "0" and "-1".
  protocol::stTableView table;
  table.desk = 3;
  table.isPrivate = true;
  table.code = "K7M2QX";
  table.host = 2;
  table.bots = {"", "hard", "", "expert"};
  table.watchers = 4;
  table.match = {320, 180};
  table.games = 3;
  table.goal = protocol::goal::kGames;
  table.target = 5;
  protocol::stListedTable listed;
  listed.desk = 5;
  listed.playing = 1;
  listed.watchers = 1;
  listed.seats = {{{"ann", ""}, {"bot1", "easy"}, {"", ""}, {"q\\", ""}}};
  struct {
    // formatTable({}) shows the defaults: desk and host -1, bots ",,,", goal "points" and target
    // "1000". formatHello writes ext "1" whatever phrase count it is given.
    std::string got, want;
  } cases[] = {
      {protocol::formatHello(12), R"({"opt":"hello","ext":"1","phrases":"12"})"},
      {protocol::formatTable(table),
       R"({"opt":"table","desk":"3","private":"1","code":"K7M2QX","host":"2",)"
       R"("bots":",hard,,expert","watch":"0","watchers":"4","match":"320,180","ended":"3",)"
       R"("goal":"games","target":"5","winner":"-1"})"},
      {protocol::formatTable({}),
       R"({"opt":"table","desk":"-1","private":"0","code":"","host":"-1","bots":",,,",)"
       R"("watch":"0","watchers":"0","match":"0,0","ended":"0","goal":"points","target":"1000",)"
       R"("winner":"-1"})"},
      {protocol::formatTables({}), R"({"opt":"tables","list":[]})"},
      {protocol::formatTables({listed}),
       R"({"opt":"tables","list":[{"desk":"5","playing":"1","watchers":"1","seats":[)"
       R"({"name":"ann","bot":""},{"name":"bot1","bot":"easy"},{"name":"","bot":""},)"
       R"({"name":"q\\","bot":""}]}]})"},
      {protocol::formatSay(3, 11), R"({"opt":"say","site":"3","phrase":"11"})"},
      {protocol::formatRefused("join", "code"), R"({"opt":"refused","what":"join","why":"code"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// What the server writes of the extension, the client reads back whole.
TEST(ServerMessages, TheClientReadsTheExtensionsMessagesBack) {
  // goal and target are left unset here, so the decoded goal must be "points" and target
  // kDefaultMatchPoints.
  protocol::stTableView table;
  table.desk = 7;
  table.isPrivate = true;
  table.code = "K7M2QX";
  table.host = 3;
  table.bots = {"easy", "", "", "expert"};
  table.watch = true;
  table.watchers = 2;
  table.match = {1050, 990};
  table.games = 7;
  table.winner = 0;
  const auto tableMsg = protocol::decodeMessage(protocol::formatTable(table));
  ASSERT_TRUE(tableMsg);
  EXPECT_EQ(tableMsg->opt, "table");
  EXPECT_EQ(tableMsg->desk, 7);
  EXPECT_EQ(tableMsg->privateTable, 1);
  EXPECT_EQ(tableMsg->code, "K7M2QX");
  EXPECT_EQ(tableMsg->host, 3);
  // The bots string is compared after seatLevels splits it back into four levels, so empty seats
  // must survive the trip.
  EXPECT_EQ(protocol::seatLevels(tableMsg->bots), table.bots);
  EXPECT_EQ(tableMsg->watch, 1);
  EXPECT_EQ(tableMsg->watchers, 2);
  EXPECT_EQ(tableMsg->match, "1050,990");
  EXPECT_EQ(tableMsg->games, 7);
  EXPECT_EQ(tableMsg->goal, "points");
  EXPECT_EQ(tableMsg->target, protocol::kDefaultMatchPoints);
  EXPECT_EQ(tableMsg->winner, 0);

  // A list of kMaxListedTables entries. Each has one named seat at i % 4, with a "hard" bot every
  // third entry, so names and bots vary by position.
  std::vector<protocol::stListedTable> list(protocol::kMaxListedTables);
  for (int i = 0; i < protocol::kMaxListedTables; ++i) {
    list[std::size_t(i)].desk = i + 1;
    list[std::size_t(i)].playing = i % 2;
    list[std::size_t(i)].watchers = i;
    list[std::size_t(i)].seats[std::size_t(i % 4)] = {"p" + std::to_string(i), i % 3 ? "" : "hard"};
  }
  const auto tablesMsg = protocol::decodeMessage(protocol::formatTables(list));
  ASSERT_TRUE(tablesMsg);
  ASSERT_EQ(tablesMsg->list.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tablesMsg->list[i].desk, list[i].desk);
    EXPECT_EQ(tablesMsg->list[i].playing, list[i].playing);
    EXPECT_EQ(tablesMsg->list[i].watchers, list[i].watchers);
    for (std::size_t s = 0; s < 4; ++s) {
      EXPECT_EQ(tablesMsg->list[i].seats[s].name, list[i].seats[s].name);
      EXPECT_EQ(tablesMsg->list[i].seats[s].bot, list[i].seats[s].bot);
    }
  }

  // The decoded ext must equal kExtensionVersion, though formatHello is given only the phrase
  // count.
  const auto hello = protocol::decodeMessage(protocol::formatHello(protocol::kQuickPhrases));
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->ext, protocol::kExtensionVersion);
  EXPECT_EQ(hello->phrases, protocol::kQuickPhrases);
  const auto say = protocol::decodeMessage(protocol::formatSay(2, 11));
  ASSERT_TRUE(say);
  EXPECT_EQ(say->site, 2);
  EXPECT_EQ(say->phrase, 11);
  const auto refused = protocol::decodeMessage(protocol::formatRefused("host", "unready"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->what, "host");
  EXPECT_EQ(refused->why, "unready");
}

// The host's match: its goal and target read as sent, a missing target left
// out of range, a mistyped one malformed.
TEST(ParseRequest, ReadsTheHostsMatch) {
  // A missing target parses kOk with target -1. A string target or a numeric goal is kMalformed,
  // and the kind is still kHost.
  const struct {
    std::string text;
    protocol::ParseResult result;
    std::string goal;
    int target;
  } cases[] = {
      {R"({"opt":"host","desk":4,"site":1,"do":"match","goal":"points","target":2000})",
       protocol::ParseResult::kOk, "points", 2000},
      {R"({"opt":"host","desk":4,"site":1,"do":"match","goal":"games"})",
       protocol::ParseResult::kOk, "games", -1},
      {R"({"opt":"host","desk":4,"site":1,"do":"match","goal":"games","target":"3"})",
       protocol::ParseResult::kMalformed, "", -1},
      {R"({"opt":"host","desk":4,"site":1,"do":"match","goal":3,"target":3})",
       protocol::ParseResult::kMalformed, "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    protocol::stRequest r;
    ASSERT_EQ(protocol::parseRequest(c.text, r), c.result);
    EXPECT_EQ(r.kind, protocol::RequestKind::kHost);
    // For malformed cases only the kind is checked; action, goal and target are not compared.
    if (c.result != protocol::ParseResult::kOk) continue;
    EXPECT_EQ(r.action, protocol::HostAction::kMatch);
    EXPECT_EQ(r.goal, c.goal);
    EXPECT_EQ(r.target, c.target);
  }
}
