// Decoding of server message texts into records: every kind, the integer
// conversion, and texts the server should never send.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cards/card.h"
#include "protocol/limits.h"
#include "protocol/message_decoder.h"

namespace {

// One decoding case: a name for the trace, the text to decode, and a function that edits a fresh
// record into the record expected, so any field it leaves alone must stay at its initial value.
struct DecodeCase {
  const char* name;
  std::string text;
  std::function<void(protocol::stMsg&)> expect;  // turns a fresh record into the expected one
};

// Compares the three seat fields the tests set.
bool sameSeat(const protocol::stSeatInfo& a, const protocol::stSeatInfo& b) {
  return a.name == b.name && a.ready == b.ready && a.result == b.result;
}

// A listed table as text, for the failure message and the comparison.
std::string describe(const protocol::stListedTable& table) {
  // Writes desk, playing and watchers joined by slashes, then each seat as `|name:bot`, so lists
  // of tables compare with EXPECT_EQ and print readably when they differ.
  std::string text = std::to_string(table.desk) + "/" + std::to_string(table.playing) + "/" +
                     std::to_string(table.watchers);
  for (const protocol::stListedSeat& seat : table.seats) text += "|" + seat.name + ":" + seat.bot;
  return text;
}

std::vector<std::string> describe(const std::vector<protocol::stListedTable>& list) {
  std::vector<std::string> texts;
  for (const protocol::stListedTable& table : list) texts.push_back(describe(table));
  return texts;
}

// Compares field by field, so a failure names the field that differs rather than just the record.
void expectRecord(const protocol::stMsg& got, const protocol::stMsg& want) {
  EXPECT_EQ(got.opt, want.opt);
  EXPECT_EQ(got.online, want.online);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.desk, want.desk);
  EXPECT_EQ(got.site, want.site);
  EXPECT_EQ(got.cards, want.cards);
  EXPECT_EQ(got.per, want.per);
  EXPECT_EQ(got.surplus, want.surplus);
  EXPECT_EQ(got.now, want.now);
  EXPECT_EQ(got.score, want.score);
  EXPECT_EQ(got.must, want.must);
  EXPECT_EQ(got.p0, want.p0);
  EXPECT_EQ(got.p1, want.p1);
  EXPECT_EQ(got.version, want.version);
  EXPECT_EQ(got.token, want.token);
  EXPECT_EQ(got.rejoined, want.rejoined);
  EXPECT_EQ(got.counts, want.counts);
  EXPECT_EQ(got.last, want.last);
  EXPECT_EQ(got.clock, want.clock);
  EXPECT_EQ(got.grace, want.grace);
  EXPECT_EQ(got.ext, want.ext);
  EXPECT_EQ(got.phrases, want.phrases);
  EXPECT_EQ(got.privateTable, want.privateTable);
  EXPECT_EQ(got.code, want.code);
  EXPECT_EQ(got.host, want.host);
  EXPECT_EQ(got.bots, want.bots);
  EXPECT_EQ(got.watch, want.watch);
  EXPECT_EQ(got.watchers, want.watchers);
  EXPECT_EQ(describe(got.list), describe(want.list));
  EXPECT_EQ(got.phrase, want.phrase);
  EXPECT_EQ(got.what, want.what);
  EXPECT_EQ(got.why, want.why);
  EXPECT_EQ(got.record, want.record);
  // Each of the four seats is checked on its own, with its index and values in the failure
  // message.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(sameSeat(got.info[i], want.info[i]))
        << "seat " << i << ": " << got.info[i].name << "/" << got.info[i].ready << "/"
        << got.info[i].result;
  }
}

void expectDecodings(const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = protocol::decodeMessage(c.text);
    // Decoding must succeed; the ASSERT leaves the helper at the first case that fails, skipping
    // the rest.
    ASSERT_TRUE(got.has_value());
    // A default record edited by the case is what the decoded one must equal, field for field.
    protocol::stMsg want;
    c.expect(want);
    expectRecord(*got, want);
  }
}

// These initial values are what the pool and ResetDecoded tests compare reused records against:
// empty strings, -1 for desk, site, per and now, 0 for score and must.
TEST(StMsg, StartsAtItsInitialValues) {
  protocol::stMsg fresh;
  EXPECT_TRUE(fresh.opt.empty() && fresh.online.empty() && fresh.name.empty());
  EXPECT_TRUE(fresh.cards.empty() && fresh.surplus.empty() && fresh.p0.empty());
  EXPECT_TRUE(fresh.p1.empty() && fresh.version.empty());
  EXPECT_EQ(fresh.desk, -1);
  EXPECT_EQ(fresh.site, -1);
  EXPECT_EQ(fresh.per, -1);
  EXPECT_EQ(fresh.now, -1);
  EXPECT_EQ(fresh.score, 0);
  EXPECT_EQ(fresh.must, 0);
  for (const protocol::stSeatInfo& seat : fresh.info) {
    EXPECT_TRUE(seat.name.empty());
    EXPECT_EQ(seat.ready, 0);
    EXPECT_EQ(seat.result, 0);
  }
}

TEST(DecodeMessage, FillsTheFieldsOfEachKind) {
  const std::vector<DecodeCase> cases{
      {"query", R"({"opt":"query","online":"12","version":"26"})",
       [](protocol::stMsg& m) {
         m.opt = "query";
         m.online = "12";
         m.version = "26";
       }},
      {"record", R"({"opt":"record","record":"{\"version\":1,\"turns\":[]}","desk":"4"})",
       [](protocol::stMsg& m) {
         // The text gives desk as "4", yet desk stays at its initial -1: only the fields of the
         // message's kind are read. The escaped inner object arrives as plain text.
         m.opt = "record";
         m.record = R"({"version":1,"turns":[]})";
       }},
      {"add", R"({"opt":"add","desk":"3","site":"2","name":"abc"})",
       [](protocol::stMsg& m) {
         m.opt = "add";
         m.desk = 3;
         m.site = 2;
         m.name = "abc";
       }},
      {"add with a token",
       R"({"opt":"add","desk":"5","site":"2","name":"abc","token":"9f0c","grace":"120"})",
       [](protocol::stMsg& m) {
         // Under add, token is kept as a string and grace "120" is read as the integer 120.
         m.opt = "add";
         m.desk = 5;
         m.site = 2;
         m.name = "abc";
         m.token = "9f0c";
         m.grace = 120;
       }},
      {"add of a rejoin", R"({"opt":"add","desk":"-1","site":"-1","name":"","rejoined":"0"})",
       [](protocol::stMsg& m) {
         // A desk and site of "-1" and an empty name equal the initial values, so only rejoined
         // needs setting; it is read even when it is "0".
         m.opt = "add";
         m.rejoined = 0;
       }},
      {"resume",
       R"({"opt":"resume","cards":"3,17,40,","counts":"3,12,0,9","per":"1","last":"12,13,",)"
       R"("now":"2","must":"0","score":"25","p0":"40","p1":"15","clock":"30","token":"x"})",
       [](protocol::stMsg& m) {
         // Under resume, p0 and p1 stay strings while per, now, score and clock become integers;
         // the token "x" is not read under this kind.
         m.opt = "resume";
         m.cards = "3,17,40,";
         m.counts = "3,12,0,9";
         m.per = 1;
         m.last = "12,13,";
         m.now = 2;
         m.score = 25;
         m.p0 = "40";
         m.p1 = "15";
         m.clock = 30;
       }},
      {"the keys of a rejoin in other kinds are ignored; a turn's clock is read",
       R"({"opt":"game","per":"1","surplus":"9","now":"2","cards":"","score":"0","must":"0",)"
       R"("token":"t","rejoined":"1","counts":"1,2,3,4","last":"5,","clock":"9","grace":"3"})",
       [](protocol::stMsg& m) {
         // Of the keys a rejoin uses, only clock is read under game; token, rejoined, counts, last
         // and grace keep their initial values.
         m.opt = "game";
         m.per = 1;
         m.surplus = "9";
         m.now = 2;
         m.clock = 9;
       }},
      {"change",
       R"({"opt":"change","info":[{"name":"a","ready":"1"},{"name":"","ready":"0"},)"
       R"({"name":"c","ready":"1","result":"9"},{"name":"d","ready":"0"}]})",
       [](protocol::stMsg& m) {
         // The second entry, empty and not ready, equals the initial seat; the third entry's
         // result "9" is dropped, as change reads only name and ready.
         m.opt = "change";
         m.info[0] = {"a", 1, 0};
         m.info[2] = {"c", 1, 0};
         m.info[3] = {"d", 0, 0};
       }},
      {"start", R"({"opt":"start","cards":"1,2,53,"})",
       [](protocol::stMsg& m) {
         m.opt = "start";
         m.cards = "1,2,53,";
       }},
      {"start to a watcher: no hand, every seat's count",
       R"({"opt":"start","cards":"","counts":"27,27,27,27","watchers":"3"})",
       [](protocol::stMsg& m) {
         // The empty cards equal the initial value, and watchers "3" is not read under start.
         m.opt = "start";
         m.counts = "27,27,27,27";
       }},
      {"watch", R"({"opt":"watch","desk":"7","counts":"1"})",
       [](protocol::stMsg& m) {
         // Under watch, counts "1" is not read; only desk is.
         m.opt = "watch";
         m.desk = 7;
       }},
      {"over",
       R"({"opt":"over","info":[{"name":"a","result":"20"},{"name":"b","result":"-20"},)"
       R"({"name":"c","result":"20","ready":"1"},{"name":"d","result":"-20"}]})",
       [](protocol::stMsg& m) {
         // Under over, only name and result are read, so the third entry's ready "1" is dropped;
         // results may be negative.
         m.opt = "over";
         m.info[0] = {"a", 0, 20};
         m.info[1] = {"b", 0, -20};
         m.info[2] = {"c", 0, 20};
         m.info[3] = {"d", 0, -20};
       }},
      {"game",
       R"({"opt":"game","per":"1","surplus":"12","now":"2","cards":"12,13,","score":"10","must":"0"})",
       [](protocol::stMsg& m) {
         m.opt = "game";
         m.per = 1;
         m.surplus = "12";
         m.now = 2;
         m.cards = "12,13,";
         m.score = 10;
         // must "0" equals its initial value; it is set only to mirror the text.
         m.must = 0;
       }},
      {"game, no seat",
       R"({"opt":"game","per":"-1","surplus":"","now":"3","cards":"","score":"0","must":"1"})",
       [](protocol::stMsg& m) {
         m.opt = "game";
         // per "-1" and an empty surplus match the initial values, so they need no setting.
         m.now = 3;
         m.must = 1;
       }},
      {"score", R"({"opt":"score","p0":"100","p1":"-5"})",
       [](protocol::stMsg& m) {
         m.opt = "score";
         // The scores stay strings, sign included.
         m.p0 = "100";
         m.p1 = "-5";
       }},
      {"run", R"({"opt":"run","site":"1","name":"bob"})",
       [](protocol::stMsg& m) {
         m.opt = "run";
         m.site = 1;
         m.name = "bob";
       }},
      {"timeout", R"({"opt":"timeout"})", [](protocol::stMsg& m) { m.opt = "timeout"; }},
      {"other letter case", R"({"opt":"Query","online":"12","version":"27"})",
       [](protocol::stMsg& m) { m.opt = "Query"; }},
      {"keys of other kinds are ignored", R"({"opt":"add","desk":"3","cards":"1,","online":"9"})",
       [](protocol::stMsg& m) {
         // cards and online are keys of other kinds, so add does not read them.
         m.opt = "add";
         m.desk = 3;
       }},
      {"five info objects",
       R"({"opt":"change","info":[{"name":"a","ready":"1"},{"name":"b","ready":"1"},)"
       R"({"name":"c","ready":"1"},{"name":"d","ready":"1"},{"name":"e","ready":"1"}]})",
       [](protocol::stMsg& m) {
         m.opt = "change";
         // Only the first four info entries are kept, named 'a' to 'd'; the fifth, "e", is
         // dropped.
         for (int i = 0; i < 4; ++i) m.info[i] = {std::string(1, static_cast<char>('a' + i)), 1, 0};
       }},
      {"the first of duplicate keys",
       R"({"opt":"run","site":"1","site":"2","name":"x","opt":"add"})",
       [](protocol::stMsg& m) {
         // The first of duplicate keys wins, opt included: the trailing "opt":"add" is ignored and
         // site is 1, not 2.
         m.opt = "run";
         m.site = 1;
         m.name = "x";
       }},
      {"keys compared byte for byte",
       R"({"opt\u0000":"add","opt":"run","Name":"a","nam":"b",)"
       R"("na\u0000me":"c","name\u0000":"d","name":"e"})",
       [](protocol::stMsg& m) {
         // Keys match only byte for byte: an escaped NUL does not end a key, and letter case and
         // length must agree, so only the exact "opt" and "name" count.
         m.opt = "run";
         m.name = "e";
       }},
      {"escapes resolved", R"({"opt":"run","name":"\u4e2d\"\\\/\n"})",
       [](protocol::stMsg& m) {
         m.opt = "run";
         m.name = "\xE4\xB8\xAD\"\\/\n";
       }},
      {"a text cut at an escaped NUL", R"({"opt":"start","cards":"1,2\u0000,3"})",
       [](protocol::stMsg& m) {
         m.opt = "start";
         // An escaped NUL inside a value ends the stored string, leaving "1,2".
         m.cards = "1,2";
       }},
      {"hello", R"({"opt":"hello","ext":"1","phrases":"12","desk":"4"})",
       [](protocol::stMsg& m) {
         m.opt = "hello";
         // desk "4" is not read under hello; ext and phrases become integers.
         m.ext = 1;
         m.phrases = 12;
       }},
      {"table",
       R"({"opt":"table","desk":"7","private":"1","code":"K7M2QX","host":"2",)"
       R"("bots":",hard,,expert","watch":"1","watchers":"3","site":"1"})",
       [](protocol::stMsg& m) {
         // The key "private" fills privateTable; bots is kept as the raw string with its empty
         // slots; site "1" is not read under this kind.
         m.opt = "table";
         m.desk = 7;
         m.privateTable = 1;
         m.code = "K7M2QX";
         m.host = 2;
         m.bots = ",hard,,expert";
         m.watch = 1;
         m.watchers = 3;
       }},
      {"tables",
       R"({"opt":"tables","list":[{"desk":"3","playing":"0","watchers":"2","seats":)"
       R"([{"name":"ann","bot":""},{"name":"","bot":""},{"name":"b","bot":"hard"},)"
       R"({"name":"","bot":""}]},{"desk":"9","playing":"1","watchers":"0","seats":[]}]})",
       [](protocol::stMsg& m) {
         m.opt = "tables";
         // Each listed table reads desk, playing and watchers as integers and its seats as name
         // and bot strings; the second entry's empty seats array leaves every seat at its initial
         // value.
         protocol::stListedTable first;
         first.desk = 3;
         first.watchers = 2;
         first.seats[0].name = "ann";
         first.seats[2] = {"b", "hard"};
         protocol::stListedTable second;
         second.desk = 9;
         second.playing = 1;
         m.list = {first, second};
       }},
      {"say", R"({"opt":"say","site":"3","phrase":"11"})",
       [](protocol::stMsg& m) {
         m.opt = "say";
         m.site = 3;
         m.phrase = 11;
       }},
      {"refused", R"({"opt":"refused","what":"join","why":"code","code":"X"})",
       [](protocol::stMsg& m) {
         m.opt = "refused";
         // code "X" is not read under refused.
         m.what = "join";
         m.why = "code";
       }},
      {"white space around the value", " \t\r\n{\"opt\" : \"timeout\"}\n ",
       [](protocol::stMsg& m) { m.opt = "timeout"; }},
      {"the text ends at its first NUL byte", std::string("{\"opt\":\"timeout\"}\0garbage", 25),
       [](protocol::stMsg& m) { m.opt = "timeout"; }},
      {"utf-8 name", "{\"opt\":\"run\",\"name\":\"\xE7\x8E\xA9\xE5\xAE\xB6\"}",
       [](protocol::stMsg& m) {
         m.opt = "run";
         m.name = "\xE7\x8E\xA9\xE5\xAE\xB6";
       }},
  };
  // The case with raw UTF-8 bytes in a name expects them to pass through unchanged.
  expectDecodings(cases);
}

TEST(DecodeMessage, ReadsWhatIsAbsentOrMistypedAsInitial) {
  const std::vector<DecodeCase> cases{
      {"root is an array", R"([{"opt":"query"}])", [](protocol::stMsg&) {}},
      {"root is a string", R"("query")", [](protocol::stMsg&) {}},
      {"root is a number", "26", [](protocol::stMsg&) {}},
      {"no opt", R"({"desk":"3"})", [](protocol::stMsg&) {}},
      {"opt not a string", R"({"opt":5})", [](protocol::stMsg&) {}},
      {"numbers as JSON numbers", R"({"opt":"add","desk":5,"site":2,"name":7})",
       [](protocol::stMsg& m) { m.opt = "add"; }},
      {"missing keys", R"({"opt":"game","cards":"4,"})",
       [](protocol::stMsg& m) {
         // Keys absent from the text keep their initial values.
         m.opt = "game";
         m.cards = "4,";
       }},
      {"null and object values", R"({"opt":"run","site":null,"name":{"x":"y"}})",
       [](protocol::stMsg& m) { m.opt = "run"; }},
      {"info not an array", R"({"opt":"change","info":{"name":"a","ready":"1"}})",
       [](protocol::stMsg& m) { m.opt = "change"; }},
      {"info of two objects", R"({"opt":"over","info":[{"name":"a","result":"3"},{"name":"b"}]})",
       [](protocol::stMsg& m) {
         m.opt = "over";
         // With only two entries, the last two seats stay at their initial values, and a missing
         // result reads as 0.
         m.info[0] = {"a", 0, 3};
         m.info[1] = {"b", 0, 0};
       }},
      {"info elements that are not objects",
       R"({"opt":"change","info":["a",null,{"name":"c","ready":"1"},[{"name":"d"}]]})",
       [](protocol::stMsg& m) {
         m.opt = "change";
         // Entries that are not objects are skipped but still take their place, so the object at
         // index 2 fills info[2].
         m.info[2] = {"c", 1, 0};
       }},
      {"a mistyped first occurrence hides later ones",
       R"({"opt":"run","site":null,"site":"2","name":["x"],"name":"y","info":"x",)"
       R"("info":[{"name":"a"}]})",
       [](protocol::stMsg& m) { m.opt = "run"; }},
      {"keys inside nested values are not the message's",
       R"({"opt":"add","x":{"desk":"3","name":"n"},"y":[{"site":"1"}],"z":[[{"opt":"run"}]]})",
       [](protocol::stMsg& m) { m.opt = "add"; }},
      {"duplicate keys in an info entry",
       R"({"opt":"over","info":[{"name":"a","name":"b","result":{},"result":"4"}]})",
       [](protocol::stMsg& m) {
         m.opt = "over";
         // The first name wins, and the first result, an object, is mistyped; it hides the later
         // "4", so result stays 0.
         m.info[0] = {"a", 0, 0};
       }},
      {"opt after the other keys",
       R"({"site":"2","name":"n","cards":"1,","info":[{"name":"a","ready":"1"}],"opt":"run"})",
       [](protocol::stMsg& m) {
         // Keys are read by the message's kind wherever opt stands; cards and info are not read
         // under run.
         m.opt = "run";
         m.site = 2;
         m.name = "n";
       }},
      {"list entries that are not objects, extra seats and mistyped keys",
       R"({"opt":"tables","list":["x",{"desk":4,"playing":"1","playing":"0","seats":)"
       R"(["a",{"name":"p","name":"q","bot":7},{"bot":"easy"},{},{"name":"fifth"}]},)"
       R"([{"desk":"5"}],null,{"seats":{"name":"n"},"watchers":"2"}]})",
       [](protocol::stMsg& m) {
         // List entries that are not objects take no place in the list, unlike info entries. In
         // the first table, desk given as a number is mistyped, the first playing wins, seats keep
         // their positions, a bot given as a number is dropped and a fifth seat is ignored. The
         // second table's seats, an object, are ignored.
         m.opt = "tables";
         protocol::stListedTable first;
         first.playing = 1;
         first.seats[1].name = "p";
         first.seats[2].bot = "easy";
         protocol::stListedTable second;
         second.watchers = 2;
         m.list = {first, second};
       }},
      {"a list under another kind is not kept",
       R"({"opt":"add","desk":"1","site":"0","name":"a","list":[{"desk":"2"}]})",
       [](protocol::stMsg& m) {
         // A list under a kind other than tables is not kept.
         m.opt = "add";
         m.desk = 1;
         m.site = 0;
         m.name = "a";
       }},
      {"seats outside a list entry are not the table's",
       R"({"opt":"tables","seats":[{"name":"x"}],"list":[{"x":{"desk":"8"}}]})",
       [](protocol::stMsg& m) {
         // A top-level seats key is not the table's, and a desk nested under another key is not
         // read, so the list holds one table at its initial values.
         m.opt = "tables";
         m.list.resize(1);
       }},
      {"query without a version", R"({"opt":"query","online":"4"})",
       [](protocol::stMsg& m) {
         m.opt = "query";
         // version stays empty; IsVersionMismatch below counts an absent version as a mismatch.
         m.online = "4";
       }},
  };
  expectDecodings(cases);
}

TEST(DecodeMessage, RefusesTextsThatAreNotOneJsonValue) {
  const std::vector<std::pair<const char*, std::string>> cases{
      {"two values", R"({"opt":"run"}{"opt":"run"})"},
      {"trailing comma", R"({"opt":"run",})"},
      {"comment", R"({"opt":"run"} // note)"},
      {"unterminated", R"({"opt":"run")"},
      {"empty text", ""},
      {"only white space", " \n"},
      {"NUL before the value ends", std::string("{\"opt\":\0\"run\"}", 14)},
      {"single quotes", "{'opt':'run'}"},
      {"a bare word", "query"},
  };
  // A text ends at its first NUL byte, so the case with a NUL inside the object is an unterminated
  // object.
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(protocol::decodeMessage(text).has_value());
  }
}

// The receive thread reuses records: a record decoded from one kind and then
// reset by its kind must decode the next text as a fresh record would.
TEST(ResetDecoded, LeavesNothingOfOneKindForTheNext) {
  // The texts cover each kind exercised above, and each of the 16 is followed by each of the 16,
  // the same kind twice included.
  const std::vector<std::string> texts{
      R"({"opt":"query","online":"12","version":"27"})",
      R"({"opt":"add","desk":"3","site":"2","name":"abc"})",
      R"({"opt":"change","info":[{"name":"a","ready":"1"},{"name":"b","ready":"1"},)"
      R"({"name":"c","ready":"1"},{"name":"d","ready":"1"}]})",
      R"({"opt":"start","cards":"1,2,53,4,5,6,7,8,9,10,11,12,"})",
      R"({"opt":"over","info":[{"name":"a","result":"20"},{"name":"b","result":"-20"},)"
      R"({"name":"c","result":"20"},{"name":"d","result":"-20"}]})",
      R"({"opt":"game","per":"1","surplus":"12","now":"2","cards":"12,13,","score":"10","must":"1"})",
      R"({"opt":"score","p0":"100","p1":"-5"})",
      R"({"opt":"run","site":"1","name":"bob"})",
      R"({"opt":"timeout","cards":"1,","site":"3"})",
      R"({"opt":"add","desk":"5","site":"2","name":"abc","token":"9f0c","rejoined":"1"})",
      R"({"opt":"resume","cards":"3,","counts":"1,2,3,4","per":"1","last":"12,","now":"2",)"
      R"("must":"1","score":"5","p0":"4","p1":"1","clock":"17"})",
      R"({"opt":"hello","ext":"1","phrases":"12"})",
      R"({"opt":"table","desk":"7","private":"1","code":"K7M2QX","host":"2","bots":",hard,,",)"
      R"("watch":"1","watchers":"3"})",
      R"({"opt":"tables","list":[{"desk":"3","playing":"1","watchers":"2","seats":)"
      R"([{"name":"ann","bot":"easy"}]}]})",
      R"({"opt":"say","site":"3","phrase":"11"})",
      R"({"opt":"refused","what":"sit","why":"taken"})",
  };
  // One decoder and one record serve every pair, so state the decoder itself carries over would
  // show too.
  protocol::CMessageDecoder decoder;
  protocol::stMsg reused;
  for (std::size_t from = 0; from < texts.size(); ++from) {
    for (std::size_t to = 0; to < texts.size(); ++to) {
      SCOPED_TRACE(texts[from] + " then " + texts[to]);
      // decode is given a copy, which it may rewrite in place, so texts[to] stays intact for
      // decodeMessage below.
      std::string first = texts[from];
      ASSERT_TRUE(decoder.decode(first, reused));
      protocol::resetDecoded(reused);
      std::string second = texts[to];
      ASSERT_TRUE(decoder.decode(second, reused));
      // The reused record must equal what a fresh decode of the same text gives.
      expectRecord(reused, *protocol::decodeMessage(texts[to]));
      protocol::resetDecoded(reused);
    }
  }
  // After the last reset the record must be back at every initial value.
  expectRecord(reused, protocol::stMsg());
}

// A frame's text lies in the receive buffer with the next frame's bytes, not
// a terminator, right after it.
// A list is as long as the most a server lists, whatever the text holds.
TEST(DecodeMessage, KeepsNoMoreListedTablesThanTheLimit) {
  std::string text = R"({"opt":"tables","list":[)";
  // Desks are numbered 0 upward, kMaxListedTables + 20 entries in all.
  for (int i = 0; i < protocol::kMaxListedTables + 20; ++i) {
    if (i > 0) text += ',';
    text += R"({"desk":")" + std::to_string(i) + R"("})";
  }
  text += "]}";
  auto got = protocol::decodeMessage(text);
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->list.size(), static_cast<std::size_t>(protocol::kMaxListedTables));
  // The last kept desk is kMaxListedTables - 1, so the first entries are kept and the extra ones
  // dropped from the end.
  EXPECT_EQ(got->list.back().desk, protocol::kMaxListedTables - 1);
}

TEST(DecodeMessage, ParsesATextInPlaceUpToItsEnd) {
  std::string buffer = R"({"opt":"run","site":"2","name":"a\u4e2d"})";
  const std::size_t size = buffer.size();
  // Had the parser read past the span, these bytes would have made the text more than one value.
  buffer += R"(,{"x":1})";
  protocol::CMessageDecoder decoder;
  protocol::stMsg message;
  ASSERT_TRUE(decoder.decode(std::span<char>(buffer.data(), size), message));
  EXPECT_EQ(message.opt, "run");
  EXPECT_EQ(message.site, 2);
  EXPECT_EQ(message.name, "a\xE4\xB8\xAD");
  EXPECT_EQ(buffer.substr(size), R"(,{"x":1})") << "bytes after the text were touched";
  protocol::stMsg cut;
  // One byte short, the span lacks its closing brace and must be refused.
  EXPECT_FALSE(decoder.decode(std::span<char>(buffer.data(), size - 1), cut));
}

TEST(DecodeMessage, RefusesNestingBeyondTheLimitWithoutRecursing) {
  // One object around depth - 1 nested arrays, so the deepest level is depth; nested(3) gives
  // {"opt":"run","x":[[]]}.
  auto nested = [](int depth) {
    std::string text = R"({"opt":"run","x":)";
    for (int i = 1; i < depth; ++i) text += "[";
    for (int i = 1; i < depth; ++i) text += "]";
    return text + "}";
  };
  EXPECT_TRUE(protocol::decodeMessage(nested(protocol::kMaxJsonDepth)).has_value());
  EXPECT_FALSE(protocol::decodeMessage(nested(protocol::kMaxJsonDepth + 1)).has_value());
  // A frame's worth of brackets would overflow a recursive parser's stack.
  EXPECT_FALSE(protocol::decodeMessage(std::string(1 << 20, '[')).has_value());
  EXPECT_FALSE(protocol::decodeMessage("[" + std::string(1 << 20, '{')).has_value());
  // Brackets inside strings do not nest.
  std::string inString = R"({"opt":"run","name":")" + std::string(1000, '[') + R"(\"[[["})";
  auto decoded = protocol::decodeMessage(inString);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->name, std::string(1000, '[') + "\"[[[");
}

TEST(ParseInteger, ReadsAsAtoiDoes) {
  // Leading white space, \v, \f and \r included, is skipped, and one sign is allowed; reading
  // stops at the first non-digit, hex is not read, and values beyond the int32 range clamp to its
  // ends. -2147483648 is written as -2147483647 - 1 because 2147483648 does not fit in an int.
  const std::vector<std::pair<const char*, std::int32_t>> cases{
      {"-1", -1},
      {"7x", 7},
      {"", 0},
      {"x", 0},
      {"0", 0},
      {"42", 42},
      {"+5", 5},
      {"  \t\n12", 12},
      {"\v\f\r3", 3},
      {"- 1", 0},
      {"--1", 0},
      {"1 2", 1},
      {"007", 7},
      {"3.9", 3},
      {"0x1A", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 2147483647},
      {"-2147483649", -2147483647 - 1},
      {"99999999999999999999999", 2147483647},
      {"-99999999999999999999999", -2147483647 - 1},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    EXPECT_EQ(cards::parseInteger(text), value);
  }
}

TEST(IsVersionMismatch, OnlyAQueryReplyWithAnotherVersion) {
  // The cases take "26" as the client's version. Only opt exactly "query" can mismatch, and the
  // version must equal that string byte for byte: a prefix, a trailing blank, an absent version or
  // one given as a number all mismatch, while another kind or "QUERY" never does.
  const std::vector<std::tuple<const char*, std::string, bool>> cases{
      {"same version", R"({"opt":"query","online":"1","version":"26"})", false},
      {"newer", R"({"opt":"query","online":"1","version":"27"})", true},
      {"prefix", R"({"opt":"query","online":"1","version":"2"})", true},
      {"trailing blank", R"({"opt":"query","online":"1","version":"26 "})", true},
      {"absent", R"({"opt":"query","online":"1"})", true},
      {"as a number", R"({"opt":"query","online":"1","version":26})", true},
      {"another kind", R"({"opt":"add","version":"27"})", false},
      {"other letter case", R"({"opt":"QUERY","version":"27"})", false},
  };
  for (const auto& [name, text, mismatch] : cases) {
    SCOPED_TRACE(name);
    auto decoded = protocol::decodeMessage(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(protocol::isVersionMismatch(*decoded), mismatch);
  }
}

}  // namespace
