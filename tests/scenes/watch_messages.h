// What a server says to a watcher, as it writes it: every value a JSON
// string. Shared by the watching tests.
#pragma once

#include <string>

namespace desk_test {

inline std::string watchAnswer(int desk) {
  return R"({"opt":"watch","desk":")" + std::to_string(desk) + R"("})";
}
// A public table's facts, or with a code a private one that admits watchers.
inline std::string tableFacts(int desk, int watchers, const std::string& code = "") {
  const bool privateTable = !code.empty();
  return R"({"opt":"table","desk":")" + std::to_string(desk) + R"(","private":")" +
         (privateTable ? "1" : "0") + R"(","code":")" + code + R"(","host":")" +
         (privateTable ? "0" : "-1") + R"(","bots":",,,","watch":")" + (privateTable ? "1" : "0") +
         R"(","watchers":")" + std::to_string(watchers) + R"("})";
}
inline std::string watcherStart(const std::string& counts) {
  return R"({"opt":"start","cards":"","counts":")" + counts + R"("})";
}
// A watcher's resume: seat 1 played 12 and 13 last, seat 2 is to play with
// 20 seconds left.
inline constexpr const char* kWatcherResume =
    R"({"opt":"resume","cards":"","counts":"20,18,25,9","per":"1","last":"12,13,","now":"2",)"
    R"("must":"0","score":"15","p0":"40","p1":"25","clock":"20"})";

}  // namespace desk_test
