// What friends' tables show in words: the quick phrases, the reasons a
// request was refused, and the computer players' levels.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/bot.h"
#include "protocol/limits.h"
#include "texts/text_id.h"

namespace scenes {

// The quick phrases, by the number that travels on the wire.
std::array<std::string_view, protocol::kQuickPhrases> quickPhrases();
// The phrase of a number, or "" for one out of range.
std::string_view quickPhrase(int number);

// A refusal's "why" as the player reads it; a reason the table does not know
// gets a plain "refused".
std::string_view refusalText(std::string_view why);
// The same, for the refused request `what`: a few reasons read otherwise
// when a watcher was refused.
std::string_view refusalText(std::string_view what, std::string_view why);

// The levels a host may choose, weakest first, and each one's name.
inline constexpr std::array<game::BotLevel, 4> kBotLevels{
    game::BotLevel::kEasy, game::BotLevel::kNormal, game::BotLevel::kHard, game::BotLevel::kExpert};
texts::TextId levelTextId(game::BotLevel level);
std::string_view levelText(game::BotLevel level);
// The name of a level as "table" or "tables" gives it; the wire's own text
// for one the client does not know.
std::string levelTextOf(std::string_view wireLevel);

// The matches a host may choose, in the order its button goes through them.
struct stMatchChoice {
  bool byGames = false;  // a number of games; else points
  int target = 0;
};
inline constexpr std::array<stMatchChoice, 6> kMatchChoices{
    {{false, 500}, {false, 1000}, {false, 2000}, {true, 1}, {true, 3}, {true, 5}}};
// The host's match button: "比赛：先到 1000 分", "比赛：共 3 局".
std::string matchChoiceText(bool byGames, int target);

}  // namespace scenes
