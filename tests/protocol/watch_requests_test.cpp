// The watchers' requests as the server reads them, and the texts it sends a
// watcher.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "protocol/request_reader.h"
#include "protocol/server_messages.h"

using namespace protocol;

// Each case's text is read with parseRequest and every key is compared. A key the text leaves out
// is expected as -1, or as no code, like the hello and bare watch cases. An unknown key such as
// ext does not stop a hello from reading.
TEST(WatchRequests, AreReadWithTheirKeys) {
  struct {
    std::string text;
    RequestKind kind;
    int desk, site, to;
    std::optional<std::string> code;
  } cases[] = {
      {R"({"opt":"hello","ext":1})", RequestKind::kHello, -1, -1, -1, {}},
      {R"({"opt":"watch","desk":7})", RequestKind::kWatch, 7, -1, -1, {}},
      {R"({"opt":"watch","code":"k7m2qx"})", RequestKind::kWatch, -1, -1, -1, "k7m2qx"},
      {R"({"opt":"watch"})", RequestKind::kWatch, -1, -1, -1, {}},
      {R"({"opt":"unwatch"})", RequestKind::kUnwatch, -1, -1, -1, {}},
      {R"({"opt":"sit","desk":3,"site":-1,"to":2})", RequestKind::kSit, 3, -1, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    stRequest r;
    // ASSERT_EQ returns from the whole test body on failure, so a case that fails to parse stops
    // all later cases and the mistyped texts below.
    ASSERT_EQ(parseRequest(c.text, r), ParseResult::kOk);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.desk, c.desk);
    EXPECT_EQ(r.site, c.site);
    EXPECT_EQ(r.to, c.to);
    EXPECT_EQ(r.code, c.code);
  }
  // Each text names a known key but gives it the wrong JSON type: a string desk, a numeric code
  // and a string to. Each must be rejected as kMalformed and not read with a default.
  for (const char* mistyped : {R"({"opt":"watch","desk":"7"})", R"({"opt":"watch","code":7})",
                               R"({"opt":"sit","desk":3,"site":-1,"to":"2"})"}) {
    SCOPED_TRACE(mistyped);
    stRequest r;
    EXPECT_EQ(parseRequest(mistyped, r), ParseResult::kMalformed);
  }
}

TEST(WatchMessages, AreWrittenAsTheServerSendsThem) {
  // The server writes the desk back as a JSON string, "5", while the requests above must send it
  // as a number.
  EXPECT_EQ(formatWatchReply(5), R"({"opt":"watch","desk":"5"})");
  EXPECT_EQ(formatWatcherStart({27, 27, 27, 27}),
            R"({"opt":"start","cards":"","counts":"27,27,27,27"})");
  EXPECT_EQ(formatRefused("game", "watching"),
            R"({"opt":"refused","what":"game","why":"watching"})");
  stTableView view;
  view.desk = 2;
  view.bots = {"", "hard", "", "expert"};
  view.watch = true;
  view.watchers = 3;
  // Only desk, bots, watch and watchers are set, so the rest of the text is what formatTable
  // writes for the view's defaults. The four bot levels are joined by commas, and an empty name
  // gives an empty field.
  EXPECT_EQ(formatTable(view),
            R"({"opt":"table","desk":"2","private":"0","code":"","host":"-1",)"
            R"("bots":",hard,,expert","watch":"1","watchers":"3","match":"0,0","ended":"0",)"
            R"("goal":"points","target":"1000","winner":"-1"})");
  stResumeView resume;
  resume.counts = {3, 12, 0, 9};
  // rfind from position 0 can match only at the start, so only the prefix of the resume text is
  // checked and the rest is left free.
  EXPECT_EQ(formatResume(resume).rfind(R"({"opt":"resume","cards":"","counts":"3,12,0,9",)", 0),
            0u);
}
