#include "scenes/friends_texts.h"

#include <string>

#include "desk_scene_internal.h"
#include "protocol/keys.h"

namespace scenes {

namespace {

constexpr std::array<std::string_view, protocol::kQuickPhrases> kPhrases{
    "大家好！", "打得好！",   "快点出牌吧！", "谢谢队友！", "合作愉快！", "不好意思，出错了。",
    "厉害！",   "稍等一下。", "再来一局！",   "运气真好！", "加油！",     "再见！",
};

struct stRefusal {
  std::string_view why;
  std::string_view text;
};

constexpr std::array<stRefusal, 16> kRefusals{{
    {protocol::why::kCode, "没有这个代码的桌子"},
    {protocol::why::kGuesses, "输错代码太多，请稍后再试"},
    {protocol::why::kUnknown, "这一桌已经不在了"},
    {protocol::why::kFull, "这一桌已经满了"},
    {protocol::why::kPlaying, "这一桌正在游戏中"},
    {protocol::why::kSeated, "你已经在一桌上了"},
    {protocol::why::kTaken, "这个座位已经有人了"},
    {protocol::why::kEmpty, "还有空座位"},
    {protocol::why::kUnready, "还有玩家没有准备"},
    {protocol::why::kHost, "只有桌主可以这样做"},
    {protocol::why::kOften, "太频繁了，请稍后再试"},
    {protocol::why::kRange, "请求无效"},
    {protocol::why::kPrivate, "这一桌不允许观战"},
    {protocol::why::kWatchers, "观战人数已满"},
    {protocol::why::kWatching, "观战时不能这样做"},
    {protocol::why::kBots, "服务器的电脑玩家已满，请稍后再试"},
}};

// Where a watch request's refusal means something else than a seat's.
struct stWatchRefusal {
  std::string_view why;
  std::string_view text;
};
constexpr std::array<stWatchRefusal, 2> kWatchRefusals{{
    {protocol::why::kFull, "这一桌的观战人数已满"},
    {protocol::why::kSeated, "请先离开所在的桌子再观战"},
}};

constexpr std::string_view kRefusedText = "请求被拒绝";

}  // namespace

const std::array<std::string_view, protocol::kQuickPhrases>& quickPhrases() {
  return kPhrases;
}

std::string_view quickPhrase(int number) {
  if (number < 0 || number >= protocol::kQuickPhrases) return {};
  return kPhrases[static_cast<std::size_t>(number)];
}

std::string_view refusalText(std::string_view why) {
  for (const stRefusal& refusal : kRefusals) {
    if (refusal.why == why) return refusal.text;
  }
  return kRefusedText;
}

std::string_view refusalText(std::string_view what, std::string_view why) {
  if (what == protocol::kind::kWatch) {
    for (const stWatchRefusal& refusal : kWatchRefusals) {
      if (refusal.why == why) return refusal.text;
    }
  }
  return refusalText(why);
}

std::string_view levelText(game::BotLevel level) {
  switch (level) {
    case game::BotLevel::kEasy:
      return "简单";
    case game::BotLevel::kNormal:
      return "普通";
    case game::BotLevel::kHard:
      return "困难";
    case game::BotLevel::kExpert:
      return "专家";
  }
  return "普通";
}

std::string levelTextOf(std::string_view wireLevel) {
  const std::optional<game::BotLevel> level = game::parseBotLevel(wireLevel);
  return level ? std::string(levelText(*level)) : std::string(wireLevel);
}

std::string matchChoiceText(bool byGames, int target) {
  return std::string(kMatchChoiceText) +
         (byGames ? kMatchToGamesBefore + std::to_string(target) + kMatchToGamesAfter
                  : kMatchToPointsBefore + std::to_string(target) + kMatchToPointsAfter);
}

}  // namespace scenes
